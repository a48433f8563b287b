#include "updater/Installer.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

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
    return "." + targetName + ".new-";
}

/// The installation's trusted key: a process with more rights than its user trusts only the
/// one built in.
std::string GetInstallKeyFile()
{
    if (geteuid() != getuid()) {
        return kDefaultTrustedKeyFile;
    }
    return GetTrustedKeyFile().toStdString();
}


}  // namespace

QProcess* StartInstallMode(int package, const QString& target, const QString& version, QObject* parent)
{
    const QFileInfo targetInfo(target);
    if (!targetInfo.isDir() || !QFileInfo(targetInfo.absolutePath()).isWritable() || !targetInfo.isWritable()) {
        // Elevation is not offered: the installation must belong to the user.
        MW_LOG(utils::Severity::Warning) << "Installation folder not writable: " << target.toStdString();
        return nullptr;
    }
    auto* process = new QProcess(parent);
    process->setProgram(QCoreApplication::applicationFilePath());
    process->setArguments({QStringLiteral("--install-package"), QString::number(kPackageDescriptor),
                           QStringLiteral("--target"), target, QStringLiteral("--version"), version});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setChildProcessModifier([package] {
        // dup2 leaves a descriptor that is already in place with its close-on-exec flag.
        if (package == kPackageDescriptor) {
            fcntl(package, F_SETFD, 0);
        } else {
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
        if (entry.path().filename().string().starts_with(prefix)) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

int RunInstallMode(int package, const QString& target, const QString& version)
{
    const auto key = platform::ReadKeyFile(GetInstallKeyFile());
    const platform::SignatureExpectation expectation{key.value_or(std::string()), kProductName, kPublisher,
                                                     version.toStdString()};
    const auto verified = key ? platform::VerifySignedDescriptor(package, expectation) : std::nullopt;
    if (!verified) {
        MW_LOG(utils::Severity::Error) << "Install mode: the package failed verification";
        return static_cast<int>(kInstallRefused);
    }
    const std::filesystem::path targetPath = std::filesystem::path(target.toStdString()).lexically_normal();
    const std::string targetName = targetPath.filename().string();
    if (targetName.empty() || targetName == "." || targetName == "..") {
        return static_cast<int>(kInstallFailed);
    }
    RemoveInstallLeftovers(QString::fromStdString(targetPath.string()));
    const platform::Descriptor parent(open(targetPath.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string folderTemplate = (targetPath.parent_path() / (GetLeftoverPrefix(targetName) + "XXXXXX")).string();
    if (parent.Get() < 0 || mkdtemp(folderTemplate.data()) == nullptr) {
        return static_cast<int>(kInstallFailed);
    }
    const std::string newName = std::filesystem::path(folderTemplate).filename().string();
    {
        const platform::Descriptor folder(openat(parent.Get(), newName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        try {
            if (folder.Get() < 0) {
                return static_cast<int>(kInstallFailed);
            }
            fchmod(folder.Get(), 0755);
            ExtractPackage(package, verified->contentSize, folder.Get());
            if (syncfs(folder.Get()) != 0) {
                return static_cast<int>(kInstallFailed);
            }
        } catch (const Exception& error) {
            MW_LOG(utils::Severity::Error) << "Install mode: " << error.what();
            std::error_code ignored;
            std::filesystem::remove_all(folderTemplate, ignored);
            return static_cast<int>(kInstallRefused);
        }
    }
    if (renameat2(parent.Get(), newName.c_str(), parent.Get(), targetName.c_str(), RENAME_EXCHANGE) != 0) {
        std::error_code ignored;
        std::filesystem::remove_all(folderTemplate, ignored);
        return static_cast<int>(kInstallFailed);
    }
    fsync(parent.Get());
    // The old tree now lies under the new one's name; a later run removes what is left of it.
    std::error_code ignored;
    std::filesystem::remove_all(folderTemplate, ignored);
    MW_LOG(utils::Severity::Info) << "Install mode: installed version=" << version.toStdString();
    return static_cast<int>(kInstallDone);
}

}  // namespace mw::updater
