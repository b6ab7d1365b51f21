#include "app/locations/location_dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

#include <cmath>

#include "app/locations/location_tree.h"
#include "app/page_partners.h"
#include "datastore/data_module.h"
#include "platform/dialogs.h"
#include "services/app_info.h"
#include "ui_location_dialog.h"
#include "web/coordinate_texts.h"
#include "web/site_config.h"
#include "widgets/combo_box_items.h"
#include "widgets/control_helpers.h"

namespace {

void SetTextColor(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

}  // namespace

TLocationDialog::TLocationDialog(const TLocationDialogContext& Context, int LocationID, bool IsNew,
                                 bool WithCoordinates)
    : QDialog(Context.Parent),
      Context_(Context),
      ui_(std::make_unique<Ui::TLocationDialog>()),
      FLocationID(LocationID),
      FIsNew(IsNew),
      FWithCoordinates(WithCoordinates) {
    ui_->setupUi(this);
    ui_->panCoordinates->setVisible(WithCoordinates);
    ui_->labPlace->setVisible(!WithCoordinates);
    ui_->labPlaceVal->setVisible(!WithCoordinates);
    ui_->labWarn2->setVisible(!WithCoordinates);
    connect(ui_->edCityVal, &QLineEdit::textChanged, this, [this] { edCityValChange(); });
    connect(ui_->btnWeather, &QPushButton::clicked, this, [this] { btnWeatherClick(); });
    connect(ui_->btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(ui_->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    FormCreate();
}

TLocationDialog::~TLocationDialog() = default;

void TLocationDialog::FormCreate() {
    // The program's title as it is when the dialog opens, not a copy taken
    // before the window got it.
    setWindowTitle(QString::fromStdString(TAppInfo().GetTitle("Location Properties")));
    setWindowOpacity(220.0 / 255.0);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

void TLocationDialog::LoadLocation() {
    TdmQuorvane& dm = Context_.dm;
    dm.tblLocations.SetFiltered(false);
    dm.tblLocations.Locate("ID", qv::Value(static_cast<std::int64_t>(FLocationID)));

    if (!FIsNew) {
        ui_->btnOK->setText("Save Changes");
        ui_->btnDel->setText("Discard Changes");
        ui_->labWarn2->hide();
    }

    ComboBoxItems zones(*ui_->cbTZ);
    dm.FillTZCombo(dm.GetLocationIDState(FLocationID), zones);
    const int zone = dm.GetLocationTZ(FLocationID);
    // The place keeps its zone until the user picks another, also when its
    // country's link to that zone was deleted since: the zone is listed
    // beside the linked ones.
    if (ui_->cbTZ->findData(zone) < 0) {
        if (const std::string name = dm.GetTZName(zone); !name.empty()) {
            zones.AddItem(name, zone);
        }
    }
    ui_->cbTZ->setEnabled(ui_->cbTZ->count() > 1);
    ui_->cbTZ->setCurrentIndex(ui_->cbTZ->findData(zone));
    SetTextColor(*ui_->labTZ, ui_->cbTZ->currentIndex() < 0 ? Qt::red : Qt::black);

    ui_->edName->setText(QString::fromStdString(dm.GetLocationName(FLocationID)));
    // Like a typed text: a stored nearest place counts as edited.
    ui_->edCityVal->setText(QString::fromStdString(dm.GetLocationCity(FLocationID)));

    dm.tblLocations.Locate("ID", qv::Value(static_cast<std::int64_t>(FLocationID)));
    const auto coordinate = [&dm](const char* Field) {
        const qv::Field& value = dm.tblLocations.FieldByName(Field);
        return value.IsNull() ? kNoCoordinate : value.AsFloat();
    };
    if (!FWithCoordinates) {
        // The place is not typed here: a new one takes the centre of the
        // view, which this dialog covers, so it says which place that is.
        const std::string lat = LatitudeToStr(coordinate("Lat"), true);
        const std::string lon = LongitudeToStr(coordinate("Lon"), true);
        ui_->labPlace->setText(FIsNew ? "At the centre of the map:" : "Latitude, longitude:");
        ui_->labPlaceVal->setText(lat.empty() || lon.empty()
                                      ? QString("not set")
                                      : QString::fromStdString(lat + "  " + lon));
    } else {
        const double lat = coordinate("Lat");
        const double lon = coordinate("Lon");
        ui_->edLat->setText(QString::fromStdString(LatitudeToStr(lat, false)));
        ui_->cbLat->setCurrentIndex(lat < 0 ? 1 : 0);
        ui_->edLon->setText(QString::fromStdString(LongitudeToStr(lon, false)));
        ui_->cbLon->setCurrentIndex(lon < 0 ? 0 : 1);
    }

    // A new location's weather was checked just before the dialog opened:
    // its outcome says why it was not found.
    const bool found = dm.GetLocationWeatherOK(FLocationID);
    ShowWeather(found, FIsNew && !found && Context_.Weather != nullptr
                           ? Context_.Weather->LastResult()
                           : TWeatherResult::NotKnown);
    ui_->btnWeather->setEnabled(false);

    ui_->labState->setText(QString::fromStdString(
        CapitalizeWords(dm.GetStateTypeName(dm.GetLocationIDState(FLocationID))) + ":"));
    ui_->labStateVal->setText(QString::fromStdString(dm.GetLocationState(FLocationID)));
    // The width it opens with stays; the height follows the texts.
    adjustSize();
    setFixedWidth(width());
    FitHeight();
}

void TLocationDialog::FitHeight() {
    // The weather line and the warning wrap: at the dialog's width they
    // take the lines they need, never squeezed by a text that grew (the
    // longest weather text comes after "Try Weather Again").
    setFixedHeight(layout()->totalHeightForWidth(width()));
}

void TLocationDialog::ShowWeather(bool Found, TWeatherResult Result) {
    // Without a weather source no place could do better: nothing to retry.
    const bool noSource = !Found && !Context_.WeatherConfigured;
    ui_->labWeather->setText(Found                                  ? kWeatherFound
                             : noSource                             ? kWeatherNotConfiguredText
                             : Result == TWeatherResult::Unreadable ? kWeatherUnreadable
                                                                    : kWeatherMissing);
    SetTextColor(*ui_->labWeather, Found || noSource ? Qt::black : Qt::red);
    ui_->edCityVal->setEnabled(!Found);
}

void TLocationDialog::edCityValChange() {
    if (!ui_->edCityVal->text().trimmed().isEmpty()) {
        FCityEdited = true;
    }
    ui_->btnWeather->setEnabled(Context_.WeatherConfigured && FCityEdited &&
                                !Context_.dm.GetLocationWeatherOK(FLocationID));
}

void TLocationDialog::btnWeatherClick() {
    if (Context_.Weather == nullptr || !Context_.WeatherConfigured) {
        return;
    }
    // No second check, no save and no close while the pages are read.
    ui_->btnWeather->setEnabled(false);
    ui_->btnOK->setEnabled(false);
    ui_->btnDel->setEnabled(false);
    ui_->labWeather->setText(kWeatherWaiting);
    SetTextColor(*ui_->labWeather, Qt::black);
    FitHeight();
    FAsking = true;
    const bool found =
        Context_.Weather->CheckCity(FLocationID, ui_->edCityVal->text().toStdString());
    FAsking = false;
    ui_->btnOK->setEnabled(true);
    ui_->btnDel->setEnabled(true);
    ShowWeather(found, Context_.Weather->LastResult());
    FitHeight();
    if (found) {
        ui_->btnWeather->setEnabled(false);
    } else {
        FCityEdited = false;
        ui_->btnWeather->setEnabled(true);
    }
}

void TLocationDialog::reject() {
    if (FAsking) {
        Context_.Weather->GoOnWithout();
        return;
    }
    QDialog::reject();
}

void TLocationDialog::btnDelClick() {
    done(2);
}

bool TLocationDialog::CheckCoordinate(bool Latitude) {
    QLineEdit* edit = Latitude ? ui_->edLat : ui_->edLon;
    const QComboBox* letter = Latitude ? ui_->cbLat : ui_->cbLon;
    // Exactly the text that is stored is checked: the chosen letter and the
    // edit, so "45.5n" is refused rather than read as no coordinate.
    const std::string text = (letter->currentText() + edit->text()).toStdString();
    if (Latitude ? ValidLatitude(text) : ValidLongitude(text)) {
        return true;
    }
    Context_.Dialogs.show(qv::standardMessage(
        qv::MessageKind::Warning,
        Latitude ? "Invalid Latitude. Correct or cancel adding this location."
                 : "Invalid Longitude. Correct or cancel adding this location."));
    edit->setFocus();
    edit->selectAll();
    return false;
}

void TLocationDialog::btnOKClick() {
    if (FWithCoordinates && (!CheckCoordinate(true) || !CheckCoordinate(false))) {
        return;
    }
    // The name becomes a tree node's text: cleaned as a rename in the tree
    // is, and like there refused with its reason when another place has it.
    const QString name = CleanNodeName(ui_->edName->text());
    if (const std::string taken = LocationNameTaken(Context_.dm, name, FLocationID);
        !taken.empty()) {
        Context_.Dialogs.show(qv::standardMessage(qv::MessageKind::Error, taken));
        ui_->edName->setFocus();
        ui_->edName->selectAll();
        return;
    }
    // Nothing chosen only where the place has no zone (a stored zone is
    // always listed): its row keeps what it holds.
    const bool zoneChosen = ui_->cbTZ->currentIndex() >= 0;
    const int zone = zoneChosen ? ui_->cbTZ->currentData().toInt() : -1;
    qv::Table& locations = Context_.dm.tblLocations;
    locations.SetFiltered(false);
    locations.Locate("ID", qv::Value(static_cast<std::int64_t>(FLocationID)));
    locations.Edit();
    if (FWithCoordinates) {
        locations.FieldByName("Lat").SetAsFloat(
            StrToLatitude((ui_->cbLat->currentText() + ui_->edLat->text()).toStdString()));
        locations.FieldByName("Lon").SetAsFloat(
            StrToLongitude((ui_->cbLon->currentText() + ui_->edLon->text()).toStdString()));
    }
    locations.FieldByName("Name").SetAsString(name.toStdString());
    locations.FieldByName("City").SetAsString(ui_->edCityVal->text().toStdString());
    if (zoneChosen) {
        locations.FieldByName("TZ").SetAsInteger(zone);
    }
    locations.FieldByName("WeatherOK").SetAsBoolean(ui_->labWeather->text() == kWeatherFound);
    try {
        locations.Post();
    } catch (...) {
        locations.Cancel();
        throw;
    }
    done(QDialog::Accepted);
}

namespace {

template <typename Dialog>
int RunDialog(const TLocationDialogContext& Context, int LocationID, bool IsNew) {
    Dialog dialog(Context, LocationID, IsNew);
    dialog.LoadLocation();
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace

int EditLocationProperties(const TLocationDialogContext& Context, int LocationID, bool IsNew) {
    return RunDialog<TfrmLocationProperties>(Context, LocationID, IsNew);
}

int EditLocationCoordinates(const TLocationDialogContext& Context, int LocationID, bool IsNew) {
    return RunDialog<TfrmLocationCoordinates>(Context, LocationID, IsNew);
}
