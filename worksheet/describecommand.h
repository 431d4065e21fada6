#pragma once
// The worksheet's DESC and DESCRIBE commands: the object a text names.

#include <QString>
#include <QStringList>

namespace orvix {

struct DescribeTarget {
    bool describe = false; // the text is a DESC or DESCRIBE command
    QString owner; // upper case unless quoted
    QString name;
};

// Reads "DESC[RIBE] [owner.]name[;]" from the first line of lines; the
// owner is logonUser (upper-cased) when none is given.
DescribeTarget parseDescribe(const QStringList &lines, const QString &logonUser);

} // namespace orvix
