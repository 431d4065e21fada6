/*
 * Connects the non-modal Search and Replace window to the GUI-free TFindReplace engine. Each
 * button click wraps the current target editor in a short-lived TMemoSearchTarget, which exposes
 * the editor's text, selection and edits through TSearchTarget, and passes it to the engine with
 * the current field values. The target is held in guarded pointers with a two-step history, and
 * checkTarget runs before m_target is used so that a destroyed editor gives way to an earlier one
 * or a hidden scratch editor. Engine messages and questions appear as message boxes over the
 * target's window.
 */
#include "editor/find_form.h"

#include "editor/colormemo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

namespace orvix {

namespace {

// Find and replace on a TColorMemo. Replace All without questions edits
// through a private cursor inside one edit block: one undo step, and the view
// is laid out once at the end instead of after every replacement.
class TMemoSearchTarget : public TSearchTarget {
public:
    // Starts from a copy of the editor's cursor; outside a bulk edit this copy is never read,
    // because cursor() asks the editor each time.
    explicit TMemoSearchTarget(TColorMemo &memo) : m_memo(memo), m_cursor(memo.textCursor()) {}

    QString Text() const override { return m_memo.toPlainText(); }
    int SelStart() const override { return cursor().selectionStart(); }
    int SelLength() const override
    {
        return cursor().selectionEnd() - cursor().selectionStart();
    }
    QString SelText() const override
    {
        // QTextCursor::selectedText marks line breaks with U+2029, so they are mapped back to '\n'
        // to compare equal with the search term and with Text().
        QString t = cursor().selectedText();
        t.replace(QChar::ParagraphSeparator, u'\n');
        return t;
    }
    void Select(int start, int length) override
    {
        // characterCount() counts the document's final paragraph separator, so the last valid
        // cursor position is one less; both ends are clamped into [0, last], so an out-of-range
        // request shrinks instead of failing.
        const int last = m_memo.document()->characterCount() - 1;
        QTextCursor c(m_memo.document());
        c.setPosition(std::clamp(start, 0, last));
        c.setPosition(std::clamp(start + length, 0, last), QTextCursor::KeepAnchor);
        setCursor(c);
    }
    void ReplaceSelection(const QString &text) override
    {
        QTextCursor c = cursor();
        // insertText replaces the selection and leaves the cursor after the inserted text, the
        // caret position the interface promises.
        c.insertText(text);
        setCursor(c);
    }
    void SetColoring(bool on) override { m_memo.SetColoringEnabled(on); }
    void BeginBulkEdit() override
    {
        // From here on Select and ReplaceSelection move only m_cursor, so the editor's own cursor
        // is not set after every replacement.
        m_bulk = true;
        m_cursor = m_memo.textCursor();
        // Every insertion made through this cursor until endEditBlock becomes part of one undo
        // step.
        m_cursor.beginEditBlock();
    }
    void EndBulkEdit() override
    {
        m_cursor.endEditBlock();
        m_bulk = false;
        // The editor's cursor is set once, to where the last replacement left the private cursor.
        m_memo.setTextCursor(m_cursor);
    }

private:
    // Returns a copy; a caller that moves it must hand it back through setCursor for the change to
    // take effect.
    QTextCursor cursor() const { return m_bulk ? m_cursor : m_memo.textCursor(); }
    void setCursor(const QTextCursor &c)
    {
        if (m_bulk)
            m_cursor = c;
        else
            m_memo.setTextCursor(c);
    }

    TColorMemo &m_memo;
    QTextCursor m_cursor;
    bool m_bulk = false;
};

} // namespace

// Stays above other windows; with the custom hint and only WindowTitleHint, the title bar is asked
// for without the usual window buttons, so closing goes through Close or Esc.
TFind_Form::TFind_Form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Find_Form"));
    setWindowTitle(QStringLiteral("Search and Replace"));
    setModal(false);

    // Sets the object name and returns the widget as QWidget*, hence the casts back to the
    // concrete types.
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    FindText = static_cast<QLineEdit *>(named(new QLineEdit(this), "FindText"));
    ReplaceText = static_cast<QLineEdit *>(named(new QLineEdit(this), "ReplaceText"));
    CheckBox1 = static_cast<QCheckBox *>(
        named(new QCheckBox(QStringLiteral("Case Sensitive"), this), "CheckBox1"));
    CheckBox2 = static_cast<QCheckBox *>(
        named(new QCheckBox(QStringLiteral("Verify Before Replace"), this), "CheckBox2"));
    Button1 = static_cast<QPushButton *>(
        named(new QPushButton(QStringLiteral("Find 1st"), this), "Button1"));
    Button2 = static_cast<QPushButton *>(
        named(new QPushButton(QStringLiteral("Find Next (F3)"), this), "Button2"));
    Button3 = static_cast<QPushButton *>(
        named(new QPushButton(QStringLiteral("Replace (F4)"), this), "Button3"));
    Button4 = static_cast<QPushButton *>(
        named(new QPushButton(QStringLiteral("Replace All (F5)"), this), "Button4"));
    Button5 = static_cast<QPushButton *>(
        named(new QPushButton(QStringLiteral("Close"), this), "Button5"));
    // Enter in the window triggers Find 1st.
    Button1->setDefault(true);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Search For"), this), 0, 0);
    fields->addWidget(FindText, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Replace With"), this), 1, 0);
    fields->addWidget(ReplaceText, 1, 1);
    fields->addWidget(CheckBox1, 2, 1);
    fields->addWidget(CheckBox2, 3, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {Button1, Button2, Button3, Button4, Button5})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TFind_Form::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFind_Form::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFind_Form::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFind_Form::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFind_Form::Button5Click);

