/*
 * Turns a failure to make, carry over or open the program database into one error box, and starts
 * the data module. CarryOverEarlierDatabase and StartDataModule each run their datastore steps
 * inside a try block. Any std::exception goes to ShowFailure, which writes the error and its
 * details to the log and then shows DatabaseFailureText. That text ends with the advice Advice
 * picks for the error's DatabaseProblem. DatabaseIn gives both functions the same database path
 * inside a program folder's "Data".
 */
#include "app/frame/database_start.h"

#include "datastore/data_module.h"
#include "datastore/program_database.h"
#include "platform/dialogs.h"
#include "platform/sqlite_db.h"
#include "services/log.h"
#include "services/program_paths.h"

namespace {

// Gives the closing advice for each problem kind. Other, and any value the switch does not list,
// leaves the switch and gets the shared advice about read and write access to "Data".
std::string Advice(qv::DatabaseProblem Problem) {
    switch (Problem) {
        case qv::DatabaseProblem::InUse:
            return "Another program is using it. Close Lintera (or the other program that "
                   "has the file open) and start Quorvane again.";
        case qv::DatabaseProblem::Damaged:
            return "Quorvane has not changed the file. Restore it from a backup, then start "
                   "Quorvane again.";
        case qv::DatabaseProblem::TooNew:
            return "Quorvane has not changed the file. Use the newer version of Quorvane, or "
                   "restore a backup made with this one.";
        case qv::DatabaseProblem::Foreign:
            return "Quorvane has not changed the file. Put Quorvane's own database (or a backup "
                   "of it) there, then start Quorvane again.";
        case qv::DatabaseProblem::Missing:
            return "The program folder is incomplete: build or install Quorvane again. Your "
                   "own database, where there is one, is not touched by that.";
        case qv::DatabaseProblem::NotAFile:
            return "Quorvane has not changed it. Rename it or move it away, then start Quorvane "
                   "again: Quorvane then makes a new database there. Or put your own database "
                   "file there in its place.";
        case qv::DatabaseProblem::Upgrade:
            return "Quorvane has left the file as it was, so the earlier version of Quorvane can "
                   "still use it. Use that version, or restore a backup made with this one, then "
                   "start Quorvane again.";
        case qv::DatabaseProblem::Other:
            break;
    }
    return "Make sure that the folder \"Data\" in the program folder and the file in it can "
           "be read and written, then start Quorvane again.";
}

// The one message of DatabaseFailureText, after its log lines. They go to
// the log even while logging is off: the program ends here, and the box
// points to the log for what it has no room for.
void ShowFailure(qv::DialogService& Dialogs, const std::string& ProgramDir,
                 const std::exception& Error) {
    // logged stays true only while every LogAlways call succeeds. Calling LogAlways before "&&
    // logged" means each detail line is still written after an earlier line failed.
    bool logged = LogAlways(std::string("The database cannot be opened: ") + Error.what());
    const auto* database = dynamic_cast<const qv::DatabaseError*>(&Error);
    const std::vector<std::string> none;
    // Only a DatabaseError carries details. Any other exception uses the empty list, so only the
    // first log line is written.
    const std::vector<std::string>& details = database != nullptr ? database->Details() : none;
    for (const std::string& detail : details) {
        logged = LogAlways("  " + detail) && logged;
    }
    // The box names the log file only when every line reached the log and there are at least two
    // details. With one detail, DetailsIn is empty and the box has no "listed in" sentence.
    Dialogs.messageDialog(qv::MessageKind::Error,
                          DatabaseFailureText(Error, logged && details.size() > 1
                                                         ? AddSlash(ProgramDir) + kLogFileName
                                                         : std::string()));
}

// The database file in a program folder's "Data".
std::string DatabaseIn(const std::string& ProgramDir) {
    return AddSlash(ProgramDir) + kDataFolderName + "/" + kDatabaseFileName;
}

}  // namespace

std::string DatabaseFailureText(const std::exception& Error, const std::string& DetailsIn) {
    // An exception that is not a DatabaseError is treated as Other, so it gets the generic access
    // advice.
    const auto* database = dynamic_cast<const qv::DatabaseError*>(&Error);
    const qv::DatabaseProblem problem =
        database != nullptr ? database->Problem() : qv::DatabaseProblem::Other;
    // The text is the headline, a blank line, the error's own text (with the sentence naming the
    // details file when DetailsIn is set), a blank line, then the advice, with lines joined by
    // \r\n.
    return std::string("Quorvane cannot open its database, so it cannot start.\r\n\r\n") +
           Error.what() + (DetailsIn.empty() ? "" : " They are listed in \"" + DetailsIn + "\".") +
           "\r\n\r\n" + Advice(problem);
}

std::string DamagedInSessionText(TdmQuorvane& dm) {
    // The path comes from the data module's AliasPath, not from a program folder, so it names the
    // file that was actually opened.
    return "The database file \"" + AddSlash(dm.AliasPath()) + kDatabaseFileName +
           "\" is damaged: some of its stored days cannot be read. Quorvane goes on with "
           "what it can read.\r\n\r\nAt its next start Quorvane checks the whole file and "
           "refuses it. Save or print what you need now, then restore the file from a "
           "backup.";
}

std::optional<std::string> CarryOverEarlierDatabase(const std::string& ProgramDir,
                                                    const std::string& EarlierProgramDir,
                                                    qv::DialogService& Dialogs) {
    // An empty notice means nothing to show. It differs from nullopt, which means the carry-over
    // failed and the box was shown.
    if (EarlierProgramDir.empty()) {
        return std::string();
    }
    try {
        const TCarriedOver carried =
            CarryOverProgramDatabase(DatabaseIn(ProgramDir), DatabaseIn(EarlierProgramDir));
        // An empty From is taken as nothing carried over, which also gives the empty notice.
        if (carried.From.empty()) {
            return std::string();
        }
        const std::string now = DatabaseIn(ProgramDir);
        // When the old file was not renamed, KeptAs is empty and the old path is the From path
        // itself. Both the log line and the notice use this path.
        const std::string old = carried.KeptAs.empty() ? carried.From : carried.KeptAs;
        Log("Your database was carried over from the earlier build folder to \"" + now +
            "\"; the old file " +
            (carried.KeptAs.empty() ? "stays where it was, \"" + old + "\"."
                                    : "is kept as \"" + old + "\"."));
        // Each name on a line of its own: a long path reads whole.
        return "Your database was carried over from the earlier build folder. Quorvane now "
               "keeps it as:\r\n" +
               now + "\r\n\r\nThe old file is kept as it was, " +
               (carried.KeptAs.empty() ? "where it was:\r\n" : "renamed:\r\n") + old;
    } catch (const std::exception& e) {
        ShowFailure(Dialogs, ProgramDir, e);
        return std::nullopt;
    }
}

std::unique_ptr<TdmQuorvane> StartDataModule(const std::string& ProgramDir,
                                             const std::string& DeliveredDatabase,
                                             qv::DialogService& Dialogs, TdmQuorvane::TClock Now) {
    try {
        // The database file is made before the module is built, so the module always opens an
        // existing file. If MakeProgramDatabase, the constructor or DataModuleCreate throws, the
        // box is shown and nullptr returned. A module already made is freed with its unique_ptr.
        MakeProgramDatabase(DatabaseIn(ProgramDir), DeliveredDatabase);
        auto dm = std::make_unique<TdmQuorvane>(ProgramDir, std::move(Now));
        dm->DataModuleCreate();
        return dm;
    } catch (const std::exception& e) {
        ShowFailure(Dialogs, ProgramDir, e);
        return nullptr;
    }
}
