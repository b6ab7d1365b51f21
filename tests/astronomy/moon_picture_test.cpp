// The moon picture: its faces, the shadow and rotations drawn onto them, and
// the TMoon control with its icon, all checked on real pixels.

#include "astronomy/moon_picture.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include "astronomy/angles.h"
#include "platform/datetime.h"
#include "platform/exception.h"

namespace {

// One QApplication for the whole run (widgets and pixmaps need it).
class QtEnvironment : public ::testing::Environment {
  public:
    // Qt keeps using argc and argv for the application's lifetime, so they are static rather than
    // locals of SetUp.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "astronomy_mooncomp_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    // Destroying the application in TearDown ends Qt at the close of the run, after every test has
    // used it.
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QApplication> app_;
};
// Registration happens during static initialisation, so SetUp runs before the first test creates
// an image or widget.
[[maybe_unused]] const auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);  // gtest takes ownership

// QImage::pixel returns ARGB with the alpha byte set for opaque formats, so the colours are
// written with alpha ff to compare equal.
constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kRed = 0xffff0000;

const TDateTime kLandingTime = ComposeDateTime(EncodeDate(1969, 7, 20), EncodeTime(20, 17, 43, 0));
// TDateTime counts days, so a second is 1/86400 and an hour 1/24 of a unit.
constexpr double kOneSecond = 1.0 / 86400.0;
constexpr double kOneHour = 1.0 / 24.0;
// Moons with a lit landing site (phase angles 355.1 and 356.3 degrees), the
// full moons before and after the landing.
const TDateTime kFullMoonBeforeLanding = EncodeDate(1969, 6, 29) + 21 * kOneHour;
const TDateTime kFullMoonAfterLanding = EncodeDate(1969, 7, 29) + 3 * kOneHour;

// The names become gtest parameter names, which must be plain identifiers. ms16 and any value
// outside the switch fall through to "ms16".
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
    // For example, with R = 28 and i = 1, sqrt(783) = 27.98 rounds to 28. At i = R the half-width
    // is 0.
    return static_cast<int>(std::nearbyint(std::sqrt(Extended(g.R) * g.R - Extended(i) * i)));
}

// The comparison includes the alpha byte, so a transparent pixel never counts as kBlack.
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
    // QRect(QPoint, QPoint) is inclusive: for ms64, x runs from 5 to 58 (54 pixels) and y from 2
    // to 54 (53 pixels).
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
    // Raw reads the resource unconverted, so its own depth and colour count are visible, unlike
    // LoadMoonFace, which gives Format_RGB32.
    static QImage Raw(const QString& name) {
        LoadMoonMask(TMoonSize::ms16);  // registers the resources
        return QImage(":/moon/" + name);
    }
};

