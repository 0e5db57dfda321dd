#pragma once
// New and duplicate window: another, independent instance of the program's executable.

#include "load/recent.h"

#include <QStringList>

#include <functional>

namespace vel {

// Mode 0 (new window) passes nothing; any other mode (duplicate) passes the most recent entry of
// the recent list, when there is one.
QStringList instanceArguments(int mode, const RecentList& recent);

// What starts a detached process: QProcess::startDetached, or a recorder that tests put here so
// that their runs start no process.
using InstanceLauncher = std::function<bool(const QString& program, const QStringList& args)>;
InstanceLauncher& instanceLauncher();

// Starts the executable detached with those arguments; false when it could not be started.
bool startInstance(int mode);

} // namespace vel
