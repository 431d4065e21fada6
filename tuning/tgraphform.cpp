/*
 * Samples Oracle counters on timers and draws them as live line charts on three tabs: one data
 * file's physical reads and writes, up to MaxLines statistics (system-wide or for one SID), and
 * the first column of a query the user writes. Each tab is a Page that holds a chart, axes, spin
 * boxes and its own timer. Each timer tick stops that page's timer and checks the page's gate. It
 * then runs one or more queries through guarded(), hands the numbers to a line holder (FileLines,
 * Lines or QueryLine), copies the holder's points into the series and rescales the axes. The timer
 * is restarted only when the tick succeeded. All four queries share one session, and errors reach
 * the user through the main form's ShowMessage.
 */
#include "tuning/tgraphform.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"
#include "tsqleditform.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

using namespace orvix;
using namespace orvix::graph;

namespace {

// Access errors report their own Message(); any other std::exception falls back to what(), decoded
// as UTF-8.
QString errorMessage(const std::exception &e)
{
    if (auto *a = dynamic_cast<const EAccessError *>(&e))
        return a->Message();
    return QString::fromUtf8(e.what());
}

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Zoom by dragging a rectangle (the view's rubber band), scroll by dragging
// with the right mouse button.
class ScrollingChartView : public QChartView {
public:
    using QChartView::QChartView;

protected:
    // The right button starts a pan and is not passed on, so it never starts a rubber band; the
    // left button goes to the base view and its rectangle zoom.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::RightButton) {
            m_last = e->position();
            m_dragging = true;
            return;
        }
        QChartView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_dragging) {
            const QPointF d = e->position() - m_last;
            // The x step is negated so the plot follows the pointer horizontally. y is not negated
            // because screen y grows downward while chart values grow upward. Example: dragging 10
            // px right and 5 px down gives scroll(-10, 5).
            chart()->scroll(-d.x(), d.y());
            m_last = e->position();
            return;
        }
        QChartView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A right release is swallowed only while a pan is in progress; every other release
        // reaches the base view.
        if (e->button() == Qt::RightButton && m_dragging) {
            m_dragging = false;
            return;
        }
        QChartView::mouseReleaseEvent(e);
    }

private:
    QPointF m_last;
    bool m_dragging = false;
};

QRadioButton *radio(QWidget *parent, const char *name, const QString &text)
{
    return named(new QRadioButton(text, parent), name);
}

} // namespace

TGraphForm::TGraphForm(TMF &mf, QWidget *parent)
    : QWidget(parent), m_mf(mf), m_session(mf.Prfs()->OracleSession1)
{
    setObjectName(QStringLiteral("GraphForm"));
    setWindowTitle(QStringLiteral("Graphical Database Statistics"));
    resize(designedSize());
    FileQuery = named(new TOracleQuery(this), "FileQuery");
    SysstatTimed = named(new TOracleQuery(this), "SysstatTimed");
    SessStatTimed = named(new TOracleQuery(this), "SessStatTimed");
    YourQuery = named(new TOracleQuery(this), "YourQuery");
    for (TOracleQuery *q : {FileQuery, SysstatTimed, SessStatTimed, YourQuery})
        q->setSession(m_session);
    // Default user query, so Start can chart something before the editor has been used.
    YourQuery->SQL =
        QStringList{QStringLiteral("select value from sys.v_$sysstat where name = 'user commits'")};
    // These four callables are plain members that the rest of the form calls instead of opening
    // dialogs or checking printers directly. The constructor only fills them with the interactive
    // defaults, and any of them can be assigned afterwards.
    RunSQLEditor = [](TSQLEditForm &form) { return form.exec(); };
    AskFileName = [this](const QString &caption, const QString &filter) {
        return QFileDialog::getSaveFileName(this, caption, QString(), filter);
    };
    PickValue = [this](const QString &sql, const QString &heading) {
        return m_mf.PickValue(sql, heading);
    };
    HasPrinter = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
    // Builds the widgets and fills both combo boxes, so the form is usable as soon as the
    // constructor returns.
    FormCreate();
}

TGraphForm::~TGraphForm() = default;

// Returns false after showing the message when fn throws a std::exception, and true otherwise.
// Callers use the result to decide whether to redraw and restart their timer. Exceptions not
// derived from std::exception are not caught here.
bool TGraphForm::guarded(const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception &e) {
        if (m_mf.ShowMessage)
            m_mf.ShowMessage(errorMessage(e));
        return false;
    }
}

