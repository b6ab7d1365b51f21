/*
 * Forwards the pages' earth-view, place-search and weather interfaces to the panel and the two
 * modules. The search and weather pointers may be null; each method then answers as configured,
 * with empty text, false or NotKnown, or does nothing.
 */
#include "app/frame/page_partners.h"

#include "earthview/ge_panel.h"
#include "web/place_search.h"
#include "web/weather.h"

bool TPanelEarthView::Active() const {
    return Panel_.Active();
}

void TPanelEarthView::SetActive(bool Active) {
    Panel_.SetActive(Active);
}

// The panel fills the image through its out-parameter; the filled copy is returned.
QImage TPanelEarthView::GrabMap() {
    QImage picture;
    Panel_.GrabMap(picture);
    return picture;
}

TGEViewPoint TPanelEarthView::GetViewCenter() {
    return Panel_.GetViewCenter();
}

void TPanelEarthView::GotoKML(const std::string& KML) {
    Panel_.GotoKML(KML);
}

void TPanelEarthView::GotoPlacemark(const TKML& Placemark) {
    Panel_.GotoPlacemark(Placemark);
}

void TPanelEarthView::ShowLayer(const QString& Layer, bool Visible) {
    Panel_.ShowLayer(Layer, Visible);
}

// A missing module counts as configured, so nothing reports it as unset up.
bool TModulePlaceSearch::Configured() const {
    return Search_ == nullptr || Search_->Configured();
}

std::string TModulePlaceSearch::NotConfiguredNotice(bool ViewShown) {
    return Search_ == nullptr ? std::string() : Search_->NotConfiguredNotice(ViewShown);
}

// The module writes its answer into kml; without a module the empty string comes back as a search
// that found nothing.
std::string TModulePlaceSearch::Search(const std::string& Query, const std::string& Place) {
    std::string kml;
    if (Search_ != nullptr) {
        Search_->Search(Query, kml, Place);
    }
    return kml;
}

// Without a module a search is never reported as stopped.
bool TModulePlaceSearch::Stopped() const {
    return Search_ != nullptr && Search_->Stopped();
}

bool TModuleWeatherCheck::Configured() const {
    return Weather_ == nullptr || Weather_->Configured();
}

std::string TModuleWeatherCheck::NotConfiguredNotice() {
    return Weather_ == nullptr ? std::string() : Weather_->NotConfiguredNotice();
}

bool TModuleWeatherCheck::CheckLocation(int IDLocation) {
    return Weather_ != nullptr && Weather_->CheckLocation(IDLocation);
}

bool TModuleWeatherCheck::CheckCity(int IDLocation, const std::string& City) {
    return Weather_ != nullptr && Weather_->CheckCity(IDLocation, City);
}

void TModuleWeatherCheck::UpdateWeather(int IDLocation) {
    if (Weather_ != nullptr) {
        Weather_->UpdateWeather(IDLocation);
    }
}

// NotKnown stands for every answer when there is no module.
TWeatherResult TModuleWeatherCheck::LastResult() const {
    return Weather_ == nullptr ? TWeatherResult::NotKnown : Weather_->LastResult();
}

void TModuleWeatherCheck::GoOnWithout() {
    if (Weather_ != nullptr) {
        Weather_->GoOnWithout();
    }
}
