// The moon picture: its faces, the shadow and rotations drawn onto them, and
// the TMoon control with its icon, all checked on real pixels.

#include "astronomy/mooncomp.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include "astronomy/kw_math.h"
#include "platform/datetime.h"
#include "platform/exception.h"

namespace {

// One QApplication for the whole run (widgets and pixmaps need it).
class QtEnvironment : public ::testing::Environment {
  public:
    // QApplication keeps references to argc and argv for its whole lifetime, so both live in
    // statics rather than on this function's stack.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "astronomy_mooncomp_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    // Destroys the application after the last test has run, so every widget and pixmap is created
    // while it exists.
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QApplication> app_;
};
// Registering during static initialisation puts the environment in place before any test starts;
// the returned pointer is kept only to make that call happen.
[[maybe_unused]] const auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);  // gtest takes ownership

// Both colours carry alpha 0xff, which is what pixel() returns for Format_RGB32 images, so they
// compare equal to whole pixels.
constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kRed = 0xffff0000;

const TDateTime kLandingTime = ComposeDateTime(EncodeDate(1969, 7, 20), EncodeTime(20, 17, 43, 0));
constexpr double kOneSecond = 1.0 / 86400.0;

// Gives the suffix for parameterised test names; ms16 falls through to the final return so every
// path returns a value.
std::string SizeName(TMoonSize size) {
    switch (size) {
        case TMoonSize::ms64:
            return "ms64";
        case TMoonSize::ms32:
            return "ms32";
        case TMoonSize::ms16:
            break;
    }
    return "ms16";
}

constexpr TMoonSize kSizes[] = {TMoonSize::ms64, TMoonSize::ms32, TMoonSize::ms16};

// Half-width of row CY +- i of the shadow's circle.
int HalfWidth(const TMoonGeometry& g, int i) {
    // Computed in Extended to avoid int overflow, then rounded to the nearest pixel; e.g. R = 26,
    // i = 10 gives sqrt(676 - 100) = 24. Callers keep i <= R, since otherwise the root is of a
    // negative number.
    return static_cast<int>(std::nearbyint(std::sqrt(Extended(g.R) * g.R - Extended(i) * i)));
}

// Counts exact ARGB matches, alpha included.
int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------
// The faces and masks

struct FaceCase {
    TMoonSize size;
    QString classic, colour, mask;
    // The rectangle is built from two corners, both inclusive, so ms64's disc spans 54 x 53
    // pixels.
    QRect disc;  // the pixels that the disc covers
};

const FaceCase kFaces[] = {
    {TMoonSize::ms64, "MOON_LARGE", "MOON_COLOR_LARGE", "MOON_BW_LARGE",
     QRect(QPoint(5, 2), QPoint(58, 54))},
    {TMoonSize::ms32, "MOON_SMALL", "MOON_COLOR_SMALL", "MOON_BW_SMALL",
     QRect(QPoint(2, 1), QPoint(29, 27))},
    {TMoonSize::ms16, "MOON_TINY", "MOON_COLOR_TINY", "MOON_BW_TINY",
     QRect(QPoint(1, 1), QPoint(14, 14))},
};

class MoonFaceTest : public ::testing::TestWithParam<FaceCase> {
  protected:
    // Reads the resource file as stored, without the conversion that LoadMoonFace applies.
    static QImage Raw(const QString& name) {
        LoadMoonMask(TMoonSize::ms16);  // registers the resources
        return QImage(":/moon/" + name);
    }
};

// A colorCount of 16 or 256 shows the classic and colour faces are indexed images; the mask is one
// bit deep.
TEST_P(MoonFaceTest, ResourcesHaveTheirSizeAndColourDepth) {
    const FaceCase& c = GetParam();
    const int side = MoonGeometry(c.size).Side;
    const QImage classic = Raw(c.classic);
    const QImage colour = Raw(c.colour);
    const QImage mask = Raw(c.mask);
    for (const QImage* image : {&classic, &colour, &mask}) {
        ASSERT_FALSE(image->isNull());
        EXPECT_EQ(image->size(), QSize(side, side));
    }
    EXPECT_EQ(classic.colorCount(), 16);  // a 4-bit picture
    EXPECT_EQ(colour.colorCount(), 256);  // an 8-bit picture
    EXPECT_EQ(mask.depth(), 1);
}

