#include "app/long_work.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

// How often the events run during long work: the window stays painted and
// a request to end is heard within this time.
constexpr qint64 kEventsEveryMs = 50;

}  // namespace

TLongWork::TLongWork(TPageHost& Host, std::string Status) : Host_(Host), Said_(!Status.empty()) {
    if (Said_) {
        Host_.SetStatus(Status);
    }
    Host_.EnablePages(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Host_.SetProgress(0);
    QCoreApplication::processEvents();
    SinceEvents_.start();
}

TLongWork::~TLongWork() {
    Host_.SetProgress(0);
    if (Said_) {
        Host_.SetStatus("Idle.");
    }
    QApplication::restoreOverrideCursor();
    Host_.EnablePages(true);
}

bool TLongWork::Step(int Done, int Total) {
    const int percent = Total > 0 ? static_cast<int>(static_cast<qint64>(Done) * 100 / Total) : 100;
    if (percent != Percent_) {
        Percent_ = percent;
        Host_.SetProgress(percent);
    }
    if (SinceEvents_.elapsed() >= kEventsEveryMs) {
        QCoreApplication::processEvents();
        SinceEvents_.restart();
    }
    return !Host_.Ending();
}
