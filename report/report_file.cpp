/*
 * Stores prepared reports as bytes or files and reads them back. A file is a text header of a
 * magic line and a version line, then a body, then the SHA-256 of that body. The body is
 * big-endian QDataStream data: the title, the page count, each page with its primitives tagged by
 * kind, and an end mark. TBodyWriter writes the body piece by piece while hashing it, so a report
 * can be saved a page at a time from TReportPages. ReportFromBytes checks the header and the hash
 * before TReader parses the body and rejects anything that does not read back whole.
 */
#include "report/report_file.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>

#include <functional>

namespace qv::report {

namespace {

// The hash closes the file, so the reader takes the last 32 bytes as the hash.
constexpr int kHashBytes = 32;            // SHA-256
// Written after the last page; the reader expects nothing to follow it.
constexpr quint32 kEndMark = 0x454e4421;  // "END!"
// Bounds a damaged count can never pass without being noticed by the hash;
// they only keep a crafted file from asking for absurd amounts of memory.
constexpr quint32 kMaxPages = 1'000'000;
constexpr quint32 kMaxPrimitives = 1'000'000;

// Written before each primitive and read back to choose its kind, so these values are part of the
// file format.
enum class TTag : quint8 { Text = 1, Line = 2, Rect = 3, Image = 4 };

// Two LF-ended lines, which ReportFromBytes reads back one at a time with Line.
std::string Header() {
    return std::string(kReportFileMagic) + "\nVERSION " + std::to_string(kReportFileVersion) + "\n";
}

// Text is written as a QByteArray, a length followed by the bytes, so any byte survives, NUL
// included.
QDataStream& operator<<(QDataStream& s, const std::string& text) {
    return s << QByteArray::fromStdString(text);
}

QDataStream& operator>>(QDataStream& s, std::string& text) {
    QByteArray bytes;
    s >> bytes;
    text = bytes.toStdString();
    return s;
}

// Writes x, y, width, height, the same order ReadRect reads.
void WriteRect(QDataStream& s, const QRectF& r) {
    s << r.x() << r.y() << r.width() << r.height();
}

QRectF ReadRect(QDataStream& s) {
    double x = 0, y = 0, w = 0, h = 0;
    s >> x >> y >> w >> h;
    return {x, y, w, h};
}

struct TWriter {
    QDataStream& s;

    // Each kind's fields are written in the order TReader::Primitive reads them, so a change on
    // one side needs the same change on the other.
    void operator()(const TTextPrimitive& p) const {
        s << quint8(TTag::Text) << p.Name;
        WriteRect(s, p.Rect);
        s << p.Text << p.Font.Family << p.Font.PointSize << p.Font.Bold << quint32(p.Color)
          << quint8(p.Align);
    }
    void operator()(const TLinePrimitive& p) const {
        s << quint8(TTag::Line) << p.Name << p.From.x() << p.From.y() << p.To.x() << p.To.y()
          << quint32(p.Color) << p.Width;
    }
    void operator()(const TRectPrimitive& p) const {
        s << quint8(TTag::Rect) << p.Name;
        WriteRect(s, p.Rect);
        s << p.Filled << quint32(p.FillColor) << p.Framed << quint32(p.FrameColor) << p.FrameWidth;
    }
    void operator()(const TImagePrimitive& p) const {
        s << quint8(TTag::Image) << p.Name;
        WriteRect(s, p.Rect);
        // A null image writes an empty byte array, which the reader turns back into a null image.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!p.Image.isNull() && !p.Image.save(&buffer, "PNG")) {
            throw EReportFileError("A picture of the report could not be stored.");
        }
        s << png;
    }
};

class TReader {
  public:
    TReader(QDataStream& Stream, const std::string& FileName) : s(Stream), FileName_(FileName) {}

    // Reads in the order TBodyWriter writes. The hash has already matched, so these checks catch
    // bodies that hash correctly but do not parse.
    TPreparedReport Report() {
        TPreparedReport report;
        s >> report.Title;
        const quint32 pages = Count(kMaxPages);
        for (quint32 i = 0; i < pages; ++i) {
            TPreparedPage& page = report.Pages.emplace_back();
            s >> page.Width >> page.Height;
            // A page is at most a few metres on a side.
            Check(page.Width > 0 && page.Width < 1e4 && page.Height > 0 && page.Height < 1e4);
            const quint32 primitives = Count(kMaxPrimitives);
            for (quint32 k = 0; k < primitives; ++k) {
                page.Primitives.push_back(Primitive());
            }
        }
        quint32 end = 0;
        s >> end;
        // Bytes left over after the end mark also count as damage.
        Check(end == kEndMark && s.atEnd());
        return report;
    }

