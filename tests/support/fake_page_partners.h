#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/page_partners.h"

namespace qvtest {

// The earth view as the test sets it (there or not, its picture and its
// centre); records what it was asked.
class FakeEarthView final : public TEarthView {
  public:
    bool Active() const override { return active; }
    void SetActive(bool Active) override { activations.push_back(Active); }
    QImage GrabMap() override { return picture; }
    TGEViewPoint GetViewCenter() override { return centre; }
    void GotoKML(const std::string& KML) override { flown.push_back(KML); }
    void GotoPlacemark(const TKML& Placemark) override { placemarks.push_back(Placemark); }
    void ShowLayer(const QString& Layer, bool Visible) override {
        layers.emplace_back(Layer, Visible);
    }

    bool active = false;
    QImage picture;
    TGEViewPoint centre;
    std::vector<bool> activations;
    std::vector<std::string> flown;
    std::vector<TKML> placemarks;
    std::vector<std::pair<QString, bool>> layers;
};

// The place search: the answer the test sets, or the search it plugs in
// (Through); records the queries and runs OnAsk while a query waits.
class FakePlaceSearch final : public TPlaceSearch {
  public:
    bool Configured() const override { return Through == nullptr || Through->Configured(); }
    std::string NotConfiguredNotice(bool ViewShown) override {
        return Through == nullptr ? std::string() : Through->NotConfiguredNotice(ViewShown);
    }
    std::string Search(const std::string& Query, const std::string& Place) override {
        queries.push_back(Query);
        places.push_back(Place);
        if (OnAsk) {
            OnAsk();
        }
        return Through == nullptr ? answer : Through->Search(Query, Place);
    }
    bool Stopped() const override { return Through == nullptr ? stopped : Through->Stopped(); }

    TPlaceSearch* Through = nullptr;
    std::string answer;
    bool stopped = false;
    std::vector<std::string> queries;
    std::vector<std::string> places;  // as the waiting text names them
    std::function<void()> OnAsk;
};

// The weather pages: whether they know a place as the test sets it, or the
// weather module it plugs in (Through); records what was asked and runs
// OnAsk while a check waits.
class FakeWeatherCheck final : public TWeatherCheck {
  public:
    bool Configured() const override { return Through == nullptr || Through->Configured(); }
    std::string NotConfiguredNotice() override {
        return Through == nullptr ? std::string() : Through->NotConfiguredNotice();
    }
    bool CheckLocation(int IDLocation) override {
        checked.push_back(IDLocation);
        if (OnAsk) {
            OnAsk();
        }
        return Through == nullptr ? known : Through->CheckLocation(IDLocation);
    }
    bool CheckCity(int IDLocation, const std::string& City) override {
        cities.push_back(City);
        if (OnAsk) {
            OnAsk();
        }
        return Through == nullptr ? known : Through->CheckCity(IDLocation, City);
    }
    void UpdateWeather(int IDLocation) override {
        updated.push_back(IDLocation);
        if (Through != nullptr) {
            Through->UpdateWeather(IDLocation);
        }
    }
    TWeatherResult LastResult() const override {
        if (Through != nullptr) {
            return Through->LastResult();
        }
        return result ? *result : known ? TWeatherResult::Found : TWeatherResult::NotKnown;
    }
    void GoOnWithout() override {
        ++goneOnWithout;
        if (Through != nullptr) {
            Through->GoOnWithout();
        }
    }

    TWeatherCheck* Through = nullptr;
    bool known = false;
    std::optional<TWeatherResult> result;  // else Found or NotKnown as known says
    std::vector<int> checked;
    std::vector<std::string> cities;
    std::vector<int> updated;
    int goneOnWithout = 0;
    std::function<void()> OnAsk;
};

}  // namespace qvtest
