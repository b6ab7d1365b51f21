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
