#pragma once

#include <cstdint>

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include "platform/align.h"
#include "platform/datetime.h"
#include "platform/extended.h"

// The moon as it looks on a date: a full-moon face from the program's
// resources with the unlit part painted black, optionally turned and marked
// with one red pixel at the Apollo 11 landing site.

enum class TMoonSize : std::uint8_t { ms64, ms32, ms16 };
// rot_90 is a quarter turn anticlockwise, rot_270 one clockwise.
enum class TRotate : std::uint8_t { rot_none, rot_90, rot_180, rot_270 };
// msClassic: greys on black; msColor: pale blue-greys on black.
enum class TMoonStyle : std::uint8_t { msClassic, msColor };

// Pixel geometry of the faces of one size. The shadow is a circle of radius R
// around (CX, CY), painted row by row; it reaches a little beyond the disc.
struct TMoonGeometry {
    int Side;            // the face is Side x Side pixels
    int CX, CY, R;       // the shadow's circle
    QPoint LandingSite;  // Apollo 11, in an unturned face
};
TMoonGeometry MoonGeometry(TMoonSize size);

// The full-moon face of a style and size, loaded from the resources
// (":/moon/MOON_LARGE" .. ":/moon/MOON_COLOR_TINY"), as Format_RGB32.
QImage LoadMoonFace(TMoonStyle style, TMoonSize size);
// The icon mask of a size (":/moon/MOON_BW_LARGE" ..): the disc black on
// white, as Format_Mono.
QImage LoadMoonMask(TMoonSize size);

// Paints the moon's phase onto a face lying in the top-left corner of
// canvas (Format_RGB32 or ARGB32), after Meeus' phase angle in degrees,
// [0, 360): below 180 the moon waxes and the shadow runs from the left limb to
// the terminator, from 180 on it wanes and the shadow covers the right side.
// When markLandingSite is set the landing site is first painted red, so an
// unlit landing site ends up black. Pixels outside the canvas are skipped.
void PaintMoonShadow(QImage& canvas, const TMoonGeometry& geometry, Extended PhaseAngle,
                     bool markLandingSite);

// A copy of a picture turned by rotation: rot_90 takes pixel (x, y) to
// (y, width - 1 - x), rot_180 to (width - 1 - x, height - 1 - y), rot_270 to
// (height - 1 - y, x). Keeps the format, colour table included.
QImage RotateMoonPicture(const QImage& source, TRotate rotation);

// How a moon picture looks: the face's size and style, its turn, whether the
// landing site is marked on dates after the landing, and whether its black
// ground (and so the shadow) is transparent (Format_ARGB32, else RGB32).
struct TMoonLook {
    TMoonSize Size = TMoonSize::ms64;
    TMoonStyle Style = TMoonStyle::msClassic;
    TRotate Rotation = TRotate::rot_none;
    bool ShowApollo11 = true;
    bool Transparent = false;
};

// The moon on Date (Universal Time) as Look has it: the picture TMoon shows
// with the same settings. Raises EConvertError for a date that is not finite.
QImage MoonPicture(TDateTime Date, const TMoonLook& Look);

// A picture control that shows the moon on Date. Setting Date, MoonSize,
// MoonStyle, Rotation or Transparent redraws the picture at once; read it
// through Picture (result rows and reports copy it) or as an icon.
class TMoon : public QWidget {
    Q_OBJECT

  public:
    // Shows the moon of the current local date and time until Date is set.
    explicit TMoon(QWidget* AOwner = nullptr);
    ~TMoon() override;

    // The control is never docked: always alNone.
    TAlign Align() const { return FAlign; }

    TMoonSize MoonSize() const { return FMoonSize; }
    // Sizes the control to the face and redraws, even for the current value.
    void SetMoonSize(TMoonSize Value);

    TDateTime Date() const { return FDate; }
    // Universal Time; computes the phase angle and redraws.
    void SetDate(TDateTime Value);
    // Date was assigned after construction (only then is it worth storing).
    bool DateSet() const { return FDateSet; }
    // Normalize360(MoonPhaseAngle(Date)), degrees in [0, 360).
    Extended PhaseAngle() const { return FPhaseAngle; }

    // The picture of the last redraw, MoonSize square. Format_RGB32, or
    // Format_ARGB32 while Transparent is set.
    const QImage& Picture() const { return FPicture; }
    // Ignored: the picture is always drawn from Date and the other settings.
    void SetPicture(const QImage& /*Value*/) {}

    // The picture as an icon of iconSize, the face of the nearest size (16,
    // 32 or 64 when both sides equal it, else 32) in its top-left corner, the
    // rest masked out, the whole turned by Rotation. Leaves Picture alone.
    QIcon Icon(QSize iconSize);
    // The same at the system's icon size, SystemIconSize().
    QIcon Icon();
    // Ignored: the icon is always built from the picture's settings.
    void SetIcon(const QIcon& /*Value*/) {}
    // The style's large icon size (QStyle::PM_LargeIconSize), square: 32 x 32
    // in Qt's own styles, as Windows' standard icon at 96 dpi.
    QSize SystemIconSize() const;

    TRotate Rotation() const { return FRotation; }
    // Redraws when the value changes.
    void SetRotation(TRotate Value);

    // Mark the landing site on pictures of dates after the landing. Takes
    // effect at the next redraw.
    bool ShowApollo11() const { return FShowApollo11; }
    void SetShowApollo11(bool Value) { FShowApollo11 = Value; }

    TMoonStyle MoonStyle() const { return FMoonStyle; }
    // Redraws when the value changes.
    void SetMoonStyle(TMoonStyle Value);

    // While set, every pixel of Picture that has the colour of its bottom-left
    // pixel (the black ground, and so also the shadow) is fully transparent,
    // so whoever draws the picture lets the background show through there.
    bool Transparent() const { return FTransparent; }
    // Redraws when the value changes.
    void SetTransparent(bool Value);

    int ImageWidth() const { return FImageWidth; }
    int ImageHeight() const { return FImageHeight; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Redraw();

    TAlign FAlign = alNone;
    QImage FMoonBitmap;  // the face last loaded from the resources
    int FImageWidth = 0;
    int FImageHeight = 0;
    TMoonSize FMoonSize = TMoonSize::ms64;
    Extended FPhaseAngle = 0;
    TDateTime FDate = 0;
    bool FDateSet = false;
    QIcon FIcon;
    TRotate FRotation = TRotate::rot_none;
    bool FShowApollo11 = false;
    TDateTime FLandingTime = 0;
    TMoonStyle FMoonStyle = TMoonStyle::msClassic;
    bool FTransparent = false;
    QImage FPicture;
};
