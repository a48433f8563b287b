#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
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

/// The account `name` of the machine when it is not the one that runs this process; null when
/// there is none.
inline const passwd* GetAccount(const char* name)
{
    // getpwnam's record is overwritten by the next call: each account's is kept apart.
    static std::map<std::string, std::pair<passwd, std::array<char, 4096>>> accounts;
    auto& [record, buffer] = accounts[name];
    passwd* found = nullptr;
    if (getpwnam_r(name, &record, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_uid == getuid()) {
        return nullptr;
    }
    return found;
}

/// A user of the machine other than the one who runs this process: "nobody"; null when there is
/// none.
inline const passwd* GetOtherUser()
{
    return GetAccount("nobody");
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
/// a start and a normal end of the program do: 0 when it was free, 1 when another held it, 2
/// when the start was let through without a lock.
inline int TakeAndReleaseInstanceGuard()
{
    QLockFile guard(Application::GetInstanceGuardPath());
    if (!Application::AcquireInstanceGuard(guard)) {
        return 1;
    }
    if (!guard.isLocked()) {
        return 2;
    }
    guard.unlock();
    return 0;
}

/// A folder of `user`'s own (mode 0700), as their session's runtime folder or their home.
class UserFolder {
public:
    explicit UserFolder(const passwd* user) : m_folder(QStringLiteral("/tmp/mw-user-XXXXXX"))
    {
        const QByteArray path = QFile::encodeName(m_folder.path());
        m_made = chown(path.constData(), user->pw_uid, user->pw_gid) == 0;
    }

    bool IsMade() const { return m_made; }
    QString Path() const { return m_folder.path(); }

    /// Runs `body` in a child as `user`, with this folder as its runtime and home folder.
    int Run(const passwd* user, const std::function<int()>& body) const
    {
        return RunInChild(user, [this, &body] {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.path()));
            qputenv("HOME", QFile::encodeName(m_folder.path()));
            return body();
        });
    }

private:
    QTemporaryDir m_folder;
    bool m_made = false;
};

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

/// What another account can leave in a temporary folder that everybody writes, as /tmp, before
/// the user starts the program: the key files and System V segments (mode 0600) of a guard made
/// of shared memory under the names the user's guard could have, and the runtime folder that
/// Qt falls back on there when XDG_RUNTIME_DIR is not set. Removes the segments when it goes.
class HostileLeftovers {
public:
    /// Made by `other` in the process's temporary folder for the user `user`; check `IsMade`.
    HostileLeftovers(const passwd* other, const passwd* user)
    {
        const QString id = QString::number(user->pw_uid);
        m_keys = {QStringLiteral("TAVRIKProject_instance_guard"), QStringLiteral("TAVRIKProject_instance_guard_") + id};
        m_runtime = QDir::tempPath() + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user->pw_name);
        // The ids of the segments the other account made go through a file of the folder, so
        // that only those are removed again; a key that some other segment of the machine holds
        // already stops the guard the same way.
        m_made = RunInChild(other, [this] {
                     QFile made(SegmentList());
                     if (!made.open(QIODevice::WriteOnly)) {
                         return 4;
                     }
                     for (const QString& key : m_keys) {
                         const QByteArray file = QFile::encodeName(QSharedMemory(key).nativeKey());
                         const int fd = open(file.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
                         if (fd < 0) {
                             return 1;
                         }
                         close(fd);
                         const int segment = shmget(ftok(file.constData(), 'Q'), 1, IPC_CREAT | IPC_EXCL | 0600);
                         if (segment >= 0) {
                             made.write(QByteArray::number(segment) + '\n');
                         } else if (errno != EEXIST) {
                             return 2;
                         }
                     }
                     return mkdir(QFile::encodeName(m_runtime).constData(), 0777) == 0 ? 0 : 3;
                 }) == 0;
    }
    ~HostileLeftovers()
    {
        QFile made(SegmentList());
        if (made.open(QIODevice::ReadOnly)) {
            for (const QByteArray& segment : made.readAll().split('\n')) {
                if (!segment.isEmpty()) {
                    shmctl(segment.toInt(), IPC_RMID, nullptr);
                }
            }
        }
    }
    HostileLeftovers(const HostileLeftovers&) = delete;
    HostileLeftovers& operator=(const HostileLeftovers&) = delete;

    bool IsMade() const { return m_made; }

private:
    static QString SegmentList() { return QDir::tempPath() + QStringLiteral("/segments-made"); }

    QStringList m_keys;
    QString m_runtime;
    bool m_made = false;
};

/// An ordinary user (daemon; root passes the permissions of what another account makes) and a
/// temporary folder shared with every account, as /tmp, in which another account (nobody) has
/// left what could shut the user out; the user's home is a folder of their own.
class PreparedTemporaryFolder {
public:
    PreparedTemporaryFolder() : m_user(GetAccount("daemon")), m_other(GetOtherUser())
    {
        if (m_user != nullptr && m_other != nullptr) {
            m_home.emplace(m_user);
            m_leftovers.emplace(m_other, m_user);
        }
    }

    bool IsMade() const { return m_home && m_home->IsMade() && m_leftovers && m_leftovers->IsMade(); }
    const passwd* User() const { return m_user; }
    const UserFolder& Home() const { return *m_home; }
    const SharedTemporaryFolder& Shared() const { return m_shared; }

private:
    const passwd* m_user;
    const passwd* m_other;
    std::optional<UserFolder> m_home;
    SharedTemporaryFolder m_shared;
    std::optional<HostileLeftovers> m_leftovers;
};

}  // namespace mw::gui::test
