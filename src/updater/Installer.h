#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QObject;

namespace mw::updater {

/// Exit statuses of the install mode.
inline constexpr quint32 kInstallDone = 0;
inline constexpr quint32 kInstallCancelled = 2;
inline constexpr quint32 kInstallRefused = 3;
inline constexpr quint32 kInstallFailed = 4;
/// Another installation into the same folder holds its lock.
inline constexpr quint32 kInstallBusy = 5;
/// Added to the signal number of an install mode that was killed.
inline constexpr quint32 kInstallKilledBase = 128;

/// The descriptor number under which the install mode receives the package.
inline constexpr int kPackageDescriptor = 3;

/// Starts the install mode as a child of `parent`, without a shell. When this process may write
/// the installation folder `target`, the child is this program, handed the verified package
/// open as `package`. Otherwise it is `installedUpdater` elevated through pkexec, handed the
/// package's path `packagePath`, since pkexec passes no descriptors on. Null when elevation is
/// needed but pkexec is not installed, or when the child does not start.
QProcess* StartInstallMode(int package, const QString& packagePath, const QString& target, const QString& version,
                           const QString& installedUpdater, QObject* parent);

/// Whether writing the installation folder `target` (and the folder holding it, where the new
/// tree is unpacked) needs more rights than this process has.
bool NeedsElevation(const QString& target);

/// The elevated install mode's program (pkexec, found on the search path) followed by its
/// arguments; empty when pkexec is not installed.
QStringList MakeElevatedInstallCommand(const QString& packagePath, const QString& target, const QString& version,
                                       const QString& installedUpdater);

/// The install status of a finished install-mode child. pkexec ends with 126 when the user
/// dismisses its prompt and 127 when the user may not elevate: both count as cancelled.
quint32 GetInstallStatus(const QProcess& process, int exitCode, QProcess::ExitStatus exitStatus);

/// The install mode: verifies the package open as `package` again, takes the lock beside
/// `target` (".<name>.lock", held to the end; while another run holds it the status is
/// kInstallBusy), unpacks into a new folder beside `target`, refuses a tree without the
/// application as a regular file in its folder ("bin/marlowen"), syncs it, swaps the two folders
/// in one step and removes the old tree. A kill at any point leaves one whole tree at
/// `target`; what lies beside it goes with the next run. Returns the exit status.
/// With `builtInKeyOnly` only the key built into the program is trusted, never a setting.
int RunInstallMode(int package, const QString& target, const QString& version, bool builtInKeyOnly = false);

/// The elevated install mode: the package file at `path` (a regular file reached without links)
/// still belongs to the user, who could change it after it was verified. Its bytes are first
/// copied into an unnamed file beside `target`, and the install mode runs on that copy,
/// trusting only the built-in key.
int RunInstallModeFromFile(const QString& path, const QString& target, const QString& version);

/// Removes what earlier runs left beside `target`: the folders of half-unpacked and replaced
/// trees. Only a run that holds the lock beside `target` calls it, so no live run owns them.
void RemoveInstallLeftovers(const QString& target);

}  // namespace mw::updater
