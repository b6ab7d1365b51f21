// The day chart, looked at pixel by pixel on offscreen images.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QTransform>

#include "app/results/row_picture.h"
#include "astronomy/moon_picture.h"
#include "platform/datetime.h"

namespace {

// Renders result rows on black offscreen images and checks single pixels. The fixture sets up a
// 32-pixel colour moon, options with the background off, and a 10 March 2024 day with the sun up
// from 06:00 to 18:00. Draw scales the height from 520 x 140, so at width 520 unit coordinates
// equal pixels: the axis is at y 120, ticks are at gHourX, bars stand on the axis, and labels sit
// below it. kHour is one hour as a fraction of a TDateTime day.
constexpr TDateTime kHour = 1.0 / 24;

// Sky blue, the dark band and the label box over sky, with the background
// picture off.
const QRgb kSky = qRgb(166, 202, 240);
const QRgb kDarkBand = qRgb(100, 122, 145);
const QRgb kBoxOverSky = qRgb(154, 184, 207);

// Green exceeds both red and blue by more than 50. The bar tests use this to recognise a minor
// peak.
bool IsGreen(QRgb c) {
    return qGreen(c) > qRed(c) + 50 && qGreen(c) > qBlue(c) + 50;
}

// Red exceeds both green and blue by more than 50, which marks a major peak.
bool IsReddish(QRgb c) {
    return qRed(c) > qGreen(c) + 50 && qRed(c) > qBlue(c) + 50;
}

// The bar pictures' right columns are black: a bar there is dark, a label's
// ink or box never is.
bool IsDark(QRgb c) {
    // All three channels are under 80, which a label's ink or box never reaches.
    return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
}

class RowPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pictures_ = MakeRowPictures();
        // With the background off, the sky and label boxes have the exact colours above, so tests
        // can compare them for equality.
        pictures_.Moon = TMoonLook{.Size = TMoonSize::ms32,
                                   .Style = TMoonStyle::msColor,
                                   .Rotation = TRotate::rot_none,
                                   .ShowApollo11 = true,
                                   .Transparent = true};
        painter_ = std::make_unique<TResultRowPainter>(pictures_);
        options_.Background = false;
        day_.LocationText = "Lake Harriet, Sun, 03/10/2024";
        day_.EvaluationText = "Full moon: Good day";
        day_.SunUpText = "06:00 am - 06:00 pm";
        day_.MoonUpText = "07:00 pm - 06:30 am";
        day_.Date = EncodeDate(2024, 3, 10);
        day_.SunRise = day_.Date + 6 * kHour;
        day_.SunSet = day_.Date + 18 * kHour;
        day_.SunUp = true;
    }

    // The height is 140 scaled by width / 520 and rounded to even: 520 gives 140, 1040 gives 280,
    // and 563 gives 151.58, which becomes 152. The black fill makes any pixel left unpainted stand
    // out. The tests pass activity 0, 1 or 2, and 1 is the big-game case.
    QImage Draw(int width = 520, int activity = 0) {
        const int height = RoundEven(width / 520.0 * 140);
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::black);
        painter_->DrawResultRow(img, day_, activity, options_);
        return img;
    }

    // Forcing alpha to opaque lets pixels compare equal to qRgb values whatever the image holds in
    // its alpha byte.
    QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000; }

    TRowPictures pictures_;
    std::unique_ptr<TResultRowPainter> painter_;
    TRowOptions options_;
    TResultRowData day_;
};

