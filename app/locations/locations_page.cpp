/*
 * Builds the Locations page, which joins a location tree, a layers tree, a properties panel and a
 * scrollable picture that shows either the earth view or a location's stored map. The constructor
 * builds the form and the two trees, then connects the tree, the check box, the buttons and
 * table-change notices to the page's handlers; PanFilter passes the picture's mouse events to the
 * panning methods. tvLocationsChange is the central refresh: it looks up the selected node's ID in
 * tblLocations, fills the panel and, when the view is not showing, loads the stored map or draws
 * the placeholder. FShownLocation and ShownMap_ record what the panel and the picture show; later
 * refreshes and the Save button read them. Maps enter the database only through StoreMap, inside
 * one savepoint.
 */
#include "app/locations/locations_page.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "app/locations/location_dialogs.h"
#include "app/locations/location_tree.h"
#include "app/page_host.h"
#include "app/page_partners.h"
#include "datastore/data_module.h"
#include "datastore/options.h"
#include "datastore/table_changes.h"
#include "earthview/layers_tree.h"
#include "platform/dialogs.h"
#include "platform/sqlite_db.h"
#include "ui_locations_page.h"
#include "web/coordinate_texts.h"
#include "widgets/control_helpers.h"
#include "widgets/tree_utils.h"

namespace {

// Shared by the open and save dialogs, each with "jpg" as the default extension.
constexpr const char* kMapFilter = "JPEG Image File (*.jpg *.jpeg)";
// Maps are compressed at quality 50 before they are stored in the database; files written by Save
// Map use 90.
constexpr int kStoredQuality = 50;
constexpr int kSavedQuality = 90;

// Forwards the picture's mouse events, with positions in the picture's own
// coordinates, to the page's panning handlers.
class PanFilter final : public QObject {
  public:
    PanFilter(TLocationsPage& page, QObject* parent) : QObject(parent), page_(page) {}
    // Every case returns false, so the label still gets each event after the page has seen it.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* e = static_cast<QMouseEvent*>(event);
                // The filter is installed on imgGE, so the position is in the label's own
                // coordinates and not the scroll box's.
                page_.imgGEMouseDown(e->button(), e->position().toPoint());
                return false;
            }
            case QEvent::MouseMove:
                page_.imgGEMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
                return false;
            case QEvent::MouseButtonRelease:
                page_.imgGEMouseUp();
                return false;
            default:
                return false;
        }
    }

  private:
    TLocationsPage& page_;
};

// A null Lat or Lon gives kNoCoordinate rather than a float, and the coordinate formatters in
// ShowProperties receive that value.
double CoordinateOf(qv::Table& table, const char* field) {
    const qv::Field& f = table.FieldByName(field);
    return f.IsNull() ? kNoCoordinate : f.AsFloat();
}

}  // namespace

