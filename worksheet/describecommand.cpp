/*
 * Recognises a DESC or DESCRIBE command on the first line and splits the named object into owner
 * and name, keeping quoted parts as typed and upper-casing the rest.
 */
#include "worksheet/describecommand.h"

namespace orvix {

namespace {

// A name as typed: quoted names keep their case, others are upper-cased.
QString nameAsTyped(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text.toUpper();
}

} // namespace

DescribeTarget parseDescribe(const QStringList &lines, const QString &logonUser)
{
    DescribeTarget target;
    const QString line = lines.value(0).trimmed();
    int end = 0;
    // The command word runs to the first whitespace; e.g. "desc emp;" gives the word DESC and the
    // object "emp;", which loses its semicolon below.
    while (end < line.size() && !line.at(end).isSpace())
        ++end;
    const QString word = line.left(end).toUpper();
    if (word != QLatin1String("DESC") && word != QLatin1String("DESCRIBE"))
        return target;
    QString object = line.mid(end).trimmed();
    while (object.endsWith(QLatin1Char(';')))
        object.chop(1);
    object = object.trimmed();
    if (object.isEmpty())
        return target;
    target.describe = true;
    // The dot between owner and name, outside quotes.
    int dot = -1;
    bool quoted = false;
    // Double quotes toggle quoted, so a dot inside quotes belongs to the name; e.g. scott."My.Tab"
    // splits at index 5 into SCOTT and My.Tab.
    for (int i = 0; i < object.size(); ++i) {
        if (object.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (object.at(i) == QLatin1Char('.') && !quoted) {
            dot = i;
            break;
        }
    }
    if (dot >= 0) {
        target.owner = nameAsTyped(object.left(dot));
        target.name = nameAsTyped(object.mid(dot + 1));
    } else {
        // The logon user is upper-cased as given, without the quote handling that nameAsTyped
        // applies.
        target.owner = logonUser.toUpper();
        target.name = nameAsTyped(object);
    }
    return target;
}

} // namespace orvix