TEST_F(RowPictureTest, AxisAndHourTicksAtScaleOne) {
    const QImage img = Draw();
    EXPECT_EQ(Px(img, 300, 120), qRgb(255, 255, 255));  // the axis
    // Hours are spread over 500 pixels from x 10, about 20.8 each: hour 12 is at 260 and hour 24
    // at 510.
    EXPECT_EQ(painter_->gHourX[0], 10);
    EXPECT_EQ(painter_->gHourX[12], 260);
    EXPECT_EQ(painter_->gHourX[24], 510);
    // Ticks span y 120 to 123. They are white at night and yellow in daylight, and midnight is
    // night while noon is daylight.
    for (int y = 120; y <= 123; ++y) {
        EXPECT_EQ(Px(img, 10, y), qRgb(255, 255, 255)) << "midnight tick, night: white, y " << y;
        EXPECT_EQ(Px(img, 260, y), qRgb(255, 255, 0)) << "noon tick, daylight: yellow, y " << y;
    }
    // Sunrise and sunset hours themselves count as daylight.
    EXPECT_EQ(Px(img, painter_->gHourX[6], 122), qRgb(255, 255, 0));
    EXPECT_EQ(Px(img, painter_->gHourX[18], 122), qRgb(255, 255, 0));
    EXPECT_EQ(Px(img, painter_->gHourX[19], 122), qRgb(255, 255, 255));
    // The ticks end above y 124; the labels start at y 125.
    EXPECT_NE(Px(img, 10, 124), qRgb(255, 255, 255));
    bool labelInk = false;
    // The search covers a strip 12 pixels wide around hour 12's tick, and it accepts yellow or
    // strongly red pixels as label ink.
    for (int y = 125; y < 140; ++y) {
        for (int x = 255; x <= 266; ++x) {
            labelInk = labelInk || Px(img, x, y) == qRgb(255, 255, 0) || qRed(Px(img, x, y)) > 200;
        }
    }
    EXPECT_TRUE(labelInk) << "the label of hour 12 is written under its tick";
}

TEST_F(RowPictureTest, AnotherWidthScalesTheGrid) {
    const QImage img = Draw(1040);
    EXPECT_EQ(img.height(), 280);
    // At double width every unit doubles: hour 0 is at 20 and hour 12 at 520.
    EXPECT_EQ(painter_->gHourX[0], 20);
    EXPECT_EQ(painter_->gHourX[12], 520);
    EXPECT_EQ(Px(img, 100, 240), qRgb(255, 255, 255));  // night: no daylight bar over it
    EXPECT_EQ(Px(img, 520, 247), qRgb(255, 255, 0));    // ticks run 8 pixels down

    // At 563 the height is 152 and the axis is at Round(129.9) = 130.
    const QImage narrow = Draw(563);
    EXPECT_EQ(narrow.height(), 152);
    EXPECT_EQ(Px(narrow, 300, 130), qRgb(255, 255, 255));  // Round(120 x 563 / 520)
}

TEST_F(RowPictureTest, DaylightBarRunsFromSunriseToSunset) {
    const QImage img = Draw();
    // Between unit y 110 and the axis the bar covers the day only.
    EXPECT_GT(qRed(Px(img, 200, 115)), 200);
    EXPECT_GT(qGreen(Px(img, 200, 115)), 200);
    // At x 60 and x 450, before sunrise and after sunset, the dark band shows.
    EXPECT_EQ(Px(img, 60, 115), kDarkBand);
    EXPECT_EQ(Px(img, 450, 115), kDarkBand);
}

TEST_F(RowPictureTest, DayWithoutSunsetHasNoBarAndNoYellowTick) {
    // -1 marks a missing sunset. The whole day then has no bar, and every tick is white.
    day_.SunSet = -1;
    const QImage img = Draw();
    EXPECT_EQ(Px(img, 260, 115), kDarkBand);
    for (int h = 0; h <= 24; ++h) {
        EXPECT_EQ(Px(img, painter_->gHourX[static_cast<std::size_t>(h)], 122), qRgb(255, 255, 255))
            << "hour " << h;
    }
}

TEST_F(RowPictureTest, DayWithoutSunriseIsLightFromMidnightToSunset) {
    // With no sunrise, the ticks are yellow from hour 0 through hour 18 and white from hour 19,
    // yet no bar is drawn at noon.
    day_.SunRise = -1;
    const QImage img = Draw();
    EXPECT_EQ(Px(img, 260, 115), kDarkBand);
    EXPECT_EQ(Px(img, painter_->gHourX[0], 122), qRgb(255, 255, 0));
    EXPECT_EQ(Px(img, painter_->gHourX[18], 122), qRgb(255, 255, 0));
    EXPECT_EQ(Px(img, painter_->gHourX[19], 122), qRgb(255, 255, 255));
}

