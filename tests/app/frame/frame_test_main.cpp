// Test entry of the main program's tests: the program's own application
// object, so that its error handler is under test too. Without a desktop
// the windows go to two screens of their own: 1280 x 900 (the first) and
// 1024 x 768 beside it, so that the window's placement is tried on both.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "app/frame/quorvane_application.h"

namespace {

constexpr const char* kScreens = R"({
  "synchronousWindowSystemEvents": false,
  "windowFrameMargins": true,
  "screens": [
    {"name": "Wide", "x": 0, "y": 0, "width": 1280, "height": 900,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0},
    {"name": "Small", "x": 1280, "y": 0, "width": 1024, "height": 768,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}
  ]
})";

}  // namespace

int main(int argc, char** argv) {
    QTemporaryFile screens;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.open()) {
        screens.write(kScreens);
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    }
    TQuorvaneApplication app(argc, argv);
    // Qt keeps what its file dialogs remember in the user's settings: the
    // tests' dialogs keep it in a folder of their own.
    const QTemporaryDir qtSettings;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, qtSettings.path());
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
