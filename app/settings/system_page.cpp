#include "app/settings/system_page.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

#include "datastore/data_module.h"
#include "datastore/options.h"
#include "platform/dialogs.h"
#include "ui_system_page.h"
#include "widgets/control_helpers.h"
#include "widgets/hour_lists.h"

namespace {

constexpr int kOtherCountry = 4;  // CountryCode of the countries the user adds
const char* const kCountryFilter = "CountryCode = 4";

// Opens the editor of the first cell of a grid's new row, with the focus.
void EditNewRow(qv::DBGrid& Grid) {
    const int row = Grid.Model()->CurrentRow();
    if (Grid.Model()->DataSet().State() != qv::DataSetState::Insert || row < 0) {
        return;
    }
    const QModelIndex cell = Grid.model()->index(row, 0);
    Grid.setFocus();
    Grid.setCurrentIndex(cell);
    Grid.edit(cell);
}

// Where a reason quotes a name that the row holds, in the reason's order:
// a name found again without regard to case (the stored row's spelling of
// what was typed). Names of kShortName characters or fewer are left out.
constexpr qsizetype kShortName = 6;
struct TQuote {
    qsizetype At, Length;
};
std::vector<TQuote> QuotedNames(const QString& Reason, qv::Table& Row) {
    std::vector<TQuote> quotes;
    for (int i = 0; i < Row.FieldCount(); ++i) {
        QString name;
        try {
            qv::Field& f = Row.Fields(i);
            if (f.DataType() == qv::FieldType::String) {
                name = QString::fromStdString(f.AsString());
            }
        } catch (...) {
            continue;  // a lookup that cannot be read quotes nothing
        }
        if (name.size() <= kShortName) {
            continue;
        }
        for (qsizetype at = Reason.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
             at = Reason.indexOf(name, at + name.size(), Qt::CaseInsensitive)) {
            quotes.push_back({at, name.size()});
        }
    }
    std::sort(quotes.begin(), quotes.end(),
              [](const TQuote& A, const TQuote& B) { return A.At < B.At; });
    // A name that two fields hold (a link's lookup and its copy) once.
    std::vector<TQuote> apart;
    for (const TQuote& q : quotes) {
        if (apart.empty() || q.At >= apart.back().At + apart.back().Length) {
            apart.push_back(q);
        }
    }
    return apart;
}

}  // namespace

std::string CascadeDeleteQuestion(const std::string& Name, int Locations) {
    if (Locations <= 0) {
        return "Delete " + Name + "?";
    }
    if (Locations == 1) {
        return "Delete " + Name + " and its location with its maps and results?";
    }
    return "Delete " + Name + " and its " + std::to_string(Locations) +
           " locations with their maps and results?";
}

