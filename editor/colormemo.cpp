/*
 * A plain-text editor that paints coloured runs over its own text. paintEvent lets the base class
 * draw, then ComputeRuns copies only the lines in the visible scan range and passes them, with
 * caret, selection and hot-spot state, to m_producer; drawSegment paints each run over the lines
 * of its blocks, and the caret is drawn again last. Geometry snapshots the tops of the visible
 * blocks for both the scan range and painting. Edits, scrolling, key and mouse events call
 * PaintHighlights to repaint either the caret line or the whole viewport. LoadPlainText builds a
 * large document on a worker thread and adoptDocument installs it on the GUI thread, where a
 * ticket lets only the newest load through.
 */
#include "editor/colormemo.h"

#include "editor/rulesets.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>

namespace orvix {

namespace {

// Rule colours hold 24-bit RGB; alpha is forced opaque, and the reverse drops alpha, e.g. opaque
// red 0xFFFF0000 becomes 0xFF0000.
QColor toQColor(TRuleColor c)
{
    return QColor::fromRgb(QRgb(0xFF000000u | c));
}

TRuleColor toRuleColor(const QColor &c)
{
    return TRuleColor(c.rgb() & 0xFFFFFF);
}

// Used by keyPressEvent to collapse a selection before unmodified navigation.
bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// Keeps only Shift, Ctrl, Alt and Meta, so flags such as the keypad one do not make a key count as
// modified.
Qt::KeyboardModifiers plainModifiers(Qt::KeyboardModifiers m)
{
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

// Line positions of the visible blocks: the plain text layout knows block
// heights only, so tops are accumulated from the first visible block.
class TColorMemo::Geometry : public TLineGeometry {
public:
    // Built from the current scroll state; it must be rebuilt after scrolling or layout changes,
    // which is why each paint and each scan range make a new one.
    explicit Geometry(const TColorMemo &memo) : m_memo(memo)
    {
        QTextBlock block = memo.firstVisibleBlock();
        m_first = block.blockNumber();
        qreal top = memo.contentOffset().y();
        const int bottom = memo.viewport()->height();
        // Collects blocks until one starts below the viewport, so a partly shown last block is
        // included.
        while (block.isValid() && top <= bottom) {
            m_tops.push_back(top);
            top += memo.blockBoundingRect(block).height();
            block = block.next();
        }
        m_charHeight = memo.fontMetrics().height();
        m_bottom = bottom;
    }
    int LineStart(int line) const override
    {
        return m_memo.document()->findBlockByNumber(line).position();
    }
    int LineLength(int line) const override
    {
        // Block length includes the separator; an empty block gives 0, never -1.
        return std::max(0, m_memo.document()->findBlockByNumber(line).length() - 1);
    }
    bool LineFits(int line) const override
    {
        // A line fits only if one character height fits above the bottom. Example: viewport 100
        // high, characters 16 high, a top at 90 gives 106 > 100, so it does not fit.
        const int i = line - m_first;
        return i >= 0 && i < int(m_tops.size()) && m_tops[size_t(i)] + m_charHeight <= m_bottom;
    }
    // Top of a visible block in viewport coordinates; false when not visible.
    bool Top(int blockNumber, qreal &top) const
    {
        const int i = blockNumber - m_first;
        if (i < 0 || i >= int(m_tops.size()))
            return false;
        top = m_tops[size_t(i)];
        return true;
    }

private:
    const TColorMemo &m_memo;
    int m_first = 0;
    std::vector<qreal> m_tops;
    int m_charHeight = 0;
    int m_bottom = 0;
};

TColorMemo::TColorMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    // Default hot-spot marker colour is the window background colour.
    m_hotSpot.MarkerColor = toRuleColor(palette().color(QPalette::Window));
    // Seeded so the first textWasChanged compares against the starting document.
    m_prevLength = document()->characterCount();
    connect(this, &QPlainTextEdit::textChanged, this, &TColorMemo::textWasChanged);
}

void TColorMemo::LoadPlainText(const QString &text)
{
    // Each call takes a new ticket; a document from an older call that arrives later is discarded
    // by adoptDocument.
    const quint64 ticket = ++m_loadTicket;
    m_loading = true;
    QThread *gui = thread();
    // The guarded pointer lets the queued step notice that the editor was destroyed while the
    // worker ran.
    QPointer<TColorMemo> self(this);
    // Building the document's block structure is what takes long for a large
    // text; a document without a layout may be built on any thread.
    QThread *worker = QThread::create([text, gui, self, ticket] {
        auto *doc = new QTextDocument;
        // Undo is off while filling so the loaded text does not become an undoable step.
        doc->setUndoRedoEnabled(false);
        doc->setPlainText(text);
        doc->setUndoRedoEnabled(true);
        // Moved to the GUI thread before being handed over, so it can be parented and shown there.
        doc->moveToThread(gui);
        // Queued to the application object, which lives on the GUI thread, so adoption runs there;
        // if the editor is gone the document is freed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, doc, ticket] {
                if (self)
                    self->adoptDocument(doc, ticket);
                else
                    delete doc;
            },
            Qt::QueuedConnection);
    });
    // The worker thread object deletes itself once its function returns.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void TColorMemo::adoptDocument(QTextDocument *doc, quint64 ticket)
{
    if (ticket != m_loadTicket) {  // a newer load replaced this one
        delete doc;
        return;
    }
    m_loading = false;
    QTextDocument *old = document();
    // The editor's own first document is deleted by setDocument; one loaded
    // earlier is ours to free.
    const bool oldIsLoaded = old->parent() == this;
    // Default font, text option and margin are copied from the old document so the new one looks
    // the same.
    doc->setParent(this);
    doc->setDefaultFont(font());
    doc->setDefaultTextOption(old->defaultTextOption());  // tabs and wrapping
    doc->setDocumentMargin(old->documentMargin());
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    setDocument(doc);
    // deleteLater rather than delete, since the old document was in use until setDocument just
    // now.
    if (oldIsLoaded)
        old->deleteLater();
    // Refreshing these keeps the next textWasChanged from treating the load as typing.
    m_prevLineCount = blockCount();
    m_prevLength = doc->characterCount();
    PaintHighlights(false);
    emit OnTextLoaded();
}

void TColorMemo::setColorRules(const TDrawRules &rules)
{
    m_rules = rules;
    viewport()->update();
}

void TColorMemo::setHotSpot(const THotSpot &value)
{
    m_hotSpot = value;
    viewport()->setMouseTracking(value.Active);
    viewport()->update();
}

void TColorMemo::SetColoringEnabled(bool enabled)
{
    // Disabling only switches the rules off; the viewport is not repainted until something else
    // asks for it.
    m_rules.SetAllEnabled(enabled);
    if (enabled)
        PaintHighlights(false);
}

bool TColorMemo::colouringActive() const
{
    // Nothing is scanned or painted when there are no rules and no active hot spot.
    return isEnabled() && isVisible() && (m_rules.Count() > 0 || m_hotSpot.Active);
}

void TColorMemo::textWasChanged()
{
    const int lines = blockCount();
    const int length = document()->characterCount();
    // One more character on as many lines as before: typing, which can only
    // have changed the caret line.
    const bool typed = !m_redrawAlways && lines == m_prevLineCount && length == m_prevLength + 1;
    m_prevLineCount = lines;
    m_prevLength = length;
    PaintHighlights(typed);
}

void TColorMemo::PaintHighlights(bool caretLineOnly)
{
    if (!colouringActive())
        return;
    if (caretLineOnly) {
        const QRect caret = cursorRect();
        // The repaint spans the full viewport width at the caret's height.
        viewport()->update(QRect(0, caret.top(), viewport()->width(), caret.height()));
    } else {
        viewport()->update();
    }
}

TScanRange TColorMemo::VisibleScanRange() const
{
    // The first rule set's key height is used; with no rules it is 1.
    const int keyMaxHeight = m_rules.Count() > 0 ? m_rules.Items(0).KeyMaxHeight() : 1;
    return ComputeScanRange(Geometry(*this), FirstVisibleLine(), blockCount() - 1,
                            keyMaxHeight, m_rules.Count() > 0);
}

const std::vector<TKeyDescr> &TColorMemo::ComputeRuns()
{
    const TScanRange range = VisibleScanRange();
    // Only the scanned lines are copied, never the whole text.
    m_scanText.clear();
    for (QTextBlock b = document()->findBlockByNumber(range.StartLine);
         b.isValid() && b.position() < range.End; b = b.next()) {
        m_scanText += b.text();
        m_scanText += u'\n';
    }
    // The copied lines are cut to End minus Start characters, the length of the scan range.
    m_scanText.truncate(std::max(0, range.End - range.Start));

    const QTextCursor cursor = textCursor();
    TScanInput in;
    in.Text = m_scanText;
    in.ScanStart = range.Start;
    // Tabs count as text only when Tab does not move focus.
    in.AcceptsTabs = !tabChangesFocus();
    in.HotSpot = m_hotSpot;
    in.CaretLineReset = m_redrawAlways;
    in.CaretLineStart = cursor.block().position();
    in.CaretPos = cursor.position();
    in.FontColor = toRuleColor(palette().color(QPalette::Text));
    in.SelStart = cursor.selectionStart();
    in.SelLength = cursor.selectionEnd() - cursor.selectionStart();
    in.ColorLimMax = m_colorLimMax;
    in.OnDraw = m_onDraw;
    return m_producer.Produce(m_rules, in);
}

void TColorMemo::paintEvent(QPaintEvent *e)
{
    // The base class paints plain text first; runs are painted over it.
    QPlainTextEdit::paintEvent(e);
    if (!colouringActive())
        return;
    const std::vector<TKeyDescr> &runs = ComputeRuns();
    QPainter p(viewport());
    p.setClipRect(e->rect());
    p.setFont(font());
    const Geometry geometry(*this);
    for (const TKeyDescr &run : runs) {
        // Selection and tab runs, runs with no start, and empty runs are skipped, so the base
        // class's drawing shows there.
        if (run.Start < 0 || run.Kind == TokenKind::Selection || run.Kind == TokenKind::Tab
            || run.End < run.Start)
            continue;
        for (QTextBlock b = document()->findBlock(run.Start);
             b.isValid() && b.position() <= run.End; b = b.next()) {
            qreal top = 0;
            // Blocks outside the visible snapshot are skipped; a run may extend past the viewport.
            if (!geometry.Top(b.blockNumber(), top))
                continue;
            const int from = std::max(run.Start, b.position()) - b.position();
            // End is inclusive and block length counts the separator, so minus 2 is the last
            // character. Example: block at 100 holding "abc" has length 4, last character 102.
            const int to = std::min(run.End, b.position() + b.length() - 2) - b.position();
            if (from <= to)
                drawSegment(p, run, b, top, from, to);
        }
    }
    // The runs may have covered the caret: draw it again.
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    if (context.cursorPosition >= 0) {
        const QTextBlock b = document()->findBlock(context.cursorPosition);
        qreal top = 0;
        if (b.isValid() && geometry.Top(b.blockNumber(), top)) {
            p.setPen(context.palette.text().color());
            b.layout()->drawCursor(&p, QPointF(contentOffset().x(), top),
                                   context.cursorPosition - b.position(), cursorWidth());
        }
    }
}

void TColorMemo::drawSegment(QPainter &p, const TKeyDescr &run, const QTextBlock &block,
                             qreal top, int from, int to)
{
    QTextLayout *layout = block.layout();
    // Block tops come from Geometry; the layout's own offset inside the block is added.
    const QPointF origin = QPointF(contentOffset().x(), top) + layout->position();
    const QString text = block.text();
    const QColor colour = toQColor(run.Color);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const int lineFrom = std::max(from, line.textStart());
        // Run ends are inclusive, so the right edge is the x of the position after lineTo.
        const int lineTo = std::min(to, line.textStart() + line.textLength() - 1);
        if (lineFrom > lineTo)
            continue;
        const qreal x1 = line.cursorToX(lineFrom);
        const qreal x2 = line.cursorToX(lineTo + 1);
        const QRectF rect(origin.x() + x1, origin.y() + line.y(), x2 - x1, line.height());
        const QString piece = text.mid(lineFrom, lineTo - lineFrom + 1);
        // A keyword run with a custom drawer is drawn entirely by it, with no background or text
        // painted here.
        if (run.Keyword && m_onDrawKey) {
            m_onDrawKey(p, piece, rect.toRect(), palette().color(QPalette::Text));
            continue;
        }
        if (run.Kind == TokenKind::HotSpotMarker) {
            // Marker runs are a filled rectangle with no text.
            p.fillRect(rect, colour);
            continue;
        }
        // Each run repaints its own background, hiding the plain text beneath.
        p.fillRect(rect, palette().brush(QPalette::Base));
        QFont f = font();
        if (run.Kind == TokenKind::HotSpotText && m_hotSpot.Underlined)
            f.setUnderline(true);
        p.setFont(f);
        p.setPen(colour);
        p.drawText(QPointF(rect.left(), rect.top() + line.ascent()), piece);
    }
}

