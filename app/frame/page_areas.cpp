/*
 * Builds the main window's four pages and the earth-view panel, and hands each page to
 * TfrmQuorvane6 through SetPageArea. Each page goes with a TPageAreaHooks table of lambdas that
 * forward to that page's operations. TParts, kept on the heap through Parts_, holds the page and
 * panel pointers. The lambdas capture it by reference, so they see the panel and the countries
 * page even though those are made after the lambdas. The steps run in order: the results page
 * comes first because the locations hooks refill its combo. The countries page comes before the
 * preferences page, which is given it. Weather and search hooks are set only when that service
 * started; otherwise they stay empty.
 */
#include "app/frame/page_areas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

#include "app/frame/main_window.h"
#include "app/locations/location_tree.h"
#include "app/locations/locations_page.h"
#include "app/printing/print_report.h"
#include "app/results/results_page.h"
#include "app/settings/options_page.h"
#include "app/settings/system_page.h"
#include "datastore/data_module.h"
#include "earthview/ge_install.h"
#include "earthview/ge_panel.h"
#include "earthview/kml.h"
#include "earthview/layers_tree.h"
#include "platform/dialogs.h"
#include "ui_locations_page.h"
#include "ui_main_window.h"
#include "ui_options_page.h"
#include "ui_results_page.h"
#include "ui_system_page.h"
#include "web/place_search.h"
#include "web/remote_options.h"
#include "web/weather.h"
#include "widgets/tree_utils.h"

// Its address stays fixed while TPageAreas lives, which the lambdas holding "&P" depend on.
struct TPageAreas::TParts {
    TResultsPage* Results = nullptr;
    TLocationsPage* Locations = nullptr;
    TOptionsPage* Options = nullptr;
    TSystemPage* System = nullptr;
    TGEPanel* Panel = nullptr;
    // The only part owned here; the pages and the panel are held as raw pointers.
    std::unique_ptr<TLayersTree> Layers;
};

namespace {

// Any name other than "tvLayers" gives tvLocations, so an unknown tree name falls to the locations
// tree.
QTreeWidget* TreeByName(TLocationsPage& Page, const std::string& Name) {
    return Name == "tvLayers" ? Page.Form().tvLayers : Page.Form().tvLocations;
}

}  // namespace