TSystemPage::TSystemPage(TPageHost& PageHost, QWidget* Parent)
    : QWidget(Parent),
      Host(PageHost),
      dm(PageHost.DataModule()),
      ui(std::make_unique<Ui::TSystemPage>()) {
    static_assert(kOtherCountry == 4);
    ui->setupUi(this);
    ui->splTZ->setStretchFactor(0, 1);

    qv::DialogService& dialogs = Host.Dialogs();
    const auto sayAbout = [this](qv::Table& About) {
        return [this, about = &About](const std::string& Text) { Say(Text, about); };
    };
    ui->grStates->Bind(dm.dsStatesGrid, {{"Name", "Country", 349}, {"Abbreviation", "", -1}},
                       &dialogs);
    ui->grStateTZ->Bind(
        dm.dsStateTZGrid,
        {{"loState", "Country", 238, &dm.tblStates}, {"loTZ", "Time Zone", -1, &dm.tblTZ}},
        &dialogs);
    ui->grTZ->Bind(dm.dsTZGrid, {{"Name", "Name", 506}}, nullptr);
    ui->grTZ->SetReadOnly(true);
    const std::pair<qv::DBGrid*, qv::DataSource*> grids[] = {{ui->grStates, &dm.dsStatesGrid},
                                                             {ui->grStateTZ, &dm.dsStateTZGrid},
                                                             {ui->grTZ, &dm.dsTZGrid}};
    for (const auto& [grid, source] : grids) {
        qv::Table* table = source->DataSet();
        grid->OnError = [this, table](const std::string& Text) { Say(Text, table); };
        // The wheel must not move the current row: a move posts the row.
        grid->viewport()->installEventFilter(this);
        auto settled = std::make_unique<qv::DataLink>(*source);
        settled->OnStateChange = [this, table] { RowSettled(*table); };
        States_.push_back(std::move(settled));
    }
    ui->grTZ->installEventFilter(this);  // Esc
    KeepZoneRows();
    ui->grStates->DeleteQuestion = [this] { return DeleteQuestion(false); };
    ui->grStates->OnExit = [this] { grStatesExit(); };
    ui->grStateTZ->OnExit = [this] { grStateTZExit(); };

    using qv::NavButton;
    const std::vector<NavButton> buttons{NavButton::First, NavButton::Prior,  NavButton::Next,
                                         NavButton::Last,  NavButton::Insert, NavButton::Delete,
                                         NavButton::Edit};
    const std::vector<std::string> hints{
        "First", "Previous", "Next", "Last", "Add Country-Time Zone", "Delete", "Edit"};
    ui->navCountries->Bind(dm.dsStatesGrid, dialogs);
    ui->navCountries->SetVisibleButtons(buttons, hints);
    ui->navCountries->DeleteQuestion = [this] { return DeleteQuestion(false); };
    ui->navStateTZ->Bind(dm.dsStateTZGrid, dialogs);
    ui->navStateTZ->SetVisibleButtons(buttons, hints);
    ui->navEditTZ->Bind(dm.dsTZGrid, dialogs);
    ui->navEditTZ->SetVisibleButtons(
        buttons, {"First Time Zone", "Previous Time Zone", "Next Time Zone", "Last Time Zone",
                  "Add Time Zone", "Delete Time Zone", "Edit Time Zone"});
    ui->navEditTZ->DeleteQuestion = [this] { return DeleteQuestion(true); };
    ui->navCountries->OnError = sayAbout(dm.tblStates);
    ui->navStateTZ->OnError = sayAbout(dm.tblStateTZ);
    ui->navEditTZ->OnError = sayAbout(dm.tblTZ);
    // "+" makes a row to be typed into: the focus goes into its first cell,
    // wherever it was (the navigator's buttons take none). The navigator's
    // own click handler has made the row by then.
    for (const auto& [nav, grid] :
         {std::pair{ui->navCountries, ui->grStates}, std::pair{ui->navStateTZ, ui->grStateTZ}}) {
        connect(nav->Button(qv::NavButton::Insert), &QToolButton::clicked, this,
                [grid] { EditNewRow(*grid); });
    }

    ui->edTZName->Bind(dm.dsTZGrid, "Name");
    ui->edTZFullName->Bind(dm.dsTZGrid, "FullName");
    ui->chkDST->Bind(dm.dsTZGrid, "UseDST");
    ui->edDST->Bind(dm.dsTZGrid, "DSTName");
    for (qv::DBEdit* edit : {ui->edTZName, ui->edTZFullName, ui->edDST}) {
        edit->OnError = sayAbout(dm.tblTZ);
    }
    ui->chkDST->OnError = sayAbout(dm.tblTZ);

    connect(ui->cbSortStateTZ, &QComboBox::activated, this, [this] { cbSortStateTZChange(); });
    ui->cbSortStateTZ->setCurrentIndex(0);

    SetUpTZEditor();
}

TSystemPage::~TSystemPage() {
    if (Hooked_) {
        dm.dsTZGrid.OnDataChange = nullptr;
        dm.tblTZ.BeforePost = nullptr;
    }
    dm.tblTZ.AfterPost = nullptr;
}

void TSystemPage::InitDatabase() {
    dm.dsTZGrid.OnDataChange = [this](qv::Field* Field) { dsTZGridDataChange(Field); };
    dm.tblTZ.BeforePost = [this](qv::Table& DataSet) { tblTZBeforePost(DataSet); };
    Hooked_ = true;
    dm.SetNewCountryName(dm.MakeNewCountryName());
    // The window shows before its start: a page in view was shown before its
    // sheet was restored and its editor hooked, and enters that sheet now.
    if (isVisible()) {
        pgSystemChange();
    }
}

