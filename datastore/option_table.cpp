#include "datastore/option_table.h"

#include <stdexcept>

#include "datastore/data_module.h"

namespace {

using S = TOptionSite;

// In the order of TBoolOption.
constexpr TOptionDef kBoolOptions[] = {
    {"EUDate", "0"},
    {"Hr24", "0"},
    {"Miles", "1"},
    {"Background", "1"},
    {"Grid", "0"},
    // Shown in the rows while never stored, written in the export.
    {"MoonTimes", "0", {{{S::TextExport, "1"}}}},
    {"NightPeaks", "0"},
    // Off at start, in the report and the export and for big game's rows;
    // on for the ratings and small game's rows.
    {"MinorPeaks", "0", {{{S::ChanceRatings, "1"}, {S::RowPictureSmallGame, "1"}}}},
    {"ConfirmExit", "1"},
    {"AutoGE", "1"},
    {"Upgrade", "1"},
    {"HasRun", "0"},
    {"Include0", "1"},
    {"Include1", "1"},
    {"Include2", "1"},
    {"Include3", "1"},
    {"Include4", "1"},
    {"Include5", "1"},
    {"Include6", "1"},
    {"chkReplace", "0"},
    {"chkReverse", "0"},
    {"chkWeather", "1"},
};

// In the order of TIntOption. The hour windows read by the hour operations
// by default; the start sequence loads the preferences with defaults of its
// own.
constexpr TOptionDef kIntOptions[] = {
    {"WrkAM", "7", {{{S::Start, "6"}}}},
    {"WrkAMTill", "8", {{{S::Start, "7"}}}},
    {"WrkPM", "6"},
    {"WrkPMTill", "9"},
    {"HDAM", "7", {{{S::Start, "10"}}}},
    {"HDAMTill", "12"},
    {"HDPM", "12", {{{S::Start, "0"}}}},
    {"HDPMTill", "9", {{{S::Start, "10"}}}},
    {"cbLocation", "0"},
    {"cbFishing", "0"},
    {"cbHours", "2"},
    {"cbSorting", "0"},
    {"CountryCode", "0"},
    {"StateIndex", "0"},
    {"StateID", "-1"},
    {"pgMain", "0"},
    {"pgOpt", "0"},
    {"pgSystem", "0"},
    {"cbSortStateTZ", "0"},
};

// In the order of TTextOption.
constexpr TOptionDef kTextOptions[] = {
    // The folder of the last map file; the reader passes the user's home
    // folder, which is where a new user's pictures are.
    {"MapDir", "", {}, true},
    {"HTTPProxy", "", {}, true},
    {"HTTPProxyPort", "", {}, true},
    {"HTTPProxyUserName", "", {}, true},
    {"HTTPProxyPassword", "", {}, true},
    {"HTTPProxyConnection", "", {}, true},
    {"HTTPUsername", "", {}, true},
    {"HTTPPassword", "", {}, true},
    {"HTTPLocalAddr", "", {}, true},
    {"HTTPSocksServer", "", {}, true},
    {"HTTPSocksPort", "", {}, true},
    {"HTTPSocksUsercode", "", {}, true},
    {"HTTPSocksPassword", "", {}, true},
};

static_assert(std::size(kBoolOptions) == static_cast<std::size_t>(TBoolOption::chkWeather) + 1);
static_assert(std::size(kIntOptions) == static_cast<std::size_t>(TIntOption::cbSortStateTZ) + 1);
static_assert(std::size(kTextOptions) ==
              static_cast<std::size_t>(TTextOption::HTTPSocksPassword) + 1);

template <std::size_t N, typename Option>
const TOptionDef& Def(const TOptionDef (&Table)[N], Option Key) {
    return Table[static_cast<std::size_t>(Key)];
}

std::string Text(std::string_view View) {
    return std::string(View);
}

}  // namespace

const TOptionDef& OptionDef(TBoolOption Option) {
    return Def(kBoolOptions, Option);
}

const TOptionDef& OptionDef(TIntOption Option) {
    return Def(kIntOptions, Option);
}

const TOptionDef& OptionDef(TTextOption Option) {
    return Def(kTextOptions, Option);
}

std::string_view OptionDefault(const TOptionDef& Def, TOptionSite Site) {
    for (const TOptionDef::TSiteDefault& s : Def.Sites) {
        if (s.Value.empty()) {
            break;
        }
        if (s.Site == Site) {
            return s.Value;
        }
    }
    return Def.Default;
}

TBoolOption IncludeOption(int Day) {
    if (Day < 0 || Day > 6) {
        throw std::out_of_range("IncludeOption: no weekday " + std::to_string(Day));
    }
    return static_cast<TBoolOption>(static_cast<int>(TBoolOption::Include0) + Day);
}

bool ReadOption(TdmQuorvane& dm, TBoolOption Option, TOptionSite Site) {
    const TOptionDef& def = OptionDef(Option);
    return dm.GetOptBool(Text(def.Key), OptionDefault(def, Site) == "1");
}

int ReadOption(TdmQuorvane& dm, TIntOption Option, TOptionSite Site) {
    const TOptionDef& def = OptionDef(Option);
    return dm.GetOptInt(Text(def.Key), std::stoi(Text(OptionDefault(def, Site))));
}

std::string ReadOption(TdmQuorvane& dm, TTextOption Option, const std::string& CurrentValue,
                       TOptionSite Site) {
    const TOptionDef& def = OptionDef(Option);
    return dm.GetOpt(Text(def.Key),
                     def.CallerDefault ? CurrentValue : Text(OptionDefault(def, Site)));
}
