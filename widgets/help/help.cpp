/*
 * Keeps one program-wide help object that free functions can reach: the first THelp constructed
 * registers itself, and HelpInit, HelpShow and HelpClose forward to it. Show takes only bare file
 * names and falls back to the start page. It creates the window on first use, then loads the page
 * and brings the window forward. ShellOpen chooses between starting a program and handing a file
 * to the desktop.
 */
#include "widgets/help.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "help_window.h"
#include "platform/launcher.h"

namespace {

// Only the first THelp made becomes current; another one constructed while it lives is not
// registered.
THelp* TheHelp = nullptr;

// A topic is a plain file name: no folder part, not "." or "..".
bool PlainFileName(const std::string& Name) {
    // "Peaks.html" passes; "", "a/b.html", "..\\x.html" and ".." fail.
    return !Name.empty() && Name.find_first_of("/\\") == std::string::npos && Name != "." &&
           Name != ".." && Name.find('\0') == std::string::npos;
}

}  // namespace

THelp::THelp() {
    if (TheHelp == nullptr) {
        TheHelp = this;
    }
}

THelp::~THelp() {
    Close();
    if (TheHelp == this) {
        TheHelp = nullptr;
    }
}

void THelp::Init(const std::string& Folder, const std::string& Title) {
    const QFileInfo start(QString::fromStdString(Folder) + "/" + StartPage);
    // A failed check leaves the earlier folder, title and enabled state as they were.
    if (Title.empty() || !start.isFile()) {
        return;
    }
    Folder_ = Folder;
    Title_ = Title;
    Enabled_ = true;
}

void THelp::Show(const std::string& Topic) {
    if (!Enabled_) {
        return;
    }
    std::string page = Topic;
    // A topic with a path part is refused outright rather than replaced by the start page.
    if (!page.empty() && !PlainFileName(page)) {
        return;
    }
    if (page.empty() || !QFileInfo(QString::fromStdString(Folder_ + "/" + page)).isFile()) {
        page = StartPage;
    }
    if (!Window_) {
        // On first use, show comes before PlaceOnScreen so that the desktop's frame is known when
        // the window measures itself.
        Window_ = std::make_unique<TWindow>(QString::fromStdString(Folder_),
                                            QString::fromStdString(Title_));
        Window_->show();
        Window_->PlaceOnScreen();
    }
    // A relative URL: the browser finds the file through its search path, which is the help
    // folder.
    Window_->Browser()->setSource(QUrl(QString::fromStdString(page)));
    Shown_ = page;
    // A window the user minimised comes back as it was before (maximised
    // stays maximised); show() alone leaves it minimised.
    Window_->setWindowState((Window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    Window_->show();
    Window_->raise();
    Window_->activateWindow();
}

void THelp::Close() {
    if (Window_) {
        Window_->close();
    }
}

QWidget* THelp::Window() const {
    return Window_.get();
}

QTextBrowser* THelp::Browser() const {
    return Window_ ? Window_->Browser() : nullptr;
}

void HelpInit(const std::string& Folder, const std::string& Title) {
    if (TheHelp != nullptr) {
        TheHelp->Init(Folder, Title);
    }
}

void HelpShow(const std::string& Topic) {
    if (TheHelp != nullptr) {
        TheHelp->Show(Topic);
    }
}

void HelpClose() {
    if (TheHelp != nullptr) {
        TheHelp->Close();
    }
}

THelp* CurrentHelp() {
    return TheHelp;
}

void ShellOpen(qv::Launcher& Launcher, const std::string& FileName, const std::string& Params) {
    const QFileInfo file(QString::fromStdString(FileName));
    if (file.isFile() && file.isExecutable()) {
        // Params becomes one argument even when it holds spaces.
        Launcher.startDetached(FileName, Params.empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{Params});
        return;
    }
    Launcher.openWithDesktop(FileName);
}
