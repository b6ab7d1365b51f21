#include "quorvane_program.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <exception>
#include <optional>

#include "database_start.h"
#include "datastore/data_module.h"
#include "datastore/program_database.h"
#include "main_window.h"
#include "platform/dialogs.h"
#include "services/log.h"
#include "services/program_paths.h"
#include "web/http.h"
#include "web/place_search.h"
#include "web/weather_data.h"
#include "widgets/app_module.h"

namespace {

// Creates one module after its log line. A module that fails to start is
// reported in the error box and the start goes on with the others.
template <typename Make>
void Create(const char* LogLine, qv::DialogService& Dialogs, Make&& MakeIt) {
    Log(LogLine);
    try {
        MakeIt();
    } catch (const std::exception& e) {
        Dialogs.messageDialog(qv::MessageKind::Error, e.what());
    }
}

}  // namespace

TQuorvaneProgram::TQuorvaneProgram(TProgramParts Parts) : Parts_(std::move(Parts)) {
    qv::DialogService& dialogs = Parts_.Dialogs;
    HTTP_ = std::make_unique<THTTP>(dialogs, "Quorvane 6");
    Create("Creating RemoteOpt", dialogs, [&] {
        RemoteOpt_ = std::make_unique<TdmRemoteOpt>(*HTTP_, Parts_.ProgramDir, Parts_.Sites);
    });
    Create("Creating dmApp", dialogs, [&] { App_ = std::make_unique<TdmApp>(); });
    // Without its database the program cannot work: one message, and no
    // window is made.
    Log("Creating dm");
    const std::optional<std::string> carried =
        CarryOverEarlierDatabase(Parts_.ProgramDir, Parts_.EarlierProgramDir, dialogs);
    if (!carried) {
        return;
    }
    dm_ = StartDataModule(Parts_.ProgramDir,
                          Parts_.DeliveredDatabase.empty()
                              ? AppDirOf(RunningProgramPath(), true) + kDeliveredDatabaseFile
                              : Parts_.DeliveredDatabase,
                          dialogs, Parts_.Now);
    if (!dm_) {
        return;
    }
    Create("Creating Search", dialogs, [&] {
        if (RemoteOpt_) {
            Search_ = std::make_unique<TdmGESearch>(*RemoteOpt_, *HTTP_);
        }
    });
    Create("Creating Weather", dialogs, [&] {
        if (!dm_) {
            return;
        }
        WeatherData_ = std::make_unique<TQuorvaneWeatherData>(*dm_);
        Weather_ = std::make_unique<TdmWeather>(*WeatherData_, *HTTP_, Parts_.WeatherPages,
                                                Parts_.Now, PutWeatherPageOnClipboard);
    });
    if (!RemoteOpt_ || !App_ || !dm_) {
        // Without these the window has nothing to work with; the error was shown.
        return;
    }
    Create("Creating Form", dialogs, [&] {
        Form_ = std::make_unique<TfrmQuorvane6>(
            TFrameServices{*dm_, dialogs, *HTTP_, *RemoteOpt_, Parts_.Launcher, *App_,
                           Parts_.ProgramDir, Weather_.get(), Search_.get(), Parts_.Viewer,
                           Parts_.PanelIntervals, Parts_.Now, *carried});
    });
    // The period dialog is the results page's, made at its first use.
    Log("Creating Per");
}

TQuorvaneProgram::~TQuorvaneProgram() {
    // The window goes first: it works with every module.
    Form_.reset();
}

void TQuorvaneProgram::Show(QScreen* Screen) {
    TfrmQuorvane6& form = *Form_;
    if (Screen != nullptr) {
        form.setScreen(Screen);
    }
    const QScreen* screen = Screen != nullptr ? Screen : form.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        form.show();
        return;
    }
    const QRect area = screen->availableGeometry();
    form.resize(std::min(TfrmQuorvane6::kWidth, area.width()),
                std::min(TfrmQuorvane6::kHeight, area.height()));
    QRect placed(QPoint(0, 0), form.size());
    placed.moveCenter(area.center());
    form.move(placed.topLeft());
    form.show();
    // The frame is known once the window is shown: the whole of it, title
    // bar included, goes onto the working area.
    const QRect frame = form.frameGeometry();
    if (!area.contains(frame)) {
        const QMargins margins(
            form.geometry().left() - frame.left(), form.geometry().top() - frame.top(),
            frame.right() - form.geometry().right(), frame.bottom() - form.geometry().bottom());
        form.resize(form.size().boundedTo(area.size().shrunkBy(margins)));
        QRect whole(QPoint(0, 0), form.size().grownBy(margins));
        whole.moveCenter(area.center());
        form.move(whole.topLeft());
    }
}