double TGraphForm::readValue(TOracleQuery &query, const stats::Statement &statement)
{
    stats::prepare(query, statement);
    query.Execute();
    // A statistic that returns no row is charted as 0 instead of raising an error.
    const double value = query.Eof() ? 0.0 : query.FieldAsFloat(0);
    query.Close();
    return value;
}

void TGraphForm::buildPage(Page &page, const QString &caption)
{
    // The sheet, chart and axes are created without a parent. The tab widget takes the sheet, the
    // chart takes its axes, and the view is given the chart.
    page.Sheet = new QWidget;
    page.Sheet->setObjectName(caption);
    PageControl1->addTab(page.Sheet, caption);
    page.Chart = new QChart;
    page.Chart->setTheme(QChart::ChartThemeDark);
    page.Chart->legend()->hide();
    page.TimeAxis = new QDateTimeAxis;
    page.TimeAxis->setFormat(QStringLiteral("hh:mm:ss"));
    page.ValueAxis = new QValueAxis;
    page.Chart->addAxis(page.TimeAxis, Qt::AlignBottom);
    page.Chart->addAxis(page.ValueAxis, Qt::AlignLeft);
    page.View = new ScrollingChartView(page.Chart, page.Sheet);
    page.View->setRubberBand(QChartView::RectangleRubberBand);
    page.View->setRenderHint(QPainter::Antialiasing);
    page.Interval = new QSpinBox(page.Sheet);
    page.Interval->setRange(1, 3600);
    page.Interval->setValue(3);
    page.MaxPoints = new QSpinBox(page.Sheet);
    page.MaxPoints->setRange(2, 100000);
    page.MaxPoints->setValue(60);
    // The starting interval of 3000 ms matches the spin box default of 3 s. valueChanged does not
    // fire for the initial value, so it must be set here.
    page.Timer = new QTimer(this);
    page.Timer->setInterval(3000);
    // The lambda keeps a pointer to the Page member, which lives as long as the form. Example:
    // setting the spin box to 10 makes the timer fire every 10000 ms.
    Page *p = &page;
    connect(page.Interval, &QSpinBox::valueChanged, this, [p](int seconds) {
        p->Timer->setInterval(seconds * 1000);
    });
}

void TGraphForm::FormCreate()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *tools = new QToolBar(this);
    tools->addAction(QStringLiteral("How to Zoom in"), this, &TGraphForm::HowToZoomIn);
    tools->addAction(QStringLiteral("Zoom Out"), this, &TGraphForm::ZoomOut);
    tools->addAction(QStringLiteral("Save to Bitmap File"), this, [this] { SaveToBitmap(); });
    tools->addSeparator();
    tools->addWidget(new QLabel(QStringLiteral("Print: "), tools));
    tools->addAction(QStringLiteral("Chart Only"), this, [this] { PrintChartOnly(); })
        ->setToolTip(QStringLiteral("Print Chart Only"));
    tools->addAction(QStringLiteral("Window"), this, [this] { PrintEntireWindow(); })
        ->setToolTip(QStringLiteral("Print Entire Window"));
    layout->addWidget(tools);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1, 1);
    // buildPage must run for all three pages before the build*Page calls, because they lay out the
    // page's View, Interval and MaxPoints widgets.
    buildPage(FilePage, QStringLiteral("DataFile I/O"));
    buildPage(StatPage, QStringLiteral("Database Statistics - Global or per SID"));
    buildPage(QueryPage, QStringLiteral("Graph Your Own Query"));
    buildFilePage();
    buildStatPage();
    buildQueryPage();
    connect(FilePage.Timer, &QTimer::timeout, this, &TGraphForm::Timer1Timer);
    connect(StatPage.Timer, &QTimer::timeout, this, &TGraphForm::Timer2Timer);
    connect(QueryPage.Timer, &QTimer::timeout, this, &TGraphForm::Timer3Timer);

    // Loads the statistic names into ComboBox2 once. If this fails, the message is shown and the
    // list stays empty.
    guarded([this] {
        stats::prepare(*SysstatTimed, stats::Statement{statisticListSql(), {}});
        SysstatTimed->Execute();
        while (!SysstatTimed->Eof()) {
            ComboBox2->addItem(SysstatTimed->FieldAsString(0));
            SysstatTimed->Next();
        }
        SysstatTimed->Close();
    });
    // No statistic is preselected. Because activated is only emitted on user interaction, this
    // call does not trigger ComboBox2Change.
    ComboBox2->setCurrentIndex(-1);
    Lines.clear();
    // FormActivate runs here and again on every show, so the data file list is refreshed each time
    // the form appears.
    FormActivate();
}