// A day without sunrise and sunset: the midnight sun is daylight from
// midnight to midnight (the bar across the whole axis, every tick yellow,
// its major period drawn for big game), the polar night has neither; the
// sun label says which.
TEST_F(RowPictureTest, SunUpAllDayIsDaylightFromMidnightToMidnight) {
    day_.SunRise = day_.SunSet = -1;
    day_.Sun = TSunDay::UpAllDay;
    day_.SunUpText = "all day";
    day_.Major1 = day_.Date + 18.3 * kHour;
    // The sun label's box starts at x 320 and ends 7 pixels past the label's width in 11-pixel
    // Arial. The helper returns the first column past the box.
    const auto boxEnd = [](const char* Label) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(11);
        return 320 + QFontMetrics(f).horizontalAdvance(Label) + 7;  // past its last pixel
    };
    // The ticks but the one under the major period, which takes its colour.
    const auto tickColours = [this](const QImage& Img) {
        std::set<QRgb> colours;
        for (int h = 0; h <= 24; ++h) {
            if (h != 18) {
                colours.insert(Px(Img, painter_->gHourX[static_cast<std::size_t>(h)], 122));
            }
        }
        return colours;
    };
    // TimeToX0 is static and maps a time to x at scale one, as the 520-wide images need.
    const int majorX = TResultRowPainter::TimeToX0(day_.Major1);

    // Activity 1 is the big-game case, which draws the major period.
    const QImage up = Draw(520, 1);
    EXPECT_EQ(tickColours(up), std::set<QRgb>{qRgb(255, 255, 0)});
    for (const int x : {10, 100, 260, 350, 508}) {
        EXPECT_GT(qRed(Px(up, x, 115)), 200) << "the bar at x " << x;
        EXPECT_GT(qGreen(Px(up, x, 115)), 200) << "the bar at x " << x;
    }
    EXPECT_TRUE(IsReddish(Px(up, majorX - 5, 105))) << "the big-game major is drawn";
    // Two pixels inside the box's end show the box colour, and one pixel past it shows the plain
    // sky, so the box fits its label.
    EXPECT_EQ(Px(up, boxEnd("Sun up: all day") - 2, 6), kBoxOverSky);
    EXPECT_EQ(Px(up, boxEnd("Sun up: all day") + 1, 6), kSky);

    day_.SunUp = false;
    day_.Sun = TSunDay::DownAllDay;
    const QImage down = Draw(520, 1);
    EXPECT_EQ(tickColours(down), std::set<QRgb>{qRgb(255, 255, 255)});
    for (const int x : {10, 260, 508}) {
        EXPECT_EQ(Px(down, x, 115), kDarkBand) << "no bar at x " << x;
    }
    EXPECT_FALSE(IsReddish(Px(down, majorX - 5, 105))) << "no major in the dark";
    EXPECT_EQ(Px(down, boxEnd("Sun down: all day") - 2, 6), kBoxOverSky);
    EXPECT_EQ(Px(down, boxEnd("Sun down: all day") + 1, 6), kSky);
    // The two pictures are saved to the artifacts folder so they can be looked at, and saving must
    // succeed.
    const std::filesystem::path dir = QUORVANE_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(up.save(QString::fromStdString((dir / "row_midnight_sun_520.png").string())));
    EXPECT_TRUE(down.save(QString::fromStdString((dir / "row_polar_night_520.png").string())));
}

// One rating case: the day's chance, the activity passed to Draw, and the peak it looks at.
struct BarCase {
    int chance;
    int activity;
    bool minor;      // the bar looked at: a minor (else the first major)
    int levelUnits;  // expected height in units
};

class BarHeightTest : public RowPictureTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarHeightTest, BarHeightFollowsTheRatingWithinItsClamp) {
    const BarCase c = GetParam();
    day_.Chance = c.chance;
    // A minor peak is placed at 09:00 and a major at 14:00, both in daylight.
    const TDateTime at = day_.Date + (c.minor ? 9 : 14) * kHour;
    if (c.minor) {
        day_.Minor1 = at;
    } else {
        day_.Major1 = at;
    }
    const QImage img = Draw(520, c.activity);
    const int left = TResultRowPainter::TimeToX0(at);
    // A level is counted in units above 121. The checks take a coloured pixel 5 to the left of the
    // peak's x at half height, and a dark pixel 7 to the right of it from 3 below the top down to
    // 118. None is taken 13 above the top.
    const int top = 121 - c.levelUnits;
    const auto coloured = c.minor ? IsGreen : IsReddish;
    EXPECT_TRUE(coloured(Px(img, left - 5, 121 - c.levelUnits / 2))) << "the bar's colour";
    EXPECT_TRUE(IsDark(Px(img, left + 7, top + 3))) << "bar reaches its top";
    EXPECT_TRUE(IsDark(Px(img, left + 7, 118))) << "bar ends on the axis";
    EXPECT_FALSE(IsDark(Px(img, left + 7, top - 13))) << "no higher than its level";
}