  private:
    [[noreturn]] void Damaged() const {
        throw EReportFileError("The prepared report \"" + FileName_ +
                               "\" is damaged and cannot be loaded.");
    }
    void Check(bool Ok) const {
        // Also fails when the stream's status is no longer Ok, as after a read past the end of the
        // body.
        if (!Ok || s.status() != QDataStream::Ok) {
            Damaged();
        }
    }
    quint32 Count(quint32 Limit) {
        quint32 n = 0;
        s >> n;
        // The limit is checked before the caller loops, so an oversized count stops here rather
        // than after many reads.
        Check(n <= Limit);
        return n;
    }

    TPrimitive Primitive() {
        quint8 tag = 0;
        std::string name;
        s >> tag >> name;
        // Check(true) tests only the stream's status after the reads.
        Check(true);
        switch (static_cast<TTag>(tag)) {
            case TTag::Text: {
                TTextPrimitive p;
                p.Name = name;
                p.Rect = ReadRect(s);
                quint32 color = 0;
                quint8 align = 0;
                s >> p.Text >> p.Font.Family >> p.Font.PointSize >> p.Font.Bold >> color >> align;
                // Only 0 to 2 name a THorzAlign.
                Check(align <= quint8(THorzAlign::Right));
                p.Color = color;
                p.Align = static_cast<THorzAlign>(align);
                return p;
            }
            case TTag::Line: {
                TLinePrimitive p;
                p.Name = name;
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                quint32 color = 0;
                s >> x1 >> y1 >> x2 >> y2 >> color >> p.Width;
                Check(true);
                p.From = {x1, y1};
                p.To = {x2, y2};
                p.Color = color;
                return p;
            }
            case TTag::Rect: {
                TRectPrimitive p;
                p.Name = name;
                p.Rect = ReadRect(s);
                quint32 fill = 0, frame = 0;
                s >> p.Filled >> fill >> p.Framed >> frame >> p.FrameWidth;
                Check(true);
                p.FillColor = fill;
                p.FrameColor = frame;
                return p;
            }
            case TTag::Image: {
                TImagePrimitive p;
                p.Name = name;
                p.Rect = ReadRect(s);
                QByteArray png;
                s >> png;
                Check(true);
                if (!png.isEmpty()) {
                    QImage image;
                    // Bytes that do not load as PNG count as damage; a loaded image is brought to
                    // the format a report keeps.
                    Check(image.loadFromData(png, "PNG"));
                    p.Image = NormalizedImage(image);
                }
                return p;
            }
        }
        // An unknown tag falls through the switch and counts as damage.
        Damaged();
    }