namespace {

// onOff occupies the first cell of the row. The file and statistic pages pass their On/Off switch,
// and the query page passes an empty widget.
QHBoxLayout *scanRow(QWidget *parent, TGraphForm::Page &page, QWidget *onOff)
{
    auto *row = new QHBoxLayout;
    row->addWidget(onOff);
    row->addWidget(new QLabel(QStringLiteral("Scan Interval (Sec)"), parent));
    row->addWidget(page.Interval);
    row->addWidget(new QLabel(QStringLiteral("Max Points per Page"), parent));
    row->addWidget(page.MaxPoints);
    return row;
}

// Both radio buttons end up as children of the same box. Auto-exclusivity therefore makes checking
// one uncheck the other.
QWidget *switchBox(QWidget *parent, const QString &title, QRadioButton *a, QRadioButton *b)
{
    auto *box = new QWidget(parent);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(title, box));
    l->addWidget(a);
    l->addWidget(b);
    return box;
}

QLineSeries *addSeries(TGraphForm::Page &page, const QString &name, const QColor &colour)
{
    auto *s = new QLineSeries;
    s->setName(name);
    // Each series is attached to the page's shared time and value axes, so rescale only has to set
    // those two axes.
    s->setUseOpenGL(false);
    page.Chart->addSeries(s);
    s->attachAxis(page.TimeAxis);
    s->attachAxis(page.ValueAxis);
    s->setColor(colour);
    return s;
}

} // namespace

void TGraphForm::buildFilePage()
{
    QWidget *sheet = FilePage.Sheet;
    auto *layout = new QVBoxLayout(sheet);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Select a DataFile"), sheet));
    ComboBox1 = named(new QComboBox(sheet), "ComboBox1");
    ComboBox1->setMinimumWidth(260);
    top->addWidget(ComboBox1, 1);
    PhysicalReads = named(new QCheckBox(QStringLiteral("Physical Reads"), sheet), "PhysicalReads");
    PhysicalWrites =
        named(new QCheckBox(QStringLiteral("Physical Writes"), sheet), "PhysicalWrites");
    PhysicalReads->setChecked(true);
    PhysicalWrites->setChecked(true);
    top->addWidget(PhysicalReads);
    top->addWidget(PhysicalWrites);
    layout->addLayout(top);
    ScanOn1 = radio(sheet, "ScanOn1", QStringLiteral("On"));
    ScanOff1 = radio(sheet, "ScanOff1", QStringLiteral("Off"));
    ScanOff1->setChecked(true);
    layout->addLayout(
        scanRow(sheet, FilePage, switchBox(sheet, QStringLiteral("Scan"), ScanOn1, ScanOff1)));
    layout->addWidget(FilePage.View, 1);
    ReadSeries =
        addSeries(FilePage, QStringLiteral("Physical Reads"), QColor(QStringLiteral("blue")));
    WriteSeries =
        addSeries(FilePage, QStringLiteral("Physical Writes"), QColor(QStringLiteral("red")));
    FilePage.Chart->legend()->show();
    connect(ComboBox1, &QComboBox::activated, this, &TGraphForm::ComboBox1Change);
    connect(ScanOn1, &QRadioButton::toggled, this, &TGraphForm::ScanSwitch1);
    connect(PhysicalReads, &QCheckBox::toggled, ReadSeries, &QLineSeries::setVisible);
    connect(PhysicalWrites, &QCheckBox::toggled, WriteSeries, &QLineSeries::setVisible);
}

