#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "datastore/data_module.h"

namespace qv {
class DialogService;
}

// The one message shown when the program's database cannot be opened: what
// is wrong (the error's own text), what was kept and what the user can do
// about it, in a few lines. DetailsIn names the file that lists the error's
// details (the faults of a damaged file) when they were written there.
std::string DatabaseFailureText(const std::exception& Error,
                                const std::string& DetailsIn = std::string());

// The message shown when the start met a damaged page in a file that it
// opened (the stored days of a file as the program closed it are read, not
// checked, at the start): what is wrong, and that the next start refuses
// the file.
std::string DamagedInSessionText(TdmQuorvane& dm);

// Creates the data module over ProgramDir's "Data" and opens it, after making
// the program's database from DeliveredDatabase when there is none. When the
// database cannot be made or opened, shows the one message of
// DatabaseFailureText and returns none: the program then ends, before any
// window exists. A file that is refused is left as it was. Now is the data
// module's clock (empty: the system's).
std::unique_ptr<TdmQuorvane> StartDataModule(const std::string& ProgramDir,
                                             const std::string& DeliveredDatabase,
                                             qv::DialogService& Dialogs,
                                             TdmQuorvane::TClock Now = {});

// Carries the database that an earlier build kept in EarlierProgramDir's
// "Data" over to ProgramDir's "Data" when that has none (see
// CarryOverProgramDatabase; nothing when EarlierProgramDir is empty).
// Returns the notice to show once in a box, naming where the database is
// now and where the old file is (both already written to the log), or an
// empty text when nothing was carried over. Returns none when
// the earlier database cannot be carried over: the one message of
// DatabaseFailureText was shown, both files are as they were, and the
// program ends.
std::optional<std::string> CarryOverEarlierDatabase(const std::string& ProgramDir,
                                                    const std::string& EarlierProgramDir,
                                                    qv::DialogService& Dialogs);
