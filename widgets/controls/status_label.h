#pragma once

#include <QLabel>

// A label that no text widens (a status bar's text, a value of a panel
// beside a map): it never asks for more width than its minimum, so no text
// widens the window. On one line (the panel's values) a text longer than
// the room it has is shown cut at its end with an ellipsis, the whole text
// as its tool tip. With word wrap set (the status bar) such a text takes
// the lines it needs instead, and the label asks for their height.
// text() keeps the whole text.
class TStatusLabel final : public QLabel {
  public:
    explicit TStatusLabel(QWidget* Parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* Event) override;
};