void TGraphForm::buildStatPage()
{
    QWidget *sheet = StatPage.Sheet;
    auto *layout = new QVBoxLayout(sheet);
    auto *top = new QHBoxLayout;
    AddLine = named(new QPushButton(QStringLiteral("Add Line to Graph"), sheet), "AddLine");
    top->addWidget(AddLine);
    ChooseLabel = new QLabel(sheet);
    top->addWidget(ChooseLabel);
    ComboBox2 = named(new QComboBox(sheet), "ComboBox2");
    ComboBox2->setMinimumWidth(260);
    ComboBox2->setVisible(false);
    top->addWidget(ComboBox2, 1);
    ScanOn2 = radio(sheet, "ScanOn2", QStringLiteral("On"));
    ScanOff2 = radio(sheet, "ScanOff2", QStringLiteral("Off"));
    ScanOff2->setChecked(true);
    layout->addLayout(top);
    layout->addLayout(
        scanRow(sheet, StatPage, switchBox(sheet, QStringLiteral("Scan"), ScanOn2, ScanOff2)));
    auto *legend = new QGridLayout;
    const QStringList colours = slotColours();
    // MaxLines slots are built up front, each with a series, a colour swatch, a label and a "per
    // Scan" box, and all start hidden. showSlot reveals a slot once a line is added to it.
    // slotColours() must supply at least MaxLines entries.
    for (int i = 0; i < MaxLines; ++i) {
        StatSeries[i] = addSeries(StatPage, QString(), QColor(colours.at(i)));
        LegendLine[i] = new QLabel(sheet);
        LegendLine[i]->setFixedSize(24, 4);
        LegendLine[i]->setStyleSheet(QStringLiteral("background-color: %1;").arg(colours.at(i)));
        LegendLabel[i] = new QLabel(sheet);
        PerScan[i] = new QCheckBox(QStringLiteral("per Scan"), sheet);
        PerScan[i]->setObjectName(QStringLiteral("PerScan%1").arg(i + 1));
        PerScan[i]->setToolTip(PerScanHint);
        legend->addWidget(LegendLine[i], i, 0);
        legend->addWidget(LegendLabel[i], i, 1);
        legend->addWidget(PerScan[i], i, 2);
        LegendLine[i]->hide();
        LegendLabel[i]->hide();
        PerScan[i]->hide();
        // The slot index is captured by value, so each checkbox updates only its own slot's total
        // flag.
        connect(PerScan[i], &QCheckBox::toggled, this, [this, i](bool total) {
            Lines.slot(i).total = total;
        });
    }
    legend->setColumnStretch(1, 1);
    layout->addLayout(legend);
    layout->addWidget(StatPage.View, 1);
    connect(AddLine, &QPushButton::clicked, this, &TGraphForm::AddLineClick);
    connect(ComboBox2, &QComboBox::activated, this, &TGraphForm::ComboBox2Change);
    // Turning scanning on starts the timer only if at least one line exists; otherwise the radio
    // shows On but nothing is sampled.
    connect(ScanOn2, &QRadioButton::toggled, this, [this](bool on) {
        if (on && Lines.usedCount() > 0)
            StatPage.Timer->start(StatPage.Interval->value() * 1000);
        else
            StatPage.Timer->stop();
    });
}

void TGraphForm::buildQueryPage()
{
    QWidget *sheet = QueryPage.Sheet;
    auto *layout = new QVBoxLayout(sheet);
    auto *top = new QHBoxLayout;
    EditQuery = named(new QPushButton(QStringLiteral("Edit the Query"), sheet), "EditQuery");
    StartBtn = named(new QPushButton(QStringLiteral("Start"), sheet), "StartBtn");
    StopBtn = named(new QPushButton(QStringLiteral("Stop"), sheet), "StopBtn");
    ResultOfQuery = radio(sheet, "ResultOfQuery", QStringLiteral("Result of Query"));
    DifferenceSinceLast =
        radio(sheet, "DifferenceSinceLast", QStringLiteral("Difference Since Last Scan"));
    ResultOfQuery->setChecked(true);
    top->addWidget(EditQuery);
    top->addWidget(StartBtn);
    top->addWidget(StopBtn);
    top->addWidget(
        switchBox(sheet, QStringLiteral("Value to Graph"), ResultOfQuery, DifferenceSinceLast));
    top->addStretch(1);
    layout->addLayout(top);
    auto *buttons = new QWidget(sheet);
    // The query page has no On/Off switch because Start and Stop replace it, so an empty widget
    // fills the switch's place in the row.
    layout->addLayout(scanRow(sheet, QueryPage, buttons));
    layout->addWidget(new QLabel(QueryNote, sheet));
    layout->addWidget(QueryPage.View, 1);
    QuerySeries = addSeries(QueryPage, QString(), QColor(QStringLiteral("lime")));
    QueryPage.Chart->legend()->show();
    connect(EditQuery, &QPushButton::clicked, this, &TGraphForm::ExecSQLEditor);
    connect(StartBtn, &QPushButton::clicked, this, &TGraphForm::StartClick);
    connect(StopBtn, &QPushButton::clicked, this, &TGraphForm::StopClick);
}

void TGraphForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    FormActivate();
}