    QDataStream& s;
    // Held by reference, so the name passed in must outlive the reader.
    const std::string& FileName_;
};

// Writer and reader use the same settings, so the bytes do not depend on the defaults of the Qt
// version in use.
void Configure(QDataStream& s) {
    s.setVersion(QDataStream::Qt_6_0);
    s.setByteOrder(QDataStream::BigEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

// The first line of Bytes from Pos, without its line feed; Pos moves past it.
std::string Line(const std::string& Bytes, std::size_t& Pos) {
    // With no LF left, Pos moves to the end and the line is empty, so a truncated header fails its
    // check.
    const std::size_t end = Bytes.find('\n', Pos);
    if (end == std::string::npos) {
        Pos = Bytes.size();
        return {};
    }
    std::string line = Bytes.substr(Pos, end - Pos);
    Pos = end + 1;
    return line;
}

// Writes the body of a report file piece by piece, each piece a data stream
// of its own (a stream's bytes do not depend on where it begins), and hashes
// what it writes.
class TBodyWriter {
  public:
    explicit TBodyWriter(std::function<void(const QByteArray&)> Out) : Out_(std::move(Out)) {}

    // The page count written must equal the number of Page calls, because the reader reads that
    // many pages before the end mark.
    void Begin(const std::string& Title, int PageCount) {
        Piece([&](QDataStream& s) { s << Title << quint32(PageCount); });
    }
    void Page(const TPreparedPage& Page) {
        Piece([&Page](QDataStream& s) {
            s << Page.Width << Page.Height << quint32(Page.Primitives.size());
            for (const TPrimitive& p : Page.Primitives) {
                std::visit(TWriter{s}, p);
            }
        });
    }
    // The end mark; then the hash of the body.
    QByteArray End() {
        Piece([](QDataStream& s) { s << kEndMark; });
        return Hash_.result();
    }

  private:
    template <typename F>
    void Piece(const F& Write) {
        QByteArray bytes;
        {
            // The stream lives in its own block, so it is destroyed before its bytes are hashed
            // and passed on.
            QDataStream s(&bytes, QIODevice::WriteOnly);
            Configure(s);
            Write(s);
        }
        // The same bytes are hashed and written, so the hash equals the one ReportFromBytes
        // computes over the whole body.
        Hash_.addData(bytes);
        Out_(bytes);
    }

    std::function<void(const QByteArray&)> Out_;
    QCryptographicHash Hash_{QCryptographicHash::Sha256};
};

}  // namespace

std::string ReportToBytes(const TPreparedReport& Report) {
    // The header is not hashed; the hash covers only the body.
    std::string bytes = Header();
    TBodyWriter body([&bytes](const QByteArray& Piece) {
        bytes.append(Piece.constData(), static_cast<std::size_t>(Piece.size()));
    });
    body.Begin(Report.Title, static_cast<int>(Report.Pages.size()));
    for (const TPreparedPage& page : Report.Pages) {
        body.Page(page);
    }
    const QByteArray hash = body.End();
    bytes.append(hash.constData(), static_cast<std::size_t>(hash.size()));
    return bytes;
}

TPreparedReport ReportFromBytes(const std::string& Bytes, const std::string& FileName) {
    std::size_t pos = 0;
    if (Line(Bytes, pos) != kReportFileMagic) {
        throw EReportFileError("\"" + FileName + "\" is not a prepared report of this program.");
    }
    const std::string version = Line(Bytes, pos);
    if (version != "VERSION " + std::to_string(kReportFileVersion)) {
        throw EReportFileError("The prepared report \"" + FileName + "\" has the format \"" +
                               version + "\", which this version of the program cannot read.");
    }
    // For 40 bytes after the header, the body is the first 8 and the hash the last 32. Fewer than
    // 32 bytes leave the hash empty, which counts as damage.
    const std::size_t bodySize = Bytes.size() - pos;
    const QByteArray body =
        bodySize >= kHashBytes
            ? QByteArray(Bytes.data() + pos, static_cast<qsizetype>(bodySize - kHashBytes))
            : QByteArray();
    const QByteArray hash = bodySize >= kHashBytes
                                ? QByteArray(Bytes.data() + Bytes.size() - kHashBytes, kHashBytes)
                                : QByteArray();
    if (hash.isEmpty() || QCryptographicHash::hash(body, QCryptographicHash::Sha256) != hash) {
        throw EReportFileError("The prepared report \"" + FileName +
                               "\" is damaged and cannot be loaded.");
    }
    QDataStream s(body);
    Configure(s);
    return TReader(s, FileName).Report();
}

void SaveReportToFile(TReportPages& Pages, const std::string& FileName,
                      const TPageProgress& Progress) {
    QSaveFile file(QString::fromStdString(FileName));
    // QSaveFile writes to a separate file and replaces the target only on commit, so a failure or
    // a stop leaves the old file in place.
    bool written = file.open(QIODevice::WriteOnly);
    const auto write = [&file, &written](const char* Data, qint64 Size) {
        // After the first failed write no further writes are made, the page loop stops, and the
        // error is raised before commit.
        written = written && file.write(Data, Size) == Size;
    };
    const std::string header = Header();
    write(header.data(), static_cast<qint64>(header.size()));
    TBodyWriter body([&write](const QByteArray& Piece) { write(Piece.constData(), Piece.size()); });
    const int count = Pages.Count();
    body.Begin(Pages.Title(), count);
    for (int n = 0; n < count && written; ++n) {
        // Progress is told how many pages are done before each page, and is called with (count,
        // count) after the commit.
        if (Progress && !Progress(n, count)) {
            throw EReportStopped();  // the file is left as it was
        }
        body.Page(Pages.Page(n));
    }
    const QByteArray hash = body.End();
    write(hash.constData(), hash.size());
    if (!written || !file.commit()) {
        throw EReportFileError("The report could not be saved to \"" + FileName +
                               "\": " + file.errorString().toStdString() + ".");
    }
    if (Progress) {
        Progress(count, count);
    }
}

void SaveReportToFile(const TPreparedReport& Report, const std::string& FileName) {
    // Passes no progress, so this save cannot be stopped.
    TPreparedPages pages(Report);
    SaveReportToFile(pages, FileName);
}

TPreparedReport LoadReportFromFile(const std::string& FileName) {
    QFile file(QString::fromStdString(FileName));
    if (!file.open(QIODevice::ReadOnly)) {
        throw EReportFileError("The file \"" + FileName +
                               "\" cannot be read: " + file.errorString().toStdString() + ".");
    }
    const QByteArray bytes = file.readAll();
    // readAll can fail after a successful open, and the device's error shows it.
    if (file.error() != QFileDevice::NoError) {
        throw EReportFileError("The file \"" + FileName +
                               "\" cannot be read: " + file.errorString().toStdString() + ".");
    }
    return ReportFromBytes(bytes.toStdString(), FileName);
}

}  // namespace qv::report
