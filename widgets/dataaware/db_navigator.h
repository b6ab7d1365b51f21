#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "widgets/data_link.h"

class QToolButton;

namespace qv {

enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

// A row of flat buttons that move through a table and change its rows. A
// button is enabled only when its action makes sense for the table's state;
// delete asks first.
class DBNavigator : public QWidget {
    Q_OBJECT

  public:
    explicit DBNavigator(QWidget* parent = nullptr);
    ~DBNavigator() override;

    void Bind(DataSource& source, DialogService& dialogs);
    // Only these buttons are shown, in the fixed button order; `hints` go
    // to them in that order.
    void SetVisibleButtons(const std::vector<NavButton>& buttons,
                           const std::vector<std::string>& hints);
    QToolButton* Button(NavButton button) const;
    // As a click on the button (nothing when it is disabled).
    void Click(NavButton button);

    // The question asked before a delete ("Delete record?" without one).
    std::function<std::string()> DeleteQuestion;
    // An action that the table refused, with the reason.
    std::function<void(const std::string&)> OnError;

  private:
    void Run(NavButton button);
    void UpdateButtons();

    std::unique_ptr<DataLink> link_;
    DialogService* dialogs_ = nullptr;
    std::array<QToolButton*, 10> buttons_{};
};

}  // namespace qv
