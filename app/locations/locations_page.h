#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "earthview/kml.h"
#include "platform/jpeg_image.h"

class QMenu;
class TLocationTree;
class TPageHost;
namespace Ui {
class TLocationsPage;
}

// The Locations page: the location tree with the properties of the selected
// location, and the map area that shows either the earth view or the stored
// map of the location, which the user can pan, load from a file, save and
// grab from the view.
class TLocationsPage : public QWidget {
    Q_OBJECT

  public:
    // What the page needs of the earth-view panel in its map area, of the
    // place search and of the weather module; each may be empty (no earth
    // view: never active).
    struct THooks {
        std::function<bool()> GEActive;                       // the panel holds the viewer's view
        std::function<void(bool Active)> SetGEActive;         // connect or give the view back
        std::function<QImage()> GrabMap;                      // the view's picture, 24 bits a pixel
        std::function<TGEViewPoint()> GetViewCenter;          // the centre of the view
        std::function<void(const std::string& KML)> GotoKML;  // fly the view to a place
        std::function<void(const TKML& Placemark)> GotoPlacemark;
        // The place search: the KML answer for a query, empty when nothing
        // was found (a failed request shows its own message).
        std::function<std::string(const std::string& Query)> Search;
        // Whether the weather pages know a new location.
        std::function<bool(int IDLocation)> CheckLocation;
        std::function<bool(int IDLocation, const std::string& City)> CheckCity;
        // Whether the place search and the weather pages have a site (empty:
        // they have). Without one the page asks nothing of them and shows
        // their notice, the words that say so once per run (empty after),
        // in the status bar instead.
        std::function<bool()> SearchConfigured;
        std::function<std::string()> SearchNotice;
        std::function<bool()> WeatherConfigured;
        std::function<std::string()> WeatherNotice;
    };

    TLocationsPage(TPageHost& Host, THooks Hooks, QWidget* Parent = nullptr);
    ~TLocationsPage() override;

    Ui::TLocationsPage& Form() { return *ui_; }
    TLocationTree& Tree() { return *tree_; }
    QMenu& CountryMenu() { return *ppmCountry_; }  // pop-up of the country and state lists

    // The map area shows the earth view and the layers sheet is offered
    // (Embedded), or the stored maps with the properties sheet.
    void ShowEarthView(bool Embedded);
    // The earth view is there for the user: the panel holds the viewer's
    // view and the map area shows it. Only then does the page take the
    // view's centre, grab it or fly it.
    bool GEActive() const;
    // The panel in the map area's earth-view sheet.
    void PutEarthView(QWidget& Panel);

    // Shows the selected location's properties and, while the view is not
    // embedded, its stored map or the placeholder.
    void tvLocationsChange();
    void miLoadMapClick();
    void btnSaveMapClick();
    void btnGrabMapClick();
    void btnCEditClick();
    // The tool bar: finding a place and adding a location.
    void cbCountryChange();
    void edCityChange();
    void btnFindClick();
    void btnLocationAddClick();
    void miCountryClick();
    // "Connected to Google Earth" clicked: connects or gives the view back.
    void chkGEClick();
    // Flies the earth view to a stored location (ID), when there is one.
    void ShowMap(int ID);
    // The answer of the last search that found something (empty at start).
    const std::string& LastFound() const { return FLastFound; }
    // Panning, with the pointer position in the picture's own coordinates.
    void imgGEMouseDown(Qt::MouseButton Button, QPoint At);
    void imgGEMouseMove(QPoint At);
    void imgGEMouseUp();

    // The folder the map file dialogs start in (option "MapDir"; the home
    // folder until a map was loaded from a file).
    std::string MapDir();
    // Where the picture's top left corner is within the scroll box (0 or
    // negative).
    QPoint PictureOffset() const;
    const TJPEGImage& ShownMap() const { return ShownMap_; }
    bool ShowsPlaceholder() const { return ShownMap_.Empty(); }

    // The placeholder: the globe crossed out, 135 x 114 pixels.
    static QImage NoMapPicture();

  signals:
    // "Add or edit countries": the countries sheet of the countries page.
    void CountriesRequested();
    // A location row was stored or deleted: the location lists follow.
    void LocationsPosted();

  private:
    // The selected location node's ID when it stands for a stored location.
    int SelectedLocationID() const;
    int EditLocation(int ID, bool IsNew);
    // The properties dialog when the coordinates come from the view, else
    // the coordinates dialog.
    int EditLocation(int ID, bool IsNew, bool FromView);
    void ShowPicture(const QImage& Picture, bool Placeholder);
    void SetPictureOffset(QPoint Offset);
    void StoreMap(int IDLocation, const TJPEGImage& Map, bool ReplaceExisting);
    void InstallToolBar();
    bool SearchConfigured() const { return !Hooks_.SearchConfigured || Hooks_.SearchConfigured(); }
    bool WeatherConfigured() const {
        return !Hooks_.WeatherConfigured || Hooks_.WeatherConfigured();
    }
    // Shows a notice's words in the status bar, when it has any.
    void TellStatus(const std::function<std::string()>& Notice);
    // The folder a new location goes into: the selected folder, the selected
    // location's folder, or "Unfiled".
    class QTreeWidgetItem* FolderForNewLocation();

    TPageHost& Host_;
    THooks Hooks_;
    std::unique_ptr<Ui::TLocationsPage> ui_;
    std::unique_ptr<TLocationTree> tree_;
    std::unique_ptr<QMenu> ppmMap_;
    std::unique_ptr<QMenu> ppmCountry_;
    class QLabel* imgGE = nullptr;
    TJPEGImage ShownMap_;
    bool FDragging = false;
    int FLastX = 0;
    int FLastY = 0;
    std::string FLastFound;
};
