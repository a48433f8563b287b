/*
 * Replaces an installation folder with the tree of a signed package. StartInstallMode runs the
 * work in a child process, either this program with the package on an inherited descriptor or
 * pkexec with the package's path, and GetInstallStatus turns the child's end into a status.
 * RunInstallModeFromFile first copies the file at a path, then joins RunInstallMode, which
 * verifies, locks, unpacks beside the target and exchanges the two folders. Leftovers may be
 * removed only under the lock, or a run could delete the folder another one is filling.
 */
#include "updater/Installer.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/Signature.h"
#include "updater/BuildSettings.h"
#include "platform/Descriptor.h"
#include "updater/Exception.h"
#include "updater/Package.h"
#include "updater/Signature.h"
#include "utils/Log.h"

namespace mw::updater {

namespace {

/// The names of what an install leaves beside the target: ".<target>.new-XXXXXX".
std::string GetLeftoverPrefix(const std::string& targetName)
{
    // The full target name keeps neighbours apart: leftovers of "app2" start with ".app2.new-" and
    // do not match ".app.new-".
    return "." + targetName + ".new-";
}

/// The lock file beside the target, ".<target>.lock"; it stays when the run ends.
std::string GetLockName(const std::string& targetName)
{
    return "." + targetName + ".lock";
}

/// Takes the lock of the installation `targetName` in the folder `parent` without waiting;
/// -1 with errno EWOULDBLOCK while another run holds it. The lock goes with the descriptor,
/// also when the run is killed.
int LockInstallation(int parent, const std::string& targetName)
{
    // O_NOFOLLOW refuses a link lying at the lock's name, and O_NONBLOCK keeps the open from
    // waiting if a pipe lies there; the type check below then turns the pipe away.
    const int descriptor = openat(parent, GetLockName(targetName).c_str(),
                                  O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        errno = EINVAL;
        return -1;
    }
    if (!platform::TryLock(descriptor, LOCK_EX)) {
        // RunInstallMode tells a busy lock from a failed one by errno, which close may overwrite.
        const int error = errno;
        close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

/// The installation's trusted key: a process with more rights than its user trusts only the
/// one built in.
std::string GetInstallKeyFile(bool builtInKeyOnly)
{
    // Differing user IDs show a set-user-ID start. pkexec changes both IDs, so the elevated path
    // has to ask for the built-in key through the flag.
    if (builtInKeyOnly || geteuid() != getuid()) {
        return kDefaultTrustedKeyFile;
    }
    return GetTrustedKeyFile().toStdString();
}


/// The exit statuses of pkexec itself.
constexpr int kElevationDismissed = 126;
constexpr int kElevationRefused = 127;

/// Packages are read in blocks of this size when copied.
constexpr std::size_t kCopyBlockSize = 1 << 20;

/// A file without a name in `folder`, gone with its last descriptor.
int OpenUnnamedFile(const std::filesystem::path& folder)
{
    const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // EOPNOTSUPP comes from a file system without O_TMPFILE, EISDIR from a kernel that does not
    // know the flag and sees a folder opened for writing. Other errors are final.
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) {
        return descriptor;
    }
    // A file system without unnamed files: a private name, removed at once.
    std::string name = (folder / ".update-package-XXXXXX").string();
    // mkostemp writes the chosen name into `name`, where unlink finds it; the open descriptor
    // keeps the data until it is closed.
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) {
        unlink(name.c_str());
    }
    return named;
}

// GetInstallStatus repeats this lookup to recognise a pkexec child, so it relies on the same
// search result as the start.
QString FindElevationProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("pkexec"));
}

}  // namespace

bool NeedsElevation(const QString& target)
{
    const QFileInfo targetInfo(target);
    // The swap changes two names in the parent, and removing the old tree deletes entries inside
    // the target, so lacking write access to either folder means elevation.
    return !targetInfo.isWritable() || !QFileInfo(targetInfo.absolutePath()).isWritable();
}

QStringList MakeElevatedInstallCommand(const QString& packagePath, const QString& target, const QString& version,
                                       const QString& installedUpdater)
{
    const QString elevation = FindElevationProgram();
    if (elevation.isEmpty()) {
        return {};
    }
    return {elevation, installedUpdater, QStringLiteral("--install-package-file"), packagePath,
            QStringLiteral("--target"), target, QStringLiteral("--version"), version};
}

quint32 GetInstallStatus(const QProcess& process, int exitCode, QProcess::ExitStatus exitStatus)
{
    // A child killed by a signal has no status of its own: the signal's number is shown.
    if (exitStatus != QProcess::NormalExit) {
        // Qt gives the signal number as the exit code here: SIGKILL, 9, becomes 128 + 9 = 137.
        return kInstallKilledBase + static_cast<quint32>(exitCode);
    }
    // The two numbers have this meaning only when pkexec was the program; from a child started
    // directly they pass through unchanged.
    if (process.program() == FindElevationProgram() &&
        (exitCode == kElevationDismissed || exitCode == kElevationRefused)) {
        return kInstallCancelled;
    }
    return static_cast<quint32>(exitCode);
}

