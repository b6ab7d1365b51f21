#pragma once

#include "platform/dialogs.h"

namespace qvfuzz {

// Messages and file dialogs that no one sees: a fuzz run never waits for a user.
class NoDialogs : public qv::DialogService {
  public:
    qv::DialogAnswer show(const qv::Message&) override { return qv::DialogAnswer::Ok; }
    std::optional<std::string> chooseFile(const qv::FileRequest&) override { return std::nullopt; }
};

}  // namespace qvfuzz
