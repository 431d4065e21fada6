#include "shell/orvixstartup.h"

#include "shell/icons.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"

#include "tlogonform.h"

#include <QApplication>

#include "editor/colormemo.h" // find_form.h needs the complete type
#include "editor/find_form.h"

namespace orvix {

int runOrvix(QApplication &app, const QStringList &arguments,
             const std::function<void(TMF &)> &provideWindows)
{
    installWidgetAccessUi();
    QApplication::setOrganizationName(QStringLiteral("Orvix"));
    QApplication::setApplicationName(QStringLiteral("Orvix"));
    QGuiApplication::setDesktopFileName(QStringLiteral("orvix"));
    QApplication::setWindowIcon(applicationIcon());
    chooseIconTheme();

    // The global forms, in this order; the main window owns them, so the
    // session on the preferences form outlives the main window's statements.
    // The forms of the storage scripts, the analyze options, the row picker
    // and the shortcuts join here as they are built.
    auto *mf = new TMF;
    QCoreApplication::processEvents();
    auto *prfs = new TPrfs(mf->Store(), mf);
    mf->setPrfs(prfs);
    QCoreApplication::processEvents();
    auto *find = new TFind_Form(mf);
    mf->setFindForm(find);
    QCoreApplication::processEvents();

    if (provideWindows)
        provideWindows(*mf);

    mf->show();
    if (!mf->FormShow(arguments)) {
        delete mf;
        return 1;
    }
    const int rc = app.exec();
    delete mf;
    return rc;
}

} // namespace orvix
