/*
 * Implements a wrapping layout: items flow left to right and move to a new row when the next one
 * would cross the right edge. A single routine, arrange, both measures for heightForWidth and
 * places items for setGeometry, so the reported height comes from the same wrapping as the
 * placement. The layout owns its items and deletes them when it is destroyed.
 */
#include "worksheet/flowlayout.h"

#include <QWidget>

#include <algorithm>

namespace orvix {

TFlowLayout::TFlowLayout(int spacing)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

TFlowLayout::~TFlowLayout()
{
    // takeAt removes each item from the list, so the loop ends when takeAt returns null on the
    // emptied list.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int TFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *TFlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *TFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations TFlowLayout::expandingDirections() const
{
    return {};
}

bool TFlowLayout::hasHeightForWidth() const
{
    return true;
}

int TFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize TFlowLayout::minimumSize() const
{
    // As narrow as the widest single item; the height follows the width.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    // One row when there is room for it.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (width > 0 ? spacing() : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void TFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TFlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // Items of one row share its height and are centred in it.
    QList<QPair<QLayoutItem *, QRect>> row;
    auto flush = [&] {
        // Items are centred in their row; e.g. a 20-pixel-high item in a 30-pixel row moves down
        // by (30 - 20) / 2 = 5.
        if (apply) {
            for (auto &[item, r] : row)
                item->setGeometry(
                    QRect(r.x(), r.y() + (rowHeight - r.height()) / 2, r.width(), r.height()));
        }
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // Hints are capped at the area's width, so an item wider than the window fills a row of
        // its own instead of running past the edge.
        const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // The x > area.x() test keeps the first item of each row on that row even when it does not
        // fit, so no row is ever empty.
        if (x > area.x() && x + hint.width() > area.x() + area.width()) {
            flush();
            x = area.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        row.append({item, QRect(QPoint(x, y), hint)});
        x += hint.width() + spacing();
        rowHeight = std::max(rowHeight, hint.height());
    }
    flush();
    const QMargins m = contentsMargins();
    // The height is the bottom of the last row measured from rect's top, plus the bottom margin;
    // the top margin is already inside y through area.
    return y + rowHeight - rect.y() + m.bottom();
}

} // namespace orvix
