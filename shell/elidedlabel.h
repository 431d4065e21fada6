#pragma once
// A label for text of any length in a space that may be narrower: it
// shows what fits, ending in "…", and asks for no more than a few letters
// of width, so that it never pushes its neighbours aside.

#include <QLabel>

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    // The text as drawn: text() cut to the width there is.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
};
