// Options (key and value texts) and named blobs.

#include "datastore/data_module.h"
#include "platform/text_fold.h"
#include "row_access.h"

using datastore_rows::PostOrCancel;
using datastore_rows::Text;

namespace {

// A decimal integer (optional blanks before it, optional sign) in 32 bits.
bool TextToInt(const std::string& text, int& value) {
    // Skips leading spaces only, so an empty or all-space text fails; any later character that is
    // not a digit, a trailing space included, fails too.
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) {
        return false;
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    // A sign with no digits after it, such as "-", fails.
    if (i >= text.size()) {
        return false;
    }
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        v = v * 10 + (text[i] - '0');
        // The limit is the size of the smallest int, so "-2147483648" can pass, and stopping at
        // once keeps a long run of digits from overflowing v.
        if (v > 2147483648LL) {
            return false;
        }
    }
    v = negative ? -v : v;
    // After the sign, "2147483648" is refused while "-2147483648" gives the smallest int.
    if (v > 2147483647LL) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

}  // namespace

void TdmQuorvane::SetOpt(const std::string& Key, const std::string& Value) {
    // The key as the field keeps it: a longer one must find its own row.
    const std::string key = qv::CutToChars(Key, 50);
    // Keys are matched ignoring case, so "Theme" and "theme" share one row, and an edited row
    // keeps the spelling it was first stored with.
    if (tblOpt.Locate("Key", Text(key), {.caseInsensitive = true})) {
        tblOpt.Edit();
    } else {
        tblOpt.Append();
        tblOpt.FieldByName("Key").SetAsString(key);
    }
    tblOpt.FieldByName("Val").SetAsString(Value);
    PostOrCancel(tblOpt);
}

std::string TdmQuorvane::GetOpt(const std::string& Key, const std::string& Default) {
    // Cut to 50 as SetOpt cuts it, so a longer key reads the row written for it.
    if (tblOpt.Locate("Key", Text(qv::CutToChars(Key, 50)), {.caseInsensitive = true})) {
        return tblOpt.FieldByName("Val").AsString();
    }
    return Default;
}

void TdmQuorvane::SetOptInt(const std::string& Key, int Value) {
    SetOpt(Key, std::to_string(Value));
}

int TdmQuorvane::GetOptInt(const std::string& Key, int Default) {
    int value = Default;
    // A missing key returns Default as text, which parses back to Default; a stored text that does
    // not parse, such as "3.5" or "7 ", also gives Default.
    return TextToInt(GetOpt(Key, std::to_string(Default)), value) ? value : Default;
}

void TdmQuorvane::SetOptBool(const std::string& Key, bool Value) {
    SetOpt(Key, Value ? "1" : "0");
}

bool TdmQuorvane::GetOptBool(const std::string& Key, bool Default) {
    // Only exactly "0" or "1" count; "true" or "01" give Default.
    const std::string t = GetOpt(Key, Default ? "1" : "0");
    if (t == "0") {
        return false;
    }
    if (t == "1") {
        return true;
    }
    return Default;
}

void TdmQuorvane::SaveBlob(const std::string& Name, const std::vector<std::uint8_t>& Stream) {
    const std::string name = qv::CutToChars(Name, 200);
    if (tblBlob.Locate("Name", Text(name), {.caseInsensitive = true})) {
        tblBlob.Edit();
    } else {
        tblBlob.Append();
        tblBlob.FieldByName("Name").SetAsString(name);
    }
    tblBlob.FieldByName("Data").SetAsBytes(Stream);  // all of it, whatever was read of it
    PostOrCancel(tblBlob);
}

void TdmQuorvane::LoadBlob(const std::string& Name, std::vector<std::uint8_t>& Stream) {
    // Cleared first, so a name with no row yields an empty Stream.
    Stream.clear();
    if (tblBlob.Locate("Name", Text(qv::CutToChars(Name, 200)), {.caseInsensitive = true})) {
        Stream = tblBlob.FieldByName("Data").AsBytes();
    }
}
