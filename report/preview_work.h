#pragma once

#include <memory>
#include <string>

// What the window around the report preview shows while the preview works
// through every page of a report (printing, PDF, saving), and how the
// program's end stops that work.
namespace qv::report {

class TPreviewWork {
  public:
    // The steps of one piece of work; it lasts while they live.
    class TSteps {
      public:
        virtual ~TSteps() = default;
        // Done of Total pages are done; false when the program is ending.
        virtual bool Step(int Done, int Total) = 0;
    };

    virtual ~TPreviewWork() = default;
    // Work that What names begins ("Printing the report...").
    virtual std::unique_ptr<TSteps> Begin(const std::string& What) = 0;
};

}  // namespace qv::report