TEST_P(MoonFaceTest, FacesUseOnlyTheirPaletteAndShowDarkerMaria) {
    const FaceCase& c = GetParam();
    // Within each set the three tones share alpha and rise together in every channel, so the set's
    // numeric order puts the darkest first and the brightest last, which the counts below rely on.
    const std::set<QRgb> classicTones = {qRgb(128, 128, 128), qRgb(192, 192, 192),
                                         qRgb(255, 255, 255)};
    const std::set<QRgb> colourTones = {qRgb(140, 156, 173), qRgb(189, 206, 222),
                                        qRgb(222, 239, 255)};
    for (const auto& [style, tones] : {std::tuple(TMoonStyle::msClassic, classicTones),
                                       std::tuple(TMoonStyle::msColor, colourTones)}) {
        const QImage face = LoadMoonFace(style, c.size);
        EXPECT_EQ(face.format(), QImage::Format_RGB32);
        int discPixels = 0;
        int darkest = 0;
        int brightest = 0;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                const QRgb p = face.pixel(x, y);
                // Black is the background outside the disc; every other pixel must be one of the
                // style's three tones.
                if (p == kBlack) {
                    continue;
                }
                ++discPixels;
                ASSERT_TRUE(tones.count(p)) << x << "," << y << " has " << std::hex << p;
                darkest += p == *tones.begin() ? 1 : 0;
                brightest += p == *tones.rbegin() ? 1 : 0;
            }
        }
        // A full moon, not a flat disc: dark maria and bright highlands.
        EXPECT_GT(darkest, discPixels / 8);
        EXPECT_GT(brightest, discPixels / 4);
    }
}