void TGraphForm::FormActivate()
{
    // The chosen file name is kept across the reload. If that file is no longer listed, findText
    // gives -1 and the combo is left with no selection.
    const QString chosen = ComboBox1->currentText();
    ComboBox1->clear();
    guarded([this] {
        stats::prepare(*FileQuery, fileQuery());
        FileQuery->Execute();
        while (!FileQuery->Eof()) {
            ComboBox1->addItem(FileQuery->FieldAsString(QStringLiteral("NAME")));
            FileQuery->Next();
        }
        FileQuery->Close();
    });
    ComboBox1->setCurrentIndex(ComboBox1->findText(chosen));
}

TGraphForm::Page &TGraphForm::activePage()
{
    // Any tab other than the statistics and query sheets counts as the file page.
    if (PageControl1->currentWidget() == StatPage.Sheet)
        return StatPage;
    if (PageControl1->currentWidget() == QueryPage.Sheet)
        return QueryPage;
    return FilePage;
}

// Sets both axes from the smallest and largest point of the given series and leaves the axes
// unchanged when there are no points at all.
void TGraphForm::rescale(Page &page, const QList<QLineSeries *> &series)
{
    double lowX = 0, highX = 0, lowY = 0, highY = 0;
    bool any = false;
    for (QLineSeries *s : series) {
        // Hidden statistic series are skipped. The reads, writes and query series still count
        // while hidden, so unticking a file checkbox does not change the axes.
        if (!s->isVisible() && s != QuerySeries && s != ReadSeries && s != WriteSeries)
            continue;
        for (const QPointF &p : s->points()) {
            if (!any) {
                lowX = highX = p.x();
                lowY = highY = p.y();
                any = true;
            }
            lowX = std::min(lowX, p.x());
            highX = std::max(highX, p.x());
            lowY = std::min(lowY, p.y());
            highY = std::max(highY, p.y());
        }
    }
    if (!any)
        return;
    // A single sample point gives a time span of zero, so the span is widened to 1000 ms.
    if (highX <= lowX)
        highX = lowX + 1000;
    // A flat line gets room around it. Example: every value 5 gives 4..6, and every value 0 gives
    // 0..1, because the lower bound only drops when it is non-zero.
    if (highY <= lowY) {
        highY += 1;
        lowY -= std::abs(lowY) > 0 ? 1 : 0;
    }
    page.TimeAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(lowX)),
                            QDateTime::fromMSecsSinceEpoch(qint64(highX)));
    // Adds 5% headroom above the highest value. Example: 4..6 becomes 4..6.1.
    page.ValueAxis->setRange(lowY, highY + (highY - lowY) * 0.05);
}

// ---- DataFile I/O -----------------------------------------------------------

void TGraphForm::ComboBox1Change()
{
    // Runs only on user choice, because it is connected to activated.
    const QString file = ComboBox1->currentText();
    if (file.isEmpty())
        return;
    // Scanning stops and both lines are cleared before the new file's first reading, so points
    // from two files are never mixed.
    FilePage.Timer->stop();
    ReadSeries->clear();
    WriteSeries->clear();
    const bool ok = guarded([&] {
        stats::prepare(*FileQuery, fileQuery(file));
        FileQuery->Execute();
        if (FileQuery->Eof())
            throw EAccessError(QStringLiteral("The data file ") + file +
                               QStringLiteral(" is no longer there."));
        const double reads = FileQuery->FieldAsFloat(QStringLiteral("PHYRDS"));
        const double writes = FileQuery->FieldAsFloat(QStringLiteral("PHYWRTS"));
        FileQuery->Close();
        // The first reading seeds FileLines with the counters taken at this moment. Later ticks
        // pass their readings to sample().
        FileLines.start(
            reads, writes, QDateTime::currentMSecsSinceEpoch(), FilePage.MaxPoints->value());
    });
    if (!ok)
        return;
    ReadSeries->replace(FileLines.reads);
    WriteSeries->replace(FileLines.writes);
    rescale(FilePage, {ReadSeries, WriteSeries});
    // Checking On runs ScanSwitch1 through toggled. The explicit start below then restarts the
    // countdown from a full interval.
    ScanOn1->setChecked(true);
    FilePage.Timer->start(FilePage.Interval->value() * 1000);
}

void TGraphForm::ScanSwitch1()
{
    // Scanning cannot be switched on with no file chosen. Checking Off clears On, which runs this
    // method again on its stop branch.
    if (ScanOn1->isChecked() && ComboBox1->currentText().isEmpty()) {
        ScanOff1->setChecked(true);
        return;
    }
    if (ScanOn1->isChecked()) {
        // Resuming only starts the timer when a file has already been read and the timer is idle.
        if (!FilePage.Timer->isActive() && !FileLines.reads.isEmpty())
            FilePage.Timer->start(FilePage.Interval->value() * 1000);
    } else {
        FilePage.Timer->stop();
    }
}

