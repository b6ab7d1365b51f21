#pragma once

#include <string>

class TdmQuorvane;
class TOptions;
namespace qv {
class DialogService;
}

// What a page of the main window may ask of the window around it: the data
// module and its options, the dialog service, the status bar, the page
// control's enabled state, the help window and the earth view's state. The
// main window implements it; a page's tests pass a small fake of their own.
// What a page asks the window to do beyond this, it says by a Qt signal.
class TPageHost {
  public:
    virtual ~TPageHost() = default;

    virtual TdmQuorvane& DataModule() = 0;
    // The typed options over the data module, one for the whole window, so
    // that every page hears of a change.
    virtual TOptions& Options() = 0;
    virtual qv::DialogService& Dialogs() = 0;

    // The status text left of the progress bar ("Idle" while nothing runs).
    virtual void SetStatus(const std::string& Text) = 0;
    // Whether the status bar shows Text on one line (a longer text takes a
    // second line). A window without a status bar of fixed room: always.
    virtual bool StatusFits(const std::string& Text) {
        static_cast<void>(Text);
        return true;
    }
    // While false, no page, task band or tab reacts: long work runs.
    virtual void EnablePages(bool Enabled) = 0;
    // The progress bar, 0..100; values outside are clamped.
    virtual void SetProgress(int Percent) = 0;
    // The number at the right of the status bar ("Items calculated").
    virtual void SetResultTotal(int Total) = 0;
    // Opens a topic ("Peaks.html") in the help window; empty: its start page.
    virtual void ShowHelp(const std::string& Topic) = 0;
    // Whether the earth view can be connected now: the viewer is installed
    // and the view is not connected. A window without an earth view: never.
    virtual bool GoogleEarthConnectable() { return false; }
    // The desktop session ends or the process was asked to end, and the
    // window has stored its state: long work that runs the events stops
    // where it is, leaving nothing half written.
    virtual bool Ending() const { return false; }
};