void TSystemPage::Say(const std::string& Text, qv::Table* About) {
    const bool pending = About != nullptr && (About->State() == qv::DataSetState::Edit ||
                                              About->State() == qv::DataSetState::Insert);
    Host.SetStatus(pending ? Refusal(Text, *About) : Text);
    Said_ = true;
    SaidAbout_ = About;
}

std::string TSystemPage::Refusal(const std::string& Reason, qv::Table& About) {
    const QString reason = QString::fromStdString(Reason);
    const std::vector<TQuote> names = QuotedNames(reason, About);
    // The advice is never cut: the names are shortened, the longest first,
    // until the whole message stands in the status bar.
    const auto compose = [&](qsizetype Keep) {
        QString text = reason;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (it->Length > Keep) {
                text.replace(it->At, it->Length,
                             text.mid(it->At, Keep - 1).trimmed() + QChar(0x2026));
            }
        }
        return "Not saved: " + text.toStdString() + " Correct it, or press Esc to drop it.";
    };
    qsizetype keep = kShortName;
    for (const TQuote& name : names) {
        keep = std::max(keep, name.Length);
    }
    for (; keep > kShortName; --keep) {
        std::string text = compose(keep);
        if (Host.StatusFits(text)) {
            return text;
        }
    }
    return compose(kShortName);
}

void TSystemPage::Unsay() {
    if (Said_) {
        Host.SetStatus("Idle.");
        Said_ = false;
        SaidAbout_ = nullptr;
    }
}

void TSystemPage::RowSettled(const qv::Table& DataSet) {
    if (Said_ && SaidAbout_ == &DataSet && DataSet.State() == qv::DataSetState::Browse) {
        Unsay();
    }
}

bool TSystemPage::PostOrSay(qv::Table& DataSet) {
    try {
        // A cell editor still open holds the row's last change: every way
        // of leaving the row (a sub-page, the page, the window) takes it.
        DataSet.UpdateRecord();
        const qv::DataSetState state = DataSet.State();
        if (state != qv::DataSetState::Edit && state != qv::DataSetState::Insert) {
            return true;
        }
        if (state == qv::DataSetState::Insert && !DataSet.Modified()) {
            DataSet.Cancel();  // a new row left untouched is no row
            return true;
        }
        DataSet.Post();
        return true;
    } catch (const std::exception& e) {
        Say(e.what(), &DataSet);
        return false;
    }
}

void TSystemPage::ShowSheet(int Index) {
    bool allow = true;
    pgSystemChanging(allow);
    if (allow) {
        Unsay();
        ui->pgSystem->setCurrentIndex(Index);
        pgSystemChange();
    }
}

void TSystemPage::ShowCountries() {
    ui->pgSystem->setCurrentWidget(ui->tsCountries);
    pgSystemChange();
}

void TSystemPage::PageShown() {
    pgSystemChange();
}

std::string TSystemPage::HelpTopic() const {
    static const char* const topics[] = {"Countries.html", "CountryTimeZones.html",
                                         "TimeZones.html"};
    const int sheet = ui->pgSystem->currentIndex();
    return sheet >= 0 && sheet < 3 ? topics[sheet] : "";
}

void TSystemPage::RestoreState(const TOptions& Options) {
    {
        // A damaged index shows a real sheet; no change handler runs.
        const QSignalBlocker quiet(ui->pgSystem);
        ui->pgSystem->setCurrentIndex(
            std::clamp(Options.Get(TIntOption::pgSystem), 0, ui->pgSystem->count() - 1));
    }
    SafeSetItemIndex(ui->cbSortStateTZ, Options.Get(TIntOption::cbSortStateTZ));
    cbSortStateTZChange();
}

void TSystemPage::StoreState(TOptions& Options) const {
    Options.Set(TIntOption::pgSystem, ui->pgSystem->currentIndex());
    Options.Set(TIntOption::cbSortStateTZ, ui->cbSortStateTZ->currentIndex());
}

void TSystemPage::pgSystemChanging(bool& AllowChange) {
    QWidget* page = ui->pgSystem->currentWidget();
    if (page == ui->tsCountries) {
        AllowChange = PostOrSay(dm.tblStateTZ) && PostOrSay(dm.tblStates);
    } else if (page == ui->tsTZ) {
        AllowChange = PostTZ();
    } else {
        // A link row left half made would post (or fail) wherever the table
        // is next touched; it is settled here, where the user sees it.
        AllowChange = PostOrSay(dm.tblStateTZ);
    }
}