TLocationsPage::TLocationsPage(TPageHost& Host, TEarthView& View, TPlaceSearch& Search,
                               TWeatherCheck& Weather, QWidget* Parent)
    : QWidget(Parent),
      Host_(Host),
      View_(View),
      Search_(Search),
      Weather_(Weather),
      ui_(std::make_unique<Ui::TLocationsPage>()),
      ppmMap_(std::make_unique<QMenu>()) {
    // setupUi must run first: every later step reaches widgets through ui_.
    ui_->setupUi(this);
    // The left column keeps one width: what the sheets' two tabs need (both
    // show while the view is embedded), at least 185 pixels. The panel's
    // values are cut to it, and the map area alone takes a wider window.
    const int column = std::max(185, ui_->pgLocations->minimumSizeHint().width());
    ui_->panLocations->setMinimumWidth(column);
    ui_->splMaps->setStretchFactor(0, 0);
    ui_->splMaps->setStretchFactor(1, 1);
    // width() is the page's width at construction. The stretch factors 0 and 1 send any width
    // gained later to the map side only, so the column stays at its first size. Example: a width
    // of 800 with a column of 185 gives 185 and 615.
    ui_->splMaps->setSizes({column, width() - column});
    // The label has no parent until setWidget gives it to the scroll area. The filter is parented
    // to the label, so it is deleted with it.
    imgGE = new QLabel;
    imgGE->setObjectName("imgGE");
    imgGE->setBackgroundRole(QPalette::Base);
    imgGE->installEventFilter(new PanFilter(*this, imgGE));
    ui_->sbGE->setWidget(imgGE);
    ppmMap_->addAction("Load Map for this Location", [this] { miLoadMapClick(); });
    // The context menu stays off until tvLocationsChange finds a stored location and switches the
    // policy to CustomContextMenu, the policy that emits the signal connected next.
    imgGE->setContextMenuPolicy(Qt::PreventContextMenu);
    connect(imgGE, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ppmMap_->popup(imgGE->mapToGlobal(at)); });

    // The tree calls back into the page through these hooks. Each one captures this, so tree_ must
    // not outlive the page.
    TLocationTree::THooks treeHooks;
    treeHooks.GEActive = [this] { return GEActive(); };
    treeHooks.EditLocation = [this](int id, bool isNew) { return EditLocation(id, isNew); };
    treeHooks.LocationChanged = [this] { tvLocationsChange(); };
    treeHooks.ShowMap = [this](int id) { ShowMap(id); };
    tree_ = std::make_unique<TLocationTree>(Host_.DataModule(), Host_.Dialogs(), *ui_->tvLocations,
                                            *ui_->tvLayers, std::move(treeHooks));
    MarkAsCheckTree(ui_->tvLayers);
    // The layers tree switches the view's layers while the view is there.
    layers_ = std::make_unique<TLayersTree>(
        *ui_->tvLayers,
        [this](const QString& Layer, bool Visible) { View_.ShowLayer(Layer, Visible); },
        [this] { return View_.Active(); }, Host_.Dialogs());

    // The state list shows the states as stored: a country added, renamed or
    // deleted on the countries page shows here at once, the chosen one kept.
    connect(&Host_.DataModule().TableChanges(), &TTableChanges::TableChanged, this,
            [this](TTableId Table) {
                // Other tables are ignored. ChosenState is read before the list is refilled, so
                // the current choice is passed as the one to keep.
                if (Table == TTableId::tblStates) {
                    FillStates(ChosenState());
                }
            });
    connect(ui_->tvLocations, &QTreeWidget::currentItemChanged, this, [this] {
        // The panel is refreshed before LocationSelected is emitted, so listeners see the new
        // location's values.
        tvLocationsChange();
        emit LocationSelected();
    });
    // A double click on a location flies the view there; on a folder it
    // only opens or closes it, as the tree does by itself.
    connect(ui_->tvLocations, &QTreeWidget::itemDoubleClicked, this,
            [this] { tree_->miNavigateToClick(); });
    connect(ui_->chkGE, &QCheckBox::clicked, this, [this] { chkGEClick(); });
    connect(ui_->btnSaveMap, &QPushButton::clicked, this, [this] { btnSaveMapClick(); });
    connect(ui_->btnGrabMap, &QPushButton::clicked, this, [this] { btnGrabMapClick(); });
    connect(ui_->btnCEdit, &QPushButton::clicked, this, [this] { btnCEditClick(); });
    InstallToolBar();
    // Starts with FShownLocation at -1 and the placeholder in the picture, then hides the layers
    // tab until a view is embedded.
    ShowNoLocation();
    ShowEarthView(false);
}

TLocationsPage::~TLocationsPage() = default;

// Built anew on each call. The centre (67.5, 57) is the middle of the 135 by 114 picture. For each
// k, an ellipse of horizontal radius r·|k| draws a meridian, and at k = 0 a width of 1 keeps it
// from vanishing. A chord at height cy + r·k draws a parallel, with half-length r·sqrt(1−k²).
// Example: r = 44 and k = 0.6 give a chord at y = 83.4 that reaches 35.2 to each side.
QImage TLocationsPage::NoMapPicture() {
    QImage picture(135, 114, QImage::Format_RGB888);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(67.5, 57);
    const double radius = 44;
    p.setPen(QPen(QColor(20, 60, 120), 2));
    p.setBrush(QColor(70, 130, 200));
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 225, 250), 1.2));
    for (double k : {-0.6, 0.0, 0.6}) {  // meridians and parallels
        p.drawEllipse(centre, radius * std::abs(k) + (k == 0.0 ? 1 : 0), radius);
        p.drawLine(QPointF(centre.x() - radius * std::sqrt(1 - k * k), centre.y() + radius * k),
                   QPointF(centre.x() + radius * std::sqrt(1 - k * k), centre.y() + radius * k));
    }
    // A red ring of radius 50 and a diagonal 70 pixels across in each direction cross the globe
    // out.
    p.setPen(QPen(QColor(220, 0, 0), 9));
    p.drawEllipse(centre, radius + 6, radius + 6);
    p.drawLine(QPointF(centre.x() - 35, centre.y() - 35),
               QPointF(centre.x() + 35, centre.y() + 35));
    return picture;
}

