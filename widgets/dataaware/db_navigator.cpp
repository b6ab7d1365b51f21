/*
 * Builds a row of ten flat tool buttons whose clicks drive a table reached through a DataLink, and
 * keeps each button's enabled state in step with that table. The constructor makes the buttons and
 * Bind attaches the source and dialog service. After that, every table notification and every Run
 * ends in UpdateButtons. Before Bind all buttons stay disabled and Run returns at once.
 */
#include "widgets/db_navigator.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "nav_glyphs.h"
#include "widgets/db_grid.h"

namespace qv {

namespace {

constexpr std::size_t Slot(NavButton b) {
    return static_cast<std::size_t>(b);
}

}  // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Slot i gets kNames[i] and the glyph of NavGlyphKind i, so this list and both enums must keep
    // the same order.
    static constexpr const char* kNames[] = {"First",  "Prior", "Next", "Last",   "Insert",
                                             "Delete", "Edit",  "Post", "Cancel", "Refresh"};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(kNames[i]);
        b->setAutoRaise(true);
        b->setIcon(NavGlyph(static_cast<NavGlyphKind>(i)));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(25, 25);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        buttons_[i] = b;
        const auto which = static_cast<NavButton>(i);
        // Each lambda captures its own NavButton, so one Run serves all ten buttons.
        connect(b, &QToolButton::clicked, this, [this, which] { Run(which); });
    }
    layout->addStretch(1);
    UpdateButtons();
}

DBNavigator::~DBNavigator() = default;

void DBNavigator::Bind(DataSource& source, DialogService& dialogs) {
    dialogs_ = &dialogs;
    // A new link replaces any earlier one; the old link and its callbacks are destroyed with it.
    link_ = std::make_unique<DataLink>(source);
    link_->OnDataChange = [this](Field*) { UpdateButtons(); };
    link_->OnStateChange = [this] { UpdateButtons(); };
    UpdateButtons();
}

// Hints are matched in slot order, not in the order of buttons. With buttons {Next, First} and
// hints {"a", "b"}, First gets "a" and Next gets "b". Surplus hints are ignored, and a shown
// button without a hint keeps its tooltip.
void DBNavigator::SetVisibleButtons(const std::vector<NavButton>& buttons,
                                    const std::vector<std::string>& hints) {
    std::size_t hint = 0;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const bool shown =
            std::find(buttons.begin(), buttons.end(), static_cast<NavButton>(i)) != buttons.end();
        buttons_[i]->setVisible(shown);
        if (shown && hint < hints.size()) {
            buttons_[i]->setToolTip(QString::fromStdString(hints[hint++]));
        }
    }
}

QToolButton* DBNavigator::Button(NavButton button) const {
    return buttons_[Slot(button)];
}

void DBNavigator::Click(NavButton button) {
    if (Button(button)->isEnabled()) {
        Run(button);
    }
}

void DBNavigator::Run(NavButton button) {
    if (!link_) {
        return;
    }
    Table& t = link_->DataSet();
    try {
        switch (button) {
            case NavButton::First:
                t.First();
                break;
            case NavButton::Prior:
                t.Prior();
                break;
            case NavButton::Next:
                t.Next();
                break;
            case NavButton::Last:
                t.Last();
                break;
            case NavButton::Insert:
                t.Insert();
                break;
            case NavButton::Delete:
                // Uses the caller's question when DeleteQuestion is set, and passes OnError on.
                ConfirmAndDelete(t, *dialogs_,
                                 DeleteQuestion ? DeleteQuestion() : kDeleteRecordQuestion,
                                 OnError);
                break;
            case NavButton::Edit:
                t.Edit();
                break;
            case NavButton::Post:
                t.Post();
                break;
            case NavButton::Cancel:
                t.Cancel();
                break;
            case NavButton::Refresh:
                // While a row is being edited this does nothing, yet the button stays enabled,
                // since UpdateButtons only asks for an active table.
                if (!link_->Editing()) {
                    t.First();  // re-reads the rows from the first one
                }
                break;
        }
    } catch (...) {
        if (OnError) {
            OnError(CurrentErrorText());
        }
    }
    UpdateButtons();
}

void DBNavigator::UpdateButtons() {
    const bool active = link_ && link_->DataSet().Active();
    bool editing = false, empty = true, bof = true, eof = true;
    if (active) {
        Table& t = link_->DataSet();
        editing = link_->Editing();
        empty = t.IsEmpty();
        // While editing, the row number is taken as 0, so bof is true and eof holds only for an
        // empty table or one counting no records. Otherwise, with 5 records on record 1, First and
        // Prior are off and Next and Last on; on record 5 it is the reverse.
        const int recNo = editing ? 0 : t.RecNo();
        bof = empty || recNo <= 1;
        eof = empty || recNo >= t.RecordCount();
    }
    // Edit needs a non-empty table not already editing, Post and Cancel need editing, and Insert
    // and Refresh need only an active table.
    const auto set = [this](NavButton b, bool on) { buttons_[Slot(b)]->setEnabled(on); };
    set(NavButton::First, active && !bof);
    set(NavButton::Prior, active && !bof);
    set(NavButton::Next, active && !eof);
    set(NavButton::Last, active && !eof);
    set(NavButton::Insert, active);
    set(NavButton::Delete, active && !empty);
    set(NavButton::Edit, active && !editing && !empty);
    set(NavButton::Post, active && editing);
    set(NavButton::Cancel, active && editing);
    set(NavButton::Refresh, active);
}

}  // namespace qv
