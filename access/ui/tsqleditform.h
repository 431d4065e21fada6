#pragma once
// The breakable SQL editor: edits a statement's text and variables and runs
// it on a background thread of its session, so that the window stays alive
// and a long statement can be broken off. The statement given is not
// touched; the caller takes the text and variables of Query() back on OK.

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace orvix {

class TOracleQuery;
class TVariablesForm;

class TSQLEditForm : public QDialog {
    Q_OBJECT
public:
    // Copies source's session, text and variables.
    explicit TSQLEditForm(const TOracleQuery &source, QWidget *parent = nullptr);
    ~TSQLEditForm() override;

    // The dialog's own statement: the edited text (taken from the editor on
    // every run and on OK) and its variables.
    TOracleQuery &Query() { return *m_query; }
    bool Running() const;
    // Oracle error code of the last run (0 when it succeeded or ran none).
    int LastErrorCode() const { return m_lastErrorCode; }
    // How many rows the grid keeps of a result; later rows are counted only.
    int MaxRows = 1000;

    QPlainTextEdit *SQLMemo;
    QTableWidget *ResultGrid;
    QLabel *StatusLabel;
    QPushButton *ExecuteBtn;
    QPushButton *BreakBtn;
    QPushButton *VariablesBtn;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // Shows the variables editor; tests replace it.
    std::function<int(TVariablesForm &)> EditVariables;

public slots:
    void ExecuteBtnClick();
    void BreakBtnClick();
    void VariablesBtnClick();
    void done(int result) override;

signals:
    // A run ended (rows read, error, or broken off).
    void runFinished();

private:
    void takeText();
    void showRunning(bool running);

    std::unique_ptr<TOracleQuery> m_query;
    int m_lastErrorCode = 0;
    int m_rows = 0;
    bool m_failed = false;
    bool m_running = false;
};

} // namespace orvix