std::string TLocationsPage::MapDir() {
    // Until a map file has been opened, the dialogs start in the home folder.
    return Host_.Options().Get(TTextOption::MapDir, QDir::homePath().toStdString());
}

int TLocationsPage::SelectedLocation() const {
    const QTreeWidgetItem* node = ui_->tvLocations->currentItem();
    // A top-level node yields -1. Any other node yields its NodeData without checking it against
    // the table.
    return node != nullptr && node->parent() != nullptr ? NodeData(node) : -1;
}

int TLocationsPage::SelectedLocationID() const {
    const QTreeWidgetItem* node = ui_->tvLocations->currentItem();
    if (node == nullptr || node->parent() == nullptr) {
        return -1;
    }
    // Unlike SelectedLocation, this checks the node's ID against the unfiltered table, so a node
    // whose location was deleted yields -1. On success Locate leaves the table on that row.
    qv::Table& locations = Host_.DataModule().tblLocations;
    locations.SetFiltered(false);
    const int id = NodeData(node);
    return locations.Locate("ID", qv::Value(static_cast<std::int64_t>(id))) ? id : -1;
}

int TLocationsPage::EditLocation(int ID, bool IsNew) {
    return EditLocation(ID, IsNew, GEActive());
}

int TLocationsPage::EditLocation(int ID, bool IsNew, bool FromView) {
    TLocationDialogContext context{Host_.DataModule(), Host_.Dialogs(), &Weather_, window()};
    // The dialog is told whether a weather source is set up.
    context.WeatherConfigured = Weather_.Configured();
    // Without a view to take them from, the coordinates are typed.
    return FromView ? EditLocationProperties(context, ID, IsNew)
                    : EditLocationCoordinates(context, ID, IsNew);
}

void TLocationsPage::PutEarthView(QWidget& Panel) {
    ui_->layGE->addWidget(&Panel);
}

void TLocationsPage::ShowEarthView(bool Embedded) {
    QTabWidget* sheets = ui_->pgLocations;
    // The layers tab appears only while embedded. The current tab and the map stack switch
    // together, so the sheet and the map area always agree.
    sheets->setTabVisible(sheets->indexOf(ui_->tsLayers), Embedded);
    sheets->setCurrentWidget(Embedded ? ui_->tsLayers : ui_->tsCoordinates);
    ui_->pgGE->setCurrentWidget(Embedded ? ui_->tsGE : ui_->tsNoGE);
}

bool TLocationsPage::GEActive() const {
    // Both conditions are needed: between SetActive(true) and EarthViewEmbedded, the view may be
    // active while the map stack still shows the no-view sheet.
    return View_.Active() && ui_->pgGE->currentWidget() == ui_->tsGE;
}

void TLocationsPage::chkGEClick() {
    View_.SetActive(ui_->chkGE->isChecked());
}

void TLocationsPage::OfferEarthView(bool Installed, bool Connect) {
    if (Installed) {
        ui_->chkGE->setEnabled(true);
        // Connect only starts the connection. The box itself is ticked later, in
        // EarthViewEmbedded.
        if (Connect) {
            // The box says "Connected": it is ticked when the view arrives.
            View_.SetActive(true);
        }
    } else {
        SetCheckedSilently(ui_->chkGE, false);
        ui_->chkGE->setEnabled(false);
    }
}

void TLocationsPage::ConnectEarthView() {
    // The box is ticked without its click event, then its handler runs.
    SetCheckedSilently(ui_->chkGE, true);
    chkGEClick();
}

