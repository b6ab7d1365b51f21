#pragma once

#include <memory>

class TdmGESearch;
class TdmQuorvane;
class TdmRemoteOpt;
class TdmWeather;
class TfrmQuorvane6;
class THTTP;
namespace qv {
class DialogService;
class Launcher;
}  // namespace qv

// What the page areas work with beyond the window; everything outlives the
// window.
struct TPageAreaServices {
    TdmQuorvane& dm;
    qv::DialogService& Dialogs;
    THTTP& HTTP;
    TdmRemoteOpt& RemoteOpt;
    qv::Launcher& Launcher;
    TdmWeather* Weather = nullptr;  // none when the weather module failed to start
    TdmGESearch* Search = nullptr;  // the place search; none when it failed to start
};

// Makes the results, locations, preferences and countries pages and the
// earth-view panel, puts each into its sheet of the main window and hands
// the window the operations it calls by name.
class TPageAreas {
  public:
    TPageAreas(TfrmQuorvane6& Form, const TPageAreaServices& Services);
    ~TPageAreas();
    TPageAreas(const TPageAreas&) = delete;
    TPageAreas& operator=(const TPageAreas&) = delete;

  private:
    struct TParts;
    std::unique_ptr<TParts> Parts_;
};