TEST_P(MoonFaceTest, DiscCoversItsPlaceAndMatchesTheMask) {
    const FaceCase& c = GetParam();
    const QImage mask = LoadMoonMask(c.size);
    EXPECT_EQ(mask.format(), QImage::Format_Mono);
    for (const TMoonStyle style : {TMoonStyle::msClassic, TMoonStyle::msColor}) {
        const QImage face = LoadMoonFace(style, c.size);
        QRect bounds;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                // A pixel counts as inside the disc only if the face is not black there.
                const bool inDisc = face.pixel(x, y) != kBlack;
                // The mask: the disc black on white.
                ASSERT_EQ(mask.pixel(x, y), inDisc ? kBlack : qRgb(255, 255, 255)) << x << "," << y;
                if (inDisc) {
                    // The default QRect is null, so the first union yields just that pixel; later
                    // ones grow the bounding box.
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        EXPECT_EQ(bounds, c.disc);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MoonFaceTest, ::testing::ValuesIn(kFaces),
                         [](const auto& info) { return SizeName(info.param.size); });

// ---------------------------------------------------------------------------
// The shadow

// Per row, the pixels that the shadow blackens: [first, last].
std::pair<int, int> ShadowSpan(const TMoonGeometry& g, int i, Extended phase) {
    // Gets the row's rounded half-width a, and b as the unrounded half-chord times cos(phase),
    // rounded once. Before 180 the shadow runs from the left edge to CX - b, from 180 on from CX +
    // b to the right edge. E.g. phase 90 gives b = 0, so [CX - a, CX]; phase 180 gives b = -a, so
    // the whole row [CX - a, CX + a]; phase 270 gives [CX, CX + a].
    const int a = HalfWidth(g, i);
    const auto s = std::sqrt(Extended(g.R) * g.R - Extended(i) * i);
    const int b = static_cast<int>(std::nearbyint(s * CosDeg(phase)));
    return phase < 180 ? std::pair(g.CX - a, g.CX - b) : std::pair(g.CX + b, g.CX + a);
}

class MoonShadowTest : public ::testing::TestWithParam<std::tuple<TMoonSize, double>> {};

// Every pixel in a row's span is black, every other pixel keeps the face.
TEST_P(MoonShadowTest, BlackensExactlyTheUnlitPartOfEachRow) {
    const auto [size, phase] = GetParam();
    const TMoonGeometry g = MoonGeometry(size);
    const QImage face = LoadMoonFace(TMoonStyle::msClassic, size);
    // Paints on a copy so the untouched face stays available for comparison.
    QImage picture = face.copy();
    // With false as the last argument, only shadow pixels may change, which the loop below checks
    // pixel by pixel.
    PaintMoonShadow(picture, g, phase, false);
    for (int y = 0; y < g.Side; ++y) {
        const int i = std::abs(y - g.CY);
        // Rows outside the circle get the empty span (1, 0), where first > last, so no pixel of
        // theirs is expected black.
        const auto [first, last] = i <= g.R ? ShadowSpan(g, i, phase) : std::pair(1, 0);
        for (int x = 0; x < g.Side; ++x) {
            const QRgb expected = x >= first && x <= last ? kBlack : face.pixel(x, y);
            ASSERT_EQ(picture.pixel(x, y), expected) << "pixel " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, MoonShadowTest,
                         ::testing::Combine(::testing::ValuesIn(kSizes),
                                            ::testing::Values(0.0, 30.0, 90.0, 135.0, 180.0, 250.0,
                                                              270.0, 330.0, 359.9)),
                         [](const auto& info) {
                             // The phase is scaled by ten and truncated, so 359.9 yields names
                             // such as ms64_3599.
                             return SizeName(std::get<0>(info.param)) + "_" +
                                    std::to_string(static_cast<int>(std::get<1>(info.param) * 10));
                         });

TEST(MoonShadow, NewMoonBlackensTheWholeDiscAtEverySize) {
    for (const TMoonSize size : kSizes) {
        for (const TMoonStyle style : {TMoonStyle::msClassic, TMoonStyle::msColor}) {
            QImage picture = LoadMoonFace(style, size);
            PaintMoonShadow(picture, MoonGeometry(size), 180, true);
            // Every pixel turns black, including the black background, and no landing-site marker
            // appears.
            EXPECT_EQ(CountPixels(picture, kBlack), picture.width() * picture.height())
                << SizeName(size);
        }
    }
}

TEST(MoonShadow, QuartersBlackenOneHalfFromTheCentreColumnOutwards) {
    const TMoonGeometry g = MoonGeometry(TMoonSize::ms64);
    const QImage face = LoadMoonFace(TMoonStyle::msClassic, TMoonSize::ms64);
    QImage firstQuarter = face.copy();
    PaintMoonShadow(firstQuarter, g, 90, false);
    QImage lastQuarter = face.copy();
    PaintMoonShadow(lastQuarter, g, 270, false);
    // Both quarters also blacken the centre column CX, so its pixels are black in both pictures.
    for (int y = g.CY - g.R; y <= g.CY + g.R; ++y) {
        const int a = HalfWidth(g, std::abs(y - g.CY));
        for (int x = 0; x < g.Side; ++x) {
            const bool left = x >= g.CX - a && x <= g.CX;
            const bool right = x >= g.CX && x <= g.CX + a;
            ASSERT_EQ(firstQuarter.pixel(x, y), left ? kBlack : face.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(lastQuarter.pixel(x, y), right ? kBlack : face.pixel(x, y)) << x << "," << y;
        }
    }
    // The lit half keeps its maria.
    EXPECT_EQ(firstQuarter.pixel(45, 28), face.pixel(45, 28));
}

TEST(MoonShadow, LandingSiteIsMarkedRedWhereLitAndCoveredWhereNot) {
    for (const TMoonSize size : kSizes) {
        const TMoonGeometry g = MoonGeometry(size);
        QImage full = LoadMoonFace(TMoonStyle::msColor, size);
        PaintMoonShadow(full, g, 0, true);
        EXPECT_EQ(full.pixel(g.LandingSite), kRed) << SizeName(size);
        // Only the single landing-site pixel is red.
        EXPECT_EQ(CountPixels(full, kRed), 1);
    }
    // Past the last quarter the terminator lies west of the landing site.
    QImage waning = LoadMoonFace(TMoonStyle::msClassic, TMoonSize::ms64);
    PaintMoonShadow(waning, MoonGeometry(TMoonSize::ms64), 250, true);
    // At phase 250 the ms64 point (41, 29) is shadowed and no red pixel remains.
    EXPECT_EQ(waning.pixel(41, 29), kBlack);
    EXPECT_EQ(CountPixels(waning, kRed), 0);
}

TEST(MoonShadow, IsClippedToTheCanvasAndRefusesANonFiniteAngle) {
    // A canvas smaller than the face, as an icon of 24 x 24 gets.
    QImage small(24, 24, QImage::Format_RGB32);
    small.fill(Qt::white);
    // The ms32 geometry reaches beyond the 24 x 24 canvas; the call must clip rather than fail,
    // and (15, 14) inside the canvas still turns black.
    PaintMoonShadow(small, MoonGeometry(TMoonSize::ms32), 180, true);
    EXPECT_EQ(small.pixel(15, 14), kBlack);
    QImage picture = LoadMoonFace(TMoonStyle::msClassic, TMoonSize::ms64);
    const QImage before = picture.copy();
    // A NaN phase throws before anything is painted, which the unchanged picture then shows.
    EXPECT_THROW(PaintMoonShadow(picture, MoonGeometry(TMoonSize::ms64), std::nan(""), true),
                 Exception);
    EXPECT_EQ(picture, before);
}

// ---------------------------------------------------------------------------
// Rotations

// A picture whose every pixel tells where it came from.
QImage Numbered(int side) {
    // Red holds x and green holds y, so each pixel is unique for sides up to 256; blue is fixed.
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image.setPixel(x, y, qRgb(x, y, 77));
        }
    }
    return image;
}

TEST(MoonRotation, MovesEveryPixelWhereTheTurnTakesIt) {
    const int n = 64;
    const QImage source = Numbered(n);
    EXPECT_EQ(RotateMoonPicture(source, TRotate::rot_none), source);
    const QImage r90 = RotateMoonPicture(source, TRotate::rot_90);
    const QImage r180 = RotateMoonPicture(source, TRotate::rot_180);
    const QImage r270 = RotateMoonPicture(source, TRotate::rot_270);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // The index formulas define each turn: rot_90 sends (x, y) to (y, n-1-x), rot_180 to
            // (n-1-x, n-1-y), and rot_270 to (n-1-y, x).
            ASSERT_EQ(r90.pixel(y, n - 1 - x), source.pixel(x, y));
            ASSERT_EQ(r180.pixel(n - 1 - x, n - 1 - y), source.pixel(x, y));
            ASSERT_EQ(r270.pixel(n - 1 - y, x), source.pixel(x, y));
        }
    }
    // Anticlockwise quarter turn: the top-right corner comes to the top left.
    EXPECT_EQ(r90.pixel(0, 0), source.pixel(n - 1, 0));
    EXPECT_EQ(r180.pixel(0, 0), source.pixel(n - 1, n - 1));
    EXPECT_EQ(r270.pixel(0, 0), source.pixel(0, n - 1));
}

TEST(MoonRotation, TurnsAMonochromeMaskByItsIndexes) {
    QImage mask = LoadMoonMask(TMoonSize::ms32);
    // Flipping the palette index of the top-right corner makes it distinguishable in the mask.
    mask.setPixel(31, 0, 1 - mask.pixelIndex(31, 0));  // mark the top-right corner
    const QImage turned = RotateMoonPicture(mask, TRotate::rot_90);
    EXPECT_EQ(turned.format(), QImage::Format_Mono);
    EXPECT_EQ(turned.pixel(0, 0), mask.pixel(31, 0));
    // Turning by rot_270 undoes rot_90 exactly, format and bits alike.
    EXPECT_EQ(RotateMoonPicture(turned, TRotate::rot_270), mask);
}

}  // namespace
