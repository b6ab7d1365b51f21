#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace qv {

namespace {

constexpr std::array<int, 2> kSignals = {SIGTERM, SIGINT};

// The pipe's write end for the handler: a signal handler can reach nothing
// but static storage. -1 while no object catches the signals.
std::atomic<int> gWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// A signal has come since the object was made.
std::atomic<bool> gRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The code a further signal ends the process with; -1 while signals are
// handed to the event loop.
std::atomic<int> gExitCode{-1};

// The handlers that were there before, restored when the object goes.
std::array<struct sigaction, kSignals.size()> gPrevious{};

extern "C" void OnTerminationSignal(int Signal) {
    if (const int code = gExitCode.load(); code >= 0) {
        ::_exit(code);
    }
    gRequested.store(true);
    const int saved = errno;
    const int fd = gWriteEnd.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(Signal);
        // A full pipe already holds a request: losing this one loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> On) : On_(std::move(On)) {
    if (gWriteEnd.load() >= 0 || ::pipe2(Pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        Pipe_[0] = Pipe_[1] = -1;
        return;
    }
    gWriteEnd.store(Pipe_[1]);
    gRequested.store(false);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &action, &gPrevious[i]);
    }
    Notifier_ = std::make_unique<QSocketNotifier>(Pipe_[0], QSocketNotifier::Read);
    QObject::connect(Notifier_.get(), &QSocketNotifier::activated, [this] { Read(); });
    Installed_ = true;
}

bool TerminationSignals::Requested() const {
    return Installed_ && gRequested.load();
}

void TerminationSignals::ExitOnFurtherSignals(int Code) {
    if (Installed_) {
        gExitCode.store(Code);
    }
}

TerminationSignals::~TerminationSignals() {
    if (Installed_) {
        // Once further signals end the process, the handler stays for them.
        if (gExitCode.load() < 0) {
            for (std::size_t i = 0; i < kSignals.size(); ++i) {
                ::sigaction(kSignals[i], &gPrevious[i], nullptr);
            }
        }
        gWriteEnd.store(-1);
    }
    Notifier_.reset();
    for (const int fd : Pipe_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void TerminationSignals::Read() {
    std::array<unsigned char, 16> numbers{};
    ssize_t got = 0;
    while ((got = ::read(Pipe_[0], numbers.data(), numbers.size())) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            if (On_) {
                On_(numbers[static_cast<std::size_t>(i)]);
            }
        }
    }
}

}  // namespace qv