// The clamp shows in the cases: chance 0 and 1 both give a minor bar of 16, chance 3 and 4 both
// give a major of 64, and chance 4 gives a minor of 64 too. Activity 1 lifts a chance-2 major to
// 48.
INSTANTIATE_TEST_SUITE_P(Levels, BarHeightTest,
                         ::testing::Values(BarCase{0, 0, true, 16}, BarCase{0, 0, false, 32},
                                           BarCase{1, 0, true, 16}, BarCase{2, 0, true, 32},
                                           BarCase{3, 0, false, 64}, BarCase{4, 0, false, 64},
                                           BarCase{4, 0, true, 64}, BarCase{2, 1, false, 48}));

TEST_F(RowPictureTest, LabelsStayInsideThePicture) {
    // A peak at 00:10: its label box is moved right to start at x 0.
    day_.Minor1 = day_.Date + 10.0 / (24 * 60);
    day_.Chance = 2;                            // minor level 2: top at unit 89
    day_.LocationText = std::string(120, 'W');  // wider than the row
    const QImage img = Draw();
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    // The peak's label box sits 1 pixel plus the font height above the bar's top at unit 89.
    const int h = QFontMetrics(f).height();
    const int boxTop = 89 - h - 1;
    EXPECT_EQ(Px(img, 0, boxTop), kBoxOverSky);
    // The location label is wider than the picture: it starts left of it, so
    // its box covers the row's first and last columns at its top line.
    EXPECT_EQ(Px(img, 519, 4), kBoxOverSky);
}

TEST_F(RowPictureTest, LabelPushedLeftEndsAtTheRightEdge) {
    // A peak at 23:54 puts its label past the right edge, so the box is shifted left to end at x
    // 519.
    day_.Minor2 = day_.Date + 23.9 * kHour;
    day_.Chance = 2;
    const QImage img = Draw();
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    const int h = QFontMetrics(f).height();
    const int boxTop = 89 - h - 1;
    EXPECT_EQ(Px(img, 519, boxTop), kBoxOverSky);
    EXPECT_EQ(Px(img, 519, 6), kSky) << "a short sun label does not reach the edge";
}

TEST_F(RowPictureTest, TwelveHourLabelsDifferFromTwentyFourHourOnesAfterNoonOnly) {
    const QImage twelve = Draw();
    options_.Hr24 = true;
    const QImage twentyFour = Draw();
    const auto labelArea = [&](const QImage& img, int hour) {
        const int x = painter_->gHourX[static_cast<std::size_t>(hour)];
        // The label area is 16 x 14 pixels centred on the tick, from y 125.
        return img.copy(x - 8, 125, 16, 14);
    };
    // Up to hour 12 the 12-hour and 24-hour labels draw the same pixels, and from hour 13 they
    // differ.
    for (const int hour : {0, 5, 9, 12}) {
        EXPECT_EQ(labelArea(twelve, hour), labelArea(twentyFour, hour)) << "hour " << hour;
    }
    for (const int hour : {13, 17, 23, 24}) {
        EXPECT_NE(labelArea(twelve, hour), labelArea(twentyFour, hour)) << "hour " << hour;
    }
}

TEST_F(RowPictureTest, MissingMoonriseMarkSitsHalfVisibleOnTheLeftEdge) {
    // A missing moonrise, marked -1, puts its mark centred on x 0, so its left half is cut off and
    // nothing differs by x 12.
    day_.MoonRise = -1;
    day_.MoonSet = day_.Date + 8 * kHour;
    const QImage without = Draw();
    options_.MoonTimes = true;
    const QImage with = Draw();
    EXPECT_NE(Px(with, 2, 115), Px(without, 2, 115));
    EXPECT_EQ(Px(with, 12, 115), Px(without, 12, 115)) << "only half the mark is visible";
    const int xSet = TResultRowPainter::TimeToX0(day_.MoonSet);
    // The moonset mark is compared in a 14 x 8 area around its x.
    EXPECT_NE(with.copy(xSet - 7, 110, 14, 8), without.copy(xSet - 7, 110, 14, 8));
}

