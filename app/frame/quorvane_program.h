#pragma once

#include <functional>
#include <memory>
#include <string>

#include "earthview/ge_panel.h"
#include "platform/datetime.h"
#include "web/remote_options.h"
#include "web/weather.h"

class QScreen;
class TdmApp;
class TdmGESearch;
class TdmQuorvane;
class TdmRemoteOpt;
class TdmWeather;
class TfrmQuorvane6;
class THTTP;
class TQuorvaneWeatherData;
namespace qv {
class DialogService;
class Launcher;
}  // namespace qv

// What the program is made with from outside: its folder, the dialog
// service and the launcher. The rest has the program's own defaults; tests
// point the web sites at their loopback servers and may fix the clock.
struct TProgramParts {
    TProgramParts(std::string Folder, qv::DialogService& DialogService, qv::Launcher& Starter)
        : ProgramDir(std::move(Folder)), Dialogs(DialogService), Launcher(Starter) {}

    std::string ProgramDir;  // with its trailing separator
    qv::DialogService& Dialogs;
    qv::Launcher& Launcher;
    TRemoteSites Sites;          // the sites the build was configured with
    TWeatherPages WeatherPages;  // likewise
    // The local date and time now; empty: the clock.
    std::function<TDateTime()> Now;
    // The earth viewer; empty: the one installed for the user, looked up at
    // every connection.
    TKHInterface::TConnector Viewer;
    // The delivered database the program's own is made from when it has
    // none; empty: the one beside the running program.
    std::string DeliveredDatabase;
    // The program folder of an earlier build whose database is carried over
    // when the program folder has none; empty: none.
    std::string EarlierProgramDir;
    TGEPanelIntervals PanelIntervals;
};

// The main program as a user starts it: the HTTP module, then each after
// its log line the remote options, the application module, the data
// module, the place search, the weather module and the main window with its
// pages and the earth-view panel. A module that fails to start is reported
// in the error box and the others are made all the same; without the
// remote options or the application module there is no window. A database
// that cannot be made or opened gives its one message and nothing more is
// made: no window. The program entry and the whole-program tests make it alike.
class TQuorvaneProgram {
  public:
    explicit TQuorvaneProgram(TProgramParts Parts);
    ~TQuorvaneProgram();
    TQuorvaneProgram(const TQuorvaneProgram&) = delete;
    TQuorvaneProgram& operator=(const TQuorvaneProgram&) = delete;

    // False when the window could not be made (the reason was shown).
    bool Created() const { return Form_ != nullptr; }
    TfrmQuorvane6& Form() { return *Form_; }
    TdmQuorvane& dm() { return *dm_; }
    THTTP& HTTP() { return *HTTP_; }
    TdmRemoteOpt& RemoteOpt() { return *RemoteOpt_; }

    // Shows the window at its own size, or smaller when the screen's
    // working area is, centred on Screen (the window's screen when none):
    // wholly on the screen.
    void Show(QScreen* Screen = nullptr);

  private:
    TProgramParts Parts_;
    std::unique_ptr<THTTP> HTTP_;
    std::unique_ptr<TdmRemoteOpt> RemoteOpt_;
    std::unique_ptr<TdmApp> App_;
    std::unique_ptr<TdmQuorvane> dm_;
    std::unique_ptr<TdmGESearch> Search_;
    std::unique_ptr<TQuorvaneWeatherData> WeatherData_;
    std::unique_ptr<TdmWeather> Weather_;
    std::unique_ptr<TfrmQuorvane6> Form_;
};
