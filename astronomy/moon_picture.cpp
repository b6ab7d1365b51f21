#include "astronomy/moon_picture.h"

#include <cmath>
#include <string>
#include <utility>

#include <QBitmap>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include "astronomy/angles.h"
#include "astronomy/sun_moon.h"
#include "platform/exception.h"

// The faces are compiled into a static library, whose resources must be
// registered by name before the first load. At global scope: the macro
// declares the registration function in the enclosing namespace.
static void RegisterMoonFaces() {
    Q_INIT_RESOURCE(moonfaces);
}

namespace {

QImage LoadResource(const QString& name, QImage::Format format) {
    [[maybe_unused]] static const bool registered = (RegisterMoonFaces(), true);
    const QImage image(QStringLiteral(":/moon/") + name);
    if (image.isNull()) {
        throw Exception("Resource " + name.toStdString() + " not found");
    }
    return image.convertToFormat(format);
}

QString SizeSuffix(TMoonSize size) {
    switch (size) {
        case TMoonSize::ms64:
            return QStringLiteral("LARGE");
        case TMoonSize::ms32:
            return QStringLiteral("SMALL");
        case TMoonSize::ms16:
            break;
    }
    return QStringLiteral("TINY");
}

// Pixel positions round half-way cases to the even neighbour, so that a
// shadow edge lands on the same pixel whichever side it is drawn from;
// std::nearbyint follows the default rounding mode, which is exactly that.
int RoundHalfEven(Extended x) {
    return static_cast<int>(std::nearbyint(x));
}

void SetPixelClipped(QImage& canvas, int x, int y, QRgb colour) {
    if (x >= 0 && y >= 0 && x < canvas.width() && y < canvas.height()) {
        canvas.setPixel(x, y, colour);
    }
}

// Pixels of the bottom-left pixel's colour made fully transparent.
QImage WithTransparentGround(const QImage& picture) {
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb ground = result.pixel(0, result.height() - 1);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            if (result.pixel(x, y) == ground) {
                result.setPixel(x, y, ground & RGB_MASK);
            }
        }
    }
    return result;
}

// Face (of Look's style and size) with the shadow of PhaseAngle and, when
// MarkLandingSite, the landing site's pixel, turned and made transparent.
QImage DrawMoon(QImage Face, Extended PhaseAngle, bool MarkLandingSite, const TMoonLook& Look) {
    QImage picture = std::move(Face);
    PaintMoonShadow(picture, MoonGeometry(Look.Size), PhaseAngle, MarkLandingSite);
    picture = RotateMoonPicture(picture, Look.Rotation);
    return Look.Transparent ? WithTransparentGround(picture) : picture;
}

// Apollo 11 touched down on 1969-07-20 at 20:17:43 UT.
TDateTime LandingTime() {
    return ComposeDateTime(EncodeDate(1969, 7, 20), EncodeTime(20, 17, 43, 0));
}

}  // namespace

TMoonGeometry MoonGeometry(TMoonSize size) {
    switch (size) {
        case TMoonSize::ms64:
            return {64, 31, 28, 28, QPoint(41, 29)};
        case TMoonSize::ms32:
            return {32, 15, 14, 14, QPoint(20, 15)};
        case TMoonSize::ms16:
            break;
    }
    return {16, 7, 7, 7, QPoint(9, 7)};
}

QImage LoadMoonFace(TMoonStyle style, TMoonSize size) {
    const QString prefix =
        style == TMoonStyle::msColor ? QStringLiteral("MOON_COLOR_") : QStringLiteral("MOON_");
    return LoadResource(prefix + SizeSuffix(size), QImage::Format_RGB32);
}

QImage LoadMoonMask(TMoonSize size) {
    return LoadResource(QStringLiteral("MOON_BW_") + SizeSuffix(size), QImage::Format_Mono);
}

void PaintMoonShadow(QImage& canvas, const TMoonGeometry& geometry, Extended PhaseAngle,
                     bool markLandingSite) {
    if (!std::isfinite(PhaseAngle)) {
        throw Exception("Invalid phase angle");
    }
    const QRgb black = qRgb(0, 0, 0);
    if (markLandingSite) {
        SetPixelClipped(canvas, geometry.LandingSite.x(), geometry.LandingSite.y(),
                        qRgb(255, 0, 0));
    }
    // The terminator is the ellipse x = s cos(PhaseAngle) on each row, s being
    // the half-width of the disc there (Meeus, chapter 48).
    const Extended c = CosDeg(PhaseAngle);
    const bool waxing = PhaseAngle < 180;
    const int CX = geometry.CX;
    const int CY = geometry.CY;
    const Extended R = geometry.R;
    for (int i = 0; i <= geometry.R; ++i) {
        const Extended s = std::sqrt(R * R - Extended(i) * i);
        const int a = RoundHalfEven(s);
        const int b = RoundHalfEven(s * c);
        for (const int row : {CY + i, CY - i}) {
            // Waxing: CX - a .. CX - b, from the left limb to the terminator;
            // waning: CX + b .. CX + a, from the terminator to the right limb.
            const int first = waxing ? CX - a : CX + b;
            const int last = waxing ? CX - b : CX + a;
            for (int x = first; x <= last; ++x) {
                SetPixelClipped(canvas, x, row, black);
            }
        }
    }
}