void TGraphForm::Timer1Timer()
{
    // If the gate is not entered the tick returns at once. The timer is stopped for the whole tick
    // so that a slow query cannot overlap the next tick.
    TickGate::Hold hold(FilePage.Gate);
    if (!hold.entered())
        return;
    FilePage.Timer->stop();
    const QString file = ComboBox1->currentText();
    const bool ok = guarded([&] {
        stats::prepare(*FileQuery, fileQuery(file));
        FileQuery->Execute();
        if (FileQuery->Eof())
            throw EAccessError(QStringLiteral("The data file ") + file +
                               QStringLiteral(" is no longer there."));
        const double reads = FileQuery->FieldAsFloat(QStringLiteral("PHYRDS"));
        const double writes = FileQuery->FieldAsFloat(QStringLiteral("PHYWRTS"));
        FileQuery->Close();
        FileLines.sample(
            reads, writes, QDateTime::currentMSecsSinceEpoch(), FilePage.MaxPoints->value());
    });
    if (!ok)
        return; // the scan stops until the user restarts it
    ReadSeries->replace(FileLines.reads);
    WriteSeries->replace(FileLines.writes);
    rescale(FilePage, {ReadSeries, WriteSeries});
    // The timer is restarted only while On is still checked, so switching Off during a tick is
    // respected.
    if (ScanOn1->isChecked())
        FilePage.Timer->start(FilePage.Interval->value() * 1000);
}

// ---- Database Statistics ----------------------------------------------------

void TGraphForm::AddLineClick()
{
    // With no AskYesNo handler, or when the user answers no, the statistic picker stays hidden.
    if (!m_mf.AskYesNo || !m_mf.AskYesNo(QStringLiteral("Add a line to the Graph?")))
        return;
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setVisible(true);
    ChooseLabel->setText(QStringLiteral("Select Parameter to Graph"));
}

void TGraphForm::ComboBox2Change()
{
    const QString statistic = ComboBox2->currentText();
    if (statistic.isEmpty())
        return;
    // Both statistic queries are closed before one of them is prepared again for the new line.
    SysstatTimed->Close();
    SessStatTimed->Close();
    QCoreApplication::processEvents();
    // Scanning counts as active if the timer runs or the On radio is checked, so the timer can be
    // resumed when no slot is free.
    const bool wasScanning = StatPage.Timer->isActive() || ScanOn2->isChecked();
    StatPage.Timer->stop();
    if (Lines.firstFree() < 0) {
        if (m_mf.ShowMessage)
            m_mf.ShowMessage(MaxLinesMessage);
        if (wasScanning && Lines.usedCount() > 0)
            StatPage.Timer->start(StatPage.Interval->value() * 1000);
        return;
    }
    // A SID of 0 means the statistic is read system-wide from sysstatTimed; any other value reads
    // it per session.
    qint64 sid = 0;
    if (m_mf.AskYesNo &&
        m_mf.AskYesNo(QStringLiteral(
            "Click \"Yes\" to choose a SID for this statistic, \"No\" to chart the total DB "
            "amount."))) {
        const QVariant picked =
            PickValue(sessionPickSql(), QStringLiteral("Choose a Session and Click OK"));
        if (!picked.isValid())
            return;
        sid = picked.toLongLong();
    }
    double value = 0;
    if (!guarded([&] {
            value = sid ? readValue(*SessStatTimed, sessStatTimed(statistic, sid))
                        : readValue(*SysstatTimed, sysstatTimed(statistic));
        }))
        return;
    // The first reading becomes the line's starting value. A negative slot means the line could
    // not be stored, and nothing is shown.
    const int slot = Lines.add(statistic, sid, value);
    if (slot < 0)
        return;
    // The new line takes the slot checkbox's current state, because toggled only reports later
    // changes.
    Lines.slot(slot).total = PerScan[slot]->isChecked();
    showSlot(slot);
    ChooseLabel->clear();
    ComboBox2->setVisible(false);
    // Adding a line always switches scanning on and restarts the timer with the page's interval.
    ScanOn2->setChecked(true);
    StatPage.Timer->start(StatPage.Interval->value() * 1000);
}

void TGraphForm::showSlot(int slot)
{
    const QString legend = Lines.slot(slot).legend();
    StatSeries[slot]->setName(legend);
    // The series is emptied because the slot may have held an earlier line's points.
    StatSeries[slot]->clear();
    LegendLabel[slot]->setText(legend);
    LegendLabel[slot]->setToolTip(legend);
    LegendLine[slot]->show();
    LegendLabel[slot]->show();
    PerScan[slot]->show();
}