void TSystemPage::SetCountryFilters(bool LinksToo) {
    try {
        dm.tblStates.SetFilter(kCountryFilter);
        if (LinksToo) {
            dm.tblStateTZ.SetFilter(kCountryFilter);
        }
        dm.tblStates.SetFiltered(true);
        if (LinksToo) {
            dm.tblStateTZ.SetFiltered(true);
        }
    } catch (const std::exception& e) {
        Say(e.what());
    }
    ui->grStates->Refresh();
    ui->grStateTZ->Refresh();
}

void TSystemPage::pgSystemChange() {
    QWidget* page = ui->pgSystem->currentWidget();
    if (page == ui->tsCountries) {
        SetCountryFilters(false);
    } else if (page == ui->tsStateTZ) {
        SetCountryFilters(true);
    } else if (page == ui->tsTZ) {
        // The zone's row may have moved while the editor was hidden (the
        // lookups move it): the editor must show the row it will write to.
        if (TZEditorShown()) {
            LoadTZEditor();
        }
    }
}

void TSystemPage::cbSortStateTZChange() {
    try {
        dm.tblStateTZ.SetIndexName(ui->cbSortStateTZ->currentIndex() <= 0 ? "IdxStateName"
                                                                          : "IdxTZName");
    } catch (const std::exception& e) {
        Say(e.what());
    }
    ui->grStateTZ->Refresh();
}

void TSystemPage::grStatesExit() {
    PostOrSay(dm.tblStates);
}

void TSystemPage::grStateTZExit() {
    PostOrSay(dm.tblStateTZ);
}

bool TSystemPage::CanLeavePage() {
    // As when the sub-page is left, and the time zone being edited whatever
    // sub-page shows: a row left half made would otherwise be posted (or
    // refused) by whatever touches its table next, on another page.
    bool allowed = true;
    pgSystemChanging(allowed);
    allowed = allowed && PostTZ();
    if (allowed) {
        Unsay();
    }
    return allowed;
}

std::string TSystemPage::DeleteQuestion(bool Zone) {
    qv::Table& t = Zone ? dm.tblTZ : dm.tblStates;
    if (!t.Active() || t.State() == qv::DataSetState::Insert || t.IsEmpty()) {
        return qv::kDeleteRecordQuestion;
    }
    const int id = t.FieldByName("ID").AsInteger();
    const std::string name = t.FieldByName("Name").AsString();
    return CascadeDeleteQuestion(name, Zone ? dm.CountTZLocations(id) : dm.CountStateLocations(id));
}

void TSystemPage::KeepZoneRows() {
    // Six rows at least, so that a zone is chosen by clicking it (the wheel
    // does not scroll the list); the editor below scrolls when the window is
    // short. Measured in the font the page is shown in.
    qv::DBGrid* zones = ui->grTZ;
    zones->setMinimumHeight(zones->horizontalHeader()->sizeHint().height() +
                            6 * zones->verticalHeader()->defaultSectionSize() +
                            2 * zones->frameWidth());
}

void TSystemPage::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        KeepZoneRows();
    }
}

void TSystemPage::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    if (!Event->spontaneous()) {
        pgSystemChange();
    }
}

bool TSystemPage::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == ui->grTZ && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(Event)->modifiers() == Qt::NoModifier) {
        DropTZChange();  // the editor's change too, not only the row's
        return true;
    }
    if (Event->type() == QEvent::Wheel) {
        for (qv::DBGrid* grid : {ui->grStateTZ, ui->grTZ, ui->grStates}) {
            if (Watched == grid->viewport()) {
                return true;
            }
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TSystemPage::keyPressEvent(QKeyEvent* Event) {
    // The editor's controls leave Esc to their parents.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier &&
        ui->pgSystem->currentWidget() == ui->tsTZ) {
        DropTZChange();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TSystemPage::SetHourLists(bool Hr24) {
    const std::string& list = Hr24 ? HourLists().HourList24 : HourLists().HourList12;
    ReplaceItems(ui->cbDSTHour, list);
    ReplaceItems(ui->cbDSTEndHour, list);
}
