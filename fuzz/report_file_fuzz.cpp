// Saved report files, as a damaged disk or another program may have left
// them. An input that begins with the byte 0xFF is taken as the body of a
// file with a matching checksum, so that the reader behind the checksum is
// reached; any other input is read as a whole file. A report that loads
// must save and load again to the same bytes.
#include <QByteArray>
#include <QCryptographicHash>

#include <string>

#include "fuzz_support.h"
#include "report/report_file.h"

namespace {

std::string WithChecksum(std::string_view Body) {
    const QByteArray body(Body.data(), static_cast<qsizetype>(Body.size()));
    return std::string(qv::report::kReportFileMagic) + "\nVERSION " +
           std::to_string(qv::report::kReportFileVersion) + "\n" + std::string(Body) +
           QCryptographicHash::hash(body, QCryptographicHash::Sha256).toStdString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = qvfuzz::AsText(data, size);
    const bool body = !input.empty() && static_cast<unsigned char>(input.front()) == 0xFF;
    if (body) {
        input.remove_prefix(1);
    }
    const std::string file = body ? WithChecksum(input) : std::string(input);
    qv::report::TPreparedReport report;
    try {
        report = qv::report::ReportFromBytes(file, "fuzz.qvr");
    } catch (const qv::report::EReportFileError&) {
        return 0;
    }
    const std::string saved = qv::report::ReportToBytes(report);
    qvfuzz::Require(qv::report::ReportToBytes(qv::report::ReportFromBytes(saved, "saved.qvr")) ==
                    saved);
    return 0;
}
