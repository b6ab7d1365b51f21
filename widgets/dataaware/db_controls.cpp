/*
 * Binds a line edit and a check box to one field of a table's current row. Bind gives each control
 * a DataLink that reloads the control on a row change or a change of its own field. User input
 * goes through WriteField, and a refused write is reported through OnError and undone by
 * reloading. Load blocks the control's signals so a reload is not taken for user input.
 */
#include "widgets/db_controls.h"

#include <QSignalBlocker>

namespace qv {

namespace {

// Writes one field of the current row, putting the row into edit state
// first; false (with the reason reported) when the table refuses.
bool WriteField(DataLink& link, const std::string& fieldName,
                const std::function<void(Field&)>& write,
                const std::function<void(const std::string&)>& onError) {
    try {
        Table& t = link.DataSet();
        // Edit is called only outside edit and insert state, so typing into a new row keeps it an
        // insert.
        if (!link.Editing()) {
            t.Edit();
        }
        write(t.FieldByName(fieldName));
        return true;
    } catch (...) {
        if (onError) {
            onError(CurrentErrorText());
        }
        return false;
    }
}

// Gives null when the control is unbound, the table is closed or the field is missing. Callers
// then show an empty or unchecked value.
Field* CurrentField(DataLink* link, const std::string& fieldName) {
    if (link == nullptr || !link->DataSet().Active()) {
        return nullptr;
    }
    return link->DataSet().FindField(fieldName);
}

// A link that runs `load` for a new row and for changes of the one field.
std::unique_ptr<DataLink> FieldLink(DataSource& source, const std::string& fieldName,
                                    std::function<void()> load) {
    auto link = std::make_unique<DataLink>(source);
    link->OnDataChange = [fieldName, load = std::move(load)](Field* field) {
        // A null field reloads too, as a change that is not tied to one field.
        if (field == nullptr || field->FieldName() == fieldName) {
            load();
        }
    };
    return link;
}

}  // namespace

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { Store(text); });
}

DBEdit::~DBEdit() = default;

void DBEdit::Bind(DataSource& source, std::string fieldName) {
    fieldName_ = std::move(fieldName);
    link_ = FieldLink(source, fieldName_, [this] { Load(); });
    // The field's size caps the text length; a size of zero or less leaves the line edit
    // unlimited.
    if (Field* f = CurrentField(link_.get(), fieldName_); f != nullptr && f->Size() > 0) {
        setMaxLength(f->Size());
    }
    Load();
}

void DBEdit::Load() {
    Field* f = CurrentField(link_.get(), fieldName_);
    const QString text = f != nullptr ? QString::fromStdString(f->AsString()) : QString();
    // An equal text is left alone, so the data change raised by the user's own typing does not
    // move the cursor.
    if (text != QLineEdit::text()) {
        const QSignalBlocker quiet(this);
        setText(text);
        // A record's value is read from its start, not scrolled to its end.
        setCursorPosition(0);
    }
}

void DBEdit::Store(const QString& text) {
    if (!link_ || !WriteField(
                      *link_, fieldName_, [&text](Field& f) { f.SetAsString(text.toStdString()); },
                      OnError)) {
        // With no binding, or after a refused write, the field's current value replaces what was
        // typed.
        Load();
    }
}

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { Store(checked); });
}

DBCheckBox::~DBCheckBox() = default;

void DBCheckBox::Bind(DataSource& source, std::string fieldName) {
    fieldName_ = std::move(fieldName);
    link_ = FieldLink(source, fieldName_, [this] { Load(); });
    Load();
}

void DBCheckBox::Load() {
    Field* f = CurrentField(link_.get(), fieldName_);
    const QSignalBlocker quiet(this);
    setChecked(f != nullptr && f->AsBoolean());
}

void DBCheckBox::Store(bool checked) {
    if (!link_ ||
        !WriteField(
            *link_, fieldName_, [checked](Field& f) { f.SetAsBoolean(checked); }, OnError)) {
        Load();
    }
}

}  // namespace qv
