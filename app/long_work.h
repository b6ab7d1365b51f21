#pragma once

#include <string>

#include <QElapsedTimer>

#include "app/page_host.h"

// Long work of a page (a cut, a rating change, the text export, the printed
// report's pages): while it lives the busy cursor shows, the pages take no
// input (a close is refused, a session's end is not) and the progress bar
// follows Step. Work that shows its progress says what it does in the status
// bar, and "Idle." once it has ended. The events run as it begins and
// between steps, so that the window shows all that and repaints, and hears a
// request to end the program; what the user clicks on the disabled pages
// meanwhile is dropped, not done afterwards.
class TLongWork {
  public:
    // Status: what the status bar says meanwhile; empty: nothing.
    explicit TLongWork(TPageHost& Host, std::string Status = {});
    ~TLongWork();
    TLongWork(const TLongWork&) = delete;
    TLongWork& operator=(const TLongWork&) = delete;

    // The program is ending: the work stops where it is (or does not begin)
    // and writes nothing half done.
    bool Ending() const { return Host_.Ending(); }
    // Done of Total is shown; false when the program is ending.
    bool Step(int Done, int Total);

  private:
    TPageHost& Host_;
    const bool Said_;
    QElapsedTimer SinceEvents_;
    int Percent_ = 0;
};
