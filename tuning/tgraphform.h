#pragma once
// TGraphForm: graphical statistics. Three pages sample counters of the
// instance on their own timers and draw them as time lines: a data file's
// reads and writes, up to five system or per-session statistics, or the
// value of a query the user writes. The sampling rules live in
// graph:: (graphsampler.h); this is the window and its charts.

#include "tuning/graphsampler.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class TMF;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QLineSeries;
class QDateTimeAxis;
class QValueAxis;
QT_END_NAMESPACE

namespace orvix {
class TOracleQuery;
class TOracleSession;
class TSQLEditForm;
} // namespace orvix

class TGraphForm : public QWidget {
    Q_OBJECT
public:
    explicit TGraphForm(TMF &mf, QWidget *parent = nullptr);
    ~TGraphForm() override;

    static inline const QString Prefix = QStringLiteral("Graph");
    static QSize designedSize() { return {720, 480}; }

    // One page's scan controls and chart.
    struct Page {
        QWidget *Sheet = nullptr;
        QChartView *View = nullptr;
        QChart *Chart = nullptr;
        QDateTimeAxis *TimeAxis = nullptr;
        QValueAxis *ValueAxis = nullptr;
        QSpinBox *Interval = nullptr; // "Scan Interval (Sec)"
        QSpinBox *MaxPoints = nullptr; // "Max Points per Page"
        QTimer *Timer = nullptr;
        orvix::graph::TickGate Gate;
    };

    QTabWidget *PageControl1;
    Page FilePage, StatPage, QueryPage;

    // ---- DataFile I/O ----
    QComboBox *ComboBox1;
    QCheckBox *PhysicalReads, *PhysicalWrites;
    QRadioButton *ScanOn1, *ScanOff1;
    QLineSeries *ReadSeries, *WriteSeries;
    orvix::graph::FileLines FileLines;
    void ComboBox1Change();
    void Timer1Timer();
    void ScanSwitch1();

    // ---- Database Statistics ----
    QComboBox *ComboBox2;
    QLabel *ChooseLabel;
    QPushButton *AddLine;
    QRadioButton *ScanOn2, *ScanOff2;
    QLineSeries *StatSeries[orvix::graph::MaxLines];
    QLabel *LegendLine[orvix::graph::MaxLines];
    QLabel *LegendLabel[orvix::graph::MaxLines];
    QCheckBox *PerScan[orvix::graph::MaxLines];
    orvix::graph::StatisticLines Lines;
    void AddLineClick();
    void ComboBox2Change();
    void Timer2Timer();

    // ---- Graph Your Own Query ----
    orvix::TOracleQuery *YourQuery;
    QRadioButton *ResultOfQuery, *DifferenceSinceLast;
    QPushButton *StartBtn, *StopBtn, *EditQuery;
    QLineSeries *QuerySeries;
    orvix::graph::QueryLine QueryLine;
    void ExecSQLEditor();
    void StartClick();
    void StopClick();
    void Timer3Timer();

    // ---- tool bar ----
    void HowToZoomIn();
    void ZoomOut();
    bool SaveToBitmap();
    bool PrintChartOnly();
    bool PrintEntireWindow();

    orvix::TOracleQuery *FileQuery, *SysstatTimed, *SessStatTimed;

    // Hooks tests replace: the SQL editor dialog, a file name for saving or
    // printing (empty: cancelled), and the session choice.
    std::function<int(orvix::TSQLEditForm &)> RunSQLEditor;
    std::function<QString(const QString &caption, const QString &filter)> AskFileName;
    std::function<QVariant(const QString &sql, const QString &heading)> PickValue;
    // Whether a real printer exists; without one printing writes a PDF.
    std::function<bool()> HasPrinter;

    Page &activePage();

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void FormCreate();
    void FormActivate();
    void buildPage(Page &page, const QString &caption);
    void buildFilePage();
    void buildStatPage();
    void buildQueryPage();
    void rescale(Page &page, const QList<QLineSeries *> &series);
    bool guarded(const std::function<void()> &fn);
    double readValue(orvix::TOracleQuery &query, const orvix::stats::Statement &statement);
    void showSlot(int slot);
    bool print(QWidget *what, bool landscape);

    TMF &m_mf;
    orvix::TOracleSession *m_session;
};

namespace orvix {
// Makes the main window's "Graphical Statistics" command open the window.
void provideGraphs(TMF &mf);
TGraphForm *openGraphs(TMF &mf);
} // namespace orvix