void TGraphForm::Timer2Timer()
{
    // processEvents below lets other events run in the middle of this tick. The gate check at the
    // top means such events cannot start a second statistics tick.
    TickGate::Hold hold(StatPage.Gate);
    if (!hold.entered())
        return;
    StatPage.Timer->stop();
    const int maxPoints = StatPage.MaxPoints->value();
    // Lines are trimmed to one less than the point limit before each used line gets this tick's
    // sample. With the default 60, trimming goes to 59.
    Lines.trimAll(maxPoints - 1);
    QCoreApplication::processEvents();
    // Every line sampled in this tick shares one timestamp, so their points line up on the time
    // axis.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool ok = guarded([&] {
        for (int i = 0; i < MaxLines; ++i) {
            const LineSlot &s = Lines.slot(i);
            if (!s.used())
                continue;
            const double value = s.sid
                                     ? readValue(*SessStatTimed, sessStatTimed(s.statistic, s.sid))
                                     : readValue(*SysstatTimed, sysstatTimed(s.statistic));
            Lines.sample(i, value, now);
        }
    });
    // Every slot's series is refreshed, even after a failed read, but only used slots count when
    // rescaling.
    QList<QLineSeries *> shown;
    for (int i = 0; i < MaxLines; ++i) {
        StatSeries[i]->replace(Lines.slot(i).points);
        if (Lines.slot(i).used())
            shown << StatSeries[i];
    }
    rescale(StatPage, shown);
    // A failed read stops the statistics scan until it is switched on again.
    if (ok && ScanOn2->isChecked())
        StatPage.Timer->start(StatPage.Interval->value() * 1000);
}

// ---- Graph Your Own Query ---------------------------------------------------

void TGraphForm::ExecSQLEditor()
{
    TSQLEditForm editor(*YourQuery, this);
    editor.setWindowTitle(QStringLiteral("User-Defined Graph Query Editor"));
    // Leaving the editor by any path other than acceptance keeps the current query unchanged.
    if (RunSQLEditor(editor) != QDialog::Accepted)
        return;
    YourQuery->Close();
    // The SQL and every bind variable, with its type and value, are copied back from the editor's
    // query. Old variables are deleted first so none of them linger.
    YourQuery->SQL = editor.Query().SQL;
    YourQuery->DeleteVariables();
    for (const auto &v : editor.Query().Variables()) {
        YourQuery->DeclareVariable(v->Name, v->Type);
        YourQuery->SetVariable(v->Name, editor.Query().GetVariable(v->Name));
    }
    // The line and series are reset so points from the previous query are not drawn with the new
    // one.
    QueryLine = graph::QueryLine{};
    QuerySeries->clear();
}

void TGraphForm::StartClick()
{
    // start restarts a running timer, so pressing Start twice only resets the countdown.
    QueryPage.Timer->start(QueryPage.Interval->value() * 1000);
}

void TGraphForm::StopClick()
{
    QueryPage.Timer->stop();
}

void TGraphForm::Timer3Timer()
{
    // Like the other ticks, this one stops its timer while running. Any error leaves the timer
    // stopped until Start is pressed again.
    TickGate::Hold hold(QueryPage.Gate);
    if (!hold.entered())
        return;
    QueryPage.Timer->stop();
    const bool ok = guarded([&] {
        // The query is closed before each run so it can be executed again.
        YourQuery->Close();
        YourQuery->Execute();
        if (YourQuery->Eof())
            throw EAccessError(QStringLiteral("The query returned no row."));
        if (YourQuery->FieldCount() < 1)
            throw EAccessError(QueryNote);
        double value = 0;
        // Only the first column is charted. A date is converted with dateValue, and integer, float
        // or internal type 2 is read as a number. Any other type is rejected with QueryNote.
        if (YourQuery->FieldType(0) == otDate)
            value = dateValue(YourQuery->FieldAsDate(0));
        else if (YourQuery->FieldInternalType(0) == 2 || YourQuery->FieldType(0) == otInteger ||
                 YourQuery->FieldType(0) == otFloat)
            value = YourQuery->FieldAsFloat(0);
        else
            throw EAccessError(QueryNote);
        // The column name becomes the series name shown in the legend.
        QueryLine.title = YourQuery->FieldName(0);
        YourQuery->Close();
        // With Difference Since Last checked, the line receives the difference from the previous
        // scan instead of the raw value.
        QueryLine.sample(value,
                         DifferenceSinceLast->isChecked(),
                         QDateTime::currentMSecsSinceEpoch(),
                         QueryPage.MaxPoints->value());
    });
    if (!ok)
        return;
    QuerySeries->setName(QueryLine.title);
    QuerySeries->replace(QueryLine.points);
    rescale(QueryPage, {QuerySeries});
    QueryPage.Timer->start(QueryPage.Interval->value() * 1000);
}