TEST_P(MoonFaceTest, ResourcesHaveTheirSizeAndColourDepth) {
    const FaceCase& c = GetParam();
    // The side comes from MoonGeometry, so each resource must have the geometry's dimensions.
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
    // A std::set orders QRgb values numerically. With equal alpha, red decides first, so *begin()
    // is the darkest tone and *rbegin() the brightest in both palettes.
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
                if (p == kBlack) {
                    continue;
                }
                ++discPixels;
                // Black is reserved for the ground outside the disc: a disc pixel that is black,
                // or any tone outside the palette, stops the test.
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
    // For a mono image pixel() returns the colour-table entry, which is why it compares with black
    // and white.
    EXPECT_EQ(mask.format(), QImage::Format_Mono);
    for (const TMoonStyle style : {TMoonStyle::msClassic, TMoonStyle::msColor}) {
        const QImage face = LoadMoonFace(style, c.size);
        QRect bounds;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                const bool inDisc = face.pixel(x, y) != kBlack;
                // The mask: the disc black on white.
                ASSERT_EQ(mask.pixel(x, y), inDisc ? kBlack : qRgb(255, 255, 255)) << x << "," << y;
                if (inDisc) {
                    // A default QRect is null, and uniting with a null rectangle gives the other
                    // one, so bounds grows from the first disc pixel.
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        // Both styles must cover exactly the same pixels, those of the case's rectangle.
        EXPECT_EQ(bounds, c.disc);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MoonFaceTest, ::testing::ValuesIn(kFaces),
                         [](const auto& face) { return SizeName(face.param.size); });

// ---------------------------------------------------------------------------
// The shadow

// Per row, the pixels that the shadow blackens: [first, last].
std::pair<int, int> ShadowSpan(const TMoonGeometry& g, int i, Extended phase) {
    // b is the signed offset of the terminator from CX. Before 180 the dark span starts at the
    // left edge of the disc, from 180 on it ends at the right edge. Traced: at 90, b is 0, giving
    // [CX - a, CX]; at 180, b is -a, giving the whole row [CX - a, CX + a]; at 0, b equals a, so
    // first and last are both CX - a and one limb pixel per row stays black.
    const int a = HalfWidth(g, i);
    const auto s = std::sqrt(Extended(g.R) * g.R - Extended(i) * i);
    // Rounding b separately from a, with the same nearbyint, makes b match a or -a exactly at 0
    // and 180.
    const int b = static_cast<int>(std::nearbyint(s * CosDeg(phase)));
    return phase < 180 ? std::pair(g.CX - a, g.CX - b) : std::pair(g.CX + b, g.CX + a);
}

class MoonShadowTest : public ::testing::TestWithParam<std::tuple<TMoonSize, double>> {};

// Every pixel in a row's span is black, every other pixel keeps the face.
TEST_P(MoonShadowTest, BlackensExactlyTheUnlitPartOfEachRow) {
    const auto [size, phase] = GetParam();
    const TMoonGeometry g = MoonGeometry(size);
    const QImage face = LoadMoonFace(TMoonStyle::msClassic, size);
    QImage picture = face.copy();
    // The last argument is false, so no landing mark is drawn and only the shadow is checked.
    PaintMoonShadow(picture, g, phase, false);
    for (int y = 0; y < g.Side; ++y) {
        const int i = std::abs(y - g.CY);
        // Rows farther than R from the centre get the empty span (1, 0): first > last, so no x is
        // expected black.
        const auto [first, last] = i <= g.R ? ShadowSpan(g, i, phase) : std::pair(1, 0);
        for (int x = 0; x < g.Side; ++x) {
            const QRgb expected = x >= first && x <= last ? kBlack : face.pixel(x, y);
            ASSERT_EQ(picture.pixel(x, y), expected) << "pixel " << x << "," << y;
        }
    }
}

// The angles cover both halves of the lunation, the quarters and values just short of the ends.
INSTANTIATE_TEST_SUITE_P(Phases, MoonShadowTest,
                         ::testing::Combine(::testing::ValuesIn(kSizes),
                                            ::testing::Values(0.0, 30.0, 90.0, 135.0, 180.0, 250.0,
                                                              270.0, 330.0, 359.9)),
                         [](const auto& sizeAndAngle) {
                             // Scaling by 10 keeps fractional angles distinct in the test name;
                             // for example 135.0 gives "ms64_1350".
                             return SizeName(std::get<0>(sizeAndAngle.param)) + "_" +
                                    std::to_string(
                                        static_cast<int>(std::get<1>(sizeAndAngle.param) * 10));
                         });

TEST(MoonShadow, NewMoonBlackensTheWholeDiscAtEverySize) {
    for (const TMoonSize size : kSizes) {
        for (const TMoonStyle style : {TMoonStyle::msClassic, TMoonStyle::msColor}) {
            QImage picture = LoadMoonFace(style, size);
            // At 180 the whole disc is in shadow, so even with the landing mark requested every
            // pixel, ground included, ends black.
            PaintMoonShadow(picture, MoonGeometry(size), 180, true);
            EXPECT_EQ(CountPixels(picture, kBlack), picture.width() * picture.height())
                << SizeName(size);
        }
    }
}

TEST(MoonShadow, QuartersBlackenOneHalfFromTheCentreColumnOutwards) {
    const TMoonGeometry g = MoonGeometry(TMoonSize::ms64);
    const QImage face = LoadMoonFace(TMoonStyle::msClassic, TMoonSize::ms64);
    QImage firstQuarter = face.copy();
    // At 90 and 270 both spans include column CX, so the centre column is dark in both pictures.
    PaintMoonShadow(firstQuarter, g, 90, false);
    QImage lastQuarter = face.copy();
    PaintMoonShadow(lastQuarter, g, 270, false);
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
        // A full moon with the mark requested must show exactly one red pixel, at the geometry's
        // LandingSite, for each size.
        PaintMoonShadow(full, g, 0, true);
        EXPECT_EQ(full.pixel(g.LandingSite), kRed) << SizeName(size);
        EXPECT_EQ(CountPixels(full, kRed), 1);
    }
    // Past the last quarter the terminator lies west of the landing site.
    QImage waning = LoadMoonFace(TMoonStyle::msClassic, TMoonSize::ms64);
    // At 250 the site lies in the shadow, so no red pixel is drawn at all.
    PaintMoonShadow(waning, MoonGeometry(TMoonSize::ms64), 250, true);
    EXPECT_EQ(waning.pixel(41, 29), kBlack);
    EXPECT_EQ(CountPixels(waning, kRed), 0);
}

TEST(MoonShadow, IsClippedToTheCanvasAndRefusesANonFiniteAngle) {
    // A canvas smaller than the face, as an icon of 24 x 24 gets.
    QImage small(24, 24, QImage::Format_RGB32);
    small.fill(Qt::white);
    PaintMoonShadow(small, MoonGeometry(TMoonSize::ms32), 180, true);
    EXPECT_EQ(small.pixel(15, 14), kBlack);
    QImage picture = LoadMoonFace(TMoonStyle::msClassic, TMoonSize::ms64);
    const QImage before = picture.copy();
    // A NaN angle must throw before any pixel is written, which the comparison with before
    // confirms.
    EXPECT_THROW(PaintMoonShadow(picture, MoonGeometry(TMoonSize::ms64), std::nan(""), true),
                 Exception);
    EXPECT_EQ(picture, before);
}

// ---------------------------------------------------------------------------
// Rotations

// A picture whose every pixel tells where it came from.
QImage Numbered(int side) {
    // Red and green carry x and y, so the side must stay at 256 or below for every pixel to be
    // unique.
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
            // The three maps: a quarter turn sends (x, y) to (y, n - 1 - x), a half turn to (n - 1
            // - x, n - 1 - y), and three quarters to (n - 1 - y, x). For example, source (63, 0)
            // lands at (0, 0) of r90.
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
    // For a mono image setPixel takes a colour index, so 1 - index flips the corner between the
    // two entries.
    mask.setPixel(31, 0, 1 - mask.pixelIndex(31, 0));  // mark the top-right corner
    const QImage turned = RotateMoonPicture(mask, TRotate::rot_90);
    // The turn must keep Format_Mono and move indexes, not convert the mask to colour.
    EXPECT_EQ(turned.format(), QImage::Format_Mono);
    EXPECT_EQ(turned.pixel(0, 0), mask.pixel(31, 0));
    // A three-quarter turn must exactly undo the quarter turn.
    EXPECT_EQ(RotateMoonPicture(turned, TRotate::rot_270), mask);
}

// ---------------------------------------------------------------------------
// TMoon

// Dates with known phase angles (Meeus, Astronomical Algorithms, example 48.a;
// a waning gibbous moon of 2000).
constexpr TDateTime k1992April12 = 33706.0;  // 69.0756 degrees, waxing
constexpr double k1992April12Phase = 69.0756;
const TDateTime k2000January25 = EncodeDate(2000, 1, 25);  // -50.57, waning
// The control reports the angle as a positive value in the waning half: -50.57 becomes 309.43.
constexpr double k2000January25Phase = 360 - 50.57;

// The picture that the paint path gives for a moon's settings.
QImage Expected(const TMoon& moon) {
    // This rebuilds the control's drawing order: face, then shadow, with the mark only when
    // ShowApollo11 is set and the date is strictly after the landing, then rotation. Transparency
    // is not applied, so it fits opaque moons only.
    QImage picture = LoadMoonFace(moon.MoonStyle(), moon.MoonSize());
    PaintMoonShadow(picture, MoonGeometry(moon.MoonSize()), moon.PhaseAngle(),
                    moon.ShowApollo11() && kLandingTime < moon.Date());
    return RotateMoonPicture(picture, moon.Rotation());
}

TEST(TMoonControl, StartsAsA64PixelClassicMoonWithoutLandingMark) {
    TMoon moon;
    EXPECT_EQ(moon.Align(), alNone);
    EXPECT_EQ(moon.MoonSize(), TMoonSize::ms64);
    EXPECT_EQ(moon.MoonStyle(), TMoonStyle::msClassic);
    EXPECT_EQ(moon.Rotation(), TRotate::rot_none);
    EXPECT_TRUE(moon.ShowApollo11());
    EXPECT_FALSE(moon.DateSet());
    // A new control takes the 64-pixel side as its widget size.
    EXPECT_EQ(moon.size(), QSize(64, 64));
    EXPECT_EQ(moon.ImageWidth(), 64);
    EXPECT_EQ(moon.Picture().size(), QSize(64, 64));
    // Both drawings of the construction come before ShowApollo11 is set.
    EXPECT_EQ(CountPixels(moon.Picture(), kRed), 0);
    moon.SetDate(k1992April12);
    EXPECT_TRUE(moon.DateSet());
}

TEST(TMoonControl, DateGivesThePhaseAngleAndItsShadow) {
    TMoon moon;
    moon.SetDate(k1992April12);
    EXPECT_NEAR(moon.PhaseAngle(), k1992April12Phase, 1e-3);
    EXPECT_EQ(moon.Picture(), Expected(moon));
    EXPECT_EQ(moon.Picture().pixel(10, 28), kBlack);  // waxing: the west limb is dark
    moon.SetDate(k2000January25);
    EXPECT_NEAR(moon.PhaseAngle(), k2000January25Phase, 0.01);
    EXPECT_EQ(moon.Picture(), Expected(moon));
    EXPECT_EQ(moon.Picture().pixel(55, 28), kBlack);  // waning: the east limb is dark
    EXPECT_NE(moon.Picture().pixel(10, 28), kBlack);
}

TEST(TMoonControl, RefusesADateThatIsNoNumberAndKeepsItsPicture) {
    TMoon moon;
    moon.SetDate(k1992April12);
    const QImage picture = moon.Picture();
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // A non-finite date must throw before any state changes: the stored date and the picture
        // stay as they were.
        EXPECT_THROW(moon.SetDate(bad), EConvertError);
        EXPECT_EQ(moon.Date(), k1992April12);
        EXPECT_EQ(moon.Picture(), picture);
    }
}

