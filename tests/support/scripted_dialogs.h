#pragma once

#include <deque>
#include <functional>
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

    // The answer to the next file request; once the script is used up a
    // request is cancelled.
    void scriptFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    std::optional<std::string> chooseFile(const FileRequest& request) override;

    const std::vector<Message>& shown() const { return shown_; }
    // Runs as each message is shown, before it is answered: what the
    // program's windows show behind the message.
    std::function<void(const Message&)> onShow;
    const std::vector<FileRequest>& fileRequests() const { return fileRequests_; }
    void clear() {
        shown_.clear();
        fileRequests_.clear();
    }

  private:
    std::deque<DialogAnswer> answers_;
    std::vector<Message> shown_;
    std::deque<std::optional<std::string>> files_;
    std::vector<FileRequest> fileRequests_;
};

}  // namespace qv::test
