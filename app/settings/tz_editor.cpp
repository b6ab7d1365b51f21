// The time-zone editor of the countries and time zones page: ordinary
// controls loaded from the current tblTZ row and written into it before the
// row posts or is left, and the dirty flag (the Tag of tblTZ) that says the
// editor holds a change that is not yet in the row.
#include <QSignalBlocker>

#include "app/settings/system_page.h"
#include "datastore/data_module.h"
#include "ui_system_page.h"
#include "widgets/control_helpers.h"
#include "widgets/hour_lists.h"

void TSystemPage::SetUpTZEditor() {
    Editor_ = {{
        {"OffsetAhead", ui->cbOfsAhead, nullptr},
        {"OffsetHour", nullptr, ui->speOfsHours},
        {"OffsetMinute", nullptr, ui->speOfsMinutes},
        {"DSTOffsetAhead", ui->cbDSTAhead, nullptr},
        {"DSTOffsetHour", nullptr, ui->speDSTHours},
        {"DSTOffsetMinute", nullptr, ui->speDSTMinutes},
        {"DSTStartWhich", ui->cbDSTWhich, nullptr},
        {"DSTStartDOW", ui->cbDSTDOW, nullptr},
        {"DSTStartMonth", ui->cbDSTMonth, nullptr},
        {"DSTStartHour", ui->cbDSTHour, nullptr},
        {"DSTStartMinute", nullptr, ui->speDSTMinute},
        {"DSTEndWhich", ui->cbDSTEndWhich, nullptr},
        {"DSTEndDOW", ui->cbDSTEndDOW, nullptr},
        {"DSTEndMonth", ui->cbDSTEndMonth, nullptr},
        {"DSTEndHour", ui->cbDSTEndHour, nullptr},
        {"DSTEndMinute", nullptr, ui->speDSTEndMinute},
    }};
    SetHourLists(false);
    // Once the editor's values are in the row, nothing is left unwritten.
    dm.tblTZ.AfterPost = [](qv::Table& DataSet) { DataSet.Tag = 0; };
    // The editor's change goes into the row whenever the row is about to be
    // posted or left, whoever asks and whether the page shows or not: the
    // same road as a grid's open cell editor.
    TZEditorLink_ = std::make_unique<qv::DataLink>(dm.dsTZGrid);
    TZEditorLink_->OnUpdateRecord = [this] { TZEditorUpdateRecord(); };
    for (const TEditorControl& c : Editor_) {
        if (c.Combo != nullptr) {
            connect(c.Combo, &QComboBox::activated, this, [this] { cbOfsAheadChange(); });
        } else {
            // Loading sets the spin edits silently: only the user reaches here.
            connect(c.Spin, &QSpinBox::valueChanged, this, [this] { cbOfsAheadChange(); });
        }
    }
}

bool TSystemPage::TZEditorShown() const {
    return isVisible() && ui->pgSystem->currentWidget() == ui->tsTZ;
}

void TSystemPage::cbOfsAheadChange() {
    if (TZEditorShown()) {
        dm.tblTZ.Tag = 1;
        if (dm.tblTZ.State() != qv::DataSetState::Browse || !dm.tblTZ.IsEmpty()) {
            TdmQuorvane::SafeEdit(dm.tblTZ);  // never a new zone from an empty table
        }
        SetHourLabels();
    }
}

void TSystemPage::SetHourLabels() {
    ui->labOfsHours->setText(ui->speOfsHours->value() == 1 ? "hour" : "hours");
    ui->labDSTHours->setText(ui->speDSTHours->value() == 1 ? "hour" : "hours");
}

void TSystemPage::ApplyUseDST() {
    const bool useDST = dm.tblTZ.Active() && dm.tblTZ.FieldByName("UseDST").AsBoolean();
    SetChildrenEnabled(ui->gbDSTStart, useDST);
    SetChildrenEnabled(ui->gbDSTEnd, useDST);
}

void TSystemPage::dsTZGridDataChange(qv::Field*) {
    if (!TZEditorShown()) {
        return;
    }
    if (dm.tblTZ.Tag != 0) {
        // The editor holds a change that is not in the row yet (a data-aware
        // field of the same row changed): reloading would throw it away.
        // A move to another row always clears the flag first.
        ApplyUseDST();
        return;
    }
    LoadTZEditor();
}

void TSystemPage::LoadTZEditor() {
    qv::Table& t = dm.tblTZ;
    const bool hasRow = t.Active() && (t.State() == qv::DataSetState::Insert || !t.IsEmpty());
    for (std::size_t i = 0; i < Editor_.size(); ++i) {
        const TEditorControl& c = Editor_[i];
        int value = 0;
        if (hasRow) {
            try {
                value = t.FieldByName(c.FieldName).AsInteger();
            } catch (...) {
                value = 0;  // a damaged value shows as the first choice
            }
        }
        Loaded_[i] = value;
        if (c.Combo != nullptr) {
            const QSignalBlocker quiet(c.Combo);
            c.Combo->setCurrentIndex(value >= 0 && value < c.Combo->count() ? value : -1);
        } else {
            // A delivered value off the spin edit's steps or range is kept
            // as it is (Eucla's 45 minutes).
            if (value > c.Spin->maximum()) {
                c.Spin->setMaximum(value);
            }
            if (value < c.Spin->minimum()) {
                c.Spin->setMinimum(value);
            }
            SetSpinValueSilently(c.Spin, value);
        }
    }
    SetHourLabels();
    ApplyUseDST();
}

void TSystemPage::tblTZBeforePost(qv::Table& DataSet) {
    dm.CheckTZName(DataSet);
    if (TZEditorShown()) {
        WriteTZEditor(DataSet);
    }
}

void TSystemPage::TZEditorUpdateRecord() {
    qv::Table& t = dm.tblTZ;
    if (t.Tag == 0) {
        return;
    }
    if (t.State() == qv::DataSetState::Browse && t.IsEmpty()) {
        t.Tag = 0;  // never a new zone from an empty table
        return;
    }
    // A row that cannot be edited raises to whoever posts or moves: the
    // change is refused with the reason, and stays in the editor.
    t.Edit();
    WriteTZEditor(t);
    // In the row now: a post writes it, a cancel drops it (and reloads).
    t.Tag = 0;
}

void TSystemPage::DropTZChange() {
    qv::Table& t = dm.tblTZ;
    t.Tag = 0;
    if (t.State() == qv::DataSetState::Edit || t.State() == qv::DataSetState::Insert) {
        t.Cancel();  // the editor follows the row it is left on
    } else if (TZEditorShown()) {
        LoadTZEditor();
    }
}

void TSystemPage::WriteTZEditor(qv::Table& DataSet) {
    for (std::size_t i = 0; i < Editor_.size(); ++i) {
        const TEditorControl& c = Editor_[i];
        int value = 0;
        if (c.Combo != nullptr) {
            // A stored value that the list cannot show stays as it was.
            value = c.Combo->currentIndex() >= 0 ? c.Combo->currentIndex() : Loaded_[i];
        } else {
            value = c.Spin->value();
        }
        DataSet.FieldByName(c.FieldName).SetAsInteger(value);
    }
}

bool TSystemPage::PostTZ() {
    qv::Table& t = dm.tblTZ;
    // An editor change reaches the row through its UpdateRecord.
    if (!PostOrSay(t)) {
        return false;
    }
    t.Tag = 0;
    return true;
}