bool TLocationsPage::EarthViewConnectable() const {
    return ui_->chkGE->isEnabled() && !View_.Active();
}

void TLocationsPage::EarthViewEmbedded(const QStringList& ViewerLayers) {
    // The layers are taken first, so the message about new layers and the refresh below see the
    // viewer's layers in the tree.
    const bool added = layers_->ViewEmbedded(ViewerLayers);
    SetCheckedSilently(ui_->chkGE, true);
    // This must come before tvLocationsChange: once GEActive is true, the refresh enables Grab and
    // skips loading a stored map.
    ShowEarthView(true);
    if (added) {
        Host_.Dialogs().messageDialog(qv::MessageKind::Information, kNewLayersText);
    }
    tvLocationsChange();
    // Brings the find button into step with the view that has just arrived.
    edCityChange();
}

void TLocationsPage::EarthViewGivenBack() {
    // GEActive is false from here on, so the refresh loads the stored map or the placeholder
    // again.
    ShowEarthView(false);
    tvLocationsChange();
}

void TLocationsPage::EarthViewTimedOut() {
    // Only the box and the message change here; the view's own state is left as it is.
    SetCheckedSilently(ui_->chkGE, false);
    Host_.Dialogs().messageDialog(qv::MessageKind::Information,
                                  "The Google Earth connection timed out.");
}

void TLocationsPage::LoadTrees() {
    // An empty blob leaves its tree empty; location nodes get their IDs by
    // name.
    tree_->LoadTree(*ui_->tvLayers);
    tree_->LoadTree(*ui_->tvLocations);
}

void TLocationsPage::SaveTrees() {
    // Saved in the same order as LoadTrees loads them.
    tree_->SaveTree(*ui_->tvLayers);
    tree_->SaveTree(*ui_->tvLocations);
}

void TLocationsPage::RestoreState(const TOptions& Options) {
    SafeSetItemIndex(ui_->cbCountry, Options.Get(TIntOption::CountryCode));
    // The country's handler runs explicitly once the index is set, so the state list is filled for
    // that country before a state is chosen.
    cbCountryChange();
    const int state = Options.Get(TIntOption::StateID);
    // A StateID of -1 (none chosen, or an older store) falls back to the stored list position.
    if (state >= 0) {
        // The state chosen at close, wherever the list has it now; when it is
        // gone the list's first entry stays chosen.
        FillStates(state);
    } else {
        // Stored by an earlier version: its place in the list.
        SafeSetItemIndex(ui_->cbStates, Options.Get(TIntOption::StateIndex));
    }
}

void TLocationsPage::StoreState(TOptions& Options) const {
    // Both the index and the ID are written, so either reading path in RestoreState finds a value.
    Options.Set(TIntOption::CountryCode, ui_->cbCountry->currentIndex());
    Options.Set(TIntOption::StateIndex, ui_->cbStates->currentIndex());
    Options.Set(TIntOption::StateID, ChosenState());
}

void TLocationsPage::ShowMap(int ID) {
    qv::Table& row = Host_.DataModule().tblLocations;
    row.SetFiltered(false);
    // Nothing happens while the view is not showing or when the ID is not stored. The successful
    // Locate makes the Name, Lat and Lon read below belong to that row.
    if (!GEActive() || !row.Locate("ID", qv::Value(static_cast<std::int64_t>(ID)))) {
        return;
    }
    TKML placemark;
    placemark.Name = row.FieldByName("Name").AsString();
    placemark.Latitude = row.FieldByName("Lat").AsFloat();
    placemark.Longitude = row.FieldByName("Lon").AsFloat();
    // Every flight uses these fixed Range and Tilt values, whatever the location.
    placemark.Range = 3800;
    placemark.Tilt = 0;
    View_.GotoPlacemark(placemark);
}

void TLocationsPage::ShowPicture(const QImage& Picture, bool Placeholder) {
    imgGE->setPixmap(QPixmap::fromImage(Picture));
    // The placeholder fills the box whatever its size; a map keeps its own.
    ui_->sbGE->setWidgetResizable(Placeholder);
    if (Placeholder) {
        imgGE->setAlignment(Qt::AlignCenter);
        imgGE->resize(ui_->sbGE->viewport()->size());
        // Any scroll left from a panned map is reset.
        SetPictureOffset(QPoint(0, 0));
    } else {
        imgGE->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        imgGE->resize(Picture.size());
    }
}

