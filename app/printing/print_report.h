#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "astronomy/moon_picture.h"
#include "datastore/clock_format.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "report/prepared_report.h"
#include "report/preview_dialogs.h"
#include "report/report_builder.h"
#include "storeddays/print_choices.h"
#include "storeddays/stored_days.h"

class QWidget;
class TdmQuorvane;
class TOptions;

// What the window shows while a report is made, and how it ends it.
struct TPrintWork {
    // Before the report is made (true) and once it is made or given up
    // (false), before the preview shows: the busy cursor, pages without
    // input.
    std::function<void(bool Busy)> Busy;
    // Told how many days of how many are in the report so far, page by
    // page; false stops it (the program is ending): nothing is shown.
    std::function<bool(int Done, int Total)> Progress;
    // Asked while the preview shows: true closes it (the program is ending).
    std::function<bool()> Ending;
};

// The results page's "Print..." operation: builds the report of every stored
// day, in the order the results page shows (DataModule.Results()), read by a
// walk of its own, with the display forms and "MinorPeaks" of
// Options, and shows it in the report preview, modal over
// Parent, from which the user prints, saves, exports to PDF or loads
// reports. An error while the report is built is shown as an error message
// through Dialogs and nothing is shown.
// Files: the preview's file and print dialogs; null for the real ones.
// Today: the local date and time the report is printed on; empty: the clock.
// Work: what the window shows meanwhile (each part may be empty).
void PrintReport(TdmQuorvane& DataModule, const TOptions& Options, qv::DialogService& Dialogs,
                 const TPrintChoices& Choices, QWidget* Parent,
                 qv::report::TPreviewDialogs* Files = nullptr,
                 const std::function<TDateTime()>& Today = {}, const TPrintWork& Work = {});

// The print form: the report component with the layout of the results
// report, the dataset over tblResults and the moon of each day; it lives for
// one PrintReport. Public for PrintReport and its tests.
class TfrmPrint {
  public:
    using TClock = std::function<TDateTime()>;

    // Today: the current local date and time (the print date). The options
    // are read when the document begins.
    TfrmPrint(TdmQuorvane& DataModule, const TOptions& Options, TClock Today = Now);
    TfrmPrint(const TfrmPrint&) = delete;
    TfrmPrint& operator=(const TfrmPrint&) = delete;

    void SetChoices(const TPrintChoices& Choices);
    // The prepared report; errors of the data module reach the caller.
    qv::report::TPreparedReport Prepare() { return frMain.Prepare(); }

    void frMainBeginDoc();
    std::optional<std::string> frMainGetValue(const std::string& ParName);
    void frMainEnterRect(const std::vector<std::string>& Memo, qv::report::TReportView& View);
    void udsMainFirst();
    void udsMainNext();

    qv::report::TReport frMain;
    qv::report::TUserDataset udsMain;
    // Each day's moon: small, in colour, with the landing mark; its black
    // ground lets the paper through.
    static constexpr TMoonLook kMoon{.Size = TMoonSize::ms32,
                                     .Style = TMoonStyle::msColor,
                                     .Rotation = TRotate::rot_none,
                                     .ShowApollo11 = true,
                                     .Transparent = true};

  private:
    // Fishing: marks by chance for the four periods; hunting: by the hunting
    // rule with the option "MinorPeaks".
    std::optional<std::string> PeriodValue(const std::string& ParName, const TStoredDay& Day);
    // The days in the current order, read as the dataset moves.
    std::optional<TStoredDays::TWalk> Walk_;

    const TOptions& Options_;
    TStoredDays Days_;
    TClock Today_;
    TRatingChoice Choice_;
    TDisplayFormat Format_;
    bool MinorPeaks_ = false;
    std::optional<TStoredDay> Day_;
    // The moon picture of each date drawn so far: the days of many places
    // share their dates, and a report's pages hold one picture per day, so
    // the days of one date share one image (and it is drawn once).
    std::map<TDateTime, QImage> MoonPictures_;
    std::string FDateText;
    std::string FTotalPagesText;
    std::string FTotalDaysText;
    std::string FFishingText;
    std::string FSortingText;
    std::string FHoursText;
};

// The mark of a period's strength: the diamond U+2666, UTF-8.
inline constexpr const char* kPeakMark = "\u2666";
// Count marks one after the other; empty for 0 or less.
std::string PeakMarks(int Count);
// Days a page of the results report; its page count is reckoned with it.
inline constexpr int kDaysPerPage = 8;
