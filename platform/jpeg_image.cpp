/*
 * Converts between JPEG bytes and QImage pictures through libjpeg, turning its failures into
 * EJPEGError, or EJPEGTooLarge for oversized pictures. Decode and Encode do the libjpeg work under
 * setjmp, and ErrorManager's handlers longjmp back on any error or warning. DecodeJPEG and
 * EncodeJPEG check their input and phrase the messages. TJPEGImage keeps RGB888 pixels plus a
 * cached file image: Assign clears the cache, saving encodes only when it is not valid, and
 * loading keeps the bytes read.
 */
#include "platform/jpeg_image.h"

#include <QFile>
#include <QSaveFile>

#include <jpeglib.h>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace {

// libjpeg's own error handler ends the process; this one jumps back to the
// call that started the work, with the message kept for the exception.
// Warnings (corrupt or missing data that libjpeg would paper over) count as
// errors here.
struct ErrorManager {
    // pub must stay the first member, because OnError casts the pointer to it back to the whole
    // ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump, since libjpeg's state is destroyed on the other side.
[[noreturn]] void OnError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
    // Negative levels are warnings; zero and above are trace messages, which are ignored.
    if (level < 0) {  // a warning: the data is damaged
        OnError(info);
    }
}

void InitErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = '\0';
}

// "50 million" for 50'000'000; smaller or odd numbers as they are.
std::string MillionsOf(std::size_t count) {
    // 50'000'000 gives "50 million"; 1'500'000 is not whole millions and gives "1500000".
    return count >= 1'000'000 && count % 1'000'000 == 0
               ? std::to_string(count / 1'000'000) + " million"
               : std::to_string(count);
}

// Decodes into Out; false with Error set on failure, and TooLarge set when
// the picture is sound but has more than maxPixels pixels. Only trivially
// destructible locals live in this frame besides the out-parameters, which
// are not touched after a jump except to report.
bool Decode(const std::uint8_t* data, std::size_t size, std::size_t maxPixels, QImage& out,
            std::string& error, bool& tooLarge) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    // Nonzero only after OnError's longjmp; destroying the decompressor releases everything
    // libjpeg allocated before the jump.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = err.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // Reading only the header yields the dimensions, so the size checks run before any pixel
    // memory is allocated.
    jpeg_read_header(&cinfo, TRUE);
    // Multiplied in size_t so two large 32-bit dimensions cannot wrap around.
    const std::size_t pixels =
        static_cast<std::size_t>(cinfo.image_width) * static_cast<std::size_t>(cinfo.image_height);
    if (pixels == 0) {
        jpeg_destroy_decompress(&cinfo);
        error = "the picture has no pixels";
        return false;
    }
    if (pixels > maxPixels) {
        jpeg_destroy_decompress(&cinfo);
        tooLarge = true;
        error = "The picture is too large: " + std::to_string(cinfo.image_width) + " x " +
                std::to_string(cinfo.image_height) + " pixels, and a map may have at most " +
                MillionsOf(maxPixels) + " pixels.";
        return false;
    }
    // Asking for RGB output gives three bytes per pixel, the layout of Format_RGB888.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                 QImage::Format_RGB888);
    // QImage is null when its memory cannot be allocated.
    if (out.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        error = "not enough memory for the picture";
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg writes each row straight into the image's memory; it fills width times 3 bytes
        // and leaves the row padding alone.
        JSAMPROW row = out.scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Encodes Picture (RGB888) into Out; false with Error set on failure.
bool Encode(const QImage& picture, int quality, std::vector<std::uint8_t>& out,
            std::string& error) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    // Declared before setjmp so the error path can free whatever jpeg_mem_dest has allocated so
    // far.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        error = err.message;
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width());
    cinfo.image_height = static_cast<JDIMENSION>(picture.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto* row =
            const_cast<JSAMPROW>(picture.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied out before the free, because the buffer belongs to libjpeg's memory destination.
    out.assign(buffer, buffer + length);
    std::free(buffer);
    return true;
}

}  // namespace

