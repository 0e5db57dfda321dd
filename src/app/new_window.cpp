#include "app/new_window.h"

#include <QCoreApplication>
#include <QProcess>

namespace vel {

QStringList instanceArguments(int mode, const RecentList& recent) {
    QStringList args;
    // An argument list, never a command string: the path reaches the new process unchanged.
    if (mode != 0 && !recent.empty()) args << QString::fromStdString(recent.front().string());
    return args;
}

InstanceLauncher& instanceLauncher() {
    static InstanceLauncher launcher = [](const QString& program, const QStringList& args) {
        return QProcess::startDetached(program, args);
    };
    return launcher;
}

bool startInstance(int mode) {
    return instanceLauncher()(QCoreApplication::applicationFilePath(), instanceArguments(mode, loadRecent()));
}

} // namespace vel
