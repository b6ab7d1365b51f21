#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "app/page_host.h"

class QObject;
class TOptions;

namespace Ui {
class TOptionsPage;
}

// The page "Preferences" (the area beside the main window's task band tbOpt): display, start-up and
// hour preferences as check boxes and hour lists, every change stored in the option table at once.
class TOptionsPage : public QWidget {
    Q_OBJECT

  public:
    explicit TOptionsPage(TPageHost& Host, QWidget* Parent = nullptr);
    ~TOptionsPage() override;

    // ---- what the window asks of the page
    // Start-up step "Init options" and the page's sheet: InitOptions, then
    // the sheet "pgOpt" without a change handler.
    void RestoreState(const TOptions& Stored);
    // Into the window's one store at close: the sheet, the start-up switches
    // "AutoGE" and "Upgrade", and every preference once more.
    void StoreState(TOptions& Store) const;
    // Shows the sheet of a task band item (its Tag: 0 General, 1
    // Fishing/Hunting, 2 Times).
    void ShowSheet(int Index);
    // The help topic of the sheet shown; empty for none.
    std::string HelpTopic() const;
    // The start-up switches: connect to the earth view at start, and check
    // for a newer version (set without its click event by the first start's
    // question).
    bool EarthViewAtStart() const;
    bool UpgradeCheckWanted() const;
    void SetUpgradeCheckWanted(bool Wanted);

    // The form's controls by their names (pgOpt, chk24, chkGEAuto, ...).
    Ui::TOptionsPage& Form() { return *ui; }

    // The controls from their keys (defaults where a key is missing): check
    // boxes silently, hour boxes by index; nothing is stored.
    void LoadOptions();
    // Start-up step "Init options", its preference part: LoadOptions, then
    // chk24Click with chk24 as sender, which stores every preference key.
    void InitOptions();

    // Sender chk24: the hour lists change form, keeping every chosen hour.
    // Any sender (nullptr at close): all preference keys are stored, in one
    // transaction; a failure is reported in the status bar and stores none.
    void chk24Click(QObject* Sender);
    // The upgrade check has no site in this installation: its switch is
    // shown disabled and unticked, as no check runs, with Reason beside it.
    // The user's choice is kept apart: UpgradeCheckWanted answers it and the
    // close stores it unchanged, for a build that has a site.
    void ShowUpgradeCheckUnavailable(const std::string& Reason);

  signals:
    // The hour lists changed to the 24-hour (or 12-hour) form: the other
    // hour lists of the program follow.
    void HourFormatChanged(bool Hr24);

  private:
    // Every preference into Store.
    void StorePreferences(TOptions& Store) const;

    // The user's choice of the upgrade check while its switch is unavailable.
    bool UpgradeWanted() const;
    void KeepUpgradeChoice(bool Wanted);

    TPageHost& Host;
    TOptions& Options;
    std::unique_ptr<Ui::TOptionsPage> ui;
    // Set while the upgrade check has no site: the choice the switch stands
    // for, which it does not show.
    std::optional<bool> UpgradeKept_;
};
