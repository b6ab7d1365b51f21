#pragma once

#include <QString>
#include <QtPlugin>

#include <array>
#include <memory>
#include <vector>

// What the earth viewer offers the programs. The viewer is a plugin of its
// own, loaded when the panel connects; these are the only ties between
// them. Every operation reports failure by throwing std::runtime_error.

// A view: its centre, the camera's distance from it and its tilt.
struct TViewerView {
    double Latitude = 0;   // degrees, north positive
    double Longitude = 0;  // degrees, east positive
    double Range = 0;      // metres
    double Tilt = 0;       // degrees
};

// A place the viewer marks on the globe.
struct TViewerPlace {
    QString Name;
    double Latitude = 0;
    double Longitude = 0;
};

// A switchable part of the picture.
class IEarthFeature {
  public:
    virtual ~IEarthFeature() = default;
    virtual void SetVisibility(bool Visible) = 0;
};

// The viewer's application object. Creating it starts the viewer: its main
// window (a top-level window titled "Google Earth" holding the render
// widget titled "Render") exists until the object goes.
class IEarthApplication {
  public:
    virtual ~IEarthApplication() = default;

    // Major, minor, build and a fourth number.
    virtual std::array<int, 4> Version() const = 0;
    // The view now shown (Flag is always 0).
    virtual TViewerView CurrentView(int Flag) const = 0;
    // Flies to View; Speed 1.0 animates, 5.0 and above jumps.
    virtual void SetView(const TViewerView& View, int Flag, double Speed) = 0;
    // The feature of that name, or none; owned by the application object.
    virtual IEarthFeature* FeatureByName(const QString& Name) = 0;
    // The places to mark, in order of precedence: where names would hide
    // each other an earlier place's name is drawn, and the first place's
    // always (the program puts the selected location first).
    virtual void SetPlaces(const std::vector<TViewerPlace>& Places) = 0;
};

// The plugin's root object: makes application objects.
class IEarthViewerPlugin {
  public:
    virtual ~IEarthViewerPlugin() = default;
    virtual std::unique_ptr<IEarthApplication> CreateApplication() = 0;
};

#define QuorvaneEarthViewerPlugin_iid "com.velmora.Quorvane.EarthViewer/1.0"
Q_DECLARE_INTERFACE(IEarthViewerPlugin, QuorvaneEarthViewerPlugin_iid)

// The layers of the viewer, as it names its features.
inline const std::vector<QString>& ViewerLayerNames() {
    static const std::vector<QString> names = {"Grid",   "Places",  "Shorelines and lakes",
                                               "Rivers", "Borders", "Night lights"};
    return names;
}
