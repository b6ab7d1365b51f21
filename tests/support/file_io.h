#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <string>

namespace qv::test {

// The whole file, or "<missing>" when it cannot be read, so that a missing
// file never compares equal to an empty one.
inline std::string readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return f.readAll().toStdString();
}

inline std::string readFile(const std::string& path) {
    return readFile(QString::fromStdString(path));
}

inline void writeFile(const QString& path, const std::string& contents) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(contents.data(), static_cast<qint64>(contents.size())),
              static_cast<qint64>(contents.size()));
}

inline void writeFile(const std::string& path, const std::string& contents) {
    writeFile(QString::fromStdString(path), contents);
}

}  // namespace qv::test
