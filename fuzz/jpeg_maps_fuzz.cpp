// JPEG maps: files the user loads and pictures stored in the database. A
// picture that is read has at most the allowed pixels; a small one is also
// compressed anew as a stored map is, and read back.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "platform/jpeg_image.h"

namespace {

// Smaller than a map's limit: the same checks, without decoding pictures
// of tens of millions of pixels for every input.
constexpr std::size_t kMaxPixels = 1 << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QImage picture;
    try {
        picture = DecodeJPEG(data, size, kMaxPixels);
    } catch (const EJPEGTooLarge&) {
        return 0;
    } catch (const EJPEGError&) {
        return 0;
    }
    qvfuzz::Require(!picture.isNull());
    qvfuzz::Require(static_cast<std::size_t>(picture.width()) *
                        static_cast<std::size_t>(picture.height()) <=
                    kMaxPixels);
    if (static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()) <=
        256 * 256) {
        TJPEGImage map;
        map.Assign(picture);
        map.SetCompressionQuality(50);
        map.Compress();
        std::vector<std::uint8_t> stored;
        map.SaveToStream(stored);
        TJPEGImage read;
        read.LoadFromStream(stored);
        qvfuzz::Require(read.Width() == picture.width() && read.Height() == picture.height());
    }
    return 0;
}
