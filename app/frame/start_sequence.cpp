#include "app/frame/start_sequence.h"

#include <QCoreApplication>

#include "app/frame/database_start.h"
#include "app/frame/main_window.h"
#include "app/locations/locations_page.h"
#include "app/results/results_page.h"
#include "app/settings/options_page.h"
#include "app/settings/system_page.h"
#include "datastore/data_module.h"
#include "datastore/options.h"
#include "datastore/result_rows.h"
#include "earthview/ge_install.h"
#include "platform/ascii_text.h"
#include "platform/dialogs.h"
#include "services/log.h"
#include "web/http.h"
#include "web/remote_options.h"
#include "web/site_config.h"
#include "web/upgrade.h"
#include "widgets/app_module.h"
#include "widgets/help.h"

namespace {

// A message box captioned "Quorvane" with Yes and No, always on top.
qv::DialogAnswer AskQuorvane(qv::DialogService& Dialogs, const std::string& Text) {
    qv::Message m;
    m.text = Text;
    m.caption = "Quorvane";
    m.icon = qv::MessageIcon::Question;
    m.buttons = qv::MessageButtons::YesNo;
    m.topmost = true;
    return Dialogs.show(m);
}

}  // namespace

TStartSequence::TStartSequence(TfrmQuorvane6& Window, const TFrameServices& Services,
                               TStartPages Pages)
    : Window_(Window), S(Services), Pages_(Pages) {}

bool TStartSequence::Run() {
    Window_.setWindowTitle(QString::fromStdString(S.dmApp.App.GetTitle("")));
    Log("Build Taskbands");
    BuildTaskbands();
    Log("Build Buttons");
    BuildButtons();
    Log("Build images");
    BuildImages();
    Log("Init Pages");
    InitPages();
    Log("Build Trees");
    BuildTrees();
    Log("Init options");
    InitOptions();
    Log("Init Persistence");
    InitPersistence();
    Log("Init database");
    InitDatabase();

    Window_.SetResultTotal(S.dm.Results().Count());
    HelpInit(S.ProgramDir + "Help", "Quorvane 6 Help");
    Log("Update Results");
    Pages_.Results.ShowFirstResults();

    Log("Check update on first");
    const bool firstStart = !Window_.Options().Get(TBoolOption::HasRun);
    const bool upgradeConfigured = UpgradeConfigured(S.RemoteOpt);
    if (firstStart) {
        AskForUpgradeCheck(upgradeConfigured);
    }
    Window_.show();
    Window_.raise();
    QCoreApplication::processEvents();
    // Where the user's database went is told in a box of its own: the status
    // bar shares its room with the start's other notices and would cut the
    // names of the files.
    if (!S.StartNotice.empty()) {
        S.Dialogs.messageDialog(qv::MessageKind::Information, S.StartNotice);
    }
    // A file the program closed cleanly is checked at the start only in the
    // pages that stay small; a damaged page of the stored days is then met
    // when the start reads them. The user hears of it now, not at the next
    // start, which checks every page and refuses the file.
    if (S.dm.Database() != nullptr && S.dm.Database()->DamageMet()) {
        S.Dialogs.messageDialog(qv::MessageKind::Error, DamagedInSessionText(S.dm));
    }

    // Where events ran, the session may have ended meanwhile: the window
    // has then stored its state and closed, and the start goes no further.
    const auto ending = [this] { return Window_.SessionEnding(); };
    std::string notices;
    if (ending() || CheckUpgrade(firstStart, upgradeConfigured, notices) || ending()) {
        return false;
    }
    CheckViewer(notices);
    if (ending()) {
        return false;
    }
    if (!Window_.Options().Get(TBoolOption::HasRun)) {
        ShowFirstTimeHelp();
        if (ending()) {
            return false;
        }
    }
    Log("Checking GEInstalled");
    Pages_.Locations.OfferEarthView(GEInstalled(S.RemoteOpt), Pages_.Options.EarthViewAtStart());
    Log("pgMainChange");
    Window_.pgMainChange();
    return true;
}

void TStartSequence::BuildTaskbands() {
    // The results page's band is the page's own, built with it.
    Window_.BuildTaskbands();
}

void TStartSequence::BuildButtons() {}

void TStartSequence::BuildImages() {
    // The results page made its 30 rows with itself; they take their height
    // from the panel's width.
    Pages_.Results.ResizeRows();
}

void TStartSequence::InitPages() {
    Pages_.Locations.ShowEarthView(false);
    Window_.HideMonitorPage();
}

void TStartSequence::BuildTrees() {
    Pages_.Locations.LoadTrees();
}

