#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "datastore/data_module.h"
#include "tests/support/dm_fixture.h"
#include "tests/support/fake_page_host.h"
#include "tests/support/scripted_dialogs.h"

namespace qvtest {

// Saves what the widget shows as build/artifacts/<name>.png for a reviewer
// and returns it.
inline QImage SaveScreenshot(QWidget& Widget, const std::string& Name) {
    const QImage image = Widget.grab().toImage();
    std::filesystem::create_directories(QUORVANE_ARTIFACTS_DIR);
    image.save(QString::fromStdString(std::string(QUORVANE_ARTIFACTS_DIR) + "/" + Name + ".png"));
    return image;
}

// The number of distinct colours in an image: a blank or one-colour grab
// has one or two.
inline int DistinctColours(const QImage& Image) {
    std::vector<QRgb> seen;
    for (int y = 0; y < Image.height(); y += 3) {
        for (int x = 0; x < Image.width(); x += 3) {
            const QRgb c = Image.pixel(x, y);
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
                seen.push_back(c);
                if (seen.size() > 50) {
                    return 50;
                }
            }
        }
    }
    return static_cast<int>(seen.size());
}

}  // namespace qvtest
