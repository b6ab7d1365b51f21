/*
 * Feeds the results report from the stored days and shows it in a preview. TfrmPrint wires the
 * report component's hooks to its own methods: at the document's begin it reads the options and
 * counts the days, the dataset hooks read a page's days in windows by their position, the value
 * hook answers each bracketed variable of the layout, and the rect hook gives each day its moon
 * picture. PrintReport makes the form, begins the document and its first page as long work, then
 * runs the preview modally with a timer that closes it when the program ends.
 */
#include "app/printing/print_report.h"

#include <algorithm>

#include <QTimer>

#include "app/long_work.h"
#include "app/page_host.h"
#include "datastore/data_module.h"
#include "datastore/options.h"
#include "platform/exception.h"
#include "platform/table.h"
#include "print_layout.h"
#include "report/preview_work.h"
#include "report/report_preview.h"
#include "services/app_info.h"
#include "vocabulary/display_names.h"

// Appends the multi-byte mark Count times; for 0 or a negative Count the loop never runs, so the
// result is empty.
std::string PeakMarks(int Count) {
    std::string marks;
    for (int i = 0; i < Count; ++i) {
        marks += kPeakMark;
    }
    return marks;
}

TfrmPrint::TfrmPrint(TdmQuorvane& DataModule, const TOptions& Options, TClock Today)
    : Options_(Options), Days_(DataModule), Today_(std::move(Today)) {
    frMain.Layout = ResultsReportLayout();
    frMain.Dataset = &udsMain;
    // The hooks capture this, so the form must outlive the report and the pages it begins;
    // PrintReport keeps the form on its stack until the preview has closed.
    frMain.OnBeginDoc = [this] { frMainBeginDoc(); };
    frMain.OnGetValue = [this](const std::string& Name) { return frMainGetValue(Name); };
    frMain.OnEnterRect = [this](const std::vector<std::string>& Memo,
                                qv::report::TReportView& View) { frMainEnterRect(Memo, View); };
    udsMain.OnFirst = [this] { udsMainFirst(); };
    udsMain.OnNext = [this] { udsMainNext(); };
    udsMain.OnSeek = [this](int Row, int Count) { udsMainSeek(Row, Count); };
}

void TfrmPrint::SetChoices(const TPrintChoices& Choices) {
    Choice_ = TRatingChoice::FromItems(Choices.FishingIndex, Choices.HoursIndex, Choices.Weather);
    FFishingText = Choices.FishingText;
    FHoursText = Choices.HoursText;
    FSortingText = Choices.SortingText;
}

void TfrmPrint::frMainBeginDoc() {
    frMain.Title = TAppInfo().GetTitle("") + " Report";
    Format_ = Options_.DisplayFormat();
    MinorPeaks_ = Options_.Get(TBoolOption::MinorPeaks, TOptionSite::Report);
    FDateText = Format_.Date(Today_());
    // With the rule below, 17 days give (17 + 7) / 8 = 3 pages, and 0 days give 0, which is raised
    // to 1.
    const int n = Days_.Count();
    // The report holds eight days a page, and at least the one page that
    // carries title, header and footer.
    FTotalPagesText = std::to_string(std::max(1, (n + kDaysPerPage - 1) / kDaysPerPage));
    FTotalDaysText = n == 1 ? "1 Day Shown" : std::to_string(n) + " Days Shown";
    udsMain.RangeEndCount = n;
}