void TColorMemo::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    if (dy != 0)
        emit OnVScroll();
    if (dx != 0)
        emit OnHScroll();
    // Scrolling moves painted pixels; a line that was cut at the bottom (and so
    // left plain) must be painted again now that it may be whole.
    PaintHighlights(false);
}

void TColorMemo::keyPressEvent(QKeyEvent *e)
{
    if (textCursor().hasSelection() && plainModifiers(e->modifiers()) == Qt::NoModifier
        && isNavigationKey(e->key())) {
        // Collapses a selection to its end before an unmodified navigation key, so the key then
        // moves from the selection's end.
        QTextCursor c = textCursor();
        c.setPosition(c.selectionEnd());
        setTextCursor(c);
        PaintHighlights(false);
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TColorMemo::keyReleaseEvent(QKeyEvent *e)
{
    QPlainTextEdit::keyReleaseEvent(e);
    // Releasing Shift alone ends a Shift selection; the whole view repaints.
    if (e->key() == Qt::Key_Shift
        && (plainModifiers(e->modifiers()) & ~Qt::ShiftModifier) == Qt::NoModifier)
        PaintHighlights(false);
}

void TColorMemo::mousePressEvent(QMouseEvent *e)
{
    QPlainTextEdit::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && plainModifiers(e->modifiers()) == Qt::NoModifier)
        PaintHighlights(false);
}

void TColorMemo::mouseReleaseEvent(QMouseEvent *e)
{
    QPlainTextEdit::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    PaintHighlights(false);
    // The hot-spot state comes from the last mouse move; the emitted text is taken around the
    // release point.
    if (m_hotSpot.Active && m_overHotSpot) {
        const QTextCursor c = cursorForPosition(e->position().toPoint());
        emit OnHotSpotClick(HotSpotTextAt(c.block().text(), c.positionInBlock(),
                                          m_hotSpot.BeginChar, m_hotSpot.EndChar));
    }
}

void TColorMemo::mouseMoveEvent(QMouseEvent *e)
{
    QPlainTextEdit::mouseMoveEvent(e);
    if (!m_hotSpot.Active)
        return;
    const QTextCursor c = cursorForPosition(e->position().toPoint());
    const QString line = c.block().text();
    const bool over = IsOverHotSpot(QStringView(line).mid(c.positionInBlock()),
                                    m_hotSpot.BeginChar, m_hotSpot.EndChar);
    // The cursor shape changes only when the state flips, not on every move.
    if (over != m_overHotSpot) {
        m_overHotSpot = over;
        viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
}

int TColorMemo::CaretLine()
{
    // Uses the selection start, not the cursor position, so with a selection it is the earlier
    // end.
    m_caretLine = document()->findBlock(textCursor().selectionStart()).blockNumber();
    return m_caretLine;
}

int TColorMemo::CaretColumn()
{
    const int start = textCursor().selectionStart();
    m_caretColumn = start - document()->findBlock(start).position();
    return m_caretColumn;
}

int TColorMemo::FirstVisibleLine() const
{
    return firstVisibleBlock().blockNumber();
}

int TColorMemo::VisibleLineCount() const
{
    const int charHeight = fontMetrics().height();
    const int bottom = viewport()->height();
    // Zero when the viewport is shorter than one character line.
    if (bottom < charHeight)
        return 0;
    int count = 0;
    qreal top = contentOffset().y();
    // Counts only blocks whose first character line fits, unlike Geometry, which keeps a partial
    // last block.
    for (QTextBlock b = firstVisibleBlock(); b.isValid() && top + charHeight <= bottom;
         b = b.next()) {
        ++count;
        top += blockBoundingRect(b).height();
    }
    return count;
}

void TColorMemo::SetCaretLine(int line)
{
    // Moves the caret to the start of the clamped line; SetCaretColumn uses this stored line, so
    // set the line first.
    m_caretLine = std::clamp(line, 0, blockCount() - 1);
    QTextCursor c(document()->findBlockByNumber(m_caretLine));
    setTextCursor(c);
}

void TColorMemo::SetCaretColumn(int column)
{
    const QTextBlock block = document()->findBlockByNumber(std::clamp(m_caretLine, 0, blockCount() - 1));
    // Clamped to the block's text length, e.g. "abc" allows columns 0 to 3, where 3 is after the
    // last character.
    m_caretColumn = std::clamp(column, 0, block.length() - 1);
    QTextCursor c(document());
    c.setPosition(block.position() + m_caretColumn);
    setTextCursor(c);
}

void TColorMemo::ScrollBy(int columns, int lines)
{
    // The vertical bar counts lines; the horizontal one counts pixels, so columns are converted,
    // e.g. 3 columns at average width 8 move 24 pixels.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + lines);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value()
                                    + columns * fontMetrics().averageCharWidth());
}

void SetupSqlStatementPane(TColorMemo &memo)
{
    memo.setColorRules(FullSqlRules());
    THotSpot hs = memo.HotSpot();
    // Null begin and end characters for the hot spot, no underline; Tab is typed into the text and
    // lines do not wrap.
    hs.BeginChar = QChar();
    hs.EndChar = QChar();
    hs.Underlined = false;
    memo.setHotSpot(hs);
    QFont f(QStringLiteral("Courier"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(13);
    memo.setFont(f);
    memo.setTabChangesFocus(false);
    memo.setLineWrapMode(QPlainTextEdit::NoWrap);
}

} // namespace orvix
