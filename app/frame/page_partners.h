#pragma once

#include "app/page_partners.h"

class TdmGESearch;
class TdmWeather;
class TGEPanel;

// The program's partners of its pages: the earth-view panel, the place
// search and the weather module behind the pages' interfaces. A module that
// failed to start (none) asks nothing and finds nothing, as if it had no
// answer; the pages then behave as with a search or weather page that knows
// no place.

class TPanelEarthView final : public TEarthView {
  public:
    explicit TPanelEarthView(TGEPanel& Panel) : Panel_(Panel) {}

    bool Active() const override;
    void SetActive(bool Active) override;
    QImage GrabMap() override;
    TGEViewPoint GetViewCenter() override;
    void GotoKML(const std::string& KML) override;
    void GotoPlacemark(const TKML& Placemark) override;
    void ShowLayer(const QString& Layer, bool Visible) override;

  private:
    TGEPanel& Panel_;
};

class TModulePlaceSearch final : public TPlaceSearch {
  public:
    explicit TModulePlaceSearch(TdmGESearch* Search) : Search_(Search) {}

    bool Configured() const override;
    std::string NotConfiguredNotice(bool ViewShown) override;
    std::string Search(const std::string& Query, const std::string& Place) override;
    bool Stopped() const override;

  private:
    TdmGESearch* Search_;
};

class TModuleWeatherCheck final : public TWeatherCheck {
  public:
    explicit TModuleWeatherCheck(TdmWeather* Weather) : Weather_(Weather) {}

    bool Configured() const override;
    std::string NotConfiguredNotice() override;
    bool CheckLocation(int IDLocation) override;
    bool CheckCity(int IDLocation, const std::string& City) override;
    void UpdateWeather(int IDLocation) override;
    TWeatherResult LastResult() const override;
    void GoOnWithout() override;

  private:
    TdmWeather* Weather_;
};
