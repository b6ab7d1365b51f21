#pragma once

#include <string>

#include "platform/exception.h"
#include "report/prepared_report.h"
#include "report/report_pages.h"

// The file format of saved prepared reports: the line
// "QUORVANE PREPARED REPORT", the line "VERSION 1", then the pages of
// primitives (Qt data stream, big-endian, texts UTF-8, images PNG) and a
// SHA-256 of everything after the version line, so that a truncated or
// altered file is recognised before anything of it is used.
namespace qv::report {

inline constexpr const char* kReportFileMagic = "QUORVANE PREPARED REPORT";
inline constexpr int kReportFileVersion = 1;
// The extension the preview offers.
inline constexpr const char* kReportFileSuffix = "qvr";

// A report file that cannot be written or read; the message says why, for
// the user.
class EReportFileError : public Exception {
  public:
    using Exception::Exception;
};

// Writes to a temporary file beside FileName and renames it over FileName
// only when everything was written: a failure, or Progress stopping it
// (EReportStopped), leaves any earlier file as it was and no partial file.
// The pages are made and written one at a time. Raises EReportFileError,
// and Exception when a page cannot be made.
void SaveReportToFile(TReportPages& Pages, const std::string& FileName,
                      const TPageProgress& Progress = {});
void SaveReportToFile(const TPreparedReport& Report, const std::string& FileName);
// Raises EReportFileError for a file that cannot be read, is no prepared
// report, comes from a newer version or is damaged.
TPreparedReport LoadReportFromFile(const std::string& FileName);

// The same on bytes in memory.
std::string ReportToBytes(const TPreparedReport& Report);
// FileName only names the source in messages.
TPreparedReport ReportFromBytes(const std::string& Bytes, const std::string& FileName);

}  // namespace qv::report
