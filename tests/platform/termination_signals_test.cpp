// The requests to end the process arrive as calls from the event loop while
// the bridge lives, and reach the handlers that were there before once it
// has gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/termination_signals.h"

namespace {

volatile std::sig_atomic_t gEarlier = 0;
extern "C" void EarlierHandler(int Signal) {
    gEarlier = Signal;
}

class TerminationSignalsTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { earlier_ = std::signal(GetParam(), EarlierHandler); }
    void TearDown() override { std::signal(GetParam(), earlier_); }

    // Lets events run until Done holds or two seconds have passed.
    template <typename Done>
    static bool Await(const Done& done) {
        QDeadlineTimer limit(2000);
        while (!done() && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return done();
    }

    void (*earlier_)(int) = nullptr;
};

TEST_P(TerminationSignalsTest, ArriveFromTheEventLoopAndGiveBackTheEarlierHandler) {
    const int signal = GetParam();
    std::vector<int> received;
    {
        qv::TerminationSignals bridge([&received](int s) { received.push_back(s); });
        ASSERT_TRUE(bridge.Installed());
        // A second bridge while one lives catches nothing.
        EXPECT_FALSE(qv::TerminationSignals([](int) {}).Installed());
        gEarlier = 0;
        EXPECT_FALSE(bridge.Requested());
        ASSERT_EQ(std::raise(signal), 0);  // the process goes on
        EXPECT_TRUE(received.empty()) << "called from the event loop, not the handler";
        EXPECT_TRUE(bridge.Requested()) << "known before the event loop runs";
        ASSERT_TRUE(Await([&] { return !received.empty(); }));
        EXPECT_EQ(received, std::vector<int>{signal});
        EXPECT_EQ(gEarlier, 0);
    }
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_EQ(gEarlier, signal);
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 1u);
}

// Once everything is closed, a further request ends the process at once with
// the code given, also after the bridge has gone.
TEST_P(TerminationSignalsTest, EndTheProcessOnceAskedTo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            {
                qv::TerminationSignals bridge([](int) {});
                bridge.ExitOnFurtherSignals(3);
            }
            std::raise(signal);
            std::exit(7);
        },
        ::testing::ExitedWithCode(3), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == SIGTERM ? std::string("SIGTERM")
                                                       : std::string("SIGINT");
                         });

}  // namespace
