/*
 * The Preferences page ties check boxes and hour boxes to stored options through tables of
 * pointers to members of the generated form, so loading, wiring and storing each loop over a table
 * instead of naming every control. Every click or hour choice goes to chk24Click, which rebuilds
 * the hour lists only when the sender is chk24 and always stores the preferences in one
 * Options.Store call. The start-up switches are loaded and wired with the check boxes but are
 * written only by StoreState. While the upgrade check is unavailable, UpgradeKept_ holds the
 * user's choice and the switch stays unticked.
 */
#include "app/settings/options_page.h"

#include <QTabBar>

#include <algorithm>
#include <array>

#include "datastore/options.h"
#include "ui_options_page.h"
#include "widgets/control_helpers.h"
#include "widgets/hour_lists.h"

namespace {

// Box is a pointer to a member of the form, so (*ui).*Box gives this page's own check box.
struct TBoolPreference {
    TBoolOption Option;
    QCheckBox* Ui::TOptionsPage::*Box;
};

struct THourPreference {
    TIntOption Option;
    QComboBox* Ui::TOptionsPage::*Box;
    bool Morning;  // a midnight-to-noon list, else noon-to-midnight
};

// In the order they are stored; the defaults are the start's (option_table.h).
constexpr std::array<TBoolPreference, 9> kBoolPreferences{{
    {TBoolOption::Hr24, &Ui::TOptionsPage::chk24},
    {TBoolOption::Miles, &Ui::TOptionsPage::chkMiles},
    {TBoolOption::Background, &Ui::TOptionsPage::chkBackground},
    {TBoolOption::Grid, &Ui::TOptionsPage::chkGrid},
    {TBoolOption::ConfirmExit, &Ui::TOptionsPage::chkConfirmExit},
    {TBoolOption::EUDate, &Ui::TOptionsPage::chkEU},
    {TBoolOption::MoonTimes, &Ui::TOptionsPage::chkMoonTimes},
    {TBoolOption::NightPeaks, &Ui::TOptionsPage::chkNight},
    {TBoolOption::MinorPeaks, &Ui::TOptionsPage::chkMinor},
}};

// Morning picks between the midnight-to-noon and noon-to-midnight lists in the constructor and in
// chk24Click.
constexpr std::array<THourPreference, 8> kHourPreferences{{
    {TIntOption::WrkAM, &Ui::TOptionsPage::cbWorkDayAM, true},
    {TIntOption::WrkAMTill, &Ui::TOptionsPage::cbWorkdayAMTill, true},
    {TIntOption::WrkPM, &Ui::TOptionsPage::cbWorkDayPM, false},
    {TIntOption::WrkPMTill, &Ui::TOptionsPage::cbWorkdayPMTill, false},
    {TIntOption::HDAM, &Ui::TOptionsPage::cbHolidayAM, true},
    {TIntOption::HDAMTill, &Ui::TOptionsPage::cbHolidayAMTill, true},
    {TIntOption::HDPM, &Ui::TOptionsPage::cbHolidayPM, false},
    {TIntOption::HDPMTill, &Ui::TOptionsPage::cbHolidayPMTill, false},
}};

// Stored only when the window closes; loaded with the others.
constexpr std::array<TBoolPreference, 2> kStartupSwitches{{
    {TBoolOption::AutoGE, &Ui::TOptionsPage::chkGEAuto},
    {TBoolOption::Upgrade, &Ui::TOptionsPage::chkUpgrade},
}};

// Walks the stored preferences, then the start-up switches; StorePreferences walks only
// kBoolPreferences, so the switches are never written by a click.
template <typename Action>
void ForEachCheckBox(const Action& Do) {
    for (const TBoolPreference& p : kBoolPreferences) {
        Do(p);
    }
    for (const TBoolPreference& p : kStartupSwitches) {
        Do(p);
    }
}

}  // namespace

TOptionsPage::TOptionsPage(TPageHost& PageHost, QWidget* Parent)
    : QWidget(Parent),
      Host(PageHost),
      Options(PageHost.Options()),
      ui(std::make_unique<Ui::TOptionsPage>()) {
    ui->setupUi(this);
    // Sheets are chosen only through ShowSheet and RestoreState.
    ui->pgOpt->tabBar()->hide();

    const THourLists& lists = HourLists();
    for (const THourPreference& p : kHourPreferences) {
        QComboBox* box = (*ui).*p.Box;
        // The 12-hour form first; InitOptions replaces it according to chk24.
        ReplaceItems(box, p.Morning ? lists.HourList12AM : lists.HourList12PM);
        // The box itself is the sender, so a choice stores the preferences without rebuilding any
        // list.
        connect(box, &QComboBox::activated, this, [this, box] { chk24Click(box); });
    }
    ForEachCheckBox([this](const TBoolPreference& p) {
        QCheckBox* box = (*ui).*p.Box;
        connect(box, &QCheckBox::clicked, this, [this, box] { chk24Click(box); });
    });
}

TOptionsPage::~TOptionsPage() = default;

