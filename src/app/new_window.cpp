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

bool startInstance(int mode) {
    return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                   instanceArguments(mode, loadRecent()));
}

} // namespace vel
