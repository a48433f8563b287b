#pragma once

#include <QString>
#include <QtGlobal>

class QObject;
class QProcess;

namespace mw::updater {

/// Exit statuses of the install mode.
inline constexpr quint32 kInstallDone = 0;
inline constexpr quint32 kInstallCancelled = 2;
inline constexpr quint32 kInstallRefused = 3;
inline constexpr quint32 kInstallFailed = 4;
/// Added to the signal number of an install mode that was killed.
inline constexpr quint32 kInstallKilledBase = 128;

/// The descriptor number under which the install mode receives the package.
inline constexpr int kPackageDescriptor = 3;

/// Starts this program's install mode as a child of `parent`, without a shell, handing it the
/// verified package open as `package` and the installation folder `target`. Null when the
/// target is not writable or the child does not start.
QProcess* StartInstallMode(int package, const QString& target, const QString& version, QObject* parent);

/// The install mode: verifies the package open as `package` again, unpacks it into a new
/// folder beside `target`, syncs it, swaps the two folders in one step and removes the old
/// tree. A kill at any point leaves one whole tree at `target`; what lies beside it goes with
/// the next run. Returns the exit status.
int RunInstallMode(int package, const QString& target, const QString& version);

/// Removes what earlier runs left beside `target`: half-unpacked and replaced trees.
void RemoveInstallLeftovers(const QString& target);

}  // namespace mw::updater