TEST_F(RowPictureTest, SouthernMoonIsTurned) {
    day_.Date = EncodeDate(2024, 3, 17);  // near the first quarter: half lit
    const QImage north = Draw();
    day_.ReverseMoon = true;
    const QImage south = Draw();
    // The moon is drawn in a 32-pixel square 4 pixels inside the top right corner, and the
    // southern picture must equal the northern one turned half a turn.
    const QRect square(520 - 4 - 32, 4, 32, 32);
    const QImage n = north.copy(square);
    const QImage s = south.copy(square);
    EXPECT_NE(n, s);
    EXPECT_EQ(s, n.transformed(QTransform().rotate(180)));
}

TEST_F(RowPictureTest, BlendFollowsTheIntegerRule) {
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(qRgb(200, 100, 0));
    TColorRect r;
    r.Absolute = true;
    r.Left = 2;
    r.Top = 2;
    r.Width = 4;
    r.Height = 3;
    r.Alpha = 77;
    r.Color = qRgb(10, 255, 129);
    // A 4 x 3 rectangle at (2, 2) blends columns 2 to 4 and rows 2 to 3 with alpha 77.
    r.Draw(img, 1.0);
    const QRgb expected =
        qRgb(BlendChannel(200, 10, 77), BlendChannel(100, 255, 77), BlendChannel(0, 129, 77));
    EXPECT_EQ(img.pixel(2, 2) | 0xFF000000, expected);
    EXPECT_EQ(img.pixel(4, 3) | 0xFF000000, expected);
    // (W - 1) x (H - 1) pixels: the last column and row stay.
    EXPECT_EQ(img.pixel(5, 2) | 0xFF000000, qRgb(200, 100, 0));
    EXPECT_EQ(img.pixel(2, 4) | 0xFF000000, qRgb(200, 100, 0));
    // Blending 0 toward 255 at alpha 128 gives 128, and 255 toward 0 at alpha 1 gives 254.
    EXPECT_EQ(BlendChannel(0, 255, 128), 128);
    EXPECT_EQ(BlendChannel(255, 0, 1), 254);
    // A rectangle reaching outside the target is clipped to it.
    r.Left = -5;
    // This rectangle spans x -5 to 33 and y 8 to 46. After clipping it covers (9, 9), which
    // receives the same blend.
    r.Top = 8;
    r.Width = 40;
    r.Height = 40;
    r.Draw(img, 1.0);
    EXPECT_EQ(img.pixel(9, 9) | 0xFF000000, expected);
}

TEST_F(RowPictureTest, TypicalRowsAsArtifacts) {
    // Saves three typical rows with the background picture and moon times on. The first is a
    // fishing day at width 563, the second a small-game day with minor peaks at 520 and activity
    // 2, and the third a grid with 24-hour labels at 800.
    options_.Background = true;
    options_.MoonTimes = true;
    day_.MoonRise = day_.Date + 19 * kHour;
    day_.MoonSet = day_.Date + 6.5 * kHour;
    day_.Major1 = day_.Date + 13.4 * kHour;
    day_.Major2 = day_.Date + 1.1 * kHour;
    day_.Minor1 = day_.Date + 7.3 * kHour;
    day_.Minor2 = day_.Date + 19.6 * kHour;
    day_.Chance = 3;
    day_.EvaluationText = "Waxing gibbous moon: Excellent day";
    day_.Date = EncodeDate(2024, 3, 20);
    day_.LocationText = "Lake Harriet, Wed, 03/20/2024";
    const std::filesystem::path dir = QUORVANE_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(Draw(563).save(QString::fromStdString((dir / "row_fishing_563.png").string())));
    day_.SunUp = true;
    options_.MinorPeaks = true;
    day_.Chance = 1;
    day_.EvaluationText = "Waxing gibbous moon, Sunny: Average day";
    EXPECT_TRUE(
        Draw(520, 2).save(QString::fromStdString((dir / "row_smallgame_520.png").string())));
    options_.Grid = true;
    options_.Hr24 = true;
    day_.Chance = 4;
    EXPECT_TRUE(Draw(800, 0).save(QString::fromStdString((dir / "row_grid_24h_800.png").string())));
}

}  // namespace