QPoint TLocationsPage::PictureOffset() const {
    // The offset is the negated scroll position. Example: a horizontal scroll of 120 gives x =
    // −120.
    return QPoint(-ui_->sbGE->horizontalScrollBar()->value(),
                  -ui_->sbGE->verticalScrollBar()->value());
}

void TLocationsPage::SetPictureOffset(QPoint Offset) {
    ui_->sbGE->horizontalScrollBar()->setValue(-Offset.x());
    ui_->sbGE->verticalScrollBar()->setValue(-Offset.y());
}

void TLocationsPage::tvLocationsChange() {
    // Everything is disabled first and re-enabled only once a stored location is found, so a
    // folder or a deleted location leaves all three buttons off.
    imgGE->setContextMenuPolicy(Qt::PreventContextMenu);
    ui_->btnCEdit->setEnabled(false);
    ui_->btnGrabMap->setEnabled(false);
    ui_->btnSaveMap->setEnabled(false);
    const int id = SelectedLocationID();
    if (id < 0) {
        // A folder leaves the last place shown, unless that one is gone.
        if (ui_->tvLocations->currentItem() == nullptr || !ShownLocationStored()) {
            ShowNoLocation();
        }
        return;
    }
    TdmQuorvane& dm = Host_.DataModule();
    const bool active = GEActive();
    ui_->btnGrabMap->setEnabled(active);
    ui_->btnCEdit->setEnabled(true);
    imgGE->setContextMenuPolicy(Qt::CustomContextMenu);
    ui_->btnSaveMap->setEnabled(true);
    ShowProperties(id);
    // While the view is showing, the map area belongs to it, so no stored map is loaded.
    if (active) {
        return;
    }
    // -1 means the location has no map, and the placeholder is shown.
    const int idMap = dm.GetLocationMapID(id);
    TJPEGImage map;
    bool shown = false;
    if (idMap >= 0) {
        try {
            dm.LoadMap(idMap, map);
            shown = !map.Empty();
        } catch (const Exception&) {
            shown = false;  // a damaged stored map shows as none
        }
    }
    if (shown) {
        // A copy is kept for btnSaveMapClick, which saves it when the view is not showing.
        ShownMap_ = map;
        ShowPicture(map.Image(), false);
    } else {
        ShownMap_ = TJPEGImage();
        ShowPicture(NoMapPicture(), true);
        // Save stays off with the placeholder, so ShownMap_ is never empty when Save runs without
        // the view.
        ui_->btnSaveMap->setEnabled(false);
    }
    imgGE->setVisible(true);
}

void TLocationsPage::ShowProperties(int ID) {
    TdmQuorvane& dm = Host_.DataModule();
    qv::Table& row = dm.tblLocations;
    row.SetFiltered(false);
    // An unknown ID returns at once and leaves the panel and FShownLocation as they were.
    if (!row.Locate("ID", qv::Value(static_cast<std::int64_t>(ID)))) {
        return;
    }
    FShownLocation = ID;
    const auto text = [&row](const char* field) {
        return QString::fromStdString(row.FieldByName(field).AsString());
    };
    ui_->labCNameVal->setText(text("Name"));
    ui_->labCCityVal->setText(text("City"));
    ui_->labCStateVal->setText(text("State"));
    ui_->labCLatVal->setText(QString::fromStdString(LatitudeToStr(CoordinateOf(row, "Lat"), true)));
    ui_->labCLonVal->setText(
        QString::fromStdString(LongitudeToStr(CoordinateOf(row, "Lon"), true)));
    // Without a weather source nothing was asked, so nothing failed.
    const bool found = row.FieldByName("WeatherOK").AsBoolean();
    ui_->labCWeatherVal->setText(found                   ? "Acquired"
                                 : Weather_.Configured() ? "Failed"
                                                         : "Not configured");
    const int tz = row.FieldByName("TZ").AsInteger();
    const int state = row.FieldByName("IDState").AsInteger();
    ui_->labCTZVal->setText(QString::fromStdString(dm.GetTZName(tz)));
    // The heading takes the stored state type's name, capitalised and followed by a colon.
    // ShowNoLocation resets it to "State:".
    ui_->labCState->setText(
        QString::fromStdString(CapitalizeWords(dm.GetStateTypeName(state)) + ":"));
}

