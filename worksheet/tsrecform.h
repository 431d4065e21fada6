#pragma once
// TSRecForm: the single record editor. It shows the worksheet's current
// record one field per edit box ("Small Fields") or memo ("Large Fields"),
// moves through the rows with the navigator and Page Up / Page Down, and
// writes changes through the worksheet's grid model, so the grid and the
// editor always show and post the same record.

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QTableView;

namespace orvix {

class TDataSetModel;
class TOracleDataSet;

class TSRecForm : public QWidget {
    Q_OBJECT
public:
    // grid: the worksheet's grid; its current row is the record shown.
    TSRecForm(TOracleDataSet *dataset, TDataSetModel *source, QTableView *grid,
              const QSize &size = QSize(600, 420), QWidget *parent = nullptr);
    ~TSRecForm() override;

    QComboBox *ComboBox1; // the field chooser of "Locate Record..."
    QTabWidget *PageControl1;
    QWidget *TabSheet1; // "Small Fields"
    QWidget *TabSheet2; // "Large Fields"
    QLabel *Label1; // the Page Up / Page Down hint
    QLabel *Label2; // "Record n of m selected."
    QScrollBar *ScrollBar1; // shifts the small fields sideways
    QScrollBar *ScrollBar2; // shifts the large fields up and down
    QPushButton *LocateBtn; // "Locate Record..."
    QPushButton *PrintBtn; // "Print Screen Image"
    // The navigator: first, prior, next, last, insert, delete, edit, post,
    // cancel, refresh.
    enum NavigateButton {
        nbFirst,
        nbPrior,
        nbNext,
        nbLast,
        nbInsert,
        nbDelete,
        nbEdit,
        nbPost,
        nbCancel,
        nbRefresh
    };
    QPushButton *Navigator[10];
    // Per column: its label and its edit box or memo (the other is null).
    QList<QLabel *> Labels;
    QList<QLineEdit *> Edits;
    QList<QPlainTextEdit *> Memos;

    // A text typed by the user (title, prompt, default); empty when cancelled.
    std::function<QString(const QString &title, const QString &prompt, const QString &value)>
        AskText;
    std::function<bool(const QString &text)> AskYesNo;
    // The PDF file "Print Screen Image" writes where there is no printer.
    std::function<QString(const QString &proposed)> ChoosePdfFile;

    // The record shown (from 0), -1 when there is none.
    int Row() const;

public slots:
    void NavigatorClick(int button);
    void LocateBtnClick();
    void ComboBox1Change(int index);
    void PrintBtnClick();
    void ScrollBar1Change(int position);
    void ScrollBar2Change(int position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildFields(const QSize &page);
    void showRecord();
    void showLabel2();
    QString fieldText(int row, int column) const;
    bool sameFields() const;
    // Lets go of the worksheet's rows and closes.
    void unbind();
    // Writes every edited box into the record; false when that failed.
    bool commitEdits();
    void moveTo(int row);
    bool handleKey(int key);

    TOracleDataSet *m_dataset;
    TDataSetModel *m_source;
    QTableView *m_grid;
    QMetaObject::Connection m_followGrid;
    QList<int> m_initial; // per column: the initial left (small) or top (large)
    bool m_showing = false;
};

} // namespace orvix
