// orvix-ddl USER/PASSWORD[@DATABASE] SCHEMA [-o FILE] [--no-prefix] [TYPE NAME ...]
// Writes the DDL script of the named objects of SCHEMA, or of all of them,
// to standard output or, whole or not at all, to FILE.

#include "ddl/ddlrun.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclesession.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

// Printed to standard error after every usage error (exit code 2), and to standard output for -h
// or --help.
const char *const Usage =
    "usage: orvix-ddl USER/PASSWORD[@DATABASE] SCHEMA [-o FILE] [--no-prefix] [TYPE NAME ...]\n"
    "  Writes a script that recreates the objects of SCHEMA (all of them when none is named).\n"
    "  TYPE is one of TABLESPACE, USER, SEQUENCE, DATABASE LINK, TABLE, INDEX, VIEW, SYNONYM,\n"
    "  LIBRARY, TYPE, PACKAGE, PROCEDURE, FUNCTION, TRIGGER. Names are read in upper case unless\n"
    "  written in double quotes.\n"
    "  -o FILE      write the script to FILE (replaced only once the script is complete)\n"
    "  --no-prefix  name the objects without their schema\n";

// Writes the message to standard error after "orvix-ddl: ", adds the usage text only for code 2,
// and returns the code so that main can return the call directly.
int fail(const QString &message, int code)
{
    QTextStream(stderr) << "orvix-ddl: " << message << '\n';
    if (code == 2)
        std::fputs(Usage, stderr);
    return code;
}

// A name in double quotes keeps its case without the quotes, so "\"MyTab\"" gives MyTab; anything
// else is upper-cased, so scott gives SCOTT. A lone quote character is shorter than two and is
// upper-cased as it stands.
QString objectName(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text.toUpper();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QStringList positional;
    QString outFile;
    bool noPrefix = false;
    // Options may appear anywhere among the other arguments; whatever is not an option is kept in
    // its order as positional.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("-o")) {
            // An -o with nothing after it, or followed by an empty argument, is a usage error.
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty())
                return fail(QStringLiteral("-o needs a file name"), 2);
            if (!outFile.isEmpty())
                return fail(QStringLiteral("-o given twice"), 2);
            outFile = args.at(++i);
        } else if (a == QLatin1String("--no-prefix")) {
            noPrefix = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::fputs(Usage, stdout);
            return 0;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return fail(QStringLiteral("unknown option %1").arg(a), 2);
        } else {
            positional.append(a);
        }
    }
    if (positional.size() < 2)
        return fail(QStringLiteral("a logon (USER/PASSWORD[@DATABASE]) and a schema are needed"),
                    2);
    const QString logon = positional.at(0);
    const qsizetype slash = logon.indexOf(QLatin1Char('/'));
    // slash <= 0 rejects a logon without a slash or with an empty user; an empty password after
    // the slash is allowed.
    if (slash <= 0)
        return fail(
            QStringLiteral("the logon must read USER/PASSWORD[@DATABASE], not \"%1\"").arg(logon),
            2);
    const QString schema = objectName(positional.at(1));
    if (schema.isEmpty())
        return fail(QStringLiteral("the schema name is empty"), 2);
    QList<QPair<QString, QString>> objects;
    const QStringList rest = positional.mid(2);
    // Reads TYPE NAME pairs. For TABLE EMP DATABASE LINK L1, the first pass gives TABLE and EMP;
    // the second joins DATABASE and LINK, moves i on by one and takes L1 as the name.
    for (qsizetype i = 0; i < rest.size(); i += 2) {
        QString type = rest.at(i).toUpper();
        // DATABASE LINK may come as two words.
        if (type == QLatin1String("DATABASE") && i + 1 < rest.size() &&
            rest.at(i + 1).toUpper() == QLatin1String("LINK")) {
            type = QStringLiteral("DATABASE LINK");
            ++i;
        }
        // The error quotes the word as typed, not the upper-cased type.
        if (!orvix::ddl::DdlRun::schemaObjectTypes().contains(type))
            return fail(QStringLiteral("unknown object type \"%1\"").arg(rest.at(i)), 2);
        if (i + 1 >= rest.size())
            return fail(
                QStringLiteral("object \"%1\" has no name: objects are given as TYPE NAME pairs")
                    .arg(type),
                2);
        objects.append({type, objectName(rest.at(i + 1))});
    }

    // For scott/tiger@orcl: user is scott, the rest is tiger@orcl, and the first '@' in it splits
    // off tiger as the password and orcl as the database.
    QString user = logon.left(slash);
    QString password = logon.mid(slash + 1);
    QString database;
    const qsizetype at = password.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        database = password.mid(at + 1);
        password = password.left(at);
    }
    orvix::TOracleSession session;
    session.LogonUsername = user;
    session.LogonPassword = password;
    session.LogonDatabase = database;
    QString prefix;
    // Both the logon and the view-prefix check throw EAccessError on failure; either one ends the
    // program with code 1.
    try {
        session.LogOn();
        prefix = orvix::ddl::detectViewPrefix(&session);
    } catch (const orvix::EAccessError &error) {
        return fail(QStringLiteral("cannot log on as %1: %2").arg(user, error.Message()), 1);
    }

    orvix::ddl::DdlOptions options;
    options.schemaPrefix = !noPrefix;
    options.forceViews = true; // a view whose tables are missing is still made
    orvix::ddl::DdlRun run(&session, prefix, options);
    // Progress is shown only when standard error is a terminal. Each status goes back to the line
    // start with '\r' and is cut or padded to 78 columns, so a short status covers a longer one
    // before it.
    const bool progress = isatty(STDERR_FILENO);
    if (progress) {
        run.extractor().onStatus = [](const QString &text) {
            QTextStream(stderr) << '\r' << text.left(78).leftJustified(78) << Qt::flush;
        };
    }
    const bool ok = run.runSchema(schema, objects);
    // Blanks the progress line so the script or the messages after it start on a clean line.
    if (progress)
        QTextStream(stderr) << '\r' << QString(78, QLatin1Char(' ')) << '\r' << Qt::flush;
    const QString text = orvix::ddl::scriptText(run.lines());
    if (!ok) {
        // The script up to the error goes to the output; a file is never
        // replaced by a script that stopped half-way.
        if (outFile.isEmpty()) {
            const QByteArray bytes = text.toUtf8();
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            std::fflush(stdout);
        }
        // The server's message comes first and the general message second; code 1 adds no usage
        // text.
        fail(run.errorText(), 1);
        return fail(orvix::ddl::ExtractErrorMessage +
                        (outFile.isEmpty() ? QString()
                                           : QStringLiteral(" (%1 was not written)").arg(outFile)),
                    1);
    }
    if (outFile.isEmpty()) {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        // The exit code is 1 when flushing standard output fails, so a broken pipe or full disk is
        // reported.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QString error;
    // The file is replaced only when the script is complete, and saveAtomically leaves an existing
    // file as it was when it fails.
    if (!orvix::ddl::saveAtomically(outFile, text, &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(outFile, error), 1);
    return 0;
}
