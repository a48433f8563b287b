/*
 * Runs one complete update with real processes and checks what it leaves on disk. The test signs
 * an old and a new build of the fake application with its own key, packs the new one into a signed
 * package and serves that with a matching manifest from a test server. It then starts the old
 * application, waits for it to exit and for the new one to write to the shared log. After that it
 * checks the installed files, the requests made, the updater's logs and the end of the staged
 * copy.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "updater/BuildSettings.h"
#include "updater/PackageTestSupport.h"
#include "updater/ProgramTestSupport.h"
#include "updater/Signature.h"
#include "updater/SignatureTestSupport.h"
#include "updater/TestUpdateServer.h"

namespace mw::updater {
namespace {

/// The whole road on loopback: the signed fake application 8.1.0 starts the tests' updater,
/// which stages itself, checks, downloads and verifies 8.2.0, has the application close,
/// installs the package and starts the new application with the file to reopen.
/// Ends a staged copy that is still running when the test ends.
struct StagedCopyReaper {
    QString runtime;
    ~StagedCopyReaper() { test::KillProgramsBelow(runtime); }
};

TEST(EndToEndTest, UpdateRunsFromTheApplicationToItsRelaunch)
{
    QTemporaryDir dir;
    test::TestKeyPair keys;
    test::TestUpdateServer server;
    server.Install();
    // The programs are pointed at the public half of the test's own key, so files signed with keys
    // below pass their checks.
    QProcessEnvironment environment = test::MakeProgramEnvironment(dir.filePath("home"), keys.GetPublicKeyFile());
    const QString log = dir.filePath("application.log");
    environment.insert("MW_FAKE_APPLICATION_LOG", log);
    // Nobody sits at the dialog, so the two steps to press are given in advance, separated by a
    // bar.
    environment.insert("MW_TEST_UPDATE_PRESS", "Update|Open Marlowen");

    const QString bin = dir.filePath("opt/Marlowen/bin");
    QDir().mkpath(bin);
    const QString application = bin + "/" + kApplicationFileName;
    // Old and new application come from the same binary and differ in the version they are signed
    // with. That is what lets the check after the installation tell them apart.
    test::Sign(keys, MW_FAKE_APPLICATION, application, "8.1.0");
    // The signed output is started directly by QProcess, so its owner needs the execute bit.
    QFile::setPermissions(application, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::copy(MW_TEST_UPDATER, bin + "/" + kUpdaterFileName);

    test::Sign(keys, MW_FAKE_APPLICATION, dir.filePath("new-marlowen"), "8.2.0");
    // The mode of the two programs holds the file type and the permissions, so that they can be
    // unpacked as executable regular files. The text file has no counterpart in the old
    // installation.
    test::WriteZip(dir.filePath("package.zip"),
                   {{"bin/marlowen", test::ReadFile(dir.filePath("new-marlowen")), S_IFREG | 0755},
                    {"bin/Updater", test::ReadFile(MW_TEST_UPDATER), S_IFREG | 0755},
                    {"share/release.txt", "8.2.0"}});
    // The archive is signed as a whole, in addition to the application inside it.
    test::Sign(keys, dir.filePath("package.zip"), dir.filePath("signed.zip"), "8.2.0");
    // Size, digest and served body are all taken from these bytes, read after signing. Taking them
    // from the unsigned archive would make the manifest disagree with the download.
    const QByteArray package = test::ReadFile(dir.filePath("signed.zip"));
    // Used for the manifest's URL, the server's response and the expected request, which have to
    // agree.
    const QString packagePath = "/releases/stable/" + QLatin1String(kPlatformWord) + "/8.2.0/Marlowen-8.2.0" +
                                QLatin1String(kPackageSuffix);
    const QJsonObject download{
        {"url", "https://" + QString::fromUtf8(kUpdateServer) + packagePath},
        {"size", package.size()},
        {"sha256", QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex())},
        {"name", "Marlowen-8.2.0" + QLatin1String(kPackageSuffix)}};
    const QJsonObject manifest{{"schemaVersion", 2},         {"channel", "stable"},
                               {"platform", kPlatformWord}, {"publisher", QString::fromUtf8(kPublisher)},
                               {"signing", "signed"},        {"version", "8.2.0"},
                               {"download", download}};
    server.SetResponse("/updates/stable/" + QLatin1String(kPlatformWord) + ".json",
                       {200, QJsonDocument(manifest).toJson()});
    server.SetResponse(packagePath, {200, package});

    // Declared after dir, so it is destroyed first: leftover programs are ended while their folder
    // still exists. This also covers a return from a failed ASSERT.
    const StagedCopyReaper reaper{dir.filePath("home/runtime")};
    QProcess running;
    running.setProcessEnvironment(environment);
    running.setProcessChannelMode(QProcess::ForwardedChannels);
    running.start(application, {"--start-updater", bin + "/" + kUpdaterFileName, "8.1.0"});
    ASSERT_TRUE(running.waitForStarted());
    // The application exits once it has agreed; the updater then installs and relaunches it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.state() == QProcess::NotRunning; }, 60000))
        << server.GetRequests().join(' ').toStdString() << " / " << server.GetTunnels().join(' ').toStdString();
    EXPECT_EQ(running.exitCode(), 0);
    // The first process has ended by now, so the relaunch is seen through the log: two line ends
    // mean that the second line is complete.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(log) && test::ReadFile(log).count('\n') == 2; }, 60000))
        << (QFileInfo::exists(log) ? test::ReadFile(log).constData() : "no log");
    // Index 1 is the second line, the file to reopen. The space in its name shows that the path
    // arrives as one argument.
    EXPECT_EQ(test::ReadFile(log).split('\n').value(1), "/work/plans/road 7.mwproj");

    // The path that held 8.1.0 at the start must now verify as 8.2.0.
    EXPECT_TRUE(VerifySignedFile(application, "8.2.0", keys.GetPublicKeyFile()));
    EXPECT_EQ(test::ReadFile(dir.filePath("opt/Marlowen/share/release.txt")), "8.2.0");
    // Beside the installation only its lock stays.
    EXPECT_EQ(QDir(dir.filePath("opt")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{".Marlowen.lock", "Marlowen"}));
    // The exact list also fixes order and number: the manifest once, then the package once.
    EXPECT_EQ(server.GetRequests(),
              (QStringList{"/updates/stable/" + QLatin1String(kPlatformWord) + ".json", packagePath}));
    // The dialog's log keeps the whole run; the install mode writes a log of its own.
    const QDir logs(dir.filePath("home/data/Tellvarin Oy Ab/Marlowen/logs"));
    // The 2 after the underscore keeps the install logs out of this list, as their names go on
    // with "install".
    const QStringList dialogLogs = logs.entryList({"updater_2*.log"}, QDir::Files);
    const QStringList installLogs = logs.entryList({"updater_install_*.log"}, QDir::Files);
    // An ASSERT, because front() below needs a non-empty list.
    ASSERT_EQ(installLogs.size(), 1) << logs.entryList(QDir::Files).join(' ').toStdString();
    EXPECT_TRUE(test::ReadFile(logs.filePath(installLogs.front())).contains("Install mode: installed version=8.2.0"));
    bool dialogLogged = false;
    for (const QString& name : dialogLogs) {
        const QByteArray text = test::ReadFile(logs.filePath(name));
        // Both messages must stand in the same file; a run split over two logs does not count.
        dialogLogged = dialogLogged || (text.contains("Checking updates: version=8.1.0 channel=stable silent=0") &&
                                        text.contains("Installation ended: status=0"));
    }
    EXPECT_TRUE(dialogLogged) << dialogLogs.join(' ').toStdString();
    // The staged copy ran from its own folder and has ended.
    const QStringList staging = QDir(dir.filePath("home/runtime")).entryList({"marlowen-updater-*"}, QDir::Dirs);
    ASSERT_EQ(staging.size(), 1);
    // The new application can write its log before the staged copy has exited, so the release of
    // the folder gets up to 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !test::IsStagingFolderHeld(dir.filePath("home/runtime/") + staging.front()); }, 20000));
}

}  // namespace
}  // namespace mw::updater
