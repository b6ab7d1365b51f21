#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "web/weather_result.h"

class TdmQuorvane;
class TWeatherCheck;
namespace qv {
class DialogService;
}
namespace Ui {
class TLocationDialog;
}

// What the location dialogs work with: the data module, the dialog service
// and the weather pages' check of a nearest place for a location (none: the
// dialog asks nothing).
struct TLocationDialogContext {
    TdmQuorvane& dm;
    qv::DialogService& Dialogs;
    TWeatherCheck* Weather = nullptr;
    QWidget* Parent = nullptr;
    // False when no weather source is configured: a location without
    // weather then says so and offers no retry.
    bool WeatherConfigured = true;
};

// Shows and edits one stored location: its display name, nearest place, time
// zone and, in the coordinates dialog, latitude and longitude. The
// properties dialog is used while the earth view is embedded (the
// coordinates then come from the view), the coordinates dialog otherwise.
class TLocationDialog : public QDialog {
  public:
    ~TLocationDialog() override;

    // Reads the location into the controls; run before the dialog is shown.
    void LoadLocation();

    // Handlers, run by the controls and by tests.
    void edCityValChange();
    void btnWeatherClick();
    void btnDelClick();
    void btnOKClick();

    Ui::TLocationDialog& Form() { return *ui_; }

    static constexpr const char* kWeatherFound =
        "Weather forecast data was acquired for this location.";
    static constexpr const char* kWeatherMissing =
        "Weather data could not be acquired for this location. Try with a different populated "
        "area near this location.";
    // The pages answered, but with nothing a forecast could be read from (a
    // sign-in page, random bytes): another place would not do better now.
    static constexpr const char* kWeatherUnreadable =
        "The weather pages answered, but no forecast could be read from their answers. Try "
        "Weather Again later, or with a different populated area near this location.";
    static constexpr const char* kWeatherWaiting =
        "Waiting for the weather pages... Esc goes on without them.";

    // While the weather pages are asked, Esc (or the window's close
    // button) goes on without them instead of closing the dialog.
    void reject() override;

  protected:
    TLocationDialog(const TLocationDialogContext& Context, int LocationID, bool IsNew,
                    bool WithCoordinates);

  private:
    void FormCreate();
    // The dialog's height, at its width, for every text to stand whole.
    void FitHeight();
    // The weather line: found, or else why not (Result of the last check).
    void ShowWeather(bool Found, TWeatherResult Result = TWeatherResult::NotKnown);
    // False (after the warning) when the edit's text with the chosen
    // hemisphere letter is no coordinate.
    bool CheckCoordinate(bool Latitude);

    TLocationDialogContext Context_;
    std::unique_ptr<Ui::TLocationDialog> ui_;
    int FLocationID = 0;
    bool FCityEdited = false;
    bool FIsNew = false;
    bool FWithCoordinates = false;
    bool FAsking = false;  // the weather pages are being asked
};

class TfrmLocationProperties final : public TLocationDialog {
  public:
    TfrmLocationProperties(const TLocationDialogContext& Context, int LocationID, bool IsNew)
        : TLocationDialog(Context, LocationID, IsNew, false) {}
};

class TfrmLocationCoordinates final : public TLocationDialog {
  public:
    TfrmLocationCoordinates(const TLocationDialogContext& Context, int LocationID, bool IsNew)
        : TLocationDialog(Context, LocationID, IsNew, true) {}
};

// Open the dialog modally for the location and return its result: 1 when
// the location was saved, 2 otherwise.
int EditLocationProperties(const TLocationDialogContext& Context, int LocationID, bool IsNew);
int EditLocationCoordinates(const TLocationDialogContext& Context, int LocationID, bool IsNew);