TPageAreas::TPageAreas(TfrmQuorvane6& Form, const TPageAreaServices& S)
    : Parts_(std::make_unique<TParts>()) {
    TParts& P = *Parts_;
    TdmQuorvane& dm = S.dm;

    // ---- results page
    P.Results = new TResultsPage(Form);
    TResultsPage& results = *P.Results;
    // The services come in a temporary: the lambdas keep what it refers to.
    qv::DialogService& dialogs = S.Dialogs;
    // The print choices are read from the results form each time the report is printed, not when
    // this lambda is built.
    results.PrintReport = [&results, &dm, &dialogs, &Form] {
        Ui::TResultsPage& f = results.ui();
        TPrintChoices choices;
        choices.FishingIndex = f.cbFishing->currentIndex();
        choices.FishingText = f.cbFishing->currentText().toStdString();
        choices.HoursIndex = f.cbHours->currentIndex();
        choices.HoursText = f.cbHours->currentText().toStdString();
        choices.Weather = f.chkWeather->isChecked();
        choices.SortingText = f.cbSorting->currentText().toStdString();
        PrintReport(dm, dialogs, choices, &Form);
    };
    // Without the weather module, UpdateWeather and WeatherNotice stay empty on the results page.
    if (S.Weather != nullptr) {
        TdmWeather* weather = S.Weather;
        results.UpdateWeather = [weather](int IDLocation) { weather->UpdateWeather(IDLocation); };
        results.WeatherNotice = [weather] { return weather->NotConfiguredNotice(); };
    }
    TPageAreaHooks resultsHooks;
    resultsHooks.UpdateResults = [&results] { results.UpdateResults(); };
    resultsHooks.ResizeRows = [&results] { results.ResizeRows(); };
    resultsHooks.cbSortingChange = [&results] { results.cbSortingChange(); };
    resultsHooks.CutToBest = [&results] { results.CutToBest(); };
    resultsHooks.CutWorst = [&results] { results.CutWorst(); };
    resultsHooks.CutOutdated = [&results] { results.CutOutdated(); };
    resultsHooks.ClearResults = [&results] { results.ClearResults(); };
    resultsHooks.SaveAsText = [&results] { results.SaveAsText(); };
    resultsHooks.PrintReport = [&results] { results.PrintReport(); };
    resultsHooks.UseResultsTaskItems = [&results](const std::array<TTaskItem*, 6>& Items) {
        results.UseTaskItems(Items);
    };
    resultsHooks.FillLocationsCombo = [&results] { results.FillLocationsCombo(); };
    // After a location is posted, the results page's location combo is refilled, just as
    // FillLocationsCombo does.
    resultsHooks.tblLocationsAfterPost = [&results] { results.FillLocationsCombo(); };
    Form.SetPageArea(TfrmQuorvane6::pgResults, P.Results, resultsHooks);

    // ---- locations page with the earth view in its map area
    TLocationsPage::THooks locationHooks;
    // P.Panel is still null here. The test runs at call time, so calls made before the panel
    // exists return false, an empty image or a default view point.
    locationHooks.GEActive = [&P] { return P.Panel != nullptr && P.Panel->Active(); };
    locationHooks.GrabMap = [&P] {
        QImage picture;
        if (P.Panel != nullptr) {
            P.Panel->GrabMap(picture);
        }
        return picture;
    };
    // The filter on tblLocations is cleared before Locate and stays cleared, even when the lambda
    // returns early because there is no active panel or no matching ID.
    locationHooks.ShowMap = [&P, &dm](int ID) {
        qv::Table& row = dm.tblLocations;
        row.SetFiltered(false);
        if (P.Panel == nullptr || !P.Panel->Active() ||
            !row.Locate("ID", qv::Value(static_cast<std::int64_t>(ID)))) {
            return;
        }
        TKML placemark;
        placemark.Name = row.FieldByName("Name").AsString();
        placemark.Latitude = row.FieldByName("Lat").AsFloat();
        placemark.Longitude = row.FieldByName("Lon").AsFloat();
        placemark.Range = 3800;
        placemark.Tilt = 0;
        P.Panel->GotoPlacemark(placemark);
    };
    locationHooks.GetViewCenter = [&P] {
        return P.Panel != nullptr ? P.Panel->GetViewCenter() : TGEViewPoint{};
    };
    locationHooks.GotoKML = [&P](const std::string& KML) {
        if (P.Panel != nullptr) {
            P.Panel->GotoKML(KML);
        }
    };
    // Without the place search, Search, SearchConfigured and SearchNotice stay empty.
    if (S.Search != nullptr) {
        TdmGESearch* search = S.Search;
        locationHooks.Search = [search](const std::string& Query) {
            std::string kml;
            search->Search(Query, kml);
            return kml;
        };
        locationHooks.SearchConfigured = [search] { return search->Configured(); };
        locationHooks.SearchNotice = [search] { return search->NotConfiguredNotice(); };
    }
    if (S.Weather != nullptr) {
        TdmWeather* weather = S.Weather;
        locationHooks.CheckCity = [weather](int ID, const std::string& City) {
            return weather->CheckCity(ID, City);
        };
        locationHooks.CheckLocation = [weather](int ID) { return weather->CheckLocation(ID); };
        locationHooks.WeatherConfigured = [weather] { return weather->Configured(); };
        locationHooks.WeatherNotice = [weather] { return weather->NotConfiguredNotice(); };
    }
    // "Add or edit countries": the countries sheet of the countries page.
    locationHooks.ShowCountriesPage = [&P, &Form] {
        // The countries page is made later in this constructor, so the countries sheet is chosen
        // only once it exists.
        if (P.System != nullptr) {
            Ui::TSystemPage& f = P.System->Form();
            f.pgSystem->setCurrentWidget(f.tsCountries);
            P.System->pgSystemChange();
        }
        QTabWidget* pages = Form.ui().pgMain;
        // Setting the tab that is already current would not emit currentChanged. So, when already
        // on the system tab, the page change handler is called directly.
        if (pages->currentWidget() == Form.ui().tsSystem) {
            Form.pgMainChange();
        } else {
            pages->setCurrentWidget(Form.ui().tsSystem);  // runs the page change
        }
    };
    locationHooks.LocationsPosted = [&results] { results.FillLocationsCombo(); };
    // The window title is copied now; a later change of title does not reach the locations page.
    locationHooks.Title = Form.windowTitle().toStdString();
    P.Locations = new TLocationsPage(Form, locationHooks);
    TLocationsPage& locations = *P.Locations;
    P.Panel = new TGEPanel(&Form, PluginConnector(GEViewerFile(S.RemoteOpt)));
    locations.Form().layGE->addWidget(P.Panel);
    // The layer callbacks dereference P.Panel without a check. This relies on the panel being set
    // just above.
    P.Layers = std::make_unique<TLayersTree>(
        *locations.Form().tvLayers,
        [&P](const QString& Layer, bool Visible) { P.Panel->ShowLayer(Layer, Visible); },
        [&P] { return P.Panel->Active(); }, S.Dialogs);

    TPageAreaHooks locationsHooks;
    locationsHooks.LoadTreeState = [&locations](const std::string& Tree,
                                                const std::vector<std::uint8_t>& Stream) {
        // The stored bytes are copied into a QByteArray; an empty stream gives an empty array.
        LoadTreeState(TreeByName(locations, Tree),
                      QByteArray(reinterpret_cast<const char*>(Stream.data()),
                                 static_cast<qsizetype>(Stream.size())));
    };
    locationsHooks.SaveTreeState = [&locations](const std::string& Tree) {
        const QByteArray stream = SaveTreeState(TreeByName(locations, Tree));
        return std::vector<std::uint8_t>(stream.begin(), stream.end());
    };
    locationsHooks.BindLocationNodes = [&locations] { locations.Tree().BindLocationIDs(); };
    locationsHooks.tvLocationsChange = [&locations] { locations.tvLocationsChange(); };
    locationsHooks.cbCountryChange = [&locations] { locations.cbCountryChange(); };
    locationsHooks.edCityChange = [&locations] { locations.edCityChange(); };
    auto* chkGE = locations.Form().chkGE;
    // The hook and the check box's clicked signal both set the panel active from the box's current
    // state. The hook lets a start step apply the stored state without a click.
    locationsHooks.chkGEClick = [&P, chkGE] { P.Panel->SetActive(chkGE->isChecked()); };
    QObject::connect(chkGE, &QCheckBox::clicked, &Form,
                     [&P, chkGE] { P.Panel->SetActive(chkGE->isChecked()); });
    // The install context is captured by value into the download and install lambdas.
    TGEInstallContext install{S.RemoteOpt, S.HTTP, S.Dialogs, S.Launcher};
    TdmRemoteOpt& remoteOpt = S.RemoteOpt;
    locationsHooks.GEInstalled = [&remoteOpt] { return GEInstalled(remoteOpt); };
    locationsHooks.DownloadGoogleEarth = [install, &Form] {
        // The THTTP argument is ignored; the window computes the progress from its own THTTP and
        // the expected size.
        return DownloadGoogleEarth(install, [&Form](THTTP&) { Form.DownloadProgress(); });
    };
    locationsHooks.InstallGoogleEarth = [install] { InstallGoogleEarth(install); };
    locationsHooks.GELayers = [&P] {
        std::vector<std::string> names;
        for (const QString& name : P.Panel->Layers) {
            names.push_back(name.toStdString());
        }
        return names;
    };
    locationsHooks.GERunningAtStart = [&P] { return P.Panel->GERunningAtStart; };
    locationsHooks.GoogleEarthExePath = [] { return GoogleEarthExePath(); };
    locationsHooks.ShowLayer = [&P](const std::string& Layer, bool Visible) {
        P.Panel->ShowLayer(QString::fromStdString(Layer), Visible);
    };
    Form.SetPageArea(TfrmQuorvane6::pgLocations, P.Locations, locationsHooks);

    // ---- preferences and countries pages
    P.System = new TSystemPage(Form);
    P.Options = new TOptionsPage(Form);
    P.Options->SetSystemPage(P.System);
    TOptionsPage& options = *P.Options;
    TSystemPage& system = *P.System;
    TPageAreaHooks optionsHooks;
    optionsHooks.InitOptions = [&options] { options.LoadOptions(); };
    optionsHooks.chk24Click = [&options](bool FromHourSwitch) {
        // With FromHourSwitch, chk24 is passed as the sender; otherwise nullptr is passed.
        options.chk24Click(FromHourSwitch ? options.Form().chk24 : nullptr);
    };
    Form.SetPageArea(TfrmQuorvane6::pgOptions, P.Options, optionsHooks);
    TPageAreaHooks systemHooks;
    systemHooks.pgSystemChanging = [&system] {
        // The page can veto only by clearing this out-parameter, so leaving the page is allowed
        // unless it does.
        bool allow = true;
        system.pgSystemChanging(allow);
        return allow;
    };
    systemHooks.CanLeaveSystemPage = [&system] { return system.CanLeavePage(); };
    systemHooks.pgSystemChange = [&system] { system.pgSystemChange(); };
    systemHooks.cbSortStateTZChange = [&system] { system.cbSortStateTZChange(); };
    systemHooks.dsTZGridDataChange = [&system] { system.dsTZGridDataChange(); };
    // The time zone table is taken from the data module at each call.
    systemHooks.tblTZBeforePost = [&system, &dm] { system.tblTZBeforePost(dm.tblTZ); };
    Form.SetPageArea(TfrmQuorvane6::pgSystem, P.System, systemHooks);
}

// Defined here, where TParts is complete. It frees TParts and the layers tree but not the pages or
// the panel.
TPageAreas::~TPageAreas() = default;
