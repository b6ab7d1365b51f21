// The Locations page's tool bar: choosing a country, finding a place with
// the place search and adding a location at the view's centre or with typed
// coordinates.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <string>

#include "app/locations/location_tree.h"
#include "app/locations/locations_page.h"
#include "app/page_host.h"
#include "app/page_partners.h"
#include "datastore/data_module.h"
#include "platform/dialogs.h"
#include "platform/sqlite_db.h"
#include "ui_locations_page.h"
#include "widgets/combo_box_items.h"
#include "widgets/tree_utils.h"

namespace {

constexpr int kStoredQuality = 50;
constexpr const char* kUnfiled = "Unfiled";
constexpr const char* kNotFound =
    "Google Earth could not find this one. Try another place in the \r\nvicinity.";

// The caption of the state label for each entry of the country list.
constexpr std::array<const char*, 5> kStateCaptions = {
    "State:", "Territory:", "State/Territory:", "Province/Territory:", "Country:"};

// Blanks and control characters at both ends do not count as a place name.
bool BlankText(const QString& Text) {
    for (const QChar c : Text) {
        if (c.unicode() > u' ') {
            return false;
        }
    }
    return true;
}

// The tool bar's buttons stay disabled while a search or a weather check
// waits for its answer, so that a second click cannot start another.
class TButtonsBusy {
  public:
    TButtonsBusy(QPushButton& Find, QPushButton& Add)
        : Find_(Find), Add_(Add), FindWas_(Find.isEnabled()), AddWas_(Add.isEnabled()) {
        Find_.setEnabled(false);
        Add_.setEnabled(false);
    }
    ~TButtonsBusy() {
        Find_.setEnabled(FindWas_);
        Add_.setEnabled(AddWas_);
    }
    TButtonsBusy(const TButtonsBusy&) = delete;
    TButtonsBusy& operator=(const TButtonsBusy&) = delete;

  private:
    QPushButton& Find_;
    QPushButton& Add_;
    bool FindWas_;
    bool AddWas_;
};

// The hourglass for as long as the object lives.
class TWaitCursor {
  public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

void TLocationsPage::InstallToolBar() {
    ppmCountry_ = std::make_unique<QMenu>();
    QAction* miCountry = ppmCountry_->addAction("Add or edit countries");
    miCountry->setObjectName("miCountry");
    connect(miCountry, &QAction::triggered, this, [this] { miCountryClick(); });
    for (QComboBox* box : {ui_->cbCountry, ui_->cbStates}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box](const QPoint& at) { ppmCountry_->popup(box->mapToGlobal(at)); });
    }
    connect(ui_->cbCountry, &QComboBox::activated, this, [this] { cbCountryChange(); });
    connect(ui_->edCity, &QLineEdit::textEdited, this, [this] { edCityChange(); });
    connect(ui_->btnFind, &QPushButton::clicked, this, [this] { btnFindClick(); });
    connect(ui_->btnLocationAdd, &QPushButton::clicked, this, [this] { btnLocationAddClick(); });
}

void TLocationsPage::cbCountryChange() {
    const int country = ui_->cbCountry->currentIndex();
    if (country >= 0 && country < static_cast<int>(kStateCaptions.size())) {
        ui_->labState->setText(kStateCaptions[static_cast<std::size_t>(country)]);
    }
    FillStates(-1);
}

void TLocationsPage::FillStates(int Keep) {
    {
        const QSignalBlocker quiet(ui_->cbStates);
        ComboBoxItems states(*ui_->cbStates);
        Host_.DataModule().FillStatesCombo(ui_->cbCountry->currentIndex(), states);
        const int kept = Keep >= 0 ? ui_->cbStates->findData(Keep) : -1;
        ui_->cbStates->setCurrentIndex(kept >= 0 ? kept : ui_->cbStates->count() > 0 ? 0 : -1);
    }
    edCityChange();
}

int TLocationsPage::ChosenState() const {
    const int index = ui_->cbStates->currentIndex();
    return index < 0 ? -1 : ui_->cbStates->itemData(index).toInt();
}

void TLocationsPage::edCityChange() {
    ui_->btnFind->setEnabled(GEActive() && !BlankText(ui_->edCity->text()) &&
                             ui_->cbStates->count() > 0);
}

void TLocationsPage::TellStatus(const std::string& Notice) {
    if (!Notice.empty()) {
        Host_.SetStatus(Notice);
    }
}

