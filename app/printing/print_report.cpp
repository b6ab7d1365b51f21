#include "app/printing/print_report.h"

#include <algorithm>

#include "datastore/data_module.h"
#include "platform/exception.h"
#include "print_layout.h"
#include "report/report_preview.h"
#include "services/app_info.h"
#include "vocabulary/display_names.h"

std::string PeakMarks(int Count) {
    std::string marks;
    for (int i = 0; i < Count; ++i) {
        marks += kPeakMark;
    }
    return marks;
}

TfrmPrint::TfrmPrint(TdmQuorvane& DataModule, TClock Today)
    : dm_(DataModule), Today_(std::move(Today)) {
    Moon.SetShowApollo11(true);
    Moon.SetMoonStyle(TMoonStyle::msColor);
    Moon.SetRotation(TRotate::rot_none);
    Moon.SetTransparent(true);
    Moon.SetMoonSize(TMoonSize::ms32);

    frMain.Layout = ResultsReportLayout();
    frMain.Dataset = &udsMain;
    frMain.OnBeginDoc = [this] { frMainBeginDoc(); };
    frMain.OnGetValue = [this](const std::string& Name) { return frMainGetValue(Name); };
    frMain.OnEnterRect = [this](const std::vector<std::string>& Memo,
                                qv::report::TReportView& View) { frMainEnterRect(Memo, View); };
    udsMain.OnFirst = [this] { udsMainFirst(); };
    udsMain.OnNext = [this] { udsMainNext(); };
}

void TfrmPrint::SetChoices(const TPrintChoices& Choices) {
    FKind = Choices.FishingIndex;
    FHours = Choices.HoursIndex + 1;
    FWeather = Choices.Weather ? 2 : 1;
    FFishingText = Choices.FishingText;
    FHoursText = Choices.HoursText;
    FSortingText = Choices.SortingText;
}

void TfrmPrint::frMainBeginDoc() {
    frMain.Title = TAppInfo().GetTitle("") + " Report";
    FDateText = dm_.FormatDisplayDate(Today_());
    const int n = dm_.tblResults.RecordCount();
    // The report holds eight days a page, and at least the one page that
    // carries title, header and footer.
    FTotalPagesText = std::to_string(std::max(1, (n + kDaysPerPage - 1) / kDaysPerPage));
    FTotalDaysText = n == 1 ? "1 Day Shown" : std::to_string(n) + " Days Shown";
    udsMain.RangeEndCount = n;
}

std::optional<std::string> TfrmPrint::frMainGetValue(const std::string& ParName) {
    qv::Table& r = dm_.tblResults;
    const auto time = [&](const char* Field) {
        return dm_.FormatDisplayTime(r.FieldByName(Field).AsDateTime());
    };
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
    if (ParName == "vDate") {
        return dm_.FormatDisplayDate(r.FieldByName("Date").AsDateTime());
    }
    if (ParName == "vLocation") {
        return r.FieldByName("LocationName").AsString();
    }
    if (ParName == "vMoonPhase") {
        const int index = r.FieldByName("MoonIndex").AsInteger();
        const std::string name = index >= 1 && index <= static_cast<int>(MoonPhaseNames.size())
                                     ? MoonPhaseNames[static_cast<std::size_t>(index - 1)]
                                     : std::string();
        return name + " moon,";
    }
    // The rating is a byte 0..4; anything else has no name.
    const int chance = dm_.GetResultCell(FKind, FHours, FWeather) & 0xff;
    if (ParName == "vEval") {
        const std::string name = chance < static_cast<int>(ChanceNames.size())
                                     ? ChanceNames[static_cast<std::size_t>(chance)]
                                     : std::string();
        return name + " day";
    }
    if (ParName == "vWeather") {
        return FWeather == 2 ? "Weather: " + dm_.GetResultWeatherName() : std::string();
    }
    if (ParName == "vSR") {
        return time("SunRise");
    }
    if (ParName == "vSS") {
        return time("SunSet");
    }
    if (ParName == "vMR") {
        return time("MoonRise");
    }
    if (ParName == "vMS") {
        return time("MoonSet");
    }
    if (ParName == "vMj1") {
        return time("Major1");
    }
    return PeriodValue(ParName, chance);
}

std::optional<std::string> TfrmPrint::PeriodValue(const std::string& ParName, int Chance) {
    qv::Table& r = dm_.tblResults;
    const auto has = [&](const char* Field) { return r.FieldByName(Field).AsDateTime() != -1; };
    const auto time = [&](const char* Field) {
        return dm_.FormatDisplayTime(r.FieldByName(Field).AsDateTime());
    };
    if (FKind <= 0) {
        if (ParName == "vPk1") {
            return has("Major1") ? PeakMarks(Chance + 1) : std::string();
        }
        if (ParName == "vMj2") {
            return time("Major2");
        }
        if (ParName == "vPk2") {
            return has("Major2") ? PeakMarks(Chance + 1) : std::string();
        }
        if (ParName == "vMn1") {
            return time("Minor1");
        }
        if (ParName == "vPk3") {
            return has("Minor1") ? PeakMarks(Chance) : std::string();
        }
        if (ParName == "vMn2") {
            return time("Minor2");
        }
        if (ParName == "vPk4") {
            return has("Minor2") ? PeakMarks(Chance) : std::string();
        }
        return std::nullopt;
    }
    // Hunting: the minor periods do not count, the second major only with
    // the option "MinorPeaks".
    const int k = Chance > 0 ? Chance + 1 : 0;
    const bool minorPeaks = dm_.GetOptBool("MinorPeaks", false);
    if (ParName == "vPk1") {
        return PeakMarks(k);
    }
    if (ParName == "vMj2") {
        return minorPeaks ? time("Major2") : std::string("--:--");
    }
    if (ParName == "vPk2") {
        return minorPeaks ? PeakMarks(std::max(1, k - 1)) : std::string();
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
    if (!Memo.empty() && Memo.front() == "[vMoonIndex]") {
        Moon.SetDate(dm_.tblResults.FieldByName("Date").AsDateTime());
        View.Picture = Moon.Picture();
    }
}

void TfrmPrint::udsMainFirst() {
    dm_.tblResults.First();
}

void TfrmPrint::udsMainNext() {
    dm_.tblResults.Next();
}

void PrintReport(TdmQuorvane& DataModule, qv::DialogService& Dialogs, const TPrintChoices& Choices,
                 QWidget* Parent, qv::report::TPreviewDialogs* Files) {
    TfrmPrint frmPrint(DataModule);
    frmPrint.SetChoices(Choices);
    qv::report::TPreparedReport report;
    try {
        report = frmPrint.Prepare();
    } catch (const std::exception& e) {
        Dialogs.messageDialog(qv::MessageKind::Error, e.what());
        return;
    }
    qv::report::TQtPreviewDialogs qtFiles;
    qv::report::TReportPreview preview(std::move(report), Dialogs,
                                       Files != nullptr ? *Files : qtFiles, Parent);
    preview.setWindowModality(Qt::ApplicationModal);
    preview.exec();
}
