#pragma once

#include "platform/dialogs.h"

namespace qvfuzz {

// Messages that no one sees: a fuzz run never waits for a user.
class NoDialogs : public qv::DialogService {
  public:
    qv::DialogAnswer show(const qv::Message&) override { return qv::DialogAnswer::Ok; }
};

}  // namespace qvfuzz
