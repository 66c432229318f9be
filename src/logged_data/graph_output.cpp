// The chart and the exposure report on paper and in files: printing, the
// image export (PNG, SVG, PDF) and the saved report.

#include <qcustomplot.h>
#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>

#include "core/save_file.h"
#include "files/exposure.h"
#include "logged_data/data_graph_page.h"
#include "logged_data/data_text_page.h"
#include "logged_data/exposure_report.h"
#include "logged_data/exposure_window.h"

namespace nesmo {

// Prints the chart alone on one landscape page, scaled to fit while keeping its proportions, and
// puts the printer's orientation back afterwards so that a printer used again keeps the
// orientation it came with.
void DataGraphPage::printChart(QPrinter& printer)
{
    // Kept so the orientation can be restored once printing is done, whether or not the painter
    // could begin.
    const QPageLayout::Orientation before = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    QCPPainter painter;
    if (painter.begin(&printer)) {
        // Vector drawing with no cached pictures of layers, so lines and texts are drawn at the
        // printer's resolution rather than as screen-sized pixmaps.
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        // Never smaller than 800 by 500 in either direction, as expandedTo takes the larger of
        // each side: a 600 by 700 chart is laid out at 800 by 700.
        const QSize size = chart_->size().expandedTo(QSize(800, 500));
        // The smaller ratio makes the whole chart fit both ways: an 800 by 500 layout on a 4000 by
        // 3000 paint area gives min(5, 6) = 5.
        const double scale = qMin(page.width() / size.width(), page.height() / size.height());
        painter.scale(scale, scale);
        chart_->toPainter(&painter, size.width(), size.height());
        painter.end();
    }
    printer.setPageOrientation(before);
}

// A raster copy at the widget's size on screen, unlike the files and the report, which use
// outputSize.
QPixmap DataGraphPage::chartPicture() const
{
    return chart_->toPixmap(chart_->width(), chart_->height());
}

// The one layout size shared by printing, the SVG, PDF and PNG files and the report, so all of
// them place the chart's parts alike.
QSize DataGraphPage::outputSize() const
{
    return chart_->size().expandedTo(QSize(800, 500));
}

void DataGraphPage::printExposureSummary()
{
    // Made once and kept, so choices made in the print dialog carry over to the next summary
    // printed.
    if (!summaryPrinter_) summaryPrinter_ = std::make_unique<QPrinter>();
    summaryPrinter_->setDocName(QStringLiteral("Exposure summary"));
    if (dialogs_.print(*summaryPrinter_)) printReport(*summaryPrinter_);
}

// Rebuilds the chart from the text page only when it is marked stale, so a report's chart and its
// figures come from the same text.
void DataGraphPage::drawForReport()
{
    if (!stale_) return;
    draw(buildGraphData(text_.textBytes(), graphOptions(),
                        deviceNumberFromFileName(state_.CurrentFileName)));
}

// Renders the chart as SVG into memory at outputSize, the view box matching it so one unit is one
// layout pixel; an empty array means the painter could not start, which saveChartImage treats as a
// failed drawing.
QByteArray DataGraphPage::chartSvg() const
{
    const QSize size = outputSize();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(), size));
    svg.setTitle(title_->text());
    // The screen's resolution, so point-sized fonts come out as large, relative to the chart, as
    // they are laid out on screen.
    svg.setResolution(chart_->logicalDpiX());
    QCPPainter painter;
    if (!painter.begin(&svg)) return {};
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    chart_->toPainter(&painter, size.width(), size.height());
    painter.end();
    return bytes;
}

// Paints the exposure report and chart onto the printer with its resolution lowered to the
// screen's for the duration, then restores the printer's own resolution.
void DataGraphPage::printReport(QPrinter& printer)
{
    drawForReport();
    const QByteArray text = text_.textBytes();
    const ExposureReport report = exposureReport(text, exposure_->summaryOf(text),
                                                 exposure_->scope(), QDateTime::currentDateTime());
    // Laid out at the screen's resolution, as the chart's texts are.
    const int resolution = printer.resolution();
    printer.setResolution(chart_->logicalDpiY());
    paintExposureReport(printer, report, *chart_, outputSize());
    printer.setResolution(resolution);
}

// Shared by the report and image saves: asks for a path and calls the save function, which returns
// an empty string on success or the reason it failed. The offered name is the tag's base name, the
// ending and the suffix: T05, -report and pdf give T05-report.pdf; with no tag file name the
// untitled name is used instead.
void DataGraphPage::saveAsExecute(const SaveAs& what)
{
    FileDialogSetup setup;
    setup.title = what.title;
    // The tag's file name with the suffix, in the tag's folder.
    const QFileInfo tagFile(state_.CurrentFileName);
    const QString base = tagFile.completeBaseName();
    setup.fileName =
        (base.isEmpty() ? what.untitled : base + what.tagNameEnd) + QLatin1Char('.') + what.suffix;
    // A bare file name has no folder to start in, so the dialog is then left in its own directory.
    if (state_.CurrentFileName.contains(QLatin1Char('/'))) setup.directory = tagFile.path();
    setup.filters = what.filters;
    setup.defaultSuffix = what.suffix;
    QString path = dialogs_.saveFileName(setup);
    // An empty path is a cancelled dialog; nothing is saved or reported.
    if (path.isEmpty()) return;
    // A name typed without a suffix gets the default one, since the save functions pick the format
    // by suffix; any other suffix is kept and left to them to accept or refuse.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + what.suffix;
    const QString error = what.save(path);
    if (!error.isEmpty())
        dialogs_.message(QStringLiteral("The %1 could not be saved as %2:\n%3\n"
                                        "Nothing was written; a file of that name is unchanged.")
                             .arg(what.thing, path, error));
}

