#pragma once
// TMemo_form: a plain-text MDI child that shows help texts, notes, built
// statements and reports.

#include <QWidget>

class QPlainTextEdit;

class TMemo_form : public QWidget {
    Q_OBJECT
public:
    explicit TMemo_form(QWidget *parent = nullptr);

    // The editor: a TColorMemo.
    QPlainTextEdit *Memo1;

    void setText(const QString &text);
    QString text() const;
    // SQL colouring on or off.
    void setHighlighting(bool on);
    bool highlighting() const { return m_highlighting; }

private:
    bool m_highlighting = false;
};
