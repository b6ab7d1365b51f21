// The view operations of the panel: fly-to, view centre, layers, grab.
#include <QPixmap>

#include <exception>

#include "earthview/ge_panel.h"
#include "viewer_call.h"

namespace {

// Every placemark fly-to sets the view's range to this, whatever range the view had before.
constexpr double kPlacemarkRangeM = 3800.0;
constexpr double kFlySpeed = 1.0;

}  // namespace

// Without a ready, present server the default-constructed point is returned; only latitude and
// longitude are taken from view 0.
TGEViewPoint TGEPanel::GetViewCenter() {
    TGEViewPoint result;
    if (Ready && GEServer != nullptr) {
        const TViewerView view = ViewerCall([this] { return GEServer->App().CurrentView(0); });
        result.Latitude = view.Latitude;
        result.Longitude = view.Longitude;
    }
    return result;
}

void TGEPanel::GotoKML(const std::string& KML) {
    TKML placemark;
    // Fields the text leaves at their not-given values keep the current view's values in
    // GotoPlacemark.
    ParsePlacemark(KML, placemark);
    GotoPlacemark(placemark);
}

void TGEPanel::GotoPlacemark(TKML Placemark) {
    // Does nothing while inactive, not ready or without a server.
    if (!Ready || GEServer == nullptr || !Active_) {
        return;
    }
    try {
        IEarthApplication& app = GEServer->App();
        TViewerView view = app.CurrentView(0);
        if (Placemark.Latitude != kKMLNotGiven) {
            view.Latitude = Placemark.Latitude;
        }
        if (Placemark.Longitude != kKMLNotGiven) {
            view.Longitude = Placemark.Longitude;
        }
        view.Range = kPlacemarkRangeM;
        // A tilt of -1 keeps the current tilt, as kKMLNotGiven does for the coordinates.
        if (Placemark.Tilt != -1) {
            view.Tilt = Placemark.Tilt;
        }
        app.SetView(view, 0, kFlySpeed);
    } catch (const std::exception&) {
        // A fly-to that fails leaves the view where it is.
    }
}

// Unlike the fly-to, this does not check Ready; a name that FeatureByName does not find changes
// nothing.
void TGEPanel::ShowLayer(const QString& LayerName, bool Visible) {
    if (GEServer == nullptr) {
        return;
    }
    ViewerCall([&] {
        if (IEarthFeature* feature = GEServer->App().FeatureByName(LayerName)) {
            feature->SetVisibility(Visible);
        }
        return 0;
    });
}

void TGEPanel::CopyToBitmap(QImage& Bitmap) {
    // What the panel shows, the embedded view included, at 24 bits a pixel.
    Bitmap = grab().toImage().convertToFormat(QImage::Format_RGB888);
    if (Bitmap.size() != size()) {
        // scaled() ignores the aspect ratio by default, so the image can be stretched to the
        // panel's size.
        Bitmap = Bitmap.scaled(size());
    }
}

void TGEPanel::GrabMap(QImage& Dest) {
    QImage bitmap;
    CopyToBitmap(bitmap);
    Dest = bitmap;
}

void TGEPanel::SetPlaces(std::vector<TViewerPlace> Places) {
    // The list is stored even when it cannot be sent now.
    Places_ = std::move(Places);
    if (Active_ && GEServer != nullptr && GEServer->Connected()) {
        ViewerCall([this] {
            GEServer->App().SetPlaces(Places_);
            return 0;
        });
    }
}
