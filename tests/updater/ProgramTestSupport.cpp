/*
 * Runs a program in surroundings of its own for the tests and keeps track of the processes it
 * leaves behind. MakeProgramEnvironment prepares folders and settings below one root, and
 * RunProgram starts a program with such an environment and waits for its end. Processes that
 * outlive that call are found through /proc by the path of their executable and can then be
 * killed. A separate check tells whether a staging folder is locked.
 */
#include "updater/ProgramTestSupport.h"

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace mw::updater::test {

QProcessEnvironment MakeProgramEnvironment(const QString& root, const QString& keyFile)
{
    QDir(root).mkpath("config");
    QDir(root).mkpath("data");
    QDir(root).mkpath("temp");
    QDir(root).mkpath("cache");
    QDir(root).mkpath("runtime");
    // The XDG rules want the runtime folder open to its owner alone, and Qt checks this.
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Starting from the system's environment keeps variables such as PATH; the inserts replace
    // only the ones named.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", root + "/config");
    environment.insert("XDG_DATA_HOME", root + "/data");
    environment.insert("XDG_CACHE_HOME", root + "/cache");
    environment.insert("XDG_RUNTIME_DIR", root + "/runtime");
    environment.insert("TMPDIR", root + "/temp");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Organisation folder and application file below XDG_CONFIG_HOME follow the layout that
    // QSettings uses on Linux. The sync puts the key setting on disk before a caller starts the
    // program.
    QSettings settings(root + "/config/Tellvarin Oy Ab/Marlowen.conf", QSettings::IniFormat);
    settings.setValue("trustedKeyFile", keyFile);
    settings.sync();
    return environment;
}

QList<pid_t> FindProgramsBelow(const QString& folder)
{
    // The links in /proc have symbolic links resolved, so the folder must be resolved as well to
    // match.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    QList<pid_t> processes;
    // A missing folder has an empty canonical path. Its prefix would be "/", which matches
    // programs anywhere, and KillProgramsBelow would end them.
    if (canonical.isEmpty() || canonical == "/") {
        return processes;
    }
    // The slash keeps "/tmp/a" from matching a program in "/tmp/ab".
    const QString prefix = canonical + '/';
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t process = pid.toInt(&numeric);
        // Names such as "self" are not numbers and are skipped. A link that cannot be read gives
        // an empty target, which does not match.
        if (numeric && QFile::symLinkTarget("/proc/" + pid + "/exe").startsWith(prefix)) {
            processes.append(process);
        }
    }
    return processes;
}

void KillProgramsBelow(const QString& folder)
{
    // Does not wait for the processes to go, so they may still be listed for a moment.
    for (const pid_t process : FindProgramsBelow(folder)) {
        ::kill(process, SIGKILL);
    }
}

bool IsStagingFolderHeld(const QString& folder)
{
    const int descriptor = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Tries for the lock without waiting; a shared or exclusive lock held elsewhere makes it fail.
    // A lock gained here ends with the close below, and a folder that cannot be opened counts as
    // not held.
    const bool held = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (descriptor >= 0) {
        close(descriptor);
    }
    return held;
}

int RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               int descriptor)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (descriptor >= 0) {
        // Runs in the child before the program is loaded. Descriptor 3 needs its own branch
        // because dup2 onto itself changes nothing and would leave a close-on-exec flag set; any
        // other number gets a copy without that flag.
        process.setChildProcessModifier([descriptor] {
            if (descriptor == 3) {
                fcntl(descriptor, F_SETFD, 0);
            } else {
                dup2(descriptor, 3);
            }
        });
    }
    process.start();
    // A program that fails to start, crashes or runs longer than two minutes gives -1.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitCode();
}

}  // namespace mw::updater::test
