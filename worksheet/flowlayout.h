#pragma once
// A layout that lays its items out left to right and starts a new row where
// the next one would pass the right edge, so a row of commands never grows
// wider than its window.

#include <QLayout>
#include <QList>

namespace orvix {

class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(int spacing = 4);
    ~TFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in rect (only measures when apply is false); returns
    // the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
};

} // namespace orvix
