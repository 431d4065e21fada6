#include "shell/elidedlabel.h"

#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QString TElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize TElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    QSize s = QLabel::minimumSizeHint();
    s.setWidth(m.left() + m.right() + fontMetrics().horizontalAdvance(QStringLiteral("Wi…")));
    return s;
}

void TElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawFrame(&p);
    style()->drawItemText(&p,
                          contentsRect(),
                          int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(),
                          isEnabled(),
                          shownText(),
                          foregroundRole());
}
