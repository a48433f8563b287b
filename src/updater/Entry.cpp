/*
 * Runs the updater in the mode its command line picks, tested in a fixed order: install from a
 * descriptor, install from a file, verify a signed file, then the dialog. The dialog runs only in
 * a staged copy: a start without --staged copies the program and its libraries to a staging
 * folder, starts that copy with the same arguments and exits. The copy takes a hold on its own
 * folder before it creates the dialog. Logging is set up before the options are parsed.
 */
#include "updater/Entry.h"

#include <memory>
#include <optional>

#include <fcntl.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleFactory>

#include "updater/BuildSettings.h"
#include "updater/Installer.h"
#include "updater/Signature.h"
#include "updater/StagingFolder.h"
#include "updater/UpdateDialog.h"

namespace mw::updater {

namespace {

/// A library or a file of a plug-in folder that the updater needs beside it.
bool IsLibrary(const QString& name)
{
    // The second test catches versioned names such as libfoo.so.6, which do not end in .so.
    return name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so."));
}

/// Copies the updater and the libraries below its folder into `staging`, at the same relative
/// paths.
bool CopyUpdater(const QDir& source, const QDir& staging)
{
    QDirIterator files(source.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = source.relativeFilePath(path);
        // The updater is matched by its relative path, so only the one at the top of the folder
        // counts; libraries are matched by file name at any depth.
        if (relative != QLatin1String(kUpdaterFileName) && !IsLibrary(files.fileName())) {
            continue;
        }
        // QFile::copy never overwrites, so a target that already exists fails the whole copy.
        const QString target = staging.filePath(relative);
        if (!staging.mkpath(QFileInfo(target).path()) || !QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

int Stage(const QString& appPath)
{
    // Canonical paths resolve links, so two spellings of one folder compare equal. Staging goes on
    // only for an application in the updater's own folder.
    const QString ownFolder = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    if (QFileInfo(appPath).canonicalPath() != ownFolder) {
        return 1;
    }
    const QString base = GetStagingBase();
    RemoveStaleStagingFolders(base);
    const std::optional<StagingFolder> folder = MakeStagingFolder(base);
    if (!folder) {
        return 1;
    }
    QDir staging(folder->path);
    if (!CopyUpdater(QDir(ownFolder), staging)) {
        staging.removeRecursively();
        return 1;
    }
    // The program name is dropped and the rest passed on. A relative --app-path still resolves in
    // the copy, which inherits the working directory. Without --staged the copy would enter Stage
    // again and fail its folder check.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    arguments.append(QStringLiteral("--staged"));
    // The staged copy inherits the hold, so that the folder is held until it holds it itself.
    if (fcntl(folder->hold.Get(), F_SETFD, 0) != 0 ||
        !QProcess::startDetached(staging.filePath(QLatin1String(kUpdaterFileName)), arguments)) {
        staging.removeRecursively();
        return 1;
    }
    // Success means only that the copy was started; its own exit code is not awaited.
    return 0;
}

}  // namespace

int RunUpdater(int argc, char** argv, const InitLoggingFunction& initLogging)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QApplication application(argc, argv);
    // Closing the last window does not end the event loop; exec returns only on an explicit quit
    // or exit.
    QApplication::setQuitOnLastWindowClosed(false);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Both names become part of the AppLocalDataLocation path, so they are set before the log
    // folder is looked up.
    QCoreApplication::setOrganizationName(QStringLiteral("Tellvarin Oy Ab"));
    QCoreApplication::setApplicationName(QStringLiteral("Marlowen"));
    const QString logFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
    // The install mode runs while the dialog that started it logs, often within the same
    // second: under the dialog's file name it would empty the dialog's log.
    const bool installMode = QCoreApplication::arguments().contains(QStringLiteral("--install-package")) ||
                             QCoreApplication::arguments().contains(QStringLiteral("--install-package-file"));
    // The process id keeps apart the files of updaters that start within the same second.
    const QString logName = (installMode ? QStringLiteral("updater_install_%Y%m%d_%H%M%S_%1_%N.log")
                                         : QStringLiteral("updater_%Y%m%d_%H%M%S_%1_%N.log"))
                                .arg(QCoreApplication::applicationPid());
    // With process id 4321 the pattern is updater_%Y%m%d_%H%M%S_4321_%N.log: arg fills in only %1.
    // When the folder cannot be made, the run goes on without this log.
    if (QDir().mkpath(logFolder)) {
        initLogging(QDir(logFolder).filePath(logName).toStdString());
    }

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption staged(QStringLiteral("staged"), QStringLiteral("Run the staged updater"));
    const auto valueOption = [](const char* name) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("value"));
    };
    const QCommandLineOption channel = valueOption("channel");
    const QCommandLineOption version = valueOption("version");
    const QCommandLineOption appPath = valueOption("app-path");
    const QCommandLineOption ipcSession = valueOption("ipc-session");
    const QCommandLineOption parentPid = valueOption("parent-pid");
    const QCommandLineOption verifyInstaller = valueOption("verify-installer");
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Check without showing an up-to-date message"));
    QCommandLineOption installPackage = valueOption("install-package");
    QCommandLineOption installPackageFile = valueOption("install-package-file");
    QCommandLineOption target = valueOption("target");
    installPackage.setFlags(QCommandLineOption::HiddenFromHelp);
    installPackageFile.setFlags(QCommandLineOption::HiddenFromHelp);
    target.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({staged, channel, version, appPath, ipcSession, parentPid, verifyInstaller, silent, installPackage,
                       installPackageFile, target});
    // Ends the process itself for --help or an unknown option, so nothing below runs then.
    parser.process(application);

