#pragma once
// Printing for the result grid's windows: text lines in Courier New 10 and
// a window's image, on the system's default printer or, where the system
// has none, into a PDF file.

#include <QString>
#include <QStringList>

#include <functional>

class QImage;

namespace orvix {

struct PrintOutcome {
    bool ok = false;
    bool cancelled = false; // no PDF file was chosen
    QString message; // why it failed
    QString pdfFile; // the file written when there was no printer
};

// choosePdf is asked for the file when there is no printer; empty cancels.
PrintOutcome printLines(const QStringList &lines, bool landscape,
                        const std::function<QString()> &choosePdf);
PrintOutcome printImage(const QImage &image, const std::function<QString()> &choosePdf);

} // namespace orvix
