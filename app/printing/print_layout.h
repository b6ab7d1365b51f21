#pragma once

#include "report/report_layout.h"

// The layout of the results report: title, page header with the heading
// box, one band a day, and the footer with the options, on US Letter.
qv::report::TReportLayout ResultsReportLayout();
