#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>

#include "datastore/clock_format.h"
#include "datastore/option_table.h"
#include "platform/datetime.h"

class TdmQuorvane;

// The user's preferences and the window's stored state, typed, over the data
// module's option table, with every key's default from one table
// (option_table.h). A read names its site where the key's default depends on
// it. Every change that alters a stored value is announced by Changed.
class TOptions : public QObject {
    Q_OBJECT

  public:
    explicit TOptions(TdmQuorvane& dm, QObject* Parent = nullptr);

    bool Get(TBoolOption Option, TOptionSite Site = TOptionSite::Anywhere) const;
    int Get(TIntOption Option, TOptionSite Site = TOptionSite::Anywhere) const;
    std::string Get(TTextOption Option, TOptionSite Site = TOptionSite::Anywhere) const;
    // A key whose default is a setting's current value (the connection
    // settings).
    std::string Get(TTextOption Option, const std::string& CurrentValue) const;

    // A failed write raises and leaves the stored value as it was.
    void Set(TBoolOption Option, bool Value);
    void Set(TIntOption Option, int Value);
    void Set(TTextOption Option, const std::string& Value);

    // Several options as one change: every value Change sets is stored, or,
    // when it raises, none (the exception reaches the caller). The changed
    // keys are announced once all are stored.
    void Store(const std::function<void(TOptions&)>& Change);

    // The display forms of dates and times ("EUDate", "Hr24").
    TDisplayFormat DisplayFormat() const;

  signals:
    // The value of the key changed: a read without a site's own default now
    // gives another value.
    void Changed(TOptionKey Key);

  private:
    void Announce(TOptionKey Key, bool ValueChanged);

    TdmQuorvane& dm_;
    // Inside Store: the keys changed so far, announced at its end.
    std::vector<TOptionKey>* Pending_ = nullptr;
};
