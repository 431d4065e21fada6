// Renders an editor holding the mixed SQL/PL/SQL sample and saves it as PNG:
//   editor_shot /tmp/editor.png
#include "editor/colormemo.h"
#include "sample_script.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

using namespace orvix;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/orvix-editor.png");
    TColorMemo memo;
    SetupSqlStatementPane(memo);
    memo.setPlainText(QString::fromLatin1(kEditorSample));
    memo.resize(560, 300);
    memo.show();
    int rc = 1;
    QTimer::singleShot(300, &memo, [&] {
        rc = memo.grab().save(out) ? 0 : 1;
        std::printf("%s %s\n", rc == 0 ? "saved" : "could not save", qPrintable(out));
        app.quit();
    });
    app.exec();
    return rc;
}
