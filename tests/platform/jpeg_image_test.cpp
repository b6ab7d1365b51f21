/*
 * Exercises TJPEGImage through encoding and decoding. A drawn picture is assigned, given a
 * quality, compressed and saved to bytes, then loaded back and checked for its size, its colours
 * and the effect of quality on file size. Broken input of several kinds must raise EJPEGError and
 * leave the picture loaded before in place. A frame header larger than the map limit raises
 * EJPEGTooLarge with its own message. Saving to and loading from files reports failure without
 * harming a file written earlier.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/jpeg_image.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_folder.h"

namespace {

// A map-like picture: smooth sky, a sharp shore line and some texture, so
// that the quality setting shows in the file size.
QImage ShorePicture(int width = 320, int height = 240) {
    QImage image(width, height, QImage::Format_RGB888);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(30, 90, 160));
    // Every third column gets a vertical line from somewhat below half height down to the bottom.
    // (x * 7) % 23 lowers its top by 0 to 22 rows, which gives the jagged shore, and the line
    // colour varies with x. Rows above height / 2 keep the flat sky colour.
    for (int x = 0; x < width; x += 3) {
        painter.setPen(QColor(200, 180 - x % 40, 120 + x % 60));
        painter.drawLine(x, height / 2 + (x * 7) % 23, x, height);
    }
    return image;
}

// Runs the encoder in the order assign, set quality, compress, save, on the default 320 x 240
// picture.
std::vector<std::uint8_t> Encoded(int quality) {
    TJPEGImage jpeg;
    jpeg.Assign(ShorePicture());
    jpeg.SetCompressionQuality(quality);
    jpeg.Compress();
    std::vector<std::uint8_t> bytes;
    jpeg.SaveToStream(bytes);
    return bytes;
}

TEST(JPEGImage, RoundTripKeepsSizeAndColours) {
    const std::vector<std::uint8_t> bytes = Encoded(90);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);  // start of image

    TJPEGImage read;
    read.LoadFromStream(bytes);
    ASSERT_EQ(read.Width(), 320);
    ASSERT_EQ(read.Height(), 240);
    // Pixel (10, 10) lies in the sky, because no line starts above row 120. A tolerance of 6 per
    // channel allows for lossy coding.
    const QColor sky = read.Image().pixelColor(10, 10);
    EXPECT_NEAR(sky.red(), 30, 6);
    EXPECT_NEAR(sky.green(), 90, 6);
    EXPECT_NEAR(sky.blue(), 160, 6);
}

TEST(JPEGImage, QualityShowsInTheFile) {
    const std::size_t stored = Encoded(50).size();
    const std::size_t saved = Encoded(90).size();
    // Quality 90 must give a file more than half as large again as quality 50. For example, 10000
    // bytes at quality 50 needs more than 15000 at 90.
    EXPECT_LT(stored * 3 / 2, saved) << "quality 50: " << stored << " bytes, 90: " << saved;
}

TEST(JPEGImage, QualityIsClamped) {
    TJPEGImage jpeg;
    // Quality is held to 1 through 100, so 0 becomes 1 and 500 becomes 100.
    jpeg.SetCompressionQuality(0);
    EXPECT_EQ(jpeg.CompressionQuality(), 1);
    jpeg.SetCompressionQuality(500);
    EXPECT_EQ(jpeg.CompressionQuality(), 100);
}

// A picture whose frame header gives Width x Height pixels: what the
// decoder reads before it decodes anything.
std::vector<std::uint8_t> SizedHeader(int width, int height) {
    // Starts from a quality-50 encoding and searches past the start-of-image marker for a baseline
    // (0xC0) or progressive (0xC2) frame marker. The marker is followed by a two-byte length and a
    // one-byte precision, so offsets 5 and 6 hold the height and offsets 7 and 8 the width, each
    // big-endian. For example, 12000 is written as 46 then 224, since 46 * 256 + 224 = 12000. The
    // bound i + 8 < size keeps every write inside the vector.
    std::vector<std::uint8_t> bytes = Encoded(50);
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
            return bytes;
        }
    }
    // Records a failure and returns the bytes unchanged, so a missing marker shows up here and not
    // only as a confusing load result.
    ADD_FAILURE() << "no frame header found";
    return bytes;
}

// A header that claims 65000 x 65000 pixels in a file of a few hundred bytes.
std::vector<std::uint8_t> HugeHeader() {
    // 65000 x 65000 is about 4.2 billion pixels. Cutting the bytes to at most 600 also drops most
    // of the scan data behind the header.
    std::vector<std::uint8_t> bytes = SizedHeader(65000, 65000);
    bytes.resize(std::min<std::size_t>(bytes.size(), 600));
    return bytes;
}

TEST(JPEGImage, APictureLargerThanAMapMayBeIsToldAsSuch) {
    // Sound but too large: the size and the limit, for the user; a damaged
    // picture is no "too large" one.
    TJPEGImage jpeg;
    try {
        // 12000 x 9000 is 108 million pixels, above the 50 million named in the message. Apart
        // from its size, the header is that of a sound picture.
        jpeg.LoadFromStream(SizedHeader(12000, 9000));
        ADD_FAILURE() << "loaded";
    } catch (const EJPEGTooLarge& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The picture is too large: 12000 x 9000 pixels, and a map may have at most "
                  "50 million pixels.");
    }
    std::vector<std::uint8_t> truncated = Encoded(90);
    truncated.resize(truncated.size() / 2);
    // The too-large handler comes first. A damaged picture reported as too large is therefore
    // caught there and fails the test, while any other load error is accepted.
    try {
        jpeg.LoadFromStream(truncated);
    } catch (const EJPEGTooLarge&) {
        ADD_FAILURE() << "a damaged picture told as too large";
    } catch (const EJPEGError&) {
    }
}

struct BadCase {
    // name becomes the instance's test name. bytes is a plain function pointer, which the
    // capture-free lambdas below convert to.
    const char* name;
    std::vector<std::uint8_t> (*bytes)();
};

class BadPictures : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPictures, AreRefusedAndTheOldPictureStays) {
    TJPEGImage jpeg;
    // A sound 320 x 240 picture is loaded first, so the size checks after the throw show that the
    // failed load left it untouched.
    jpeg.LoadFromStream(Encoded(50));
    ASSERT_EQ(jpeg.Width(), 320);
    EXPECT_THROW(jpeg.LoadFromStream(GetParam().bytes()), EJPEGError);
    EXPECT_EQ(jpeg.Width(), 320);
    EXPECT_EQ(jpeg.Height(), 240);
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, BadPictures,
    ::testing::Values(BadCase{"Empty", [] { return std::vector<std::uint8_t>{}; }},
                      BadCase{"NotAJPEG",
                              [] {
                                  const std::string text = "GIF89a not a jpeg at all";
                                  return std::vector<std::uint8_t>(text.begin(), text.end());
                              }},
                      BadCase{"Truncated",
                              [] {
                                  std::vector<std::uint8_t> bytes = Encoded(90);
                                  bytes.resize(bytes.size() / 2);
                                  return bytes;
                              }},
                      BadCase{"HugeDimensions", HugeHeader}),
    [](const ::testing::TestParamInfo<BadCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

TEST(JPEGImage, FilesRoundTripAndAFailedSaveKeepsTheOldFile) {
    qvtest::TempFolder folder;
    // Saves a 64 x 48 picture and reads it back. It then checks that a missing file and a save
    // into a missing folder both throw, and that the picture already loaded survives the failed
    // load. Finally, a save from an image with nothing assigned must throw without replacing the
    // file written first.
    const std::string path = folder / "map.jpg";
    TJPEGImage jpeg;
    jpeg.Assign(ShorePicture(64, 48));
    jpeg.SetCompressionQuality(90);
    jpeg.SaveToFile(path);

    TJPEGImage read;
    read.LoadFromFile(path);
    EXPECT_EQ(read.Width(), 64);

    EXPECT_THROW(read.LoadFromFile(folder / "missing.jpg"), EJPEGError);
    EXPECT_EQ(read.Width(), 64);
    EXPECT_THROW(jpeg.SaveToFile(folder / "no-such-folder/map.jpg"), EJPEGError);

    TJPEGImage empty;
    EXPECT_THROW(empty.SaveToFile(path), EJPEGError);
    TJPEGImage again;
    again.LoadFromFile(path);  // still the picture saved first
    EXPECT_EQ(again.Width(), 64);
}

}  // namespace
