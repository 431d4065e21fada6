// Starts Orvix the way the program does, with the schema browser as the
// start-up window, and saves pictures of the main window: the browser on the
// logon user's tables, the list filtered, a table's DDL extracted into a new
// worksheet and a report run in another. Settings go where QSettings puts
// them, so run it with XDG_CONFIG_HOME pointing at a scratch directory.
//   schema_screenshot PREFIX USER PASSWORD DATABASE   (writes PREFIX-1.png ... PREFIX-4.png)
#include "ddl/tddlextract.h"
#include "schema/tschema.h"
#include "shell/orvixstartup.h"
#include "shell/radiogroup.h"
#include "shell/tmf.h"
#include "worksheet/tsql_form.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void shoot(TMF *mf, const QString &file)
{
    QCoreApplication::processEvents();
    QPixmap shot = mf->screen()->grabWindow(mf->winId());
    if (shot.isNull() || shot.width() < 10)
        shot = mf->grab();
    shot.save(file);
    std::printf("%s\n", qPrintable(file));
}

orvix::TSchemaForm *browser(TMF *mf)
{
    for (QMdiSubWindow *sub : mf->MdiArea->subWindowList())
        if (auto *f = qobject_cast<orvix::TSchemaForm *>(sub->widget()))
            return f;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: schema_screenshot PREFIX USER PASSWORD DATABASE\n");
        return 2;
    }
    const QString prefix = args[0];
    QTimer::singleShot(2000, &app, [&] {
        TMF *mf = TMF::instance();
        orvix::TSchemaForm *f = mf ? browser(mf) : nullptr;
        if (!f) {
            std::fprintf(stderr, "no schema browser at start-up\n");
            QCoreApplication::exit(1);
            return;
        }
        mf->resize(1100, 720);
        shoot(mf, prefix + QStringLiteral("-1.png"));
        f->AskText = [](const QString &, const QString &, const QString &, bool) {
            return QStringLiteral("%E%");
        };
        f->RadioGroup2->setItemIndex(orvix::schema::Like);
        shoot(mf, prefix + QStringLiteral("-2.png"));
        f->SelectRows({QStringLiteral("EMP")});
        f->PrepareExtract = [](orvix::TDdlExtractRun &run) {
            run.AskOptions = [] { return true; };
        };
        f->RunCommand(QStringLiteral("&Extract DDL"));
        shoot(mf, prefix + QStringLiteral("-3.png"));
        f->SchemaBox->setCurrentText(QStringLiteral("User"));
        f->SelectRows({args[1].toUpper()});
        f->RunCommand(QStringLiteral("List Object Coun&ts"));
        shoot(mf, prefix + QStringLiteral("-4.png"));
        mf->close();
        QCoreApplication::quit();
    });
    return orvix::runOrvix(app, args.mid(1), [](TMF &mf) {
        orvix::provideWorksheet(mf);
        orvix::provideDdlExtract(mf);
        orvix::provideSchemaBrowser(mf);
    });
}
