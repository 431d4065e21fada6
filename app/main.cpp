// Orvix: the program's entry point. Everything from the start-up order of the
// global forms to the logon lives in the shell.
#include "ddl/tddlextract.h"
#include "schema/tschema.h"
#include "shell/displaycheck.h"
#include "shell/orvixstartup.h"
#include "tuning/tgraphform.h"
#include "tuning/tstatistics.h"
#include "worksheet/tsql_form.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Without a display Qt would abort with a page about its plugins.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString noDisplay = orvix::noDisplayMessage(arguments);
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(noDisplay));
        return 1;
    }
    QApplication app(argc, argv);
    return orvix::runOrvix(app, QCoreApplication::arguments().mid(1), [](TMF &mf) {
        orvix::provideWorksheet(mf);
        orvix::provideDdlExtract(mf);
        orvix::provideSchemaBrowser(mf);
        orvix::provideStatistics(mf);
        orvix::provideGraphs(mf);
    });
}