void TOptionsPage::InitOptions() {
    LoadOptions();
    // With chk24 as sender the hour lists take chk24's form, HourFormatChanged is emitted, and
    // then every preference is stored.
    chk24Click(ui->chk24);
}

void TOptionsPage::LoadOptions() {
    ForEachCheckBox([this](const TBoolPreference& p) {
        SetCheckedSilently((*ui).*p.Box, Options.Get(p.Option, TOptionSite::Start));
    });
    // While the switch is unavailable, loading has just set it from the stored key; that value
    // becomes the kept choice and the box is unticked again.
    if (UpgradeKept_) {
        KeepUpgradeChoice(ui->chkUpgrade->isChecked());
    }
    for (const THourPreference& p : kHourPreferences) {
        // An index outside the list leaves the box without a selection.
        QComboBox* box = (*ui).*p.Box;
        const int index = Options.Get(p.Option, TOptionSite::Start);
        // For example, a stored 14 in a box of 12 hours selects nothing.
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    }
}

void TOptionsPage::chk24Click(QObject* Sender) {
    if (Sender == ui->chk24) {
        const THourLists& lists = HourLists();
        const bool hr24 = ui->chk24->isChecked();
        for (const THourPreference& p : kHourPreferences) {
            // chk24's state picks the 24-hour or 12-hour form of each box's half of the day.
            const std::string& list = p.Morning ? (hr24 ? lists.HourList24AM : lists.HourList12AM)
                                                : (hr24 ? lists.HourList24PM : lists.HourList12PM);
            ReplaceItems((*ui).*p.Box, list);
        }
        emit HourFormatChanged(hr24);
    }
    try {
        // StorePreferences runs inside the store's transaction; an exception is only reported in
        // the status bar.
        Options.Store([this](TOptions& Store) { StorePreferences(Store); });
    } catch (const std::exception& e) {
        Host.SetStatus(std::string("The preferences could not be stored: ") + e.what());
    }
}

void TOptionsPage::StorePreferences(TOptions& Store) const {
    for (const TBoolPreference& p : kBoolPreferences) {
        Store.Set(p.Option, ((*ui).*p.Box)->isChecked());
    }
    for (const THourPreference& p : kHourPreferences) {
        Store.Set(p.Option, ((*ui).*p.Box)->currentIndex());
    }
}

void TOptionsPage::RestoreState(const TOptions& Stored) {
    // Stored is read only for the sheet index; the preferences come from the page's own option
    // table.
    InitOptions();
    // A damaged index shows a real sheet; no change handler runs.
    const QSignalBlocker quiet(ui->pgOpt);
    ui->pgOpt->setCurrentIndex(
        std::clamp(Stored.Get(TIntOption::pgOpt), 0, ui->pgOpt->count() - 1));
}

void TOptionsPage::StoreState(TOptions& Store) const {
    Store.Set(TIntOption::pgOpt, ui->pgOpt->currentIndex());
    Store.Set(TBoolOption::AutoGE, ui->chkGEAuto->isChecked());
    // The kept choice when one is held, not the unticked box.
    Store.Set(TBoolOption::Upgrade, UpgradeWanted());
    StorePreferences(Store);
}

void TOptionsPage::ShowSheet(int Index) {
    ui->pgOpt->setCurrentIndex(Index);
}

std::string TOptionsPage::HelpTopic() const {
    static const char* const topics[] = {"GeneralSettings.html", "FishingAndHunting.html",
                                         "Times.html"};
    const int sheet = ui->pgOpt->currentIndex();
    // Any index outside 0 to 2, including -1, gives an empty topic.
    return sheet >= 0 && sheet < 3 ? topics[sheet] : "";
}

bool TOptionsPage::EarthViewAtStart() const {
    return ui->chkGEAuto->isChecked();
}

bool TOptionsPage::UpgradeCheckWanted() const {
    return UpgradeWanted();
}

void TOptionsPage::SetUpgradeCheckWanted(bool Wanted) {
    if (UpgradeKept_) {
        KeepUpgradeChoice(Wanted);
    } else {
        SetCheckedSilently(ui->chkUpgrade, Wanted);
    }
}

bool TOptionsPage::UpgradeWanted() const {
    // With no kept choice, the switch's own tick is the answer.
    return UpgradeKept_.value_or(ui->chkUpgrade->isChecked());
}

void TOptionsPage::KeepUpgradeChoice(bool Wanted) {
    UpgradeKept_ = Wanted;
    // Unticked without a click event, so chk24Click does not run.
    SetCheckedSilently(ui->chkUpgrade, false);
}

void TOptionsPage::ShowUpgradeCheckUnavailable(const std::string& Reason) {
    const QString reason = QString::fromStdString(Reason);
    // Only the first call keeps the box's tick; later calls leave the kept choice as it is.
    if (!UpgradeKept_) {
        KeepUpgradeChoice(ui->chkUpgrade->isChecked());
    }
    ui->chkUpgrade->setEnabled(false);
    ui->chkUpgrade->setToolTip(reason);
    ui->labUpgradeNotConfigured->setText(reason);
    ui->labUpgradeNotConfigured->setVisible(true);
}
