#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "astronomy/moon_picture.h"
#include "datastore/clock_format.h"
#include "platform/datetime.h"
#include "report/prepared_report.h"
#include "report/preview_dialogs.h"
#include "report/report_builder.h"
#include "report/report_pages.h"
#include "storeddays/print_choices.h"
#include "storeddays/stored_days.h"

class QWidget;
class TdmQuorvane;
class TOptions;
class TPageHost;

// The results page's "Print..." operation: the report of every stored day,
// in the order the results page shows (DataModule.Results()), with the
// display forms and "MinorPeaks" of the host's options, shown in the report
// preview, modal over Parent, from which the user prints, saves, exports to
// PDF or loads reports. The report is begun and its first page made as long
// work of the host; the preview then makes each page as it shows it, from
// that page's days read by their position in the order, and prints, saves
// and exports them one at a time as long work of the host. The program's
// end stops the report before the preview or closes the preview. An error
// while the report is begun is shown as an error message through the host's
// dialogs and nothing is shown.
// Files: the preview's file and print dialogs; null for the real ones.
// Today: the local date and time the report is printed on; empty: the clock.
void PrintReport(TPageHost& Host, const TPrintChoices& Choices, QWidget* Parent,
                 qv::report::TPreviewDialogs* Files = nullptr,
                 const std::function<TDateTime()>& Today = {});

// The print form: the report component with the layout of the results
// report, the dataset over the stored days and the moon of each day; it lives for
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
    // The report's pages, made as they are asked for from the rows they
    // show; they refer to this form. Errors of the data module reach the
    // caller.
    std::unique_ptr<qv::report::TReportPages> BeginDoc() { return frMain.BeginDoc(); }
    // The whole report at once.
    qv::report::TPreparedReport Prepare() { return frMain.Prepare(); }

    void frMainBeginDoc();
    std::optional<std::string> frMainGetValue(const std::string& ParName);
    void frMainEnterRect(const std::vector<std::string>& Memo, qv::report::TReportView& View);
    void udsMainFirst();
    void udsMainNext();
    // To row Row of the current order, the first of Count that a page shows.
    void udsMainSeek(int Row, int Count);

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
    // The day of the dataset's row among the days read, if any.
    void ShowRow();

    const TOptions& Options_;
    TStoredDays Days_;
    TClock Today_;
    TRatingChoice Choice_;
    TDisplayFormat Format_;
    bool MinorPeaks_ = false;
    // The days of the page being made: those of the rows from WindowFirst_
    // on, and the dataset's row among them (null past the last row).
    std::vector<TStoredDay> Window_;
    int WindowFirst_ = 0;
    int Row_ = 0;
    const TStoredDay* Day_ = nullptr;
    // The moon picture of each date drawn so far: the days of many places
    // share their dates, so the days of one date share one image, drawn
    // once, which a PDF also holds once. Up to kMoonPictures of them are
    // kept (some 8 MB, five years of dates); past that they are drawn anew.
    static constexpr std::size_t kMoonPictures = 2048;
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
