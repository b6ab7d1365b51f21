#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>

#include "earthview/kml.h"
#include "platform/jpeg_image.h"

class QMenu;
class TEarthView;
class TLayersTree;
class TLocationTree;
class TOptions;
class TPageHost;
class TPlaceSearch;
class TWeatherCheck;
namespace Ui {
class TLocationsPage;
}

// The Locations page: the location tree with the properties of the selected
// location, the layers tree, and the map area that shows either the earth
// view or the stored map of the location, which the user can pan, load from
// a file, save and grab from the view. It speaks to the window through its
// TPageHost, to the earth view, the place search and the weather pages
// through their interfaces (app/page_partners.h).
class TLocationsPage : public QWidget {
    Q_OBJECT

  public:
    TLocationsPage(TPageHost& Host, TEarthView& View, TPlaceSearch& Search, TWeatherCheck& Weather,
                   QWidget* Parent = nullptr);
    ~TLocationsPage() override;

    // ---- the page's state
    // The country and state lists: restored without their change handlers,
    // the state list filled for the country and the stored state chosen by
    // its ID ("StateID"; "StateIndex", its place in the list, is all that
    // earlier versions stored and is read when there is no ID).
    void RestoreState(const TOptions& Options);
    void StoreState(TOptions& Options) const;
    // The two trees from their stored blobs (location nodes bound to their
    // locations by name), and stored back.
    void LoadTrees();
    void SaveTrees();
    // The help topic of the page.
    static std::string HelpTopic() { return "Maps.html"; }

    // ---- the earth view
    // The panel in the map area's earth-view sheet.
    void PutEarthView(QWidget& Panel);
    // The map area shows the earth view and the layers sheet is offered
    // (Embedded), or the stored maps with the properties sheet.
    void ShowEarthView(bool Embedded);
    // The start's check: an installed viewer can be connected, and is when
    // Connect; without one the box is cleared and disabled. "Connected to
    // Google Earth" is ticked only once the view is there.
    void OfferEarthView(bool Installed, bool Connect);
    // Ticks "Connected to Google Earth" and connects.
    void ConnectEarthView();
    // The viewer can be connected now: offered and not connected.
    bool EarthViewConnectable() const;
    // The view was embedded: the layers tree takes the viewer's layers
    // (telling of new ones), the map area shows the view, the selected
    // location and the find button follow.
    void EarthViewEmbedded(const QStringList& ViewerLayers);
    // The view was given back: the map area shows the stored maps.
    void EarthViewGivenBack();
    // The connection timed out: the box is cleared and the user told.
    void EarthViewTimedOut();
    // The location the selected node stands for (its ID); -1 for a folder
    // or no selection.
    int SelectedLocation() const;

    // The earth view is there for the user: the panel holds the viewer's
    // view and the map area shows it. Only then does the page take the
    // view's centre, grab it or fly it.
    bool GEActive() const;

    // ---- for the tests: the controls and the handlers they run
    Ui::TLocationsPage& Form() { return *ui_; }
    TLocationTree& Tree() { return *tree_; }
    TLayersTree& LayersTree() { return *layers_; }
    QMenu& CountryMenu() { return *ppmCountry_; }  // pop-up of the country and state lists

    // Shows the selected location's properties and, while the view is not
    // embedded, its stored map or the placeholder; with no node selected
    // (after Delete Item) no place. A folder leaves the last place shown.
    void tvLocationsChange();
    // A location was stored or deleted: the panel shows the place it shows
    // as stored now, and no place once that one is gone.
    void RefreshProperties();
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
    // The user selected another node of the location tree.
    void LocationSelected();

  private:
    // The selected location node's ID when it stands for a stored location.
    int SelectedLocationID() const;
    int EditLocation(int ID, bool IsNew);
    // The properties dialog when the coordinates come from the view, else
    // the coordinates dialog.
    int EditLocation(int ID, bool IsNew, bool FromView);
    // With nothing selected the panel and the map show no place.
    void ShowNoLocation();
    // The panel's values of the stored location ID.
    void ShowProperties(int ID);
    // The place the panel shows is a stored location.
    bool ShownLocationStored() const;
    void ShowPicture(const QImage& Picture, bool Placeholder);
    void SetPictureOffset(QPoint Offset);
    void StoreMap(int IDLocation, const TJPEGImage& Map, bool ReplaceExisting);
    void InstallToolBar();
    // Fills the state list with the chosen country's states as stored, the
    // state Keep (an ID) chosen where it is listed, else the first.
    void FillStates(int Keep);
    // The ID of the state chosen in the state list; -1 for none.
    int ChosenState() const;
    // Shows a notice's words in the status bar, when it has any.
    void TellStatus(const std::string& Notice);
    // The folder a new location goes into: the selected folder, the selected
    // location's folder, or "Unfiled".
    class QTreeWidgetItem* FolderForNewLocation();

    TPageHost& Host_;
    TEarthView& View_;
    TPlaceSearch& Search_;
    TWeatherCheck& Weather_;
    std::unique_ptr<Ui::TLocationsPage> ui_;
    std::unique_ptr<TLocationTree> tree_;
    std::unique_ptr<TLayersTree> layers_;
    std::unique_ptr<QMenu> ppmMap_;
    std::unique_ptr<QMenu> ppmCountry_;
    class QLabel* imgGE = nullptr;
    TJPEGImage ShownMap_;
    bool FDragging = false;
    int FLastX = 0;
    int FLastY = 0;
    std::string FLastFound;
    int FShownLocation = -1;  // the location the panel shows; -1 for none
};
