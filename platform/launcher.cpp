#include "platform/launcher.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qv {

bool ProcessLauncher::startDetached(const std::string& program,
                                    const std::vector<std::string>& arguments) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(arguments.size()));
    for (const std::string& argument : arguments) {
        list.push_back(QString::fromStdString(argument));
    }
    return QProcess::startDetached(QString::fromStdString(program), list);
}

}  // namespace qv
