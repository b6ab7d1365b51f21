#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/graphic.h"

// A picture that can be damaged, truncated or not a JPEG at all.
class EJPEGError : public Exception {
  public:
    using Exception::Exception;
};

// A sound picture (or file) that is larger than a map may be; the message
// gives its size and the limit, for the user.
class EJPEGTooLarge : public EJPEGError {
  public:
    using EJPEGError::EJPEGError;
};

// A JPEG picture: its pixels and, once compressed, its file image. Maps are
// kept as JPEG in the database and written to and read from JPEG files.
//
// Reading refuses a damaged or truncated file (libjpeg would fill the
// missing part with grey) and any picture of more than kMaxPixels pixels, so
// that a small crafted file cannot make the program allocate gigabytes. A
// refused read leaves the picture as it was.
class TJPEGImage final : public TGraphic {
  public:
    static constexpr std::size_t kMaxPixels = 50'000'000;

    TJPEGImage() = default;

    // 1..100, applied by the next Compress; values outside are clamped.
    void SetCompressionQuality(int Quality);
    int CompressionQuality() const { return Quality_; }

    // Takes the pixels of Picture (converted to 24-bit RGB); the file image
    // is made anew by the next Compress or save.
    void Assign(const QImage& Picture);
    // Encodes the pixels at the compression quality. The pixels become what
    // a reader of the file image would see.
    void Compress();

    const QImage& Image() const { return Pixels_; }
    bool Empty() const { return Pixels_.isNull(); }
    int Width() const { return Pixels_.width(); }
    int Height() const { return Pixels_.height(); }

    // The file image (compressed first when the pixels changed).
    void SaveToStream(std::vector<std::uint8_t>& Stream) const override;
    // Raises EJPEGTooLarge for a picture of more than kMaxPixels pixels,
    // EJPEGError for anything but a whole, sound JPEG.
    void LoadFromStream(const std::vector<std::uint8_t>& Stream) override;

    // Raises EJPEGError naming the file when it cannot be read or is no
    // sound JPEG, EJPEGTooLarge when it is larger than a map may be.
    void LoadFromFile(const std::string& FileName);
    // Writes through a temporary file renamed over FileName only when the
    // whole picture was written; raises EJPEGError and leaves an existing
    // file intact otherwise.
    void SaveToFile(const std::string& FileName) const;

  private:
    void EnsureCompressed() const;

    QImage Pixels_;  // Format_RGB888, or null
    int Quality_ = 75;
    mutable std::vector<std::uint8_t> FileImage_;
    mutable bool FileImageValid_ = false;
};

// The codec itself, for callers that hold bytes rather than a picture.
// DecodeJPEG raises EJPEGError (EJPEGTooLarge beyond MaxPixels); EncodeJPEG
// takes any QImage.
QImage DecodeJPEG(const std::uint8_t* Data, std::size_t Size,
                  std::size_t MaxPixels = TJPEGImage::kMaxPixels);
std::vector<std::uint8_t> EncodeJPEG(const QImage& Picture, int Quality);