TEST(TMoonControl, MarksTheLandingSiteOnlyAfterTheLanding) {
    TMoon moon;
    const QImage face = LoadMoonFace(TMoonStyle::msClassic, TMoonSize::ms64);
    moon.SetDate(kFullMoonBeforeLanding);
    // Before the landing a lit site keeps the face's own colour.
    EXPECT_EQ(moon.Picture().pixel(41, 29), face.pixel(41, 29));
    EXPECT_EQ(CountPixels(moon.Picture(), kRed), 0);
    moon.SetDate(kFullMoonAfterLanding);
    EXPECT_EQ(moon.Picture().pixel(41, 29), kRed);
    EXPECT_EQ(CountPixels(moon.Picture(), kRed), 1);
    // The landing came soon after sunrise there: at that instant (phase
    // angle 109.89 degrees) the shadow of row 29 still reaches x = 41 and
    // paints over the mark; an hour later (109.40) the site is lit. Row 29 is
    // i = 1, s = sqrt(28^2 - 1) = 27.98, and the shadow ends at
    // CX - Round(s cos(PhaseAngle)), which is 41 from 109.846 degrees on.
    // PyEphem 4.1.4 (Meeus 48.2 and 48.3 on its apparent places) gives 109.887
    // at the landing and 109.396 an hour later.
    for (const TDateTime date :
         {kLandingTime - kOneSecond, kLandingTime, kLandingTime + kOneSecond}) {
        moon.SetDate(date);
        EXPECT_NEAR(moon.PhaseAngle(), 109.887, 0.01);
        // Within a second either side of the landing, the shadow still covers x = 41 on row 29
        // while x = 42 is lit.
        EXPECT_EQ(moon.Picture().pixel(41, 29), kBlack);
        EXPECT_EQ(moon.Picture().pixel(42, 29), face.pixel(42, 29));
    }
    moon.SetDate(kLandingTime + kOneHour);
    EXPECT_NEAR(moon.PhaseAngle(), 109.396, 0.01);
    EXPECT_EQ(moon.Picture().pixel(41, 29), kRed);
    // ShowApollo11 takes effect at the next redraw only.
    moon.SetShowApollo11(false);
    EXPECT_EQ(moon.Picture().pixel(41, 29), kRed);
    // The new date triggers a redraw, and the cleared flag now removes the mark.
    moon.SetDate(kFullMoonAfterLanding);
    EXPECT_EQ(CountPixels(moon.Picture(), kRed), 0);
}

