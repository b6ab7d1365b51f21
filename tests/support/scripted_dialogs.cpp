#include "tests/support/scripted_dialogs.h"

namespace qv::test {

DialogAnswer ScriptedDialogs::show(const Message& message) {
    shown_.push_back(message);
    if (!answers_.empty()) {
        const DialogAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    switch (message.buttons) {
        case MessageButtons::Ok:
            return DialogAnswer::Ok;
        case MessageButtons::YesNo:
            return DialogAnswer::No;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
            return DialogAnswer::Cancel;
    }
    return DialogAnswer::None;
}

std::optional<std::string> ScriptedDialogs::saveFileName(const SaveFileRequest& request) {
    saveRequests_.push_back(request);
    if (saveAnswers_.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> answer = saveAnswers_.front();
    saveAnswers_.pop_front();
    return answer;
}

}  // namespace qv::test
