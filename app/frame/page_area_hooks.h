#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TTaskItem;

// The operations of the page areas that the main window's start-up steps,
// page changes, task bands, earth-view messages and close call by name. A
// page area sets the ones it owns when it is plugged into the window; an
// operation left empty is skipped (its step keeps only its log line).
struct TPageAreaHooks {
    // ---- results page
    std::function<void()> UpdateResults;
    std::function<void()> ResizeRows;
    std::function<void()> cbSortingChange;
    std::function<void()> CutToBest, CutWorst, CutOutdated, ClearResults;
    std::function<void()> SaveAsText;
    std::function<void()> PrintReport;
    // Hands the results page the window's six task items (cut to best, cut
    // worst, cut outdated, clear, save as text, print) once they exist.
    std::function<void(const std::array<TTaskItem*, 6>&)> UseResultsTaskItems;

    // ---- locations page
    // Restores a tree ("tvLayers", "tvLocations") from its stored stream
    // (empty when none was stored) and gives the stream of its state.
    std::function<void(const std::string& Tree, const std::vector<std::uint8_t>& Stream)>
        LoadTreeState;
    std::function<std::vector<std::uint8_t>(const std::string& Tree)> SaveTreeState;
    // Binds each location node of tvLocations to its location ID by name.
    std::function<void()> BindLocationNodes;
    std::function<void()> FillLocationsCombo;
    std::function<void()> cbCountryChange;
    std::function<void(const std::string& Folder)> SetMapDir;
    std::function<void()> tvLocationsChange;
    std::function<void()> edCityChange;
    std::function<void()> tblLocationsAfterPost;

    // ---- preferences page
    // Loads the preference controls from their option keys (check boxes
    // silently, hour boxes by index).
    std::function<void()> InitOptions;
    // Stores every preference; FromHourSwitch: run as if chk24 was clicked.
    std::function<void(bool FromHourSwitch)> chk24Click;

    // ---- countries and time zones page
    std::function<bool()> pgSystemChanging;
    // Whether the countries page may be left (the program closed): the time
    // zone being edited is posted, or the reason shown in the status bar.
    std::function<bool()> CanLeaveSystemPage;
    std::function<void()> pgSystemChange;
    std::function<void()> cbSortStateTZChange;
    std::function<void()> dsTZGridDataChange;
    std::function<void()> tblTZBeforePost;

    // ---- earth view
    std::function<bool()> GEInstalled;
    std::function<bool()> DownloadGoogleEarth;  // with the window's DownloadProgress
    std::function<void()> InstallGoogleEarth;
    std::function<void()> chkGEClick;  // activates the earth-view panel
    // The panel's layer list, whether the viewer ran before the panel was
    // made, and the viewer's program file.
    std::function<std::vector<std::string>()> GELayers;
    std::function<bool()> GERunningAtStart;
    std::function<std::string()> GoogleEarthExePath;
    std::function<void(const std::string& Layer, bool Visible)> ShowLayer;
};