QProcess* StartInstallMode(int package, const QString& packagePath, const QString& target, const QString& version,
                           const QString& installedUpdater, QObject* parent)
{
    // Tested before NeedsElevation, which takes a missing folder for one that is not writable and
    // would lead to a pointless password prompt.
    if (!QFileInfo(target).isDir()) {
        MW_LOG(utils::Severity::Warning) << "Installation folder missing: " << target.toStdString();
        return nullptr;
    }
    if (NeedsElevation(target)) {
        const QStringList command = MakeElevatedInstallCommand(packagePath, target, version, installedUpdater);
        if (command.isEmpty()) {
            MW_LOG(utils::Severity::Warning) << "Installation folder not writable and pkexec not installed: "
                                             << target.toStdString();
            return nullptr;
        }
        MW_LOG(utils::Severity::Info) << "Installing with elevation through " << command.front().toStdString();
        auto* process = new QProcess(parent);
        process->setProgram(command.front());
        process->setArguments(command.mid(1));
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start();
        // Waits until the program has started or failed to. On failure the object is deleted here,
        // so the caller has nothing to free; on success `parent` owns it.
        if (!process->waitForStarted()) {
            delete process;
            return nullptr;
        }
        return process;
    }
    auto* process = new QProcess(parent);
    process->setProgram(QCoreApplication::applicationFilePath());
    process->setArguments({QStringLiteral("--install-package"), QString::number(kPackageDescriptor),
                           QStringLiteral("--target"), target, QStringLiteral("--version"), version});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs in the forked child before exec, where only async-signal-safe calls are allowed; fcntl
    // and dup2 both are.
    process->setChildProcessModifier([package] {
        // dup2 leaves a descriptor that is already in place with its close-on-exec flag.
        if (package == kPackageDescriptor) {
            fcntl(package, F_SETFD, 0);
        } else {
            // The duplicate carries no close-on-exec flag: a package open as 12 reaches the new
            // program as 3.
            dup2(package, kPackageDescriptor);
        }
    });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return nullptr;
    }
    return process;
}

void RemoveInstallLeftovers(const QString& target)
{
    const std::filesystem::path targetPath(target.toStdString());
    const std::string prefix = GetLeftoverPrefix(targetPath.filename().string());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(targetPath.parent_path(), error)) {
        std::error_code typeError;
        // is_directory follows links, so a link to a folder needs the second test to be left
        // alone. The lock file ends in ".lock" and does not match the prefix, so it stays.
        if (entry.path().filename().string().starts_with(prefix) && entry.is_directory(typeError) &&
            !entry.is_symlink(typeError)) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

int RunInstallModeFromFile(const QString& path, const QString& target, const QString& version)
{
    // O_NONBLOCK keeps a pipe at `path` from blocking the open. The type is then read from the
    // descriptor, so the file tested is the file copied, even if the path is replaced meanwhile.
    const platform::Descriptor source(platform::OpenWithoutLinks(path.toStdString(), O_NONBLOCK));
    struct stat sourceStatus {};
    if (source.Get() < 0 || fstat(source.Get(), &sourceStatus) != 0 || !S_ISREG(sourceStatus.st_mode)) {
        MW_LOG(utils::Severity::Error) << "Install mode: the package is not a regular file: " << path.toStdString();
        return static_cast<int>(kInstallRefused);
    }
    const std::filesystem::path targetPath = std::filesystem::path(target.toStdString()).lexically_normal();
    const platform::Descriptor copy(OpenUnnamedFile(targetPath.parent_path()));
    if (copy.Get() < 0) {
        return static_cast<int>(kInstallFailed);
    }
    const PackageLimits limits;
    std::string block(kCopyBlockSize, '\0');
    std::uint64_t copied = 0;
    for (;;) {
        const ssize_t read = ::read(source.Get(), block.data(), block.size());
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return static_cast<int>(kInstallFailed);
        }
        if (read == 0) {
            break;
        }
        copied += static_cast<std::uint64_t>(read);
        // Tested before the block is written, so the copy cannot pass the limit even if the source
        // grows while it is read.
        if (copied > limits.maximumTotalSize) {
            MW_LOG(utils::Severity::Error) << "Install mode: the package is too large";
            return static_cast<int>(kInstallRefused);
        }
        // write may take only part of a block: after 4096 of 1048576 bytes, the next step starts
        // at offset 4096. A step of 0 counts as failure, or the loop might not end.
        for (ssize_t written = 0; written < read;) {
            const ssize_t step = ::write(copy.Get(), block.data() + written, static_cast<std::size_t>(read - written));
            if (step < 0 && errno == EINTR) {
                continue;
            }
            if (step <= 0) {
                return static_cast<int>(kInstallFailed);
            }
            written += step;
        }
    }
    return RunInstallMode(copy.Get(), target, version, true);
}