std::optional<std::string> TfrmPrint::frMainGetValue(const std::string& ParName) {
    // The document-wide variables come first and are answered even without a current day;
    // everything after them needs Day_.
    if (ParName == "vRepKind") {
        return "Velmora " + TAppInfo().GetTitle("") + " " + FFishingText + " Report";
    }
    if (ParName == "vDateTime") {
        return FDateText;
    }
    if (ParName == "vTotalDays") {
        return FTotalDaysText;
    }
    if (ParName == "vTotalPages") {
        return FTotalPagesText;
    }
    if (ParName == "vSortMode") {
        return "Options: " + FHoursText + "; " + FSortingText + ";";
    }
    if (!Day_) {
        return std::nullopt;  // the day variables have no value outside a day
    }
    const TStoredDay& d = *Day_;
    if (ParName == "vDate") {
        return d.DateText(Format_);
    }
    if (ParName == "vLocation") {
        return d.LocationName;
    }
    if (ParName == "vMoonPhase") {
        return d.PhaseName() + " moon,";
    }
    if (ParName == "vEval") {
        return d.ChanceName() + " day";
    }
    if (ParName == "vWeather") {
        // The weather line is filled only when the weather choice is 2; otherwise it is an empty
        // string, so the line prints blank.
        return Choice_.Weather == 2 ? "Weather: " + d.WeatherName : std::string();
    }
    if (ParName == "vSR" || ParName == "vSS") {
        // A day without sunrise and sunset says beside both whether the sun
        // stays up.
        switch (d.Sun()) {
            case TSunDay::UpAllDay:
                return std::string("up all day");
            case TSunDay::DownAllDay:
                return std::string("down all day");
            case TSunDay::RisesOrSets:
                break;
        }
        return Format_.Time(ParName == "vSR" ? d.SunRise : d.SunSet);
    }
    if (ParName == "vMR") {
        return Format_.Time(d.MoonRise);
    }
    if (ParName == "vMS") {
        return Format_.Time(d.MoonSet);
    }
    // The first major's time is the same for both activities; the second major, the minors and all
    // marks depend on the activity in PeriodValue.
    if (ParName == "vMj1") {
        return Format_.Time(d.Major1);
    }
    return PeriodValue(ParName, d);
}

std::optional<std::string> TfrmPrint::PeriodValue(const std::string& ParName,
                                                  const TStoredDay& Day) {
    const int chance = Day.Chance;
    // Fishing: with chance 2 the majors get 3 marks and the minors 2, and a period stored as -1
    // gets no marks.
    if (Choice_.Activity == 0) {
        const auto marks = [](TDateTime Period, int Count) {
            return Period != -1 ? PeakMarks(Count) : std::string();
        };
        if (ParName == "vPk1") {
            return marks(Day.Major1, chance + 1);
        }
        if (ParName == "vMj2") {
            return Format_.Time(Day.Major2);
        }
        if (ParName == "vPk2") {
            return marks(Day.Major2, chance + 1);
        }
        if (ParName == "vMn1") {
            return Format_.Time(Day.Minor1);
        }
        if (ParName == "vPk3") {
            return marks(Day.Minor1, chance);
        }
        if (ParName == "vMn2") {
            return Format_.Time(Day.Minor2);
        }
        if (ParName == "vPk4") {
            return marks(Day.Minor2, chance);
        }
        return std::nullopt;
    }
    // Hunting: the minor periods do not count, the second major only with
    // the option "MinorPeaks".
    const int k = chance > 0 ? chance + 1 : 0;
    if (ParName == "vPk1") {
        return PeakMarks(k);
    }
    if (ParName == "vMj2") {
        return MinorPeaks_ ? Format_.Time(Day.Major2) : std::string("--:--");
    }
    if (ParName == "vPk2") {
        return MinorPeaks_ ? PeakMarks(std::max(1, k - 1)) : std::string();
    }
    if (ParName == "vMn1" || ParName == "vMn2") {
        return std::string("--:--");
    }
    if (ParName == "vPk3" || ParName == "vPk4") {
        return std::string();
    }
    return std::nullopt;
}

void TfrmPrint::frMainEnterRect(const std::vector<std::string>& Memo,
                                qv::report::TReportView& View) {
    // Only the moon picture's object is handled, and only for a current day with a valid date.
    if (!Memo.empty() && Memo.front() == "[vMoonIndex]" && Day_ != nullptr && Day_->ValidDate) {
        // When the cache is full and the date is new, the whole map is emptied rather than one
        // entry dropped; a date already held is kept.
        if (MoonPictures_.size() >= kMoonPictures && !MoonPictures_.contains(Day_->Date)) {
            MoonPictures_.clear();
        }
        // operator[] inserts a null image for a new date, which is drawn just below.
        QImage& picture = MoonPictures_[Day_->Date];
        if (picture.isNull()) {
            // In the form the pages keep, so that each day's copy shares it.
            picture = qv::report::NormalizedImage(MoonPicture(Day_->Date, kMoon));
        }
        View.Picture = picture;
    }
}

