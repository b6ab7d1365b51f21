#pragma once

#include <QWidget>

#include <memory>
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
    // shown disabled with Reason beside it, and keeps the value it has, so
    // that the close stores the user's choice unchanged.
    void ShowUpgradeCheckUnavailable(const std::string& Reason);
    // A click on an item of the task band beside the page (its Tag).
    void tbOptItemClick(int Tag);

  signals:
    // The hour lists changed to the 24-hour (or 12-hour) form: the other
    // hour lists of the program follow.
    void HourFormatChanged(bool Hr24);

  private:
    TPageHost& Host;
    TOptions& Options;
    std::unique_ptr<Ui::TOptionsPage> ui;
};