int RunInstallMode(int package, const QString& target, const QString& version, bool builtInKeyOnly)
{
    const auto key = platform::ReadKeyFile(GetInstallKeyFile(builtInKeyOnly));
    const platform::SignatureExpectation expectation{key.value_or(std::string()), kProductName, kPublisher,
                                                     version.toStdString()};
    // Without a readable key there is no verification and the package is refused. This comes
    // before the first change beside the target.
    const auto verified = key ? platform::VerifySignedDescriptor(package, expectation) : std::nullopt;
    if (!verified) {
        MW_LOG(utils::Severity::Error) << "Install mode: the package failed verification";
        return static_cast<int>(kInstallRefused);
    }
    const std::filesystem::path targetPath = std::filesystem::path(target.toStdString()).lexically_normal();
    const std::string targetName = targetPath.filename().string();
    // A trailing slash leaves no file name: "/opt/app/" stays as it is when normalised, and
    // "/opt/app/.." becomes "/opt/". Both end here, since the name is needed for the lock, the new
    // folder and the swap.
    if (targetName.empty() || targetName == "." || targetName == "..") {
        return static_cast<int>(kInstallFailed);
    }
    // The lock, the new folder's descriptor and the swap all go through this descriptor, so they
    // act in one folder even if its path is renamed meanwhile.
    const platform::Descriptor parent(open(targetPath.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.Get() < 0) {
        return static_cast<int>(kInstallFailed);
    }
    const platform::Descriptor lock(LockInstallation(parent.Get(), targetName));
    if (lock.Get() < 0) {
        // Read before logging, which may change errno. `lock` lives until the function returns, so
        // each later exit releases it.
        const bool busy = errno == EWOULDBLOCK;
        MW_LOG(utils::Severity::Error) << "Install mode: "
                                       << (busy ? "another installation is running into " : "cannot lock ")
                                       << targetPath.string();
        return static_cast<int>(busy ? kInstallBusy : kInstallFailed);
    }
    // Must precede mkdtemp, because the folder made there carries the same prefix and would be
    // deleted too.
    RemoveInstallLeftovers(QString::fromStdString(targetPath.string()));
    std::string folderTemplate = (targetPath.parent_path() / (GetLeftoverPrefix(targetName) + "XXXXXX")).string();
    // mkdtemp fills in the six X's in place. Lying beside the target puts the new tree on the
    // parent's file system; a rename cannot cross to another.
    if (mkdtemp(folderTemplate.data()) == nullptr) {
        return static_cast<int>(kInstallFailed);
    }
    const std::string newName = std::filesystem::path(folderTemplate).filename().string();
    {
        const platform::Descriptor folder(openat(parent.Get(), newName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        try {
            if (folder.Get() < 0) {
                return static_cast<int>(kInstallFailed);
            }
            // mkdtemp creates the folder with mode 0700; after the swap, other users could not
            // enter the installation.
            fchmod(folder.Get(), 0755);
            // Only the first `contentSize` bytes, as the verification reported them, are read as
            // the archive.
            ExtractPackage(package, verified->contentSize, folder.Get());
            // A tree without the program would leave nothing to relaunch.
            const std::string program = std::string(kApplicationFolderName) + '/' + kApplicationFileName;
            struct stat status {};
            // A link at the program's place is not followed and so does not count as a regular
            // file.
            if (fstatat(folder.Get(), program.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
                MW_LOG(utils::Severity::Error) << "Install mode: the package holds no " << program;
                std::error_code ignored;
                std::filesystem::remove_all(folderTemplate, ignored);
                return static_cast<int>(kInstallRefused);
            }
            // The new tree must be on disk before the swap, or a power loss could leave the
            // target's name on incomplete files. On failure the folder stays for the next run to
            // remove.
            if (syncfs(folder.Get()) != 0) {
                return static_cast<int>(kInstallFailed);
            }
        } catch (const Exception& error) {
            // ExtractPackage throws the same code for a bad entry and for a failed write, so a
            // full disk while unpacking also ends as refused.
            MW_LOG(utils::Severity::Error) << "Install mode: " << error.what();
            std::error_code ignored;
            std::filesystem::remove_all(folderTemplate, ignored);
            return static_cast<int>(kInstallRefused);
        }
    }
    // An exchange needs both names to exist: with no folder at the target it fails, and the new
    // tree is removed again.
    if (renameat2(parent.Get(), newName.c_str(), parent.Get(), targetName.c_str(), RENAME_EXCHANGE) != 0) {
        std::error_code ignored;
        std::filesystem::remove_all(folderTemplate, ignored);
        return static_cast<int>(kInstallFailed);
    }
    // Asks for the swapped names to reach the disk before the old tree is deleted.
    fsync(parent.Get());
    // The old tree now lies under the new one's name; a later run removes what is left of it.
    std::error_code ignored;
    std::filesystem::remove_all(folderTemplate, ignored);
    MW_LOG(utils::Severity::Info) << "Install mode: installed version=" << version.toStdString();
    return static_cast<int>(kInstallDone);
}

}  // namespace mw::updater