namespace {

// The preview's work on every page, as long work of the window.
class TPreviewLongWork final : public qv::report::TPreviewWork {
  public:
    // Each Begin wraps a TLongWork that shows What in the status bar; it lasts as long as the
    // returned steps object, so the busy cursor and disabled pages end when the preview frees it.
    explicit TPreviewLongWork(TPageHost& Host) : Host_(Host) {}

    std::unique_ptr<TSteps> Begin(const std::string& What) override {
        return std::make_unique<TLongSteps>(Host_, What);
    }

  private:
    class TLongSteps final : public TSteps {
      public:
        TLongSteps(TPageHost& Host, const std::string& What) : Work_(Host, What) {}
        bool Step(int Done, int Total) override { return Work_.Step(Done, Total); }

      private:
        TLongWork Work_;
    };

    TPageHost& Host_;
};

}  // namespace

void TfrmPrint::ShowRow() {
    // A row below the window would wrap the unsigned index, so the first test guards it; past the
    // days read, Day_ is null, which the value hook treats as no day.
    const auto index = static_cast<std::size_t>(Row_ - WindowFirst_);
    Day_ = Row_ >= WindowFirst_ && index < Window_.size() ? &Window_[index] : nullptr;
}

void TfrmPrint::udsMainSeek(int Row, int Count) {
    // The one place the report reads its days.
    Window_ = Days_.ReadRows(Row, Count, Choice_);
    WindowFirst_ = Row;
    Row_ = Row;
    ShowRow();
}

void TfrmPrint::udsMainFirst() {
    udsMainSeek(0, kDaysPerPage);
}

void TfrmPrint::udsMainNext() {
    ++Row_;
    // Moves within the days read until they run out, then reads a new window from the new row:
    // after rows 0 to 7, row 8 reads 8 to 15.
    if (Row_ - WindowFirst_ >= static_cast<int>(Window_.size())) {
        udsMainSeek(Row_, kDaysPerPage);
    } else {
        ShowRow();
    }
}

void PrintReport(TPageHost& Host, const TPrintChoices& Choices, QWidget* Parent,
                 qv::report::TPreviewDialogs* Files, const std::function<TDateTime()>& Today) {
    TfrmPrint frmPrint(Host.DataModule(), Host.Options(), Today ? Today : TfrmPrint::TClock(Now));
    frmPrint.SetChoices(Choices);
    std::unique_ptr<qv::report::TReportPages> pages;
    std::string failure;
    {
        // The block ends the long work, restoring the cursor and enabling the pages, before any
        // error dialog or the preview appears.
        const TLongWork work(Host, "Preparing the report...");
        if (work.Ending()) {
            return;
        }
        try {
            pages = frmPrint.BeginDoc();
            // A report whose first page cannot be made is not shown.
            pages->Page(0);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (!failure.empty()) {
        Host.Dialogs().messageDialog(qv::MessageKind::Error, failure);
        return;
    }
    // The real dialogs are made in any case so that they live through exec when Files is null.
    qv::report::TQtPreviewDialogs qtFiles;
    // Declared before the preview, so it is destroyed after it and the preview's steps never
    // outlive their long work.
    TPreviewLongWork work(Host);
    qv::report::TReportPreview preview(std::move(pages), Host.Dialogs(),
                                       Files != nullptr ? *Files : qtFiles, Parent, &work);
    preview.setWindowModality(Qt::ApplicationModal);
    // The program's end closes the preview, which would else keep the
    // program running after its window has gone.
    QTimer ending;
    // The timer fires every 100 ms inside exec's event loop; it is destroyed before the preview,
    // so the connection ends first.
    QObject::connect(&ending, &QTimer::timeout, &preview, [&Host, &preview] {
        if (Host.Ending()) {
            preview.reject();
        }
    });
    ending.start(100);
    preview.exec();
}
