/*
 * Typed option reads and writes on the data module, with change signals. Each Get passes its key
 * and site to ReadOption. Each Set first reads the old value with the Anywhere default, writes it
 * through the data module, then announces the key only when old and new values differ. Inside
 * Store, Pending_ collects the keys instead of emitting them; they are emitted only after the data
 * module's StoreOptions returns, so a raising change emits nothing.
 */
#include "datastore/options.h"

#include "datastore/data_module.h"

TOptions::TOptions(TdmQuorvane& dm, QObject* Parent) : QObject(Parent), dm_(dm) {}

bool TOptions::Get(TBoolOption Option, TOptionSite Site) const {
    return ReadOption(dm_, Option, Site);
}

int TOptions::Get(TIntOption Option, TOptionSite Site) const {
    return ReadOption(dm_, Option, Site);
}

std::string TOptions::Get(TTextOption Option, TOptionSite Site) const {
    return ReadOption(dm_, Option, std::string(), Site);
}

std::string TOptions::Get(TTextOption Option, const std::string& CurrentValue) const {
    return ReadOption(dm_, Option, CurrentValue);
}

// Because the old value is read with its default, writing that default to an unstored key
// announces nothing: with Hr24 never stored, Set(Hr24, false) reads false before and emits no
// Changed.
void TOptions::Set(TBoolOption Option, bool Value) {
    const bool before = Get(Option);
    dm_.SetOptBool(std::string(OptionDef(Option).Key), Value);
    Announce(Option, before != Value);
}

void TOptions::Set(TIntOption Option, int Value) {
    const int before = Get(Option);
    dm_.SetOptInt(std::string(OptionDef(Option).Key), Value);
    Announce(Option, before != Value);
}

void TOptions::Set(TTextOption Option, const std::string& Value) {
    const std::string before = Get(Option);
    dm_.SetOpt(std::string(OptionDef(Option).Key), Value);
    Announce(Option, before != Value);
}

void TOptions::Announce(TOptionKey Key, bool ValueChanged) {
    if (!ValueChanged) {
        return;
    }
    if (Pending_ != nullptr) {
        Pending_->push_back(Key);
    } else {
        emit Changed(Key);
    }
}

// Pending_ is cleared on both paths, so a Set after Store emits at once again. A key set twice
// inside Change is listed twice and emitted twice.
void TOptions::Store(const std::function<void(TOptions&)>& Change) {
    std::vector<TOptionKey> changed;
    Pending_ = &changed;
    try {
        dm_.StoreOptions([&](TdmQuorvane&) { Change(*this); });
    } catch (...) {
        Pending_ = nullptr;
        throw;
    }
    Pending_ = nullptr;
    for (const TOptionKey& key : changed) {
        emit Changed(key);
    }
}

TDisplayFormat TOptions::DisplayFormat() const {
    TDisplayFormat format;
    format.DayFirst = Get(TBoolOption::EUDate);
    format.Hour24 = Get(TBoolOption::Hr24);
    return format;
}
