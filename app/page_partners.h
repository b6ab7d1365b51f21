#pragma once

#include <QImage>
#include <QString>

#include <string>

#include "earthview/kml.h"
#include "web/weather_result.h"

// The partners a page works with beside its window (TPageHost), each a small
// interface passed in as the host is: the earth view in the locations page's
// map area, the place search and the weather pages. The program binds them
// to the earth-view panel and its modules (app/frame/page_partners.h); a
// page's tests pass fakes.

// The earth view in the locations page's map area.
class TEarthView {
  public:
    virtual ~TEarthView() = default;

    // The view holds the viewer's view: connected and embedded.
    virtual bool Active() const = 0;
    // Connects to the viewer (true), or gives its view back (false).
    virtual void SetActive(bool Active) = 0;
    // The view's picture, 24 bits a pixel.
    virtual QImage GrabMap() = 0;
    virtual TGEViewPoint GetViewCenter() = 0;
    // Flies the view to the place of a place search's KML answer.
    virtual void GotoKML(const std::string& KML) = 0;
    virtual void GotoPlacemark(const TKML& Placemark) = 0;
    // Shows or hides one of the viewer's layers; may throw.
    virtual void ShowLayer(const QString& Layer, bool Visible) = 0;
};

// Finding a place by its name.
class TPlaceSearch {
  public:
    virtual ~TPlaceSearch() = default;

    // Whether the search has a site. Without one the page asks nothing of
    // it and shows the notice in the status bar instead.
    virtual bool Configured() const = 0;
    // The words that say the search has no site and what to do instead
    // (fly the view while it is shown, ViewShown; else type coordinates),
    // every time it is asked; empty while it has one.
    virtual std::string NotConfiguredNotice(bool ViewShown) = 0;
    // The KML answer for a query ("Springfield,Illinois"); empty when nothing
    // was found (a failed request has shown its own message) or the user
    // stopped the wait (Stopped). Place names the place while the search
    // waits ("Springfield, Illinois").
    virtual std::string Search(const std::string& Query, const std::string& Place) = 0;
    // Whether the user stopped the last search's wait before its answer.
    virtual bool Stopped() const = 0;
};

// The weather pages: whether they know a location's place, and its forecast.
class TWeatherCheck {
  public:
    virtual ~TWeatherCheck() = default;

    // Whether a weather page has a site; without one nothing is asked and a
    // location's days are rated without weather.
    virtual bool Configured() const = 0;
    // The words that say there is no weather source, the first time in a
    // run; empty after, and while there is one.
    virtual std::string NotConfiguredNotice() = 0;
    // Whether a weather page knows the new location's place, or the place
    // City (the location dialog's retry). Failures are reported by the check.
    virtual bool CheckLocation(int IDLocation) = 0;
    virtual bool CheckCity(int IDLocation, const std::string& City) = 0;
    // Refreshes the location's stored forecast before a calculation.
    virtual void UpdateWeather(int IDLocation) = 0;
    // What the last check or update came to (found, not known, an answer
    // without a forecast, a failed request, ...), for the caller to say.
    virtual TWeatherResult LastResult() const = 0;
    // While a check waits for the pages: ends it at once, found nothing,
    // without the network message (the user goes on without the weather).
    virtual void GoOnWithout() = 0;
};
