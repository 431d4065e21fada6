// TFind_Form: the one "Search and Replace" window serving every editor. It
// works on a target editor and remembers the two before it, so a target whose
// window was closed falls back to an earlier one.
#pragma once

#include "editor/findreplace.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace orvix {

class TColorMemo;

class TFind_Form : public QDialog {
    Q_OBJECT

public:
    explicit TFind_Form(QWidget *parent = nullptr);

    QLineEdit *FindText;     // "Search For"
    QLineEdit *ReplaceText;  // "Replace With"
    QCheckBox *CheckBox1;    // "Case Sensitive"
    QCheckBox *CheckBox2;    // "Verify Before Replace"
    QPushButton *Button1;    // "Find 1st"
    QPushButton *Button2;    // "Find Next (F3)"
    QPushButton *Button3;    // "Replace (F4)"
    QPushButton *Button4;    // "Replace All (F5)"
    QPushButton *Button5;    // "Close"

    TColorMemo *Target() const { return m_target; }
    // Windows call this when their editor is clicked or a find key is used in it.
    void SetTarget(TColorMemo *editor);
    // The "Find" command of a window: target the editor and show the window.
    void ShowFor(TColorMemo *editor);
    // F3, F4 and F5 in an editor: target it; with no search text show the window,
    // else find next, replace or replace all at once. False for other keys.
    bool EditorKey(TColorMemo *editor, int key);

    // Messages and questions go through the engine's callbacks (message boxes
    // by default).
    TFindReplace &Engine() { return m_engine; }

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void reject() override;

private:
    void checkTarget();
    void shiftTargets();
    TSearchOptions options() const;
    void returnToEditor();

    QPointer<TColorMemo> m_target;
    QPointer<TColorMemo> m_previous;
    QPointer<TColorMemo> m_beforePrevious;
    TColorMemo *m_scratch = nullptr;
    TFindReplace m_engine;
};

} // namespace orvix
