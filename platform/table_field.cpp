/*
 * Turns stored values into the types fields are read as, and turns values written through a field
 * into the field's declared type before they reach the table's buffer. A read goes from a Field
 * accessor through Table::ValueAt to TextValue, FloatValue or BooleanValue. A write goes through
 * SetValue, which checks editing, converts or checks the value by FieldType, and then calls
 * Table::SetValueAt. Null is accepted for every type and stored as std::monostate.
 */
#include <cmath>
#include <limits>

#include "platform/table.h"
#include "platform/text_fold.h"
#include "table_text.h"

namespace qv {

using detail::FloatToStr;
using detail::ParseFloat;
using detail::Trimmed;
using detail::Upper;

// ------------------------------------------------------- reading values

std::string TextValue(const Value& v, FieldType type) {
    // Text comes back as it is. A Boolean field's integer reads True or False. Bytes are copied
    // byte for byte, and null gives an empty text.
    if (const auto* s = std::get_if<std::string>(&v)) {
        return *s;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        if (type == FieldType::Boolean) {
            return *i != 0 ? "True" : "False";
        }
        // The engine keeps a whole float as an integer: it reads as the
        // float it was.
        if (type == FieldType::Float || type == FieldType::DateTime) {
            return FloatToStr(static_cast<double>(*i));
        }
        return std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return FloatToStr(*d);
    }
    if (const auto* b = std::get_if<Bytes>(&v)) {
        return std::string(b->begin(), b->end());
    }
    return {};
}

double FloatValue(const Value& v) {
    if (const auto* d = std::get_if<double>(&v)) {
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return static_cast<double>(*i);
    }
    // Text must read as a whole finite number with "." as the decimal point, or EConvertError is
    // raised. Null and bytes read as 0.
    if (const auto* s = std::get_if<std::string>(&v)) {
        double parsed = 0;
        if (!ParseFloat(*s, parsed)) {
            throw EConvertError("'" + *s + "' is not a valid floating point value");
        }
        return parsed;
    }
    return 0.0;
}

bool BooleanValue(const Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return *i != 0;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return *d != 0.0;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Text is judged by its first character only: "Yes", "true" and "1x" are true, "No" and
        // "0" are false. Any other text, the empty one included, raises.
        if (!s->empty() && std::string_view("TtYy1").find((*s)[0]) != std::string_view::npos) {
            return true;
        }
        if (!s->empty() && std::string_view("FfNn0").find((*s)[0]) != std::string_view::npos) {
            return false;
        }
        throw EConvertError("'" + *s + "' is not a valid boolean value");
    }
    // Null and bytes read as false.
    return false;
}

// -------------------------------------------------------------------- Field

const std::string& Field::FieldName() const {
    // A Field holds only its table and index, so every property is read from the table's
    // definition each time.
    return table_->defs_[index_].name;
}
FieldType Field::DataType() const {
    return table_->defs_[index_].type;
}
int Field::Size() const {
    return table_->defs_[index_].size;
}
bool Field::IsLookup() const {
    return table_->defs_[index_].isLookup;
}

Value Field::AsValue() const {
    // Reads go through ValueAt, so they see the values of an unposted edit.
    return table_->ValueAt(index_);
}

bool Field::IsNull() const {
    return qv::IsNull(AsValue());
}

std::string Field::AsString() const {
    return TextValue(AsValue(), DataType());
}

int Field::AsInteger() const {
    return Int32Value(AsValue());
}

double Field::AsFloat() const {
    return FloatValue(AsValue());
}

bool Field::AsBoolean() const {
    return BooleanValue(AsValue());
}

Bytes Field::AsBytes() const {
    const Value v = AsValue();
    if (const auto* b = std::get_if<Bytes>(&v)) {
        return *b;
    }
    // Text gives its bytes. Numbers and null give no bytes.
    if (const auto* s = std::get_if<std::string>(&v)) {
        return Bytes(s->begin(), s->end());
    }
    return {};
}

