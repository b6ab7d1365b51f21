#pragma once

#include <string>

#include <QImage>
#include <QRectF>

#include "report/prepared_report.h"
#include "report/report_pages.h"

class QPainter;
class QPrinter;

// One renderer for the preview, the printer and PDF files: a page of
// primitives drawn by QPainter into any rectangle of any device.
namespace qv::report {

// Draws Page scaled into Target (device coordinates of Painter's device);
// leaves the painter's state as it found it.
void RenderPage(QPainter& Painter, const TPreparedPage& Page, const QRectF& Target);

// The page as a picture of Scale device pixels per layout unit, on white.
QImage RenderPageImage(const TPreparedPage& Page, double Scale);

// Sets the printer up for the report: US Letter portrait, the whole sheet
// addressable (the layout has margins of its own), the report's title as
// the job name.
void PrepareReportPrinter(QPrinter& Printer, const std::string& Title);

// Prints pages From..To (1-based, inclusive; 0 for both: every page) on a
// printer set up by the caller, making one page at a time. Raises Exception
// when the printer cannot start or finish the job or a page cannot be made,
// and EReportStopped when Progress stopped it; the printer's job then ends
// with the pages printed so far (a printer has no way to take them back).
void PrintReportPages(TReportPages& Pages, QPrinter& Printer, int From = 0, int To = 0,
                      const TPageProgress& Progress = {});
void PrintReportPages(const TPreparedReport& Report, QPrinter& Printer, int From = 0, int To = 0);

// Writes the report as a PDF file through a temporary file beside it,
// renamed over FileName only when the PDF was written whole: a failure, or
// Progress stopping it (EReportStopped), leaves no partial file. Raises
// Exception saying why.
void WriteReportPdf(TReportPages& Pages, const std::string& FileName,
                    const TPageProgress& Progress = {});
void WriteReportPdf(const TPreparedReport& Report, const std::string& FileName);

}  // namespace qv::report
