/*
 * Each message is recorded, passed to onShow, then answered from the front of the script; each
 * file request is recorded and answered with the next scripted path, so a test can check both what
 * was asked and in what order.
 */
#include "tests/support/scripted_dialogs.h"

namespace qv::test {

DialogAnswer ScriptedDialogs::show(const Message& message) {
    shown_.push_back(message);
    if (onShow) {
        onShow(message);
    }
    if (!answers_.empty()) {
        const DialogAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // Past the script, the answer follows the buttons the message offers; the final None is
    // reached only for a buttons value none of these cases names.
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

std::optional<std::string> ScriptedDialogs::chooseFile(const FileRequest& request) {
    fileRequests_.push_back(request);
    if (files_.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> path = files_.front();
    files_.pop_front();
    return path;
}

}  // namespace qv::test
