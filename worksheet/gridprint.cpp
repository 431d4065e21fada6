/*
 * Prints text lines or an image through a high-resolution QPrinter. Each entry point calls
 * choosePrinter first: when the system has a default printer, QPrinter keeps its default
 * destination; otherwise choosePdf is asked for a PDF file, and the print is cancelled when no
 * file is given. The returned outcome records success, cancellation, the PDF file used and a
 * failure message.
 */
#include "worksheet/gridprint.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace orvix {

namespace {

// Sets printer up for the default printer or a PDF file; false when no file
// was chosen.
bool choosePrinter(QPrinter &printer, const std::function<QString()> &choosePdf, PrintOutcome &out)
{
    // A newly constructed QPrinter targets the default printer, so nothing needs to be set up when
    // one exists.
    if (!QPrinterInfo::defaultPrinter().isNull())
        return true;
    const QString file = choosePdf ? choosePdf() : QString();
    if (file.isEmpty()) {
        out.cancelled = true;
        return false;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    out.pdfFile = file;
    return true;
}

} // namespace

PrintOutcome printLines(const QStringList &lines, bool landscape,
                        const std::function<QString()> &choosePdf)
{
    PrintOutcome out;
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, choosePdf, out))
        return out;
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("Orvix Export"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        out.message = QStringLiteral("The printer could not be started.");
        return out;
    }
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    const QFontMetrics fm(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = fm.lineSpacing();
    // The first baseline sits one ascent below the top of the page, and a new page starts once a
    // baseline would fall below the printable height, measured in printer pixels.
    int y = fm.ascent();
    for (const QString &line : lines) {
        if (y > page.height()) {
            printer.newPage();
            y = fm.ascent();
        }
        painter.drawText(0, y, line);
        y += lineHeight;
    }
    out.ok = painter.end();
    if (!out.ok)
        out.message = QStringLiteral("The printer could not finish the print.");
    return out;
}

PrintOutcome printImage(const QImage &image, const std::function<QString()> &choosePdf)
{
    PrintOutcome out;
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, choosePdf, out))
        return out;
    if (image.width() > image.height())
        printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer)) {
        out.message = QStringLiteral("The printer could not be started.");
        return out;
    }
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The image is scaled to the printable area with its aspect ratio kept; e.g. a 2000x1000 image
    // on a 4000x3000 area is drawn at 4000x2000.
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    out.ok = painter.end();
    if (!out.ok)
        out.message = QStringLiteral("The printer could not finish the print.");
    return out;
}

} // namespace orvix