QImage RotateMoonPicture(const QImage& source, TRotate rotation) {
    if (rotation == TRotate::rot_none) {
        return source;
    }
    const int w = source.width();
    const int h = source.height();
    const bool quarter = rotation == TRotate::rot_90 || rotation == TRotate::rot_270;
    QImage target(quarter ? QSize(h, w) : QSize(w, h), source.format());
    target.setColorTable(source.colorTable());
    // Indexed pictures (the masks) are copied by index, the others by colour.
    const bool indexed = source.colorCount() > 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint value = indexed ? uint(source.pixelIndex(x, y)) : source.pixel(x, y);
            switch (rotation) {
                case TRotate::rot_90:
                    target.setPixel(y, w - 1 - x, value);
                    break;
                case TRotate::rot_180:
                    target.setPixel(w - 1 - x, h - 1 - y, value);
                    break;
                case TRotate::rot_270:
                    target.setPixel(h - 1 - y, x, value);
                    break;
                case TRotate::rot_none:
                    break;
            }
        }
    }
    return target;
}

QImage MoonPicture(TDateTime Date, const TMoonLook& Look) {
    if (!std::isfinite(Date)) {
        throw EConvertError("Invalid date");
    }
    return DrawMoon(LoadMoonFace(Look.Style, Look.Size), Normalize360(MoonPhaseAngle(Date)),
                    Look.ShowApollo11 && LandingTime() < Date, Look);
}

TMoon::TMoon(QWidget* AOwner) : QWidget(AOwner) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The first drawing uses the initial settings: a 64-pixel classic face,
    // not turned, and no landing mark (ShowApollo11 is only set below).
    SetDate(Now());
    FDateSet = false;
    SetMoonSize(TMoonSize::ms64);
    FAlign = alNone;
    FShowApollo11 = true;
    FLandingTime = LandingTime();
}

TMoon::~TMoon() = default;

void TMoon::SetMoonSize(TMoonSize Value) {
    FMoonSize = Value;
    const int side = MoonGeometry(Value).Side;
    FImageWidth = side;
    FImageHeight = side;
    resize(side, side);
    updateGeometry();
    Redraw();
}

void TMoon::SetDate(TDateTime Value) {
    if (!std::isfinite(Value)) {
        throw EConvertError("Invalid date");
    }
    // Computed first, so that a failure leaves the moon as it was.
    const Extended phaseAngle = Normalize360(MoonPhaseAngle(Value));
    FDate = Value;
    FPhaseAngle = phaseAngle;
    Redraw();
    FDateSet = true;
}

void TMoon::SetRotation(TRotate Value) {
    if (Value != FRotation) {
        FRotation = Value;
        Redraw();
    }
}

void TMoon::SetMoonStyle(TMoonStyle Value) {
    if (Value != FMoonStyle) {
        FMoonStyle = Value;
        Redraw();
    }
}

void TMoon::SetTransparent(bool Value) {
    if (Value != FTransparent) {
        FTransparent = Value;
        Redraw();
    }
}

void TMoon::Redraw() {
    FMoonBitmap = LoadMoonFace(FMoonStyle, FMoonSize);
    FPicture = DrawMoon(FMoonBitmap, FPhaseAngle, FShowApollo11 && FLandingTime < FDate,
                        {FMoonSize, FMoonStyle, FRotation, FShowApollo11, FTransparent});
    update();
}

QSize TMoon::SystemIconSize() const {
    const int side = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    return {side, side};
}

QIcon TMoon::Icon() {
    return Icon(SystemIconSize());
}

QIcon TMoon::Icon(QSize iconSize) {
    TMoonSize size = TMoonSize::ms32;
    if (iconSize.width() == iconSize.height()) {
        if (iconSize.width() == 16) {
            size = TMoonSize::ms16;
        } else if (iconSize.width() == 64) {
            size = TMoonSize::ms64;
        }
    }
    // Outside the face the mask is white (transparent) and the colour black.
    QImage mask(iconSize, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QImage colour(iconSize, QImage::Format_RGB32);
    colour.fill(Qt::black);
    FMoonBitmap = LoadMoonFace(FMoonStyle, size);
    {
        QPainter maskPainter(&mask);
        maskPainter.drawImage(0, 0, LoadMoonMask(size));
        QPainter colourPainter(&colour);
        colourPainter.drawImage(0, 0, FMoonBitmap);
    }
    PaintMoonShadow(colour, MoonGeometry(size), FPhaseAngle, FShowApollo11 && FLandingTime < FDate);
    colour = RotateMoonPicture(colour, FRotation);
    mask = RotateMoonPicture(mask, FRotation);
    // In a QBitmap black is opaque and white transparent, as in an icon's mask.
    QPixmap pixmap = QPixmap::fromImage(colour);
    pixmap.setMask(
        QBitmap::fromImage(mask.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)));
    FIcon = QIcon(pixmap);
    return FIcon;
}

QSize TMoon::sizeHint() const {
    return {FImageWidth, FImageHeight};
}

void TMoon::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawImage(0, 0, FPicture);
}
