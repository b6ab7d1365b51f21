#pragma once

#include "services/app_info.h"
#include "widgets/image_list.h"

// The application-wide module of the main program: its version information
// and its image lists. Created once, after the GUI application object, by
// the program entry. All pictures are drawn in code (picture_art.cpp).
class TdmApp {
  public:
    TdmApp();
    ~TdmApp();
    TdmApp(const TdmApp&) = delete;
    TdmApp& operator=(const TdmApp&) = delete;

    // Version texts and the windows' caption.
    TAppInfo App;

    // Group pictures of the task bands (16 x 16): 0 organize / edit, 1 file.
    TImageList ilTaskGroups{16, 16};
    // Item pictures of the task bands (22 x 22): 0 cut to best, 1 cut worst,
    // 2 clear, 3 calculate, 4 location, 5 map, 6 save as text, 7 print,
    // 8 clock (times, time zones), 9 countries, 10 fishing and hunting,
    // 11 general settings, 12 country time zones, 13 cut outdated.
    TImageList ilTaskItems{22, 22};
    // Tab pictures of the main page control (16 x 16): 0 peaks, 1 locations,
    // 2 preferences, 3 countries and time zones, 4 help, 5 monitor.
    TImageList ilTabs{16, 16};
    // Pictures of the layer tree (16 x 16): 0 folder, 1 layer.
    TImageList ilLayers{16, 16};
    // Pictures of the check-box trees (16 x 16): 0 folder, 1 place.
    TImageList ilCheckTree{16, 16};
    // Navigator buttons (32 x 16): 0 first, 1 prior, 2 next, 3 last,
    // 4 insert, 5 delete, 6 edit, 7 post, 8 cancel, 9 refresh.
    TImageList ilNav{32, 16};
};

// The one module of the running program, set while a TdmApp exists (the
// first one created); null before and after.
TdmApp* dmApp();