void TStartSequence::InitOptions() {
    const TOptions& o = Window_.Options();
    Pages_.Options.RestoreState(o);
    if (!UpgradeConfigured(S.RemoteOpt)) {
        Pages_.Options.ShowUpgradeCheckUnavailable(kUpgradeNotConfiguredText);
    }

    // A missing key keeps the component's own value.
    THTTP& h = S.HTTP;
    using enum TTextOption;
    h.SetLocalAddr(o.Get(HTTPLocalAddr, h.LocalAddr()));
    h.SetPassword(o.Get(HTTPPassword, h.Password()));
    h.SetProxy(o.Get(HTTPProxy, h.Proxy()));
    h.SetProxyConnection(o.Get(HTTPProxyConnection, h.ProxyConnection()));
    h.SetProxyPassword(o.Get(HTTPProxyPassword, h.ProxyPassword()));
    h.SetProxyPort(o.Get(HTTPProxyPort, h.ProxyPort()));
    h.SetProxyUsername(o.Get(HTTPProxyUserName, h.ProxyUsername()));
    h.SetSocksPassword(o.Get(HTTPSocksPassword, h.SocksPassword()));
    h.SetSocksPort(o.Get(HTTPSocksPort, h.SocksPort()));
    h.SetSocksServer(o.Get(HTTPSocksServer, h.SocksServer()));
    h.SetSocksUsercode(o.Get(HTTPSocksUsercode, h.SocksUsercode()));
    h.SetUsername(o.Get(HTTPUsername, h.Username()));
}

void TStartSequence::InitPersistence() {
    // Each page restores its own controls; "MapDir" is read by the map file
    // dialogs when they open.
    const TOptions& o = Window_.Options();
    Pages_.Results.RestoreState(o);
    Pages_.Locations.RestoreState(o);
    Window_.RestorePage(o.Get(TIntOption::pgMain));
    Pages_.System.RestoreState(o);
    Window_.MarkStateRestored();
}

void TStartSequence::InitDatabase() {
    // The time-zone editor is hooked to its tables and the next new country
    // gets its name; every stored or deleted location refills the results
    // page's location list and the earth view's places.
    Pages_.System.InitDatabase();
    Window_.FollowLocations();
}

void TStartSequence::AskForUpgradeCheck(bool UpgradeConfigured) {
    // Without a site there is nothing to check: not asked.
    if (UpgradeConfigured) {
        const bool yes =
            AskQuorvane(S.Dialogs, "Shall Quorvane check if a newer version is available?") ==
            qv::DialogAnswer::Yes;
        Pages_.Options.SetUpgradeCheckWanted(yes);
    }
}

bool TStartSequence::CheckUpgrade(bool FirstStart, bool UpgradeConfigured, std::string& Notices) {
    Window_.SetExpectedSize(qv::IntegerOr(S.RemoteOpt.GetRemoteOption("DownloadSize"), 5000000));
    Window_.SetStatus("Downloading Upgrade...");
    Window_.SetProgress(0);
    Window_.SetBusyCursor(true);
    Window_.EnablePages(false);
    bool upgraded = false;
    if (UpgradeConfigured && Pages_.Options.UpgradeCheckWanted()) {
        TUpgradeContext context{S.RemoteOpt, S.HTTP, S.Dialogs, S.Launcher};
        context.AppDir = S.ProgramDir;
        upgraded = ExecuteUpgrade(context, [this](THTTP&) { Window_.DownloadProgress(); });
    }
    Window_.SetBusyCursor(false);
    if (upgraded) {
        // The installer replaces this program: refresh the remote options
        // and end without the exit question or storing anything.
        S.RemoteOpt.DownloadOptions();
        Window_.EndForUpgrade();
        return true;
    }
    Window_.SetStatus("Idle.");
    // What the start cannot do for want of a site is said in the log and the
    // status bar, in place of a question or a network message.
    if (!UpgradeConfigured && (FirstStart || Pages_.Options.UpgradeCheckWanted())) {
        Log(kUpgradeNotConfiguredText);
        Notices += (Notices.empty() ? "" : " ") + std::string(kUpgradeNotConfiguredText);
    }
    if (!Notices.empty()) {
        Window_.SetStatus(Notices);
    }
    Window_.SetProgress(0);
    Window_.EnablePages(true);
    QCoreApplication::processEvents();
    return false;
}

void TStartSequence::CheckViewer(const std::string& Notices) {
    TGEInstallContext install{S.RemoteOpt, S.HTTP, S.Dialogs, S.Launcher};
    install.AppDir = S.ProgramDir;
    TfrmQuorvane6& w = Window_;
    // A second notice joins the first rather than hiding it.
    const auto status = [&w, &Notices](const std::string& Text) {
        w.SetStatus(Text == kGEDownloadNotConfiguredText && !Notices.empty() ? Notices + " " + Text
                                                                             : Text);
    };
    const TGEStartHost host{.SetStatus = status,
                            .SetProgress = [&w](int Percent) { w.SetProgress(Percent); },
                            .EnablePages = [&w](bool Enabled) { w.EnablePages(Enabled); },
                            .SetBusyCursor = [&w](bool Busy) { w.SetBusyCursor(Busy); },
                            .SetExpectedSize = [&w](int Bytes) { w.SetExpectedSize(Bytes); },
                            .DownloadProgress = [&w](THTTP&) { w.DownloadProgress(); }};
    CheckGEAtStart(install, host);  // "Checking GE"
}

void TStartSequence::ShowFirstTimeHelp() {
    Log("Showing first time help");
    Window_.Options().Set(TBoolOption::HasRun, true);
    Window_.ShowLocationsPage();
    if (AskQuorvane(S.Dialogs,
                    "If this is the first time you use Quorvane, you may want to look at the "
                    "\"Quick Start\" topic in Help.\r\nOpen \"Quick Start\" now?") ==
        qv::DialogAnswer::Yes) {
        Window_.ShowHelp("QuickStart.html");
    }
}
