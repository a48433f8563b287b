/*
 * Makes, holds and clears the private folders in which updates are staged. Makers and clean-up
 * agree through locks on the folder itself: whoever uses a folder keeps a shared lock through an
 * open descriptor, and the clean-up deletes one only after getting the exclusive lock. A folder is
 * locked only after it is created, so making one checks afterwards that it still exists and tries
 * again if it lost that race. A process that was handed a hold takes its own first and only then
 * closes the inherited one.
 */
#include "updater/StagingFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "utils/Log.h"

namespace mw::updater {

namespace {

constexpr char kStagingPrefix[] = "marlowen-updater-";
constexpr mode_t kStagingMode = 0700;
/// New folders that a clean-up running beside may take before they are held.
constexpr int kStagingAttempts = 3;

/// Whether `path` is a folder of this user that nobody else may write.
bool IsOwnFolder(const QString& path)
{
    // stat follows links, so a link is judged by the folder it leads to. Mode 0755 passes, 0775
    // does not.
    struct stat status {};
    return !path.isEmpty() && stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int OpenFolderWithoutLink(int parent, const char* name)
{
    return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

/// Removes everything inside the folder open as `folder`; links are removed, never followed.
bool RemoveContents(int folder)
{
    // closedir also closes the descriptor given to fdopendir, so the listing gets a duplicate and
    // `folder` stays usable for the caller.
    const int listing = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* entries = listing >= 0 ? fdopendir(listing) : nullptr;
    if (entries == nullptr) {
        if (listing >= 0) {
            close(listing);
        }
        return false;
    }
    bool removed = true;
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        // Without flags unlinkat removes files and links themselves but fails with EISDIR on a
        // folder, and only that error leads to the recursion below. Other failures are remembered
        // while the loop goes on, so as much as possible is removed.
        if (name == "." || name == ".." || unlinkat(folder, name.c_str(), 0) == 0) {
            continue;
        }
        const platform::Descriptor inner(errno == EISDIR ? OpenFolderWithoutLink(folder, name.c_str()) : -1);
        if (inner.Get() < 0 || !RemoveContents(inner.Get()) || unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) {
            removed = false;
        }
    }
    closedir(entries);
    return removed;
}

}  // namespace

QString GetStagingBase()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset variable reads as an empty string, which is not an absolute path, so the cache
    // folder is tried next.
    if (QDir::isAbsolutePath(runtime) && IsOwnFolder(runtime)) {
        return runtime;
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache) && IsOwnFolder(cache)) {
        return cache;
    }
    return QDir::tempPath();
}

void RemoveStaleStagingFolders(const QString& base)
{
    const platform::Descriptor baseFolder(open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (baseFolder.Get() < 0) {
        return;
    }
    const QStringList names = QDir(base).entryList({QLatin1String(kStagingPrefix) + QLatin1Char('*')},
                                                   QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QByteArray encoded = QFile::encodeName(name);
        // Opened relative to the base's descriptor, so the checks, the lock and the emptying all
        // apply to this one folder even if its name is replaced meanwhile.
        const platform::Descriptor folder(OpenFolderWithoutLink(baseFolder.Get(), encoded.constData()));
        struct stat status {};
        if (folder.Get() < 0 || fstat(folder.Get(), &status) != 0 || status.st_uid != geteuid() ||
            (status.st_mode & 07777) != kStagingMode) {
            MW_LOG(utils::Severity::Warning) << "Staging clean-up: left " << QDir(base).filePath(name).toStdString()
                                             << " alone, it is not a private folder of this user";
            continue;
        }
        // A staging run or its staged copy holds the folder while it lives.
        if (!platform::TryLock(folder.Get(), LOCK_EX)) {
            continue;
        }
        // The exclusive lock lasts until `folder` is closed at the end of this round, after the
        // folder itself is gone.
        if (!RemoveContents(folder.Get()) || unlinkat(baseFolder.Get(), encoded.constData(), AT_REMOVEDIR) != 0) {
            MW_LOG(utils::Severity::Warning) << "Staging clean-up: cannot remove "
                                             << QDir(base).filePath(name).toStdString();
        }
    }
}

std::optional<StagingFolder> MakeStagingFolder(const QString& base)
{
    for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
        // mkdtemp writes the final name over the X's in `pattern` and creates the folder with mode
        // 0700, the mode the clean-up requires.
        QByteArray pattern = QFile::encodeName(base + QLatin1Char('/') + QLatin1String(kStagingPrefix)) + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            return std::nullopt;
        }
        platform::Descriptor hold(open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        // A clean-up that locked the new folder first removes it; one that has removed it
        // leaves no link to it.
        if (hold.Get() >= 0 && platform::TryLock(hold.Get(), LOCK_SH) && fstat(hold.Get(), &status) == 0 &&
            status.st_nlink > 0) {
            return StagingFolder{QFile::decodeName(pattern), std::move(hold)};
        }
    }
    return std::nullopt;
}

platform::Descriptor HoldStagingFolder(const QString& path)
{
    // A separate open has a lock of its own, so closing the inherited descriptor below does not
    // release it. Shared locks coexist, which lets this one be taken while the old hold is still
    // there.
    platform::Descriptor hold(open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat own {};
    if (hold.Get() < 0 || !platform::TryLock(hold.Get(), LOCK_SH) || fstat(hold.Get(), &own) != 0) {
        return platform::Descriptor();
    }
    const QStringList descriptors = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System);
    for (const QString& name : descriptors) {
        bool numeric = false;
        const int descriptor = name.toInt(&numeric);
        struct stat status {};
        // Device and inode identify the folder whatever path it was opened by; the new hold
        // matches too and is left out by number.
        if (numeric && descriptor != hold.Get() && fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode) &&
            status.st_dev == own.st_dev && status.st_ino == own.st_ino) {
            close(descriptor);
        }
    }
    return hold;
}

}  // namespace mw::updater