    // Two hidden, empty editors stand in as earlier targets, so that a target
    // always exists.
    m_scratch = new TColorMemo(this);
    m_scratch->hide();
    auto *scratch2 = new TColorMemo(this);
    scratch2->hide();
    // Target and previous both start on the first scratch editor, before-previous on the second;
    // as children of the form they live as long as it does.
    m_target = m_scratch;
    m_previous = m_scratch;
    m_beforePrevious = scratch2;

    // Boxes are parented to the target's window when there is one, otherwise to the form.
    m_engine.ShowMessage = [this](const QString &text) {
        QMessageBox::information(m_target ? m_target->window() : this, windowTitle(), text);
    };
    m_engine.Confirm = [this](const QString &question) {
        return QMessageBox::question(m_target ? m_target->window() : this, windowTitle(),
                                     question, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
}

void TFind_Form::SetTarget(TColorMemo *editor)
{
    // A null editor is ignored and the current target stays.
    if (editor)
        m_target = editor;
}

void TFind_Form::ShowFor(TColorMemo *editor)
{
    SetTarget(editor);
    show();
    raise();
    activateWindow();
}

bool TFind_Form::EditorKey(TColorMemo *editor, int key)
{
    // False lets the caller handle every other key itself.
    if (key != Qt::Key_F3 && key != Qt::Key_F4 && key != Qt::Key_F5)
        return false;
    SetTarget(editor);
    // With no search text there is nothing to repeat, so the window opens for input instead.
    if (FindText->text().isEmpty()) {
        ShowFor(editor);
        return true;
    }
    if (key == Qt::Key_F3)
        Button2Click();
    else if (key == Qt::Key_F4)
        Button3Click();
    else
        Button4Click();
    return true;
}

void TFind_Form::checkTarget()
{
    // m_target is a QPointer and reads null once its editor is destroyed.
    if (m_target)
        return;
    m_target = m_previous ? m_previous : m_beforePrevious;
    if (!m_target)
        m_target = m_scratch;
}

void TFind_Form::shiftTargets()
{
    // History moves only when the target changed: with target B and previous A, before-previous
    // becomes A and previous becomes B, so afterwards previous equals target. If B is then
    // destroyed, both read null and checkTarget falls back to A.
    if (m_target != m_previous) {
        m_beforePrevious = m_previous;
        m_previous = m_target;
    }
}

bool TFind_Form::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        checkTarget();
        // Selecting the old search text lets the user type over it at once.
        if (!FindText->text().isEmpty())
            FindText->selectAll();
    } else if (e->type() == QEvent::WindowDeactivate) {
        shiftTargets();
    }
    return QDialog::event(e);
}

void TFind_Form::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centres the window on its screen's available area each time it is shown.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFind_Form::reject()
{
    // Esc takes the Close button's path: the form hides and focus returns to the editor.
    Button5Click();
}

TSearchOptions TFind_Form::options() const
{
    return {FindText->text(), ReplaceText->text(), CheckBox1->isChecked(),
            CheckBox2->isChecked()};
}

void TFind_Form::returnToEditor()
{
    hide();
    TColorMemo *editor = m_target;
    // Focus only goes back to an editor that is visible and enabled.
    if (editor && editor->isVisible() && editor->isEnabled()) {
        editor->activateWindow();
        editor->setFocus();
    }
}

void TFind_Form::Button1Click()
{
    checkTarget();
    // A fresh adapter per click takes the editor's cursor as it is at this moment.
    TMemoSearchTarget target(*m_target);
    m_engine.FindFirst(target, options());
    returnToEditor();
}

void TFind_Form::Button2Click()
{
    checkTarget();
    TMemoSearchTarget target(*m_target);
    // The form is hidden before the search, so a not-found message box appears without it.
    hide();
    m_engine.FindNext(target, options());
    returnToEditor();
}

void TFind_Form::Button3Click()
{
    checkTarget();
    TMemoSearchTarget target(*m_target);
    // Replace leaves the window open and does not move focus.
    m_engine.Replace(target, options());
}

void TFind_Form::Button4Click()
{
    checkTarget();
    // With no search text the window stays open and nothing is done.
    if (FindText->text().isEmpty())
        return;
    TMemoSearchTarget target(*m_target);
    hide();
    m_engine.ReplaceAll(target, options());
    returnToEditor();
}

void TFind_Form::Button5Click()
{
    checkTarget();
    returnToEditor();
}

} // namespace orvix
