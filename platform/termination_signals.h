#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace qv {

// Turns the requests to end the process, SIGTERM (a desktop session's end,
// `kill`) and SIGINT (Ctrl+C), into a call on the thread that made this
// object, from its event loop, instead of the process ending at once. The
// signal handler only writes the signal's number into a pipe, which is
// async-signal-safe; a socket notifier reads it and calls On.
//
// One object at a time: while it lives, the two signals are caught; when it
// goes, the handlers that were there before come back (unless
// ExitOnFurtherSignals was called).
class TerminationSignals {
  public:
    explicit TerminationSignals(std::function<void(int Signal)> On);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe could not be made or another object is there:
    // then nothing is caught.
    bool Installed() const { return Installed_; }

    // Whether a signal has come since this object was made, whether or not
    // an event loop has called On for it yet: for work done before the
    // event loop runs.
    bool Requested() const;

    // For a program that has let go of everything it holds and has only its
    // toolkit's teardown left: from now on a signal ends the process at once
    // with Code, also after this object has gone.
    void ExitOnFurtherSignals(int Code);

  private:
    void Read();

    std::function<void(int)> On_;
    int Pipe_[2] = {-1, -1};
    bool Installed_ = false;
    std::unique_ptr<QSocketNotifier> Notifier_;
};

}  // namespace qv
