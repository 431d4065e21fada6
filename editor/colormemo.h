// TColorMemo: the SQL/PL/SQL text editor. The platform's plain text editing
// (caret, selection, undo, clipboard) stays untouched; after the widget has
// painted itself the visible lines are scanned with the colour rules and the
// coloured runs are painted over the text.
#pragma once

#include "editor/colorruns.h"

#include <QPlainTextEdit>

#include <algorithm>
#include <functional>

namespace orvix {

class TColorMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(int ColorLimMax READ ColorLimMax WRITE setColorLimMax)
    Q_PROPERTY(bool RedrawAlways READ RedrawAlways WRITE setRedrawAlways)

public:
    // Replaces the drawing of keyword tokens.
    using TKeyDrawEvent = std::function<void(QPainter &canvas, const QString &pKey,
                                             const QRect &rect, const QColor &kColor)>;

    explicit TColorMemo(QWidget *parent = nullptr);

    TDrawRules &ColorRules() { return m_rules; }
    const TDrawRules &ColorRules() const { return m_rules; }
    void setColorRules(const TDrawRules &rules);
    int ColorLimMax() const { return m_colorLimMax; }
    void setColorLimMax(int value) { m_colorLimMax = std::max(0, value); }
    bool RedrawAlways() const { return m_redrawAlways; }
    void setRedrawAlways(bool value) { m_redrawAlways = value; }
    const THotSpot &HotSpot() const { return m_hotSpot; }
    void setHotSpot(const THotSpot &value);
    void setOnDraw(TDrawEvent handler) { m_onDraw = std::move(handler); }
    void setOnDrawKey(TKeyDrawEvent handler) { m_onDrawKey = std::move(handler); }

    // Loads a possibly large text without freezing the window: the document is
    // built on a worker thread and swapped in when ready (OnTextLoaded then).
    // A later call wins over a load still running.
    void LoadPlainText(const QString &text);
    bool IsLoading() const { return m_loading; }

    // Bulk operations switch colouring off (every rule disabled) and on again.
    void SetColoringEnabled(bool enabled);

    // Requests the paint pass: the caret line alone, or every visible line.
    virtual void PaintHighlights(bool caretLineOnly);

    // Caret operations; lines and columns count from 0.
    int CaretLine();
    int CaretColumn();
    int FirstVisibleLine() const;
    int VisibleLineCount() const;
    void SetCaretLine(int line);
    void SetCaretColumn(int column);
    void ScrollBy(int columns, int lines);

    // The coloured runs of the visible lines, as the next paint draws them.
    const std::vector<TKeyDescr> &ComputeRuns();
    TScanRange VisibleScanRange() const;

signals:
    void OnHotSpotClick(const QString &src);
    void OnVScroll();
    void OnHScroll();
    void OnTextLoaded();

protected:
    void paintEvent(QPaintEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    class Geometry;
    void textWasChanged();
    void adoptDocument(QTextDocument *doc, quint64 ticket);
    void drawSegment(QPainter &p, const TKeyDescr &run, const QTextBlock &block, qreal top,
                     int from, int to);
    bool colouringActive() const;

    TDrawRules m_rules;
    TColorRunProducer m_producer;
    THotSpot m_hotSpot;
    TDrawEvent m_onDraw;
    TKeyDrawEvent m_onDrawKey;
    int m_colorLimMax = 0;
    bool m_redrawAlways = false;
    QString m_scanText;
    int m_prevLineCount = 1;
    int m_prevLength = 0;
    int m_caretLine = 0;
    int m_caretColumn = 0;
    bool m_overHotSpot = false;
    bool m_loading = false;
    quint64 m_loadTicket = 0;
};

// Statement pane: the full SQL rules, hot spots off, fixed-pitch 13-pixel
// Courier, tabs accepted, no wrapping.
void SetupSqlStatementPane(TColorMemo &memo);

} // namespace orvix
