/*
 * Checks the help window and ShellOpen. HelpInit, HelpShow and HelpClose act on the fixture's
 * THelp, whose Window, Browser and ShownTopic report the result. Help stays disabled without a
 * topics folder holding its start page, or without a title. Topics must be bare file names, and an
 * empty or unknown one falls back to the start page. ShellOpen works through a Launcher, which the
 * tests replace with a recorder: an executable file is started itself, while a URL goes to
 * xdg-open.
 */
#include "widgets/help.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTextBrowser>
#include <filesystem>

#include "platform/launcher.h"
#include "tests/support/temp_folder.h"

namespace {

// Records what would have been started.
struct RecordingLauncher final : qv::Launcher {
    // Returns success without starting anything, and keeps the program and its argument list for
    // the checks.
    bool startDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override {
        started.emplace_back(program, arguments);
        return true;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
};

class HelpTest : public ::testing::Test {
  protected:
    // Each test starts with help set up on the real topics folder and the title its window must
    // carry.
    void SetUp() override { HelpInit(QUORVANE_HELP_TOPICS_DIR, "Quorvane 6 Help"); }
    THelp help;
};

TEST_F(HelpTest, ShowsTopicsInOneReusedWindow) {
    ASSERT_TRUE(help.Enabled());
    HelpShow("Times.html");
    QWidget* window = help.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Quorvane 6 Help");
    EXPECT_EQ(help.ShownTopic(), "Times.html");
    EXPECT_TRUE(help.Browser()->toPlainText().contains("Times"));
    HelpShow("Peaks.html");
    EXPECT_EQ(help.Window(), window);
    EXPECT_TRUE(help.Browser()->toPlainText().contains("peak"));
    // Counting the visible top-level windows with the help title proves that the second topic
    // reused the first window.
    int helpWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        helpWindows += w->isVisible() && w->windowTitle() == "Quorvane 6 Help" ? 1 : 0;
    }
    EXPECT_EQ(helpWindows, 1);
    HelpClose();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(HelpTest, AnEmptyOrUnknownTopicShowsTheStartPage) {
    HelpShow("");
    EXPECT_EQ(help.ShownTopic(), THelp::StartPage);
    HelpShow("NoSuchTopic.html");
    EXPECT_EQ(help.ShownTopic(), THelp::StartPage);
}

TEST_F(HelpTest, ATopicWithAPathIsRefused) {
    // A parent reference, an absolute path, a backslash or a bare ".." opens no window at all, not
    // even the start page.
    for (const char* topic : {"../secret.html", "/etc/passwd", "sub\\x.html", ".."}) {
        HelpShow(topic);
        EXPECT_EQ(help.Window(), nullptr) << topic;
    }
}

TEST_F(HelpTest, EveryTopicThePagesOpenExists) {
    for (const char* topic : {"index.html", "QuickStart.html", "Peaks.html", "Maps.html",
                              "GeneralSettings.html", "FishingAndHunting.html", "Times.html",
                              "Countries.html", "CountryTimeZones.html", "TimeZones.html"}) {
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::string(QUORVANE_HELP_TOPICS_DIR) + "/" + topic))
            << topic;
    }
}

TEST(HelpInit, NeedsTheFolderWithItsStartPageAndATitle) {
    THelp help;
    qvtest::TempFolder empty;
    // An empty folder, and then an empty title, each leave help disabled, and Show then opens
    // nothing.
    help.Init(empty.Path().string(), "Quorvane 6 Help");
    EXPECT_FALSE(help.Enabled());
    help.Init(QUORVANE_HELP_TOPICS_DIR, "");
    EXPECT_FALSE(help.Enabled());
    help.Show("Peaks.html");
    EXPECT_EQ(help.Window(), nullptr);
}

TEST(ShellOpen, StartsProgramsAndHandsTheRestToTheDesktop) {
    qvtest::TempFolder dir;
    // A temporary executable script makes this path count as a program, not as a document.
    const std::string program = dir / "viewer";
    {
        QFile f(QString::fromStdString(program));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    RecordingLauncher launcher;
    ShellOpen(launcher, program, "");
    // The parameters reach the program as one argument, unsplit at spaces or semicolons. For a URL
    // they are dropped.
    ShellOpen(launcher, program, "a b; c");
    ShellOpen(launcher, "https://www.example.org/x", "ignored");
    ASSERT_EQ(launcher.started.size(), 3u);
    EXPECT_EQ(launcher.started[0].first, program);
    EXPECT_TRUE(launcher.started[0].second.empty());
    EXPECT_EQ(launcher.started[1].second, std::vector<std::string>{"a b; c"});
    EXPECT_EQ(launcher.started[2].first, "xdg-open");
    EXPECT_EQ(launcher.started[2].second, std::vector<std::string>{"https://www.example.org/x"});
}

}  // namespace
