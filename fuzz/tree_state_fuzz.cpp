// The tree-state stream of the location and layers trees, as a damaged or
// foreign blob may hold it: read into a tree, written and read again, it
// must come back the same.
#include <QApplication>
#include <QByteArray>
#include <QTreeWidget>

#include <cstdlib>

#include "fuzz_support.h"
#include "widgets/tree_utils.h"

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "fuzz_tree_state";
    static char* argv[] = {name, nullptr};
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    static QApplication app(argc, argv);
    return app;
}

void RoundTrip(QTreeWidget& Tree, const QByteArray& Stream) {
    LoadTreeState(&Tree, Stream);
    const QByteArray saved = SaveTreeState(&Tree);
    LoadTreeState(&Tree, saved);
    qvfuzz::Require(SaveTreeState(&Tree) == saved);
}

}  // namespace

// The tree views free many small blocks per input; AddressSanitizer's default
// quarantine of freed memory (256 MB) then grew the process towards the
// fuzzer's 2 GB limit over a long run (about 1 GB after 175000 inputs). A
// smaller one kept a million inputs near 600 MB. Read only by the
// sanitizer's runtime.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Application();
    // Made after the application, so gone before it at the end of the run.
    static QTreeWidget locations;
    static QTreeWidget layers;
    static const bool marked = [] {
        MarkAsCheckTree(&layers);
        return true;
    }();
    (void)marked;
    const QByteArray stream(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    RoundTrip(locations, stream);
    RoundTrip(layers, stream);
    // What the views posted for later (layouts, updates) is done here, as
    // the program's event loop would: it must not pile up from run to run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
