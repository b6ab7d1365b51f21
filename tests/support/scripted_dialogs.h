#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace qv::test {

// The dialog service of the tests: answers from a script, records every
// message, never waits. Once the script is used up each message gets the
// answer that consents to nothing (No or Cancel; OK where that is the only
// button).
class ScriptedDialogs final : public DialogService {
  public:
    void script(DialogAnswer answer) { answers_.push_back(answer); }

    DialogAnswer show(const Message& message) override;

    // The next save dialog answers with this name (nothing: cancelled).
    void scriptSaveFile(std::optional<std::string> fileName) {
        saveAnswers_.push_back(std::move(fileName));
    }
    std::optional<std::string> saveFileName(const SaveFileRequest& request) override;
    const std::vector<SaveFileRequest>& saveRequests() const { return saveRequests_; }

    const std::vector<Message>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

  private:
    std::deque<DialogAnswer> answers_;
    std::vector<Message> shown_;
    std::deque<std::optional<std::string>> saveAnswers_;
    std::vector<SaveFileRequest> saveRequests_;
};

}  // namespace qv::test
