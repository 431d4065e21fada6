#pragma once
// The row-picking dialog: a modal grid over any query. In pick mode it
// returns the first column of the row the user chose; in list mode it lists
// objects (OWNER, NAME, TYPE) for the describe window or the object editor.
// Created once and reused; callers may declare and set variables on Data1
// before a call, and the dataset is closed with its variables deleted after.

#include <QDialog>
#include <QVariant>
#include <exception>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace orvix {
class TOracleDataSet;
class TOracleSession;
class TDataSetModel;
} // namespace orvix

class TDataSEL : public QDialog {
    Q_OBJECT
public:
    explicit TDataSEL(QWidget *parent = nullptr);
    ~TDataSEL() override;

    static inline const QString DefaultHeading =
        QStringLiteral("Make the appropriate selection and click OK");
    static inline const QString ListHeading = QStringLiteral(
        "Select the Object you are interested in and click the appropriate button below.");
    static inline const QString QueryingHeading =
        QStringLiteral("Querying Database, please wait...");
    static inline const QString NotAvailable = QStringLiteral("Not available yet");
    // The dialog's results for "Desc" and "Goto Editor".
    static constexpr int ResultDesc = 6;
    static constexpr int ResultEditor = 7;

    orvix::TOracleDataSet *Data1;
    orvix::TDataSetModel *Model;
    QTableView *DBGrid1;
    QLabel *Label1; // the heading
    QLabel *Label2;
    QPushButton *OKBtn, *DescBtn, *CloseBtn, *EditorBtn, *PrintBtn;
    QTimer *Timer1;

    // Applies the preferences' grid font (installed by the main window).
    std::function<void(QWidget *)> ApplyGridFont;
    // Shows an error of a title-click sort (installed by the main window).
    std::function<void(const QString &)> ShowError;

    // Pick mode: the first column of the chosen row, invalid when none.
    // An error while opening the query is raised to the caller.
    QVariant PickValue(orvix::TOracleSession *session, const QString &sql,
                       const QString &heading = QString());
    // List mode: the dialog's result (QDialog::Rejected for Close,
    // ResultDesc or ResultEditor once those windows exist).
    int ListObjects(orvix::TOracleSession *session, const QString &sql,
                    const QString &heading = QString());

    // The heading text while the dialog is not querying.
    QString Heading() const { return m_heading; }

public slots:
    void Timer1Timer();
    void DBGrid1TitleClick(int column);
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int run(orvix::TOracleSession *session, const QString &sql, const QString &heading, bool pick);
    void setButtonsEnabled(bool enabled);

    QString m_heading;
    std::exception_ptr m_openError;
    QVariant m_chosen;
    bool m_pickMode = true;
};
