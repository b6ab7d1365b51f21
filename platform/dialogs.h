#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The four kinds of the standard message dialog; the kind alone sets the
// caption, the icon and the buttons.
enum class MessageKind { Warning, Error, Information, Confirmation };

enum class MessageIcon { None, Information, Question, Warning, Stop };

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

// The button that closed a message; None when it was closed without one.
enum class DialogAnswer { None, Ok, Cancel, Yes, No };

// One message as the user sees it. Line breaks may be written "\r\n" or "\n".
struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    bool topmost = false;
    // Set when the message is a standard message dialog of this kind.
    std::optional<MessageKind> kind;

    bool operator==(const Message&) const = default;
};

// Caption of the standard message dialog of a kind.
constexpr std::string_view messageKindCaption(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return "Warning";
        case MessageKind::Error:
            return "Error";
        case MessageKind::Information:
            return "Information";
        case MessageKind::Confirmation:
            return "Confirm";
    }
    return {};
}

// The standard message dialog of a kind: warning, error and information
// have one OK button, confirmation has Yes and No.
inline Message standardMessage(MessageKind kind, std::string text) {
    Message m;
    m.text = std::move(text);
    m.caption = std::string(messageKindCaption(kind));
    switch (kind) {
        case MessageKind::Warning:
            m.icon = MessageIcon::Warning;
            break;
        case MessageKind::Error:
            m.icon = MessageIcon::Stop;
            break;
        case MessageKind::Information:
            m.icon = MessageIcon::Information;
            break;
        case MessageKind::Confirmation:
            m.icon = MessageIcon::Question;
            m.buttons = MessageButtons::YesNo;
            break;
    }
    m.kind = kind;
    return m;
}

// A file dialog for saving: where it starts and what it offers. The filter
// is given as pairs "Text Files|*.txt|All Files|*.*".
struct SaveFileRequest {
    std::string title;
    std::string filter;
    std::string defaultExtension;  // ".txt": added to a name typed without one
    std::string fileName;          // proposed name, may be empty
    bool promptOverwrite = true;
};

// Every message box of the programs goes through one of these: the program
// shows real modal dialogs, tests answer from a script and record what was
// asked, so that no test ever waits for a user.
class DialogService {
  public:
    virtual ~DialogService() = default;

    // Shows the message and returns the button that closed it.
    virtual DialogAnswer show(const Message& message) = 0;

    // Asks for the name of a file to write; nothing when cancelled. Services
    // that show no file dialogs answer as a cancelled dialog.
    virtual std::optional<std::string> saveFileName(const SaveFileRequest& request) {
        (void)request;
        return std::nullopt;
    }

    // The standard message dialog of a kind.
    DialogAnswer messageDialog(MessageKind kind, std::string text) {
        return show(standardMessage(kind, std::move(text)));
    }
};

}  // namespace qv
