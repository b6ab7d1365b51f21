#include "platform/launcher.h"

#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qv {

namespace {

QStringList ArgumentList(const std::vector<std::string>& arguments) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(arguments.size()));
    for (const std::string& argument : arguments) {
        list.push_back(QString::fromStdString(argument));
    }
    return list;
}

}  // namespace

bool ProcessLauncher::startDetached(const std::string& program,
                                    const std::vector<std::string>& arguments) {
    return QProcess::startDetached(QString::fromStdString(program), ArgumentList(arguments));
}

bool Launcher::runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    QProcess process;
    // The started program talks to its user, not to us.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&process, &loop] {
        if (process.state() == QProcess::NotRunning) {
            loop.quit();
        }
    });
    process.start(QString::fromStdString(program), ArgumentList(arguments));
    if (!process.waitForStarted()) {
        return false;
    }
    if (process.state() == QProcess::Running) {
        loop.exec();
    }
    // The application may have been told to end while we waited: the
    // started program is not cut short, the end waits for it.
    if (process.state() != QProcess::NotRunning) {
        process.waitForFinished(-1);
    }
    return true;
}

}  // namespace qv
