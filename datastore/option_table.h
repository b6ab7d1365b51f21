#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

class TdmQuorvane;

// Every option key of the main program with its type and its default, in one
// table. A key is named by a typed value (a Boolean option cannot be read as
// a number); its stored name is the one the option table holds. Some keys
// have another default at some places where they are read: those places are
// named by a site, and the table holds their defaults too.

enum class TBoolOption : std::uint8_t {
    EUDate,       // dates day first
    Hr24,         // 24-hour clock
    Miles,        // "Distance unit: miles", stored and restored only
    Background,   // the row background picture
    Grid,         // the hour grid in the rows
    MoonTimes,    // moonrise and moonset shown
    NightPeaks,   // a major period in the dark counts and is drawn
    MinorPeaks,   // the second major period also counts for hunting
    ConfirmExit,  // ask before closing
    AutoGE,       // connect to the earth view at start
    Upgrade,      // check for upgrades at start
    HasRun,       // the first start has been completed
    Include0,     // the period's weekdays, Monday ..
    Include1,
    Include2,
    Include3,
    Include4,
    Include5,
    Include6,    // .. Sunday
    chkReplace,  // "Clear previous calculations"
    chkReverse,  // reverse sort order of the results
    chkWeather,  // rate with the weather
};

enum class TIntOption : std::uint8_t {
    WrkAM,  // workday morning window: hours 0..12
    WrkAMTill,
    WrkPM,  // workday afternoon window: hours after noon
    WrkPMTill,
    HDAM,  // holiday morning window
    HDAMTill,
    HDPM,  // holiday afternoon window
    HDPMTill,
    cbLocation,  // item indexes and pages of controls, restored at start
    cbFishing,
    cbHours,
    cbSorting,
    CountryCode,
    StateIndex,  // the chosen state's place in its list, as earlier versions stored it
    StateID,     // the chosen state by its ID; -1: none stored
    pgMain,
    pgOpt,
    pgSystem,
    cbSortStateTZ,
};

enum class TTextOption : std::uint8_t {
    // The last folder of a map file; its default, the home folder, is passed
    // by the reader.
    MapDir,
    // The twelve connection settings; their default is the current value of
    // the HTTP module's setting, which the reader passes.
    HTTPProxy,
    HTTPProxyPort,
    HTTPProxyUserName,
    HTTPProxyPassword,
    HTTPProxyConnection,
    HTTPUsername,
    HTTPPassword,
    HTTPLocalAddr,
    HTTPSocksServer,
    HTTPSocksPort,
    HTTPSocksUsercode,
    HTTPSocksPassword,
};

// Any one key, whatever its type: what a change announces.
using TOptionKey = std::variant<TBoolOption, TIntOption, TTextOption>;

// Where an option is read, for the keys whose default depends on it.
enum class TOptionSite : std::uint8_t {
    Anywhere,  // every place without a default of its own
    Start,     // the start sequence loading the preferences
    HourOperations,
    ChanceRatings,
    RowPictureBigGame,
    RowPictureSmallGame,
    TextExport,
    Report,
};

// One key: its stored name and its defaults as stored texts ("1"/"0",
// decimal, text).
struct TOptionDef {
    struct TSiteDefault {
        TOptionSite Site = TOptionSite::Anywhere;
        std::string_view Value;  // empty ends the list
    };
    std::string_view Key;
    std::string_view Default;
    std::array<TSiteDefault, 3> Sites{};
    // No fixed default: the reader passes the current value of a setting.
    bool CallerDefault = false;
};

const TOptionDef& OptionDef(TBoolOption Option);
const TOptionDef& OptionDef(TIntOption Option);
const TOptionDef& OptionDef(TTextOption Option);

// The default text of a key at a site.
std::string_view OptionDefault(const TOptionDef& Def, TOptionSite Site);

// The option of weekday Day (0 = Monday .. 6 = Sunday) of the period dialog.
TBoolOption IncludeOption(int Day);

// Typed reads and writes on the data module's option table, with the
// defaults of the table. Reads follow the accessors of the option store: a
// stored text that is no decimal integer, or neither "1" nor "0", reads as
// the default. The program's parts use TOptions (options.h), which also
// announces changes; the data module's own formats and the calculation read
// through these.
bool ReadOption(TdmQuorvane& dm, TBoolOption Option, TOptionSite Site = TOptionSite::Anywhere);
int ReadOption(TdmQuorvane& dm, TIntOption Option, TOptionSite Site = TOptionSite::Anywhere);
// For a key with a caller's default, CurrentValue is that default.
std::string ReadOption(TdmQuorvane& dm, TTextOption Option,
                       const std::string& CurrentValue = std::string(),
                       TOptionSite Site = TOptionSite::Anywhere);