TEST(TMoonControl, EachRotationTurnsThePicture) {
    const struct {
        TRotate rotation;
        QPoint landingSite;
    } cases[] = {{TRotate::rot_none, {41, 29}},
                 {TRotate::rot_90, {29, 63 - 41}},
                 {TRotate::rot_180, {63 - 41, 63 - 29}},
                 {TRotate::rot_270, {63 - 29, 41}}};
    TMoon moon;
    moon.SetDate(kFullMoonAfterLanding);
    const QImage upright = moon.Picture();
    for (const auto& c : cases) {
        moon.SetRotation(c.rotation);
        // The shadow and mark are drawn upright and the turn is applied last.
        EXPECT_EQ(moon.Picture(), RotateMoonPicture(upright, c.rotation));
        EXPECT_EQ(moon.Picture().pixel(c.landingSite), kRed);
    }
}

TEST(TMoonControl, SettersRedraw) {
    TMoon moon;
    moon.SetDate(kFullMoonAfterLanding);
    moon.SetMoonStyle(TMoonStyle::msColor);
    EXPECT_EQ(moon.Picture(), Expected(moon));
    // That tone is the brightest of the colour palette, so its presence shows that the colour face
    // is in use.
    EXPECT_NE(CountPixels(moon.Picture(), qRgb(222, 239, 255)), 0);

    moon.SetMoonSize(TMoonSize::ms32);
    EXPECT_EQ(moon.size(), QSize(32, 32));
    EXPECT_EQ(moon.ImageHeight(), 32);
    EXPECT_EQ(moon.Picture(), Expected(moon));
    // (20, 15) is where the landing mark falls on the 32-pixel face.
    EXPECT_EQ(moon.Picture().pixel(20, 15), kRed);

    // The same size again still sizes the control and redraws.
    moon.resize(100, 80);
    moon.SetShowApollo11(false);
    moon.SetMoonSize(TMoonSize::ms32);
    EXPECT_EQ(moon.size(), QSize(32, 32));
    EXPECT_EQ(CountPixels(moon.Picture(), kRed), 0);

    // Style, rotation and transparency redraw only on a change.
    moon.SetShowApollo11(true);
    moon.SetMoonStyle(TMoonStyle::msColor);
    moon.SetRotation(TRotate::rot_none);
    moon.SetTransparent(false);
    // None of these setters changed a value, so nothing is redrawn and the restored flag is not
    // yet visible. Changing the style then redraws it.
    EXPECT_EQ(CountPixels(moon.Picture(), kRed), 0);
    moon.SetMoonStyle(TMoonStyle::msClassic);
    EXPECT_EQ(CountPixels(moon.Picture(), kRed), 1);
}

