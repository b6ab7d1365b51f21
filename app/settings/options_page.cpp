#include "app/settings/options_page.h"

#include <QTabBar>

#include <array>

#include "datastore/data_module.h"
#include "ui_options_page.h"
#include "widgets/control_helpers.h"
#include "widgets/hour_lists.h"

namespace {

struct TBoolPreference {
    const char* Key;
    QCheckBox* Ui::TOptionsPage::*Box;
    bool Default;
};

struct THourPreference {
    const char* Key;
    QComboBox* Ui::TOptionsPage::*Box;
    int Default;
    bool Morning;  // a midnight-to-noon list, else noon-to-midnight
};

// In the order they are stored.
constexpr std::array<TBoolPreference, 9> kBoolPreferences{{
    {"Hr24", &Ui::TOptionsPage::chk24, false},
    {"Miles", &Ui::TOptionsPage::chkMiles, true},
    {"Background", &Ui::TOptionsPage::chkBackground, true},
    {"Grid", &Ui::TOptionsPage::chkGrid, false},
    {"ConfirmExit", &Ui::TOptionsPage::chkConfirmExit, true},
    {"EUDate", &Ui::TOptionsPage::chkEU, false},
    {"MoonTimes", &Ui::TOptionsPage::chkMoonTimes, false},
    {"NightPeaks", &Ui::TOptionsPage::chkNight, false},
    {"MinorPeaks", &Ui::TOptionsPage::chkMinor, false},
}};

constexpr std::array<THourPreference, 8> kHourPreferences{{
    {"WrkAM", &Ui::TOptionsPage::cbWorkDayAM, 6, true},
    {"WrkAMTill", &Ui::TOptionsPage::cbWorkdayAMTill, 7, true},
    {"WrkPM", &Ui::TOptionsPage::cbWorkDayPM, 6, false},
    {"WrkPMTill", &Ui::TOptionsPage::cbWorkdayPMTill, 9, false},
    {"HDAM", &Ui::TOptionsPage::cbHolidayAM, 10, true},
    {"HDAMTill", &Ui::TOptionsPage::cbHolidayAMTill, 12, true},
    {"HDPM", &Ui::TOptionsPage::cbHolidayPM, 0, false},
    {"HDPMTill", &Ui::TOptionsPage::cbHolidayPMTill, 10, false},
}};

// Stored only when the window closes; loaded with the others.
constexpr std::array<TBoolPreference, 2> kStartupSwitches{{
    {"AutoGE", &Ui::TOptionsPage::chkGEAuto, true},
    {"Upgrade", &Ui::TOptionsPage::chkUpgrade, true},
}};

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
      dm(PageHost.DataModule()),
      ui(std::make_unique<Ui::TOptionsPage>()) {
    ui->setupUi(this);
    ui->pgOpt->tabBar()->hide();

    const THourLists& lists = HourLists();
    for (const THourPreference& p : kHourPreferences) {
        QComboBox* box = (*ui).*p.Box;
        ReplaceItems(box, p.Morning ? lists.HourList12AM : lists.HourList12PM);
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
    chk24Click(ui->chk24);
}

void TOptionsPage::LoadOptions() {
    ForEachCheckBox([this](const TBoolPreference& p) {
        SetCheckedSilently((*ui).*p.Box, dm.GetOptBool(p.Key, p.Default));
    });
    for (const THourPreference& p : kHourPreferences) {
        // An index outside the list leaves the box without a selection.
        QComboBox* box = (*ui).*p.Box;
        const int index = dm.GetOptInt(p.Key, p.Default);
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    }
}

void TOptionsPage::chk24Click(QObject* Sender) {
    if (Sender == ui->chk24) {
        const THourLists& lists = HourLists();
        const bool hr24 = ui->chk24->isChecked();
        for (const THourPreference& p : kHourPreferences) {
            const std::string& list = p.Morning ? (hr24 ? lists.HourList24AM : lists.HourList12AM)
                                                : (hr24 ? lists.HourList24PM : lists.HourList12PM);
            ReplaceItems((*ui).*p.Box, list);
        }
        emit HourFormatChanged(hr24);
    }
    try {
        dm.StoreOptions([this](TdmQuorvane& Module) {
            for (const TBoolPreference& p : kBoolPreferences) {
                Module.SetOptBool(p.Key, ((*ui).*p.Box)->isChecked());
            }
            for (const THourPreference& p : kHourPreferences) {
                Module.SetOptInt(p.Key, ((*ui).*p.Box)->currentIndex());
            }
        });
    } catch (const std::exception& e) {
        Host.SetStatus(std::string("The preferences could not be stored: ") + e.what());
    }
}

void TOptionsPage::tbOptItemClick(int Tag) {
    ui->pgOpt->setCurrentIndex(Tag);
}