bool TLocationsPage::ShownLocationStored() const {
    // -1 means the panel shows no place, which counts as not stored.
    if (FShownLocation < 0) {
        return false;
    }
    qv::Table& locations = Host_.DataModule().tblLocations;
    locations.SetFiltered(false);
    return locations.Locate("ID", qv::Value(static_cast<std::int64_t>(FShownLocation)));
}

void TLocationsPage::RefreshProperties() {
    if (ShownLocationStored()) {
        ShowProperties(FShownLocation);
    } else if (FShownLocation >= 0) {
        tvLocationsChange();  // gone: no place shown, nor its map
    }
}

void TLocationsPage::ShowNoLocation() {
    FShownLocation = -1;
    for (QLabel* value : {ui_->labCNameVal, ui_->labCCityVal, ui_->labCStateVal, ui_->labCLatVal,
                          ui_->labCLonVal, ui_->labCTZVal, ui_->labCWeatherVal}) {
        value->clear();
    }
    ui_->labCState->setText("State:");
    ShownMap_ = TJPEGImage();
    ShowPicture(NoMapPicture(), true);
}

void TLocationsPage::imgGEMouseDown(Qt::MouseButton Button, QPoint At) {
    // Only the left button starts a drag. The start point is kept as the base for the first move.
    if (Button != Qt::LeftButton) {
        return;
    }
    FDragging = true;
    imgGE->setCursor(Qt::ClosedHandCursor);
    imgGE->update();
    FLastX = At.x();
    FLastY = At.y();
}

void TLocationsPage::imgGEMouseMove(QPoint At) {
    if (!FDragging) {
        return;
    }
    // w and h are how far the picture is larger than the viewport. An axis where the picture fits
    // (≤ 0) is not moved. Example: a picture 1000 wide in a viewport 600 wide gives w = 400. An
    // offset of −100 with the pointer moving +150 gives 50, clamped to 0.
    const QSize box = ui_->sbGE->viewport()->size();
    const int w = imgGE->width() - box.width();
    const int h = imgGE->height() - box.height();
    QPoint offset = PictureOffset();
    if (w > 0) {
        offset.setX(std::clamp(offset.x() + At.x() - FLastX, -w, 0));
    }
    if (h > 0) {
        offset.setY(std::clamp(offset.y() + At.y() - FLastY, -h, 0));
    }
    SetPictureOffset(offset);
    // Each move becomes the base for the next one, so every step pans by the pointer's change
    // since the last event.
    FLastX = At.x();
    FLastY = At.y();
}

void TLocationsPage::imgGEMouseUp() {
    // Any button's release ends the drag, even when no drag had started.
    FDragging = false;
    imgGE->unsetCursor();
    ui_->sbGE->viewport()->update();
}

void TLocationsPage::StoreMap(int IDLocation, const TJPEGImage& Map, bool ReplaceExisting) {
    TdmQuorvane& dm = Host_.DataModule();
    qv::Savepoint together(*dm.Database());
    // Grab (ReplaceExisting) rewrites the existing map in place and keeps its ID. Loading from a
    // file, or a location with no map, goes through the relinking branch.
    const int existing = ReplaceExisting ? dm.GetLocationMapID(IDLocation) : -1;
    if (existing >= 0) {
        dm.UpdateMap(existing, Map);
    } else {
        qv::Table& links = dm.tblLocationMaps;
        links.SetFiltered(false);
        // A location has one map: the old links go, each with its map.
        while (links.Locate("IDLocation", qv::Value(static_cast<std::int64_t>(IDLocation)))) {
            links.Delete();
        }
        const int idMap = dm.AddMap(Map);
        links.Append();
        links.FieldByName("IDLocation").SetAsInteger(IDLocation);
        links.FieldByName("IDMap").SetAsInteger(idMap);
        links.Post();
    }
    // Release runs only when every step above returned. An exception thrown earlier skips it.
    together.Release();
}

