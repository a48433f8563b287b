#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include "gui/shell/Application.h"

namespace mw::gui::test {

/// The text of the newest log file in the logs folder under `dataFolder`, empty when none.
inline QString ReadNewestLog(const QString& logFolder)
{
    const QStringList files = QDir(logFolder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Time);
    if (files.isEmpty()) {
        return {};
    }
    QFile file(QDir(logFolder).filePath(files.front()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

/// A user of the machine other than the one who runs this process: "nobody"; null when there is
/// none.
inline const passwd* GetOtherUser()
{
    const passwd* other = getpwnam("nobody");
    return other != nullptr && other->pw_uid != getuid() ? other : nullptr;
}

/// Runs `body` in a forked child, as `user` when given (which needs root), and gives the status
/// the child ends with; -1 when it did not end normally. The child leaves with _exit and keeps
/// whatever it holds, as a crash does.
inline int RunInChild(const passwd* user, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        if (user != nullptr &&
            (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) {
            _exit(100);
        }
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

/// Takes the single-instance guard of the user who runs this process and releases it again, as
/// a start and a normal end of the program do: 0 when it was free, 1 when another held it.
inline int TakeAndReleaseInstanceGuard()
{
    QSharedMemory guard(Application::GetInstanceGuardKey());
    if (!Application::AcquireInstanceGuard(guard)) {
        return 1;
    }
    guard.detach();
    return 0;
}

/// A temporary folder that every user of the machine may write, as /tmp, made the process's
/// temporary folder while it lives.
class SharedTemporaryFolder {
public:
    SharedTemporaryFolder()
        : m_folder(QStringLiteral("/tmp/mw-shared-XXXXXX")), m_previous(qgetenv("TMPDIR")),
          m_hadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
    {
        chmod(QFile::encodeName(m_folder.path()).constData(), 01777);
        qputenv("TMPDIR", QFile::encodeName(m_folder.path()));
    }
    ~SharedTemporaryFolder()
    {
        if (m_hadPrevious) {
            qputenv("TMPDIR", m_previous);
        } else {
            qunsetenv("TMPDIR");
        }
    }
    SharedTemporaryFolder(const SharedTemporaryFolder&) = delete;
    SharedTemporaryFolder& operator=(const SharedTemporaryFolder&) = delete;

    QString Path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
    bool m_hadPrevious;
};

}  // namespace mw::gui::test
