#pragma once

#include <memory>
#include <string>

class QTextBrowser;
class QWidget;
namespace qv {
class Launcher;
}

// The program's help: one help window over a folder of HTML topics. A topic
// is a plain file name inside that folder ("Peaks.html"), never a path.
//
// A THelp object holds the help of the running program (its window closes
// with it); HelpInit, HelpShow and HelpClose act on the one that exists and
// do nothing while none does.
class THelp {
  public:
    // The start page of every help folder.
    static constexpr const char* StartPage = "index.html";

    THelp();
    ~THelp();
    THelp(const THelp&) = delete;
    THelp& operator=(const THelp&) = delete;

    // Enables help only when Folder holds the start page and Title is not
    // empty; otherwise nothing changes.
    void Init(const std::string& Folder, const std::string& Title);
    // Shows the topic in the help window (created on first use, reused after)
    // and brings it to the front; an empty topic, or one that is not a file
    // of the folder, shows the start page. A name with a path in it is
    // refused. Nothing happens while help is not enabled.
    void Show(const std::string& Topic);
    // Closes the help window when it is open.
    void Close();

    bool Enabled() const { return Enabled_; }
    // The help window while it exists (shown or closed), else null.
    QWidget* Window() const;
    // The browser in it, null when there is no window.
    QTextBrowser* Browser() const;
    // The file name shown last ("" before the first Show).
    const std::string& ShownTopic() const { return Shown_; }

  private:
    class TWindow;
    bool Enabled_ = false;
    std::string Folder_;
    std::string Title_;
    std::string Shown_;
    std::unique_ptr<TWindow> Window_;
};

void HelpInit(const std::string& Folder, const std::string& Title);
void HelpShow(const std::string& Topic);
void HelpClose();
// The help of the running program; null while no THelp exists.
THelp* CurrentHelp();

// Opens a file or an address the way the desktop opens it. A program file
// (an executable regular file) is started with Params as its one argument
// (none when empty); anything else goes to the desktop's handler and Params
// is not used. The outcome is not reported.
void ShellOpen(qv::Launcher& Launcher, const std::string& FileName, const std::string& Params);
