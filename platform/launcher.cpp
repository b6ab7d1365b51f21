#include "platform/launcher.h"

#include <QCoreApplication>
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

bool Launcher::runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QString::fromStdString(program), ArgumentList(arguments));
    if (!process.waitForStarted()) {
        return false;
    }
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        QCoreApplication::processEvents();
    }
    return true;
}

bool ProcessLauncher::startDetached(const std::string& program,
                                    const std::vector<std::string>& arguments) {
    return QProcess::startDetached(QString::fromStdString(program), ArgumentList(arguments));
}

}  // namespace qv