void TLocationsPage::btnFindClick() {
    // Without a place search nothing is asked, so nothing was not found;
    // each click says why nothing happens.
    if (!Search_.Configured()) {
        TellStatus(Search_.NotConfiguredNotice(GEActive()));
        return;
    }
    const TWaitCursor hourglass;
    // Joined exactly as typed and chosen: "Springfield,Illinois".
    const std::string query =
        (ui_->edCity->text() + "," + ui_->cbStates->currentText()).toStdString();
    const std::string named =
        (ui_->edCity->text().trimmed() + ", " + ui_->cbStates->currentText()).toStdString();
    std::string answer;
    {
        const TButtonsBusy busy(*ui_->btnFind, *ui_->btnLocationAdd);
        answer = Search_.Search(query, named);
    }
    // The user stopped the wait: nothing was found, nor failed to be.
    if (Search_.Stopped()) {
        return;
    }
    // An answer that names no place (a page that is no KML, even one that
    // holds coordinates, a KML without a placemark or with coordinates out
    // of range) found nothing: the view and the last place found stay as
    // they are.
    TKML place;
    ParsePlacemark(answer, place);
    if (!KMLHoldsPlacemark(answer) || !KMLHasPlace(place)) {
        Host_.Dialogs().messageDialog(qv::MessageKind::Information, kNotFound);
        return;
    }
    FLastFound = answer;
    View_.GotoKML(FLastFound);
}

QTreeWidgetItem* TLocationsPage::FolderForNewLocation() {
    QTreeWidget* tree = ui_->tvLocations;
    if (QTreeWidgetItem* node = tree->currentItem()) {
        return node->parent() != nullptr ? node->parent() : node;
    }
    if (QTreeWidgetItem* unfiled = FindTopNodeByText(tree, kUnfiled)) {
        return unfiled;
    }
    // A tree stored without its Unfiled folder gets it back.
    return AddCheckedChildNode(tree, nullptr, kUnfiled);
}

void TLocationsPage::btnLocationAddClick() {
    TdmQuorvane& dm = Host_.DataModule();
    // The place takes the view's centre only from a view the user sees now;
    // the dialog and the map follow that one choice, even when the view
    // arrives while the weather pages are asked.
    const bool active = GEActive();
    std::string name;
    double lat = kKMLNotGiven;
    double lon = kKMLNotGiven;
    if (active) {
        name = FLastFound.empty() ? std::string() : GetKMLName(FLastFound);
        const TGEViewPoint centre = View_.GetViewCenter();
        lat = centre.Latitude;
        lon = centre.Longitude;
    }
    // A name from outside (the search's answer, the typed place) becomes a
    // tree node's text: cleaned as a rename in the tree is, so that no line
    // feed or other control character reaches the stored tree.
    const auto clean = [](const QString& Text) { return CleanNodeName(Text).toStdString(); };
    name = clean(QString::fromStdString(name));
    const std::string city = ui_->edCity->text().toStdString();
    if (name.empty()) {
        const std::string typed = clean(ui_->edCity->text());
        name = typed.empty() ? clean("New Place, " + ui_->cbStates->currentText()) : typed;
    }
    const int idState = ChosenState();
    if (idState < 0) {
        return;
    }

    // The row and its node are stored together, so that no crash leaves one
    // without the other.
    int id = 0;
    {
        qv::Savepoint together(*dm.Database());
        id = dm.AddLocation(name, city, idState, lat, lon, 0);
        QTreeWidgetItem* folder = FolderForNewLocation();
        QTreeWidgetItem* node =
            AddCheckedChildNode(ui_->tvLocations, folder, QString::fromStdString(name));
        SetNodeData(node, id);
        folder->setExpanded(true);
        try {
            tree_->SaveTree(*ui_->tvLocations);
            together.Release();
        } catch (...) {
            delete node;  // the row is rolled back with the savepoint
            throw;
        }
    }

    if (!Weather_.Configured()) {
        // No weather source: nothing is asked and the location stays
        // unmarked; its days are rated without weather.
        TellStatus(Weather_.NotConfiguredNotice());
    } else {
        bool known = false;
        {
            const TButtonsBusy busy(*ui_->btnFind, *ui_->btnLocationAdd);
            known = Weather_.CheckLocation(id);
        }
        if (known) {
            dm.SetLocationWeatherOK(id, true);
        }
    }

    if (EditLocation(id, true, active) != 1) {
        // "Don't Add" or closed: nothing of the new location stays.
        tree_->DeleteLocation(id);
        return;
    }
    if (QTreeWidgetItem* node = FindChildNodeByData(ui_->tvLocations, id)) {
        node->setText(0, QString::fromStdString(dm.GetLocationName(id)));
        tree_->SaveTree(*ui_->tvLocations);
    }
    if (active && GEActive()) {
        TJPEGImage map;
        map.Assign(View_.GrabMap());
        map.SetCompressionQuality(kStoredQuality);
        map.Compress();
        StoreMap(id, map, false);
    }
}

void TLocationsPage::miCountryClick() {
    emit CountriesRequested();
}