void DataGraphPage::saveReportExecute()
{
    saveAsExecute(
        {QStringLiteral("Save report"),
         QStringLiteral("report"),
         QStringLiteral("report"),
         QStringLiteral("-report"),
         QStringLiteral("pdf"),
         {QStringLiteral("PDF document (*.pdf)"), QStringLiteral("HTML page (*.html *.htm)")},
         [this](const QString& path) { return saveReport(path); }});
}

// Chooses the format by the suffix, in any case, then builds the whole report in memory: HTML
// embeds the chart as SVG, PDF paints report and chart onto the page. Every failure is returned as
// text for saveAsExecute to show.
QString DataGraphPage::saveReport(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool html = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
    if (!html && suffix != QLatin1String("pdf"))
        return QStringLiteral(
            "A report is saved as a PDF document or an HTML page: the name must end in .pdf, "
            ".html or .htm.");
    drawForReport();
    const QByteArray text = text_.textBytes();
    const ExposureSummary summary = exposure_->summaryOf(text);
    // A summary that cannot be worked out stops the save before any drawing.
    if (!summary.error.isEmpty())
        return QStringLiteral("No exposure summary: %1").arg(summary.error);
    const ExposureReport report =
        exposureReport(text, summary, exposure_->scope(), QDateTime::currentDateTime());
    QByteArray bytes;
    if (html) {
        bytes = exposureReportHtml(report, chartSvg());
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        // Laid out at the screen's resolution, so the chart's texts keep the proportions they have
        // on screen.
        pdf.setResolution(chart_->logicalDpiX());
        pdf.setCreator(QStringLiteral("Nesmo Port"));
        pdf.setTitle(report.title);
        pdf.setPageSize(reportPageSize(QLocale()));
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        if (!paintExposureReport(pdf, report, *chart_, outputSize()))
            return QStringLiteral("The report could not be drawn.");
    }
    // Written only after every part was drawn, in one step, so an earlier failure leaves the disk
    // untouched.
    return saveWholeFile(path, bytes);
}

void DataGraphPage::saveImageExecute()
{
    saveAsExecute({QStringLiteral("Save chart as image"),
                   QStringLiteral("chart"),
                   QStringLiteral("chart"),
                   QString(),
                   QStringLiteral("png"),
                   {QStringLiteral("PNG image (*.png)"), QStringLiteral("SVG drawing (*.svg)"),
                    QStringLiteral("PDF document (*.pdf)")},
                   [this](const QString& path) { return saveChartImage(path); }});
}

// Draws the chart at outputSize as PNG, SVG or PDF, chosen by the suffix in any case, collecting
// the bytes in memory before one write.
QString DataGraphPage::saveChartImage(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QSize size = outputSize();
    const QString title = title_->text();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Vector drawings are drawn as on a printer: no cached pictures of parts.
    const auto drawVector = [&](QPaintDevice* device) {
        QCPPainter painter;
        if (!painter.begin(device)) return false;
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        // The window maps the layout's pixels onto the whole device, whatever its own resolution.
        painter.setWindow(QRect(QPoint(), size));
        chart_->toPainter(&painter, size.width(), size.height());
        return painter.end();
    };
    bool drawn = false;
    if (suffix == QLatin1String("png")) {
        // QPixmap::save returns false when the PNG could not be encoded into the buffer.
        drawn = chart_->toPixmap(size.width(), size.height()).save(&buffer, "PNG");
    } else if (suffix == QLatin1String("svg")) {
        // chartSvg fills its own buffer; its result replaces the bytes outright.
        buffer.close();
        bytes = chartSvg();
        drawn = !bytes.isEmpty();
    } else if (suffix == QLatin1String("pdf")) {
        // One page the chart's size, a point a pixel; the chart's texts at the
        // screen's resolution, the one its layout is worked out with.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(chart_->logicalDpiX());
        pdf.setCreator(QStringLiteral("Nesmo Port"));
        pdf.setTitle(title);
        pdf.setPageMargins(QMarginsF());
        // A page exactly the chart's size, a point a pixel: an 800 by 500 layout gives an 800 by
        // 500 point page, with no margins.
        pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        drawn = drawVector(&pdf);
    } else {
        return QStringLiteral(
            "A chart is saved as a PNG image, an SVG drawing or a PDF document: the name must end "
            "in .png, .svg or .pdf.");
    }
    buffer.close();
    // Empty bytes count as a failed drawing even where the painter reported success.
    if (!drawn || bytes.isEmpty()) return QStringLiteral("The chart could not be drawn.");
    return saveWholeFile(path, bytes);
}

}  // namespace nesmo
