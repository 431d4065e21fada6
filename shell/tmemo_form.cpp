/*
 * Builds a notes window around one colour-capable SQL editor that fills it without margins; text
 * goes in and out as plain text, and colouring starts off.
 */
#include "shell/tmemo_form.h"

#include <QVBoxLayout>

#include "editor/colormemo.h"

TMemo_form::TMemo_form(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Memo_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *memo = new orvix::TColorMemo(this);
    orvix::SetupSqlStatementPane(*memo);
    Memo1 = memo;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    setHighlighting(false);
    resize(560, 400);
}

void TMemo_form::setText(const QString &text)
{
    Memo1->setPlainText(text);
}

QString TMemo_form::text() const
{
    return Memo1->toPlainText();
}

void TMemo_form::setHighlighting(bool on)
{
    m_highlighting = on;
    // The cast holds because the constructor always stores a TColorMemo in Memo1; the viewport
    // update repaints the shown text in the new colouring at once.
    static_cast<orvix::TColorMemo *>(Memo1)->SetColoringEnabled(on);
    Memo1->viewport()->update();
}