void Field::SetAsString(std::string_view value) {
    SetValue(std::string(value));
}
void Field::SetAsInteger(std::int64_t value) {
    SetValue(value);
}
void Field::SetAsFloat(double value) {
    SetValue(value);
}
void Field::SetAsBoolean(bool value) {
    // Booleans are stored as the integers 0 and 1.
    SetValue(std::int64_t{value ? 1 : 0});
}
void Field::SetAsBytes(Bytes value) {
    SetValue(std::move(value));
}
void Field::Clear() {
    SetValue(std::monostate{});
}

void Field::SetValue(const Value& value) {
    table_->CheckEditing(*this);
    const FieldDef& def = table_->defs_[index_];
    // Null is stored as it is, before any type check.
    if (qv::IsNull(value)) {
        table_->SetValueAt(index_, std::monostate{});
        return;
    }
    // Throws a message naming both bounds. Example: 70000 written to a Word field raises "...The
    // allowed range is 0 to 65535".
    const auto rangeChecked = [&](std::int64_t v, std::int64_t lo, std::int64_t hi) {
        if (v < lo || v > hi) {
            throw EConvertError(std::to_string(v) + " is not a valid value for field '" + def.name +
                                "'. The allowed range is " + std::to_string(lo) + " to " +
                                std::to_string(hi));
        }
        return Value{v};
    };
    const auto asInteger = [&]() -> std::int64_t {
        // Bytes are refused here for every integer-backed type, before any integer conversion is
        // tried.
        if (std::holds_alternative<Bytes>(value)) {
            throw EConvertError("Field '" + def.name + "' cannot hold binary data");
        }
        return IntegerValue(value);
    };

    switch (def.type) {
        case FieldType::String: {
            std::string text;
            if (const auto* s = std::get_if<std::string>(&value)) {
                text = *s;
            } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
                text = std::to_string(*i);
            } else if (const auto* d = std::get_if<double>(&value)) {
                text = FloatToStr(*d);
            } else {
                throw EConvertError("Field '" + def.name + "' cannot hold binary data");
            }
            // As the class library does: a text longer than the field is cut.
            table_->SetValueAt(index_, CutToChars(text, static_cast<std::size_t>(def.size)));
            return;
        }
        case FieldType::AutoInc:
            throw DatabaseError("Field '" + def.name + "' cannot be modified");
        case FieldType::Integer:
            table_->SetValueAt(index_, rangeChecked(asInteger(), std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
            return;
        case FieldType::Word:
            table_->SetValueAt(index_, rangeChecked(asInteger(), 0, 65535));
            return;
        case FieldType::Boolean: {
            bool b = false;
            if (const auto* s = std::get_if<std::string>(&value)) {
                // Text is trimmed and compared without case, and only TRUE, FALSE, 1 and 0 are
                // accepted. This is stricter than BooleanValue's reading, so "Yes" is refused
                // here.
                const std::string u = Upper(Trimmed(*s));
                if (u == "TRUE" || u == "1") {
                    b = true;
                } else if (u != "FALSE" && u != "0") {
                    throw EConvertError("'" + *s + "' is not a valid boolean value");
                }
            } else {
                // Any other value is true when it converts to a nonzero integer.
                b = asInteger() != 0;
            }
            table_->SetValueAt(index_, std::int64_t{b ? 1 : 0});
            return;
        }
        case FieldType::Float:
        case FieldType::DateTime: {
            double d = 0;
            if (const auto* dv = std::get_if<double>(&value)) {
                d = *dv;
            } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
                d = static_cast<double>(*i);
            } else if (const auto* s = std::get_if<std::string>(&value)) {
                if (!ParseFloat(*s, d)) {
                    throw EConvertError("'" + *s + "' is not a valid floating point value");
                }
            } else {
                throw EConvertError("Field '" + def.name + "' cannot hold binary data");
            }
            table_->SetValueAt(index_, d);
            return;
        }
        case FieldType::Blob:
            if (const auto* b = std::get_if<Bytes>(&value)) {
                table_->SetValueAt(index_, *b);
            } else if (const auto* s = std::get_if<std::string>(&value)) {
                table_->SetValueAt(index_, Bytes(s->begin(), s->end()));
            } else {
                throw EConvertError("Field '" + def.name + "' holds binary data only");
            }
            return;
    }
}

}  // namespace qv
