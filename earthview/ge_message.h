#pragma once

#include <QEvent>

// The message that the earth-view panel posts to the main window: an event
// of type WM_GE whose WParam says what happened.
inline constexpr int WM_GE = QEvent::User + 1000;

// WParam codes.
inline constexpr int kGEStepDone = 0;      // a connection step that had a viewer ended
inline constexpr int kGETimedOut = 5;      // the fifth failed connection step
inline constexpr int kGEDisconnected = 6;  // the view was given back, the viewer told to close
inline constexpr int kGEEmbedded = 7;      // the viewer's render widget is in the panel

class TGEMessage final : public QEvent {
  public:
    explicit TGEMessage(int Code) : QEvent(static_cast<QEvent::Type>(WM_GE)), WParam(Code) {}
    const int WParam;
    static constexpr int LParam = 0;
};