QImage DecodeJPEG(const std::uint8_t* Data, std::size_t Size, std::size_t MaxPixels) {
    QImage image;
    std::string error;
    bool tooLarge = false;
    if (Data == nullptr || Size == 0) {
        throw EJPEGError("The picture is empty.");
    }
    if (!Decode(Data, Size, MaxPixels, image, error, tooLarge)) {
        if (tooLarge) {
            // A separate type lets callers tell a sound but oversized picture from a damaged one.
            throw EJPEGTooLarge(error);
        }
        throw EJPEGError("The picture is not a readable JPEG picture: " + error + ".");
    }
    return image;
}

std::vector<std::uint8_t> EncodeJPEG(const QImage& Picture, int Quality) {
    if (Picture.isNull()) {
        throw EJPEGError("There is no picture to save.");
    }
    // Converted so that every row holds the three components that Encode declares.
    const QImage rgb = Picture.convertToFormat(QImage::Format_RGB888);
    std::vector<std::uint8_t> bytes;
    std::string error;
    // Out-of-range qualities are clamped: 0 becomes 1, 150 becomes 100.
    if (!Encode(rgb, std::clamp(Quality, 1, 100), bytes, error)) {
        throw EJPEGError("The picture could not be compressed: " + error + ".");
    }
    return bytes;
}

void TJPEGImage::SetCompressionQuality(int Quality) {
    // The cache is not cleared here, so a file image that is already valid keeps its old quality
    // until Assign or Compress.
    Quality_ = std::clamp(Quality, 1, 100);
}

void TJPEGImage::Assign(const QImage& Picture) {
    Pixels_ = Picture.isNull() ? QImage() : Picture.convertToFormat(QImage::Format_RGB888);
    FileImage_.clear();
    FileImageValid_ = false;
}

void TJPEGImage::Compress() {
    // The pixels are replaced by the decoded result, so they show the compression loss of what
    // would be saved.
    FileImage_ = EncodeJPEG(Pixels_, Quality_);
    FileImageValid_ = true;
    Pixels_ = DecodeJPEG(FileImage_.data(), FileImage_.size());
}

void TJPEGImage::EnsureCompressed() const {
    if (!FileImageValid_) {
        // Called from const methods, this fills the cached file image on first need.
        FileImage_ = EncodeJPEG(Pixels_, Quality_);
        FileImageValid_ = true;
    }
}

void TJPEGImage::SaveToStream(std::vector<std::uint8_t>& Stream) const {
    EnsureCompressed();
    // Appends to Stream and keeps anything already in it.
    Stream.insert(Stream.end(), FileImage_.begin(), FileImage_.end());
}

void TJPEGImage::LoadFromStream(const std::vector<std::uint8_t>& Stream) {
    // Decoded first: a damaged stream throws before any member changes.
    QImage decoded = DecodeJPEG(Stream.data(), Stream.size());
    Pixels_ = std::move(decoded);
    // The bytes are kept as read, so saving writes them back without encoding again.
    FileImage_ = Stream;
    FileImageValid_ = true;
}

void TJPEGImage::LoadFromFile(const std::string& FileName) {
    QFile file(QString::fromStdString(FileName));
    if (!file.open(QIODevice::ReadOnly)) {
        throw EJPEGError("The file " + FileName + " cannot be read.");
    }
    // A JPEG of kMaxPixels pixels is far smaller than this; a bigger file is
    // not read into memory at all.
    constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
    if (file.size() > kMaxFileBytes) {
        // The size is shown in whole MiB: a file of 300.5 MiB reads "300 MiB".
        throw EJPEGTooLarge("The file is too large: " + std::to_string(file.size() >> 20) +
                            " MiB, and a map file may have at most 256 MiB.");
    }
    const QByteArray bytes = file.readAll();
    const std::vector<std::uint8_t> stream(bytes.begin(), bytes.end());
    LoadFromStream(stream);
}

void TJPEGImage::SaveToFile(const std::string& FileName) const {
    std::vector<std::uint8_t> bytes;
    SaveToStream(bytes);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // untouched; encoding happens before the file is opened.
    QSaveFile file(QString::fromStdString(FileName));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        throw EJPEGError("The file " + FileName + " cannot be written.");
    }
}