void TLocationsPage::miLoadMapClick() {
    // Needs a stored location; a folder or no selection does nothing.
    const int id = SelectedLocationID();
    if (id < 0) {
        return;
    }
    const std::optional<std::string> file = Host_.Dialogs().chooseFile(
        qv::FileRequest{qv::FileRequest::Kind::Open, "Open Map", MapDir(), kMapFilter, "jpg"});
    if (!file) {
        return;
    }
    // The folder is remembered before the file is read, so even a failed load starts the next
    // dialog there.
    Host_.Options().Set(TTextOption::MapDir,
                        QFileInfo(QString::fromStdString(*file)).absolutePath().toStdString());
    TJPEGImage map;
    try {
        map.LoadFromFile(*file);
    } catch (const EJPEGTooLarge& e) {
        // A sound picture that is only too large: the user can make it smaller.
        Host_.Dialogs().messageDialog(qv::MessageKind::Warning,
                                      "Quorvane could not load\r\n" + *file + "\r\n" + e.what());
        return;
    } catch (const EJPEGError&) {
        Host_.Dialogs().messageDialog(qv::MessageKind::Warning,
                                      "Quorvane could not load\r\n" + *file);
        return;
    }
    // Compressed before storing, and stored without replacing, so the location is linked to a new
    // map.
    map.SetCompressionQuality(kStoredQuality);
    map.Compress();
    StoreMap(id, map, false);
}

void TLocationsPage::btnSaveMapClick() {
    // Save needs no selected location: it writes either the view's grab or the map the picture
    // shows.
    const std::optional<std::string> file = Host_.Dialogs().chooseFile(
        qv::FileRequest{qv::FileRequest::Kind::Save, "Save Map", MapDir(), kMapFilter, "jpg"});
    if (!file) {
        return;
    }
    TJPEGImage out;
    // Without the view the stored map is saved, not a grab of a hidden window.
    out.Assign(GEActive() ? View_.GrabMap() : ShownMap_.Image());
    // The quality is set before SaveToFile, so the file is written at 90 whatever the source's
    // quality.
    out.SetCompressionQuality(kSavedQuality);
    try {
        out.SaveToFile(*file);
    } catch (const EJPEGError&) {
        Host_.Dialogs().messageDialog(qv::MessageKind::Warning,
                                      "Quorvane could not save the map to\r\n" + *file);
    }
}

void TLocationsPage::btnGrabMapClick() {
    const int id = SelectedLocationID();
    // Both a stored location and a showing view are needed, since the picture comes from the view.
    if (id < 0 || !GEActive()) {
        return;
    }
    TdmQuorvane& dm = Host_.DataModule();
    const std::string name = dm.GetLocationName(id);
    if (Host_.Dialogs().messageDialog(
            qv::MessageKind::Confirmation,
            "This operation will grab the map from Google Earth shown on\r\nthe screen and assign "
            "it to " +
                name + ". Continue?") != qv::DialogAnswer::Yes) {
        return;
    }
    TJPEGImage map;
    // The confirmed grab replaces the location's existing map in place, with quality 50 like a
    // loaded file.
    map.Assign(View_.GrabMap());
    map.SetCompressionQuality(kStoredQuality);
    map.Compress();
    StoreMap(id, map, true);
}

void TLocationsPage::btnCEditClick() {
    TdmQuorvane& dm = Host_.DataModule();
    // The location is found by the name the panel shows, not by the tree selection. An ID of 0 or
    // less, or an edit that does not return 1, stops here.
    const QString shown = ui_->labCNameVal->text();
    const int id = dm.GetLocationIDByName(shown.toStdString());
    if (id <= 0 || EditLocation(id, false) != 1) {
        return;
    }
    // The node is found by the old name, then renamed to the stored name, because the edit may
    // have changed it.
    if (QTreeWidgetItem* node = FindChildNodeByText(ui_->tvLocations, shown)) {
        ui_->tvLocations->setCurrentItem(node);
        node->setText(0, QString::fromStdString(dm.GetLocationName(id)));
    }
    tvLocationsChange();
}
