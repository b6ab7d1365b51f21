#pragma once

#include <string>

class TfrmQuorvane6;
class TLocationsPage;
class TOptionsPage;
class TResultsPage;
class TSystemPage;
struct TFrameServices;

// The pages the start prepares, as the window composed them.
struct TStartPages {
    TResultsPage& Results;
    TLocationsPage& Locations;
    TOptionsPage& Options;
    TSystemPage& System;
};

// The main window's start sequence, run once from the event loop shortly
// after the window appeared. Each step is announced in the log first, so
// that a log shows how far a start got. It restores and questions the pages
// through their operations and reaches the window through its TPageHost and
// the frame's own start steps (task bands, page control, cursor, progress).
class TStartSequence {
  public:
    TStartSequence(TfrmQuorvane6& Window, const TFrameServices& Services, TStartPages Pages);
    TStartSequence(const TStartSequence&) = delete;
    TStartSequence& operator=(const TStartSequence&) = delete;

    // The whole sequence. False when it ended early: an upgrade installer
    // was started (the program then ends), or the session ended meanwhile.
    bool Run();

  private:
    // The steps before the window is shown, each after its log line.
    void BuildTaskbands();
    void BuildButtons();
    void BuildImages();
    void InitPages();
    void BuildTrees();
    void InitOptions();
    void InitPersistence();
    void InitDatabase();
    // "Check update on first": the first start asks whether to check.
    void AskForUpgradeCheck(bool UpgradeConfigured);
    // The upgrade check with the pages disabled; true when an installer was
    // started. Notices receives what the status bar said for want of a
    // site; the status bar then shows them.
    bool CheckUpgrade(bool FirstStart, bool UpgradeConfigured, std::string& Notices);
    // "Checking GE": offers the viewer's setup while it is missing.
    void CheckViewer(const std::string& Notices);
    // "Showing first time help": the Locations page and the Quick Start
    // question, at the first start only.
    void ShowFirstTimeHelp();

    TfrmQuorvane6& Window_;
    const TFrameServices& S;
    TStartPages Pages_;
};
