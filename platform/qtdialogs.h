#pragma once

#include <functional>

#include "platform/dialogs.h"

class QWidget;

namespace qv {

// The program's dialog service: each message is a modal QMessageBox.
class QtDialogService final : public DialogService {
  public:
    // `parentWindow` names the window that the boxes are modal to; without
    // one they are application-modal top-level boxes.
    explicit QtDialogService(std::function<QWidget*()> parentWindow = {});

    DialogAnswer show(const Message& message) override;
    std::optional<std::string> saveFileName(const SaveFileRequest& request) override;

  private:
    std::function<QWidget*()> parentWindow_;
};

}  // namespace qv
