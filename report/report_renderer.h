#pragma once

#include <string>

#include <QImage>
#include <QRectF>

#include "report/prepared_report.h"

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
void PrepareReportPrinter(QPrinter& Printer, const TPreparedReport& Report);

// Prints pages From..To (1-based, inclusive; 0 for both: every page) on a
// printer set up by the caller. Raises Exception when the printer cannot
// start or finish the job.
void PrintReportPages(const TPreparedReport& Report, QPrinter& Printer, int From = 0, int To = 0);

// Writes the report as a PDF file through a temporary file beside it,
// renamed over FileName only when the PDF was written: a failure leaves no
// partial file. Raises Exception saying why.
void WriteReportPdf(const TPreparedReport& Report, const std::string& FileName);

}  // namespace qv::report