    if (parser.isSet(installPackage)) {
        bool numeric = false;
        const int descriptor = parser.value(installPackage).toInt(&numeric);
        // toInt gives 0 for text that is no number, so `numeric` tells that from a real 0. Only
        // the one agreed descriptor number is taken.
        if (!numeric || descriptor != kPackageDescriptor || parser.value(target).isEmpty()) {
            return static_cast<int>(kInstallFailed);
        }
        return RunInstallMode(descriptor, parser.value(target), parser.value(version));
    }
    if (parser.isSet(installPackageFile)) {
        // The version is not checked here: when absent, it is passed on as an empty string.
        if (parser.value(installPackageFile).isEmpty() || parser.value(target).isEmpty()) {
            return static_cast<int>(kInstallFailed);
        }
        return RunInstallModeFromFile(parser.value(installPackageFile), parser.value(target), parser.value(version));
    }
    if (parser.isSet(verifyInstaller)) {
        return VerifySignedFile(parser.value(verifyInstaller), parser.value(version)) ? 0 : 1;
    }
    // An empty --app-path would resolve to the current folder, which exists, hence the separate
    // test for it below. Both the first start and the staged copy pass these checks.
    const QFileInfo application_(QDir::current().absoluteFilePath(parser.value(appPath)));
    if (parser.value(appPath).isEmpty() || !application_.exists() ||
        application_.fileName() != QLatin1String(kApplicationFileName) || parser.value(ipcSession).isEmpty()) {
        return 1;
    }
    if (!parser.isSet(staged)) {
        return Stage(application_.absoluteFilePath());
    }
    // Held for the whole run: the clean-up of a later staging leaves this folder alone.
    const platform::Descriptor hold = HoldStagingFolder(QCoreApplication::applicationDirPath());
    if (hold.Get() < 0) {
        return 1;
    }
    // A missing or malformed --parent-pid is no error: the dialog then gets 0.
    bool numeric = false;
    quint32 pid = parser.value(parentPid).toUInt(&numeric);
    if (!numeric) {
        pid = 0;
    }
    // Declared after `hold` and `application`, the dialog is destroyed before both once exec
    // returns.
    const auto dialog =
        std::make_unique<UpdateDialog>(parser.value(channel), parser.value(version), application_.absoluteFilePath(),
                                       parser.value(ipcSession), pid, parser.isSet(silent));
    return QApplication::exec();
}

}  // namespace mw::updater