// ---- tool bar --------------------------------------------------------------

void TGraphForm::HowToZoomIn()
{
    if (m_mf.ShowMessage)
        m_mf.ShowMessage(QStringLiteral(
            "Drag a rectangle over the area to zoom in on.  Click the \"Scan\" checkbox to "
            "\"Off\" if desired to pause the graph."));
}

void TGraphForm::ZoomOut()
{
    // Undoes rubber-band zooms and right-button panning on the current tab only.
    activePage().Chart->zoomReset();
}

bool TGraphForm::SaveToBitmap()
{
    QString path =
        AskFileName(QStringLiteral("Save to Bitmap File"), QStringLiteral("PNG images (*.png)"));
    if (path.isEmpty())
        return false;
    // The extension is appended when it is missing, so "chart" becomes "chart.png" and "chart.PNG"
    // is kept as is.
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    // Saves a screenshot of the current tab's chart view, not the series data.
    const bool saved = activePage().View->grab().save(path, "PNG");
    if (!saved && m_mf.ShowMessage)
        m_mf.ShowMessage(QStringLiteral("The chart could not be saved to ") + path +
                         QLatin1Char('.'));
    return saved;
}

bool TGraphForm::print(QWidget *what, bool landscape)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!HasPrinter()) {
        // No printer here: the page goes to a PDF file instead.
        QString path =
            AskFileName(QStringLiteral("Print to PDF File"), QStringLiteral("PDF files (*.pdf)"));
        if (path.isEmpty())
            return false;
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    }
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (m_mf.ShowMessage)
            m_mf.ShowMessage(QStringLiteral("The printer could not be started."));
        return false;
    }
    const QPixmap image = what->grab();
    const QRect page = painter.viewport();
    QSize size = image.size();
    // The grab is scaled to fit the page without distortion. Example: an 800x600 grab on a
    // 4000x6000 viewport is drawn at 4000x3000 from the top-left corner.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    // Mapping the window to the image rectangle lets drawPixmap use pixmap coordinates while the
    // viewport does the scaling.
    painter.setWindow(image.rect());
    painter.drawPixmap(0, 0, image);
    return painter.end();
}

bool TGraphForm::PrintChartOnly()
{
    QVariant choice;
    // Both a failed pick and a cancelled pick return false without printing.
    if (!guarded([&] {
            choice = PickValue(orientationSql(), QStringLiteral("Select Printer Orientation"));
        }) ||
        !choice.isValid())
        return false;
    // Any choice other than exactly "Portrait" prints in landscape.
    return print(activePage().View, choice.toString() != QLatin1String("Portrait"));
}

bool TGraphForm::PrintEntireWindow()
{
    // The whole window is always printed in portrait.
    return print(this, false);
}

void TGraphForm::closeEvent(QCloseEvent *e)
{
    // The timers are stopped first so that no tick queries the database while the form closes.
    for (Page *p : {&FilePage, &StatPage, &QueryPage})
        p->Timer->stop();
    // Placement is saved only when the form sits in an MDI subwindow; it is saved under Prefix,
    // the same key openGraphs restores from.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        m_mf.SavePlacement(sub, Prefix);
    for (TOracleQuery *q : {FileQuery, SysstatTimed, SessStatTimed, YourQuery})
        q->Close();
    e->accept();
}

namespace orvix {

TGraphForm *openGraphs(TMF &mf)
{
    auto *form = new TGraphForm(mf);
    QMdiSubWindow *sub = mf.addChild(form);
    // The subwindow's current size is passed as the fallback when no placement has been saved.
    mf.RestorePlacement(sub, TGraphForm::Prefix, sub->size());
    return form;
}

void provideGraphs(TMF &mf)
{
    // The command's lambda keeps a reference to mf, so the main form must outlive the registered
    // command. Each use opens another graph window.
    mf.provideCommand(
        QStringLiteral("GraphicalStatistics1"),
        [&mf] { openGraphs(mf); },
        QStringLiteral("Graphical Statistics"));
}

} // namespace orvix
