// Test entry of the main program's tests: the program's own application
// object, so that its error handler is under test too.
#include <gtest/gtest.h>

#include "app/frame/quorvane_application.h"

int main(int argc, char** argv) {
    TQuorvaneApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
