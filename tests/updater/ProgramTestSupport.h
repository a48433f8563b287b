#pragma once

#include <functional>

#include <sys/types.h>

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace mw::updater::test {

/// Settings, data, cache, runtime and temporary folders of the tests' updater program under
/// `root`, with the trusted key `keyFile`.
QProcessEnvironment MakeProgramEnvironment(const QString& root, const QString& keyFile);

/// The processes whose executable lies below `folder`.
QList<pid_t> FindProgramsBelow(const QString& folder);
/// Kills them, such as staged copies that run their dialog until they are ended.
void KillProgramsBelow(const QString& folder);

/// Whether a staging run or a staged copy holds the staging folder `folder`, so that a
/// clean-up would leave it.
bool IsStagingFolderHeld(const QString& folder);

/// Runs `program` with `arguments` to its end; `descriptor`, when not -1, is handed to it as
/// descriptor 3. Returns the exit code, or -1 when it did not end normally.
int RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               int descriptor = -1);

}  // namespace mw::updater::test