TEST(TMoonControl, PictureAndIconCannotBeAssigned) {
    TMoon moon;
    moon.SetDate(k1992April12);
    const QImage picture = moon.Picture();
    QImage other(64, 64, QImage::Format_RGB32);
    other.fill(Qt::green);
    // SetPicture and SetIcon are ignored: the picture and the icon stay as the control drew them.
    moon.SetPicture(other);
    EXPECT_EQ(moon.Picture(), picture);
    const QImage icon = moon.Icon(QSize(32, 32)).pixmap(32, 32).toImage();
    QPixmap green(32, 32);
    green.fill(Qt::green);
    moon.SetIcon(QIcon(green));
    EXPECT_EQ(moon.Icon(QSize(32, 32)).pixmap(32, 32).toImage(), icon);
}

TEST(TMoonControl, TransparentLeavesGroundAndShadowOut) {
    TMoon moon;
    moon.SetDate(kFullMoonAfterLanding);
    const QImage opaque = moon.Picture();
    moon.SetTransparent(true);
    const QImage& picture = moon.Picture();
    // Every black pixel, ground and shadow alike, becomes 0, fully transparent; every other pixel
    // keeps its value, including the red mark.
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QRgb p = opaque.pixel(x, y);
            ASSERT_EQ(picture.pixel(x, y), p == kBlack ? 0u : p) << x << "," << y;
        }
    }
    EXPECT_EQ(picture.pixel(41, 29), kRed);
}

TEST(TMoonControl, PaintsItsPicture) {
    TMoon moon;
    moon.SetDate(kFullMoonAfterLanding);
    moon.SetRotation(TRotate::rot_90);
    // grab() renders the widget itself. Converting it to RGB32 lets it compare with the opaque
    // picture, which here is the rotated one.
    const QImage shown = moon.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, moon.Picture());
}

// Opaque pixels of an icon image, as a mask of alpha.
QRect OpaqueBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

TEST(TMoonControl, IconOf48PixelsHoldsThe32PixelMoonInItsTopLeftCorner) {
    TMoon moon;
    moon.SetDate(kFullMoonAfterLanding);
    const QImage picture = moon.Picture();
    const QIcon icon = moon.Icon(QSize(48, 48));
    ASSERT_TRUE(icon.availableSizes().contains(QSize(48, 48)));
    const QImage image = icon.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(48, 48));
    // The picture is left alone.
    EXPECT_EQ(moon.Picture(), picture);

    // The date is after the landing, so the expected 32-pixel face carries the mark. It is
    // unrotated because the control's rotation is rot_none.
    QImage expected = LoadMoonFace(TMoonStyle::msClassic, TMoonSize::ms32);
    PaintMoonShadow(expected, MoonGeometry(TMoonSize::ms32), moon.PhaseAngle(), true);
    const QImage mask = LoadMoonMask(TMoonSize::ms32);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Only pixels inside 32 x 32 where the mask is black are opaque; everything else in
            // the 48-pixel icon must have alpha 0.
            const bool opaque = x < 32 && y < 32 && mask.pixel(x, y) == kBlack;
            if (opaque) {
                ASSERT_EQ(image.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
            } else {
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(image.pixel(20, 15), kRed);
}

TEST(TMoonControl, IconSizeChoosesTheFaceAndRotationTurnsIt) {
    TMoon moon;
    moon.SetDate(k1992April12);
    const struct {
        QSize iconSize;
        QRect opaque;
    } cases[] = {
        {QSize(16, 16), QRect(QPoint(1, 1), QPoint(14, 14))},
        {QSize(32, 32), QRect(QPoint(2, 1), QPoint(29, 27))},
        {QSize(64, 64), QRect(QPoint(5, 2), QPoint(58, 54))},
        {QSize(64, 32), QRect(QPoint(2, 1), QPoint(29, 27))},  // not square: 32
        {QSize(24, 24), QRect(QPoint(2, 1), QPoint(23, 23))},  // 32, cut off
    };
    for (const auto& c : cases) {
        const QImage image = moon.Icon(c.iconSize).pixmap(c.iconSize).toImage();
        EXPECT_EQ(image.size(), c.iconSize);
        EXPECT_EQ(OpaqueBounds(image), c.opaque)
            << c.iconSize.width() << "x" << c.iconSize.height();
    }
    moon.SetRotation(TRotate::rot_90);
    const QImage turned = moon.Icon(QSize(48, 48)).pixmap(48, 48).toImage();
    // (x, y) goes to (y, 47 - x): the moon lies in the bottom-left corner.
    EXPECT_EQ(OpaqueBounds(turned), QRect(QPoint(1, 47 - 29), QPoint(27, 47 - 2)));
    // The system's icon size is the default.
    EXPECT_EQ(moon.Icon().pixmap(moon.SystemIconSize()).size(), moon.SystemIconSize());
}

// The picture of a date and look is the one the control shows with the
// same settings: the result rows and the report draw with it, no control.
TEST(MoonPictureOfADate, IsTheControlsPictureWithTheSameSettings) {
    const TMoonLook looks[] = {
        {},
        {TMoonSize::ms32, TMoonStyle::msColor, TRotate::rot_none, false, true},
        {TMoonSize::ms32, TMoonStyle::msColor, TRotate::rot_180, true, true},
        {TMoonSize::ms16, TMoonStyle::msClassic, TRotate::rot_90, true, false},
    };
    for (const TDateTime date : {kFullMoonBeforeLanding, kFullMoonAfterLanding, k1992April12}) {
        for (const TMoonLook& look : looks) {
            // A fresh control per case, with SetDate last, so its picture is drawn with every
            // setting applied.
            TMoon moon;
            moon.SetShowApollo11(look.ShowApollo11);
            moon.SetMoonStyle(look.Style);
            moon.SetRotation(look.Rotation);
            moon.SetTransparent(look.Transparent);
            moon.SetMoonSize(look.Size);
            moon.SetDate(date);
            const QImage picture = MoonPicture(date, look);
            EXPECT_EQ(picture, moon.Picture()) << date << " size " << static_cast<int>(look.Size);
            // The format follows Transparent: ARGB32 with transparency, RGB32 without.
            EXPECT_EQ(picture.format(),
                      look.Transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        }
    }
    // The landing mark shows only after the landing, and only when asked for.
    EXPECT_EQ(CountPixels(MoonPicture(kFullMoonBeforeLanding, {}), kRed), 0);
    EXPECT_EQ(CountPixels(MoonPicture(kFullMoonAfterLanding, {}), kRed), 1);
    TMoonLook unmarked;
    unmarked.ShowApollo11 = false;
    EXPECT_EQ(CountPixels(MoonPicture(kFullMoonAfterLanding, unmarked), kRed), 0);
    // A NaN date raises the same EConvertError as the control's SetDate.
    EXPECT_THROW(MoonPicture(std::nan(""), {}), EConvertError);
}

}  // namespace
