/*
 * Drives a real UpdateDialog through its checks, its download and its talk with the running
 * application, and reads the results off its widgets. The fixture signs a copy of sleep as the
 * application and runs it, listens as the session on a local socket and serves HTTPS from a
 * TestUpdateServer. A test prepares the server's answers first, then opens a dialog, which starts
 * its work at once, and lets the event loop run while it waits for a title. DownloadTest adds the
 * step from the offer to the package, after which the test itself replies on the session's socket.
 */
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLocale>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>

#include "updater/BuildSettings.h"
#include "updater/SignatureTestSupport.h"
#include "updater/TestUpdateServer.h"
#include "updater/UpdateDialog.h"
#include "utils/Log.h"

namespace mw::updater {
namespace {

using test::TestUpdateServer;

// Upper limit in milliseconds for one wait. The waits return as soon as their condition holds, so
// only a failing test spends the full 20 seconds.
constexpr int kWait = 20000;

QString ManifestPath(const QString& channel)
{
    return "/updates/" + channel + "/" + QLatin1String(kPlatformWord) + ".json";
}

// For channel "stable" and version "8.2.0" the path starts with /releases/stable/ and its file
// name with Marlowen-8.2.0. MakeManifest puts the same path into the download URL, so a response
// set under it is the one the dialog fetches.
QString PackagePath(const QString& channel, const QString& version)
{
    return "/releases/" + channel + "/" + QLatin1String(kPlatformWord) + "/" + version + "/Marlowen-" + version +
           QLatin1String(kPackageSuffix);
}

// Size and hash are computed from `package`, so the manifest describes exactly these bytes. A test
// makes a download fail by having the server send something else under the package's path.
QByteArray MakeManifest(const QString& channel, const QString& version, const QByteArray& package)
{
    const QJsonObject download{
        {"url", "https://" + QString::fromUtf8(kUpdateServer) + PackagePath(channel, version)},
        {"size", package.size()},
        {"sha256", QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex())},
        {"name", "Marlowen-" + version + QLatin1String(kPackageSuffix)}};
    return QJsonDocument(QJsonObject{{"schemaVersion", 2},
                                     {"channel", channel},
                                     {"platform", QLatin1String(kPlatformWord)},
                                     {"publisher", QString::fromUtf8(kPublisher)},
                                     {"signing", "signed"},
                                     {"version", version},
                                     {"download", download}})
        .toJson();
}

/// A signed application of version 8.1.0 that runs, the session's server, the update server
/// and the settings that trust the test key.
class UpdateDialogTest : public ::testing::Test {
protected:
    UpdateDialogTest()
    {
        // The format and the path have to be set before the first QSettings object below: setPath
        // does not affect objects that already exist, and default-constructed ones would otherwise
        // not use the temporary folder.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("settings"));
        QCoreApplication::setOrganizationName("MarlowenUpdaterTest");
        QCoreApplication::setApplicationName("UpdateDialogTest");
        QSettings().setValue("trustedKeyFile", m_keys.GetPublicKeyFile());
        QDir(m_dir.path()).mkpath("install/bin");
        m_appPath = m_dir.filePath("install/bin/") + QLatin1String(kApplicationFileName);
        // The dialog checks the signature of the running program, so a signed copy of sleep is
        // started in place of the system's own file. Its 600 seconds keep it alive through the
        // waits of a test.
        test::Sign(m_keys, "/usr/bin/sleep", m_appPath, "8.1.0");
        chmod(m_appPath.toLocal8Bit().constData(), 0755);
        m_application.start(m_appPath, {"600"});
        m_application.waitForStarted();
        // A fresh name for each fixture keeps test runs on the same machine from meeting on one
        // local socket.
        m_sessionName = "marlowen-update-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_session.listen(m_sessionName);
        m_server.Install();
    }

    ~UpdateDialogTest() override
    {
        // The dialog goes first, so it does not get to react to the end of the application it is
        // watching.
        m_dialog.reset();
        m_application.kill();
        m_application.waitForFinished();
        QSettings().remove("trustedKeyFile");
    }

    /// Runs the application again, signed as `version`.
    void RestartApplication(const QString& version)
    {
        // The old process must be gone before its file is signed again, since Linux refuses to
        // write to a program that is being executed.
        m_application.kill();
        m_application.waitForFinished();
        test::Sign(m_keys, "/usr/bin/sleep", m_appPath, version.toStdString());
        m_application.start(m_appPath, {"600"});
        m_application.waitForStarted();
    }

    // A negative `pid` means the fixture's application; zero is passed on as it is, so a test can
    // claim a parent that does not exist. When a dialog is already open, the new one is
    // constructed before the old one is destroyed.
    void Open(const QString& version = "8.1.0", bool silent = false, qint64 pid = -1)
    {
        m_dialog = std::make_unique<UpdateDialog>(m_channel, version, m_appPath, m_sessionName,
                                                  static_cast<quint32>(pid < 0 ? m_application.processId() : pid),
                                                  silent);
    }

    // Sets only the manifest. The package's own path stays a 404 until a test gives it a response.
    void Offer(const QString& version, const QByteArray& package)
    {
        m_server.SetResponse(ManifestPath(m_channel), {200, MakeManifest(m_channel, version, package)});
    }

    template <class W = QLabel>
    W* Get(const char* name) const
    {
        // Gives null when no child has both this object name and this type, and the helpers below
        // use the result unchecked. For a button or a progress bar the type must therefore be
        // named.
        return m_dialog->findChild<W*>(name);
    }

    // A label in a hidden window is not visible either, so a hidden dialog has an empty title.
    // Waiting for a title thus also waits for the window to show.
    QString Title() const { return Get("title")->isVisible() ? Get("title")->text() : QString(); }
    QString Detail() const { return Get("detail")->text(); }
    QString CancelText() const { return Get<QPushButton>("cancel")->text(); }

    bool WaitForTitle(const QString& title) const
    {
        return QTest::qWaitFor([&] { return Title() == title; }, kWait);
    }

    /// The dialog was dismissed: hidden by a rejection.
    bool IsDismissed() const { return m_dialog->isHidden() && m_dialog->result() == QDialog::Rejected; }

    /// Saves the window as MW_UPDATER_SCREENS/<name>.png when that folder is given.
    void Shoot(const char* name) const
    {
        const QString folder = qEnvironmentVariable("MW_UPDATER_SCREENS");
        if (!folder.isEmpty()) {
            m_dialog->grab().save(folder + "/" + name + ".png");
        }
    }

    /// The session's connection from the dialog, once it has come.
    QLocalSocket* WaitForSessionConnection()
    {
        // The connection is kept after the first call, and later calls return the same one. A test
        // that opens several dialogs has to reset m_connection in between to get the next dialog's
        // connection.
        if (m_connection == nullptr && QTest::qWaitFor([&] { return m_session.hasPendingConnections(); }, kWait)) {
            m_connection = m_session.nextPendingConnection();
        }
        return m_connection;
    }

    // Members are destroyed in reverse order, so the folder is removed last, after the processes,
    // servers and dialog that use files in it.
    QTemporaryDir m_dir;
    test::TestKeyPair m_keys;
    QString m_channel = "stable";
    QString m_appPath;
    QProcess m_application;
    QString m_sessionName;
    QLocalServer m_session;
    QLocalSocket* m_connection = nullptr;
    TestUpdateServer m_server;
    std::unique_ptr<UpdateDialog> m_dialog;
};

TEST_F(UpdateDialogTest, ParentThatIsNotTheApplicationIsRefusedBeforeAnyContact)
{
    QProcess other;
    other.start("/usr/bin/sleep", {"600"});
    ASSERT_TRUE(other.waitForStarted());
    // Three wrong parents: a process that runs the system's sleep and not the application's file,
    // no process at all, and the test program itself.
    for (const qint64 pid : {other.processId(), qint64(0), qint64(QCoreApplication::applicationPid())}) {
        Open("8.1.0", false, pid);
        // Read without waiting: the refusal is already on the screen when the constructor returns.
        EXPECT_EQ(Title(), "<b>Update error</b>") << pid;
        EXPECT_EQ(Detail(), "Cannot verify the running application.") << pid;
        EXPECT_TRUE(m_dialog->isVisible());
        // Gives a wrongly started request or session connection time to arrive, so that the checks
        // after the loop would notice it.
        QTest::qWait(200);
    }
    other.kill();
    other.waitForFinished();
    EXPECT_TRUE(m_server.GetTunnels().isEmpty());
    EXPECT_FALSE(m_session.hasPendingConnections());
}

TEST_F(UpdateDialogTest, UnsignedApplicationIsRefusedAlsoInSilentRuns)
{
    m_application.kill();
    m_application.waitForFinished();
    // QFile::copy does not replace an existing file, so the signed one is removed first. The copy
    // takes over the permissions of the original and can be started without a chmod.
    QFile::remove(m_appPath);
    QFile::copy("/usr/bin/sleep", m_appPath);
    m_application.start(m_appPath, {"600"});
    ASSERT_TRUE(m_application.waitForStarted());
    // A plain check as well as a silent one: no error, the build is one that is updated by hand.
    for (const bool silent : {false, true}) {
        Open("8.1.0", silent);
        EXPECT_EQ(Title(), "<b>Updates are installed manually</b>") << silent;
        EXPECT_EQ(Detail(),
                  "This build of Marlowen is not signed and cannot update itself. Install new versions manually.")
            << silent;
        EXPECT_TRUE(m_dialog->isVisible());
        Shoot(silent ? "unsigned-silent" : "unsigned");
        QTest::qWait(200);
        EXPECT_TRUE(m_server.GetTunnels().isEmpty());
        // "Close updater" ends the run.
        QTest::mouseClick(Get<QPushButton>("cancel"), Qt::LeftButton);
        EXPECT_TRUE(IsDismissed());
    }
}

TEST_F(UpdateDialogTest, CheckingScreenThenUpToDate)
{
    // The signed version has to match the version given to Open, so the application is signed
    // again with the full text, suffixes included.
    RestartApplication("8.1.0-beta.1+g1a2b");
    // The offer is older than the running version: 8.0.5 against a beta of 8.1.0. The dialog still
    // names 8.0.5 as the latest and does not propose going back to it.
    Offer("8.0.5", "package");
    Open("8.1.0-beta.1+g1a2b");
    EXPECT_EQ(Detail(), "Checking for updates...");
    EXPECT_EQ(CancelText(), "Cancel update");
    EXPECT_TRUE(Get<QProgressBar>("progress")->isVisible());
    Shoot("checking");
    ASSERT_TRUE(WaitForTitle("<b>Marlowen is up-to-date</b>")) << Detail().toStdString();
    // The running version is shown without its suffixes: 8.1.0-beta.1+g1a2b becomes 8.1.0.
    EXPECT_EQ(Detail(), "Marlowen 8.0.5 is currently the latest version available.\n\n(You are currently running "
                        "version 8.1.0.)");
    EXPECT_EQ(CancelText(), "OK");
    EXPECT_TRUE(Get<QPushButton>("cancel")->isDefault());
    EXPECT_FALSE(Get<QPushButton>("action")->isVisible());
    // Exactly one tunnel, to the update server on the HTTPS port, shows that the check contacted
    // no other host through the proxy.
    EXPECT_EQ(m_server.GetTunnels(), QStringList{QString::fromUtf8(kUpdateServer) + ":443"});
    Shoot("up-to-date");
    QTest::mouseClick(Get<QPushButton>("cancel"), Qt::LeftButton);
    EXPECT_TRUE(IsDismissed());
}

TEST_F(UpdateDialogTest, OfferNamesTheVersions)
{
    struct Case {
        const char* channel;
        const char* offered;
        const char* running;
        const char* detail;
    };
    // The rows show when a suffix is displayed. On the rc channel rc.1 and rc.2 stay, as both
    // versions would otherwise read 8.2.0. A build suffix such as +local.7 is dropped, and so is
    // -beta.1 on the beta channel.
    const Case cases[] = {
        {"stable", "8.2.0", "8.1.3", "Marlowen 8.2.0 is now available (you have 8.1.3)."},
        {"rc", "8.2.0-rc.2", "8.2.0-rc.1", "Marlowen 8.2.0-rc.2 is now available (you have 8.2.0-rc.1)."},
        {"stable", "8.2.0", "8.1.0+local.7", "Marlowen 8.2.0 is now available (you have 8.1.0)."},
        {"beta", "8.2.0-beta.1", "8.1.0", "Marlowen 8.2.0 is now available (you have 8.1.0)."},
    };
    for (const Case& c : cases) {
        // The running application must carry the version it claims.
        RestartApplication(c.running);
        m_channel = c.channel;
        Offer(c.offered, "package");
        Open(c.running);
        ASSERT_TRUE(WaitForTitle("<b>A new version of Marlowen is available</b>")) << Detail().toStdString();
        EXPECT_EQ(Detail(), QString(c.detail) + "\n\nMarlowen will close before installation. You can save any "
                                                "changes when prompted.");
        EXPECT_EQ(Get<QPushButton>("action")->text(), "Update");
        EXPECT_TRUE(Get<QPushButton>("action")->isVisible());
        EXPECT_TRUE(Get<QPushButton>("action")->isDefault());
        EXPECT_EQ(CancelText(), "Later");
    }
    Shoot("update-available");
    QTest::mouseClick(Get<QPushButton>("cancel"), Qt::LeftButton);
    EXPECT_TRUE(IsDismissed());
}

TEST_F(UpdateDialogTest, FailedChecksShowTheirTexts)
{
    struct Case {
        TestUpdateServer::Response response;
        const char* text;
    };
    // Each row pairs one answer to the manifest request with the text shown for it. The body of
    // 1048577 spaces is one byte over 1 MiB (1048576) and is reported like a failed connection,
    // not as a bad manifest, while the short `[]` is valid JSON of the wrong kind.
    const Case cases[] = {
        {{404, "none"}, "No update feed is available for the selected channel."},
        {{503, "busy"}, "The update server is temporarily unavailable. Try again later."},
        {{403, "no"}, "The update server returned HTTP 403."},
        {{302, "", "Location: https://example.org/feed.json\r\n"}, "The update server returned HTTP 302."},
        {{200, QByteArray(1048577, ' ')},
         "Cannot connect to the update server. Check your connection and proxy settings, then try again."},
        {{200, "[]"}, "Invalid or unsupported update manifest"},
    };
    for (const Case& c : cases) {
        m_server.SetResponse(ManifestPath("stable"), c.response);
        Open();
        ASSERT_TRUE(WaitForTitle("<b>Update error</b>")) << c.text;
        EXPECT_EQ(Detail(), c.text);
        EXPECT_EQ(CancelText(), "Close updater");
    }
    // The redirect was not followed.
    EXPECT_EQ(m_server.GetTunnels().size(), std::size(cases));
}

TEST_F(UpdateDialogTest, SilentRunEndsQuietlyWhenUpToDateOrFailed)
{
    utils::LogCapture log;
    Offer("8.1.0", "package");
    Open("8.1.0", true);
    // The result alone proves nothing, because it is Rejected from the start. Only together with a
    // recorded request does it show that the check has gone out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_dialog->result() == QDialog::Rejected && !m_server.GetRequests().isEmpty(); }, kWait));
    // Leaves time for a window that would show late, as the next line checks that none does.
    QTest::qWait(100);
    EXPECT_FALSE(m_dialog->isVisible());
    m_server.SetResponse(ManifestPath("stable"), {500, "down"});
    Open("8.1.0", true);
    // The second run cannot be told from the first by the dialog's state, so the second request
    // and the log entries mark its end. Both parts of the log text are needed: that the run was
    // silent and that the check failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.GetRequests().size() == 2 && log.GetText().find("silent=1") != std::string::npos && log.GetText().find("Update check failed") != std::string::npos; }, kWait));
    QTest::qWait(100);
    EXPECT_FALSE(m_dialog->isVisible());
}

TEST_F(UpdateDialogTest, FinishedScreenOpensOnlyASignedApplication)
{
    // Process id 0 is refused at once, so no check runs that could change the screen. The test
    // then sets each later state directly.
    Open("8.1.0", false, 0);
    m_dialog->SetStatus("<b>Verifying update...</b>", "Verifying the installer signature...", true);
    Shoot("verifying");
    m_dialog->SetStatus("<b>Installing update...</b>", QString(), true);
    // An empty detail text hides its label instead of leaving a blank line.
    EXPECT_FALSE(Get("detail")->isVisible());
    Shoot("installing");
    m_dialog->ShowFinished("The update was installed successfully.");
    EXPECT_EQ(Title(), "<b>Marlowen update</b>");
    EXPECT_EQ(Detail(), "The update was installed successfully.");
    auto* action = Get<QPushButton>("action");
    EXPECT_TRUE(action->isVisible());
    EXPECT_TRUE(action->isDefault());
    EXPECT_EQ(action->text(), "Open Marlowen");
    EXPECT_EQ(CancelText(), "Close updater");
    EXPECT_TRUE(Get<QPushButton>("cancel")->isEnabled());
    Shoot("finished");
    // The application on disk no longer carries a signature: it is not started.
    m_application.kill();
    m_application.waitForFinished();
    QFile::remove(m_appPath);
    QFile::copy("/usr/bin/sleep", m_appPath);
    // The signature is checked when the button is pressed, not when the finished screen is shown,
    // so a file exchanged in between is noticed.
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(Title(), "<b>Update error</b>");
    EXPECT_EQ(Detail(), "The installed application failed signature verification. Run the installer manually.");
    EXPECT_FALSE(action->isVisible());
    QTest::mouseClick(Get<QPushButton>("cancel"), Qt::LeftButton);
    EXPECT_TRUE(IsDismissed());
}

// Takes the dialog from the offer to the package download. A failed ASSERT in Download leaves only
// that helper; the test goes on and fails at its own next wait.
class DownloadTest : public UpdateDialogTest {
protected:
    /// Offers 8.2.0 as `package`, answers its download with `answer` and presses "Update".
    void Download(const QByteArray& package, const TestUpdateServer::Response& answer)
    {
        Offer("8.2.0", package);
        m_server.SetResponse(PackagePath("stable", "8.2.0"), answer);
        Open();
        ASSERT_TRUE(WaitForTitle("<b>A new version of Marlowen is available</b>")) << Detail().toStdString();
        QTest::mouseClick(Get<QPushButton>("action"), Qt::LeftButton);
    }

    // The version goes into the signature alone, independent of the one the manifest offers. This
    // lets a test combine a correct size and hash with a wrong signed version.
    QByteArray SignedPackage(const QString& version)
    {
        test::WriteFile(m_dir.filePath("package.zip"), "package content");
        test::Sign(m_keys, m_dir.filePath("package.zip"), m_dir.filePath("signed.zip"), version.toStdString());
        return test::ReadFile(m_dir.filePath("signed.zip"));
    }
};

TEST_F(DownloadTest, BadAnswersFailVerification)
{
    const QByteArray package = SignedPackage("8.2.0");
    QByteArray altered = package;
    // One changed byte leaves the length as it was, so comparing sizes would not find it and the
    // hash has to.
    altered[3] = 'X';
    struct Case {
        const char* name;
        TestUpdateServer::Response answer;
    };
    // The manifest is the same in each row and describes the intact package. The first two answers
    // miss its size by one byte in either direction, and the last two are not a 200 at all.
    const Case cases[] = {
        {"short", {200, package.chopped(1)}},
        {"long", {200, package + "x"}},
        {"altered", {200, altered}},
        {"redirected", {302, "", "Location: https://example.org/package.zip\r\n"}},
        {"missing", {404, "none"}},
    };
    for (const Case& c : cases) {
        Download(package, c.answer);
        ASSERT_TRUE(WaitForTitle("<b>Update error</b>")) << c.name;
        EXPECT_EQ(Detail(),
                  "The download failed verification. Close this window and check for updates again to retry.")
            << c.name;
    }
    // One request per row: a failed download is not repeated on its own, and the user has to start
    // a new check.
    EXPECT_EQ(m_server.GetRequests().count(PackagePath("stable", "8.2.0")), qsizetype(std::size(cases)));
}

TEST_F(DownloadTest, PackageSignedForAnotherVersionIsRefused)
{
    // The manifest offers 8.2.0 and is computed from these very bytes, so size and hash agree.
    // Only the signature says 8.1.9, which leads to a different error text than a damaged
    // download.
    const QByteArray package = SignedPackage("8.1.9");
    Download(package, {200, package});
    ASSERT_TRUE(WaitForTitle("<b>Update error</b>"));
    EXPECT_EQ(Detail(), "The installer signature, publisher, or signed version is invalid.");
}

TEST_F(DownloadTest, EscapeDuringTheDownloadEndsTheRunAndAbortsTheRequest)
{
    const QByteArray package = SignedPackage("8.2.0");
    // The server sends 5 bytes of the body and then holds the connection open, so the download
    // stays unfinished for as long as the test looks at it.
    Download(package, {200, package, {}, 5});
    ASSERT_TRUE(WaitForTitle("<b>Downloading update...</b>"));
    EXPECT_TRUE(Get<QProgressBar>("progress")->isVisible());
    EXPECT_EQ(Get<QProgressBar>("progress")->maximum(), 1000);
    EXPECT_TRUE(Get("progressText")->isVisible());
    // Formats sizes with the default locale, as the dialog's text is expected to, so the
    // comparison does not depend on the language of the machine.
    const auto size = [](qint64 bytes) { return QLocale().formattedDataSize(bytes, 2, QLocale::DataSizeIecFormat); };
    const QString expected = size(5) + " of " + size(package.size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Get("progressText")->text() == expected; }, kWait))
        << Get("progressText")->text().toStdString();
    Shoot("downloading");
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(IsDismissed());
}

TEST_F(DownloadTest, VerifiedPackageAsksTheApplicationToClose)
{
    const QByteArray package = SignedPackage("8.2.0");
    Download(package, {200, package});
    QLocalSocket* connection = WaitForSessionConnection();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection->canReadLine(); }, kWait));
    // The question goes out only after the package has passed its checks. While the application
    // deals with it, the dialog is hidden and its cancel button is disabled.
    EXPECT_EQ(connection->readLine(), "prepare\n");
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_FALSE(Get<QPushButton>("cancel")->isEnabled());

    connection->write("{\"status\":\"approved\",\"reopen\":\"/tmp/plan.mwproj\"}\n");
    ASSERT_TRUE(WaitForTitle("<b>Installing update...</b>"));
    EXPECT_EQ(Detail(), "Waiting for Marlowen to exit...");
    Shoot("waiting");
    // Neither Escape nor the lost session ends the wait.
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    connection->abort();
    // Gives the dialog time to handle the closed connection before the test checks that nothing
    // changed.
    QTest::qWait(300);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(Title(), "<b>Installing update...</b>");
}

namespace {

// A plain function passed by address carries no state, so the time it reports is kept here, where
// the test can move it.
std::chrono::steady_clock::time_point g_testNow;

std::chrono::steady_clock::time_point TestNow()
{
    return g_testNow;
}

}  // namespace

TEST_F(DownloadTest, ApplicationThatDoesNotExitWithinThirtySecondsCancelsTheInstallation)
{
    // The clock stands still unless the test moves it, so the real time spent in the waits below
    // does not count towards the 30 seconds.
    g_testNow = std::chrono::steady_clock::time_point(std::chrono::hours(1));
    UpdateDialog::SetExitWaitClock(&TestNow);
    const QByteArray package = SignedPackage("8.2.0");
    Download(package, {200, package});
    QLocalSocket* connection = WaitForSessionConnection();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection->canReadLine(); }, kWait));
    connection->readAll();
    connection->write("{\"status\":\"approved\"}\n");
    ASSERT_TRUE(WaitForTitle("<b>Installing update...</b>"));

    // The application, still running, is polled on: just short of 30 s the wait goes on.
    g_testNow += std::chrono::milliseconds(29999);
    // Lets the event loop run, so that the dialog can look at the moved clock before the title is
    // checked.
    QTest::qWait(350);
    EXPECT_EQ(Title(), "<b>Installing update...</b>");
    EXPECT_EQ(Detail(), "Waiting for Marlowen to exit...");
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(m_dialog->isVisible());

    // 29999 ms and 1 ms make exactly 30000 ms, so the limit itself already ends the wait.
    g_testNow += std::chrono::milliseconds(1);
    const bool ended = WaitForTitle("<b>Update error</b>");
    // Done before the assertion, which would leave the test on failure and keep the test's clock
    // in place for the tests that follow.
    UpdateDialog::SetExitWaitClock(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(Detail(), "The application has not exited. Installation was canceled.");
    EXPECT_EQ(CancelText(), "Close updater");
    // The updater may now be closed.
    QTest::mouseClick(Get<QPushButton>("cancel"), Qt::LeftButton);
    EXPECT_TRUE(IsDismissed());
}

TEST_F(DownloadTest, AnswersOfTheApplication)
{
    struct Case {
        QByteArray answer;
        const char* title;
        const char* detail;
    };
    // The status is compared with regard to case: "Approved" is not an answer. In the long rows
    // the text around the x characters takes 31 bytes before and 2 after, plus the line end, so
    // 65502 of them give 65536 bytes.
    const Case cases[] = {
        {"{\"status\":\"canceled\"}\n", "<b>Update canceled</b>", "Marlowen is still open. No update was installed."},
        {"{\"status\":\"Approved\"}\n", "<b>Update error</b>", "Invalid application response."},
        {"not json\n", "<b>Update error</b>", "Invalid application response."},
        // 65537 bytes with the line end are too many; 65536 are an answer.
        {"{\"status\":\"approved\",\"reopen\":\"" + QByteArray(65503, 'x') + "\"}\n", "<b>Update error</b>",
         "Invalid application response."},
        {"{\"status\":\"approved\",\"reopen\":\"" + QByteArray(65502, 'x') + "\"}\n", "<b>Installing update...</b>",
         "Waiting for Marlowen to exit..."},
    };
    const QByteArray package = SignedPackage("8.2.0");
    for (const Case& c : cases) {
        // Without this, WaitForSessionConnection would return the connection of the previous row's
        // dialog.
        m_connection = nullptr;
        Download(package, {200, package});
        QLocalSocket* connection = WaitForSessionConnection();
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return connection->canReadLine(); }, kWait));
        connection->readAll();
        // Split in two: only the line's end makes it an answer.
        connection->write(c.answer.chopped(1));
        connection->flush();
        QTest::qWait(100);
        // Still hidden: without its line end the text has not been taken as an answer, even where
        // it is already complete JSON.
        EXPECT_FALSE(m_dialog->isVisible()) << c.detail;
        connection->write("\n");
        ASSERT_TRUE(WaitForTitle(c.title)) << c.answer.left(40).constData();
        EXPECT_EQ(Detail(), c.detail);
    }
}

TEST_F(DownloadTest, DataBeforeTheQuestionIsUnexpected)
{
    // The package is never fetched here, because "Update" is not pressed; any content will do.
    Offer("8.2.0", "package");
    Open();
    QLocalSocket* connection = WaitForSessionConnection();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(WaitForTitle("<b>A new version of Marlowen is available</b>"));
    // The dialog is connected to the session while it still shows the offer, before it has sent
    // "prepare". Even a well-formed approval is refused at this point, as nothing has been asked
    // yet.
    connection->write("{\"status\":\"approved\"}\n");
    ASSERT_TRUE(WaitForTitle("<b>Update error</b>"));
    EXPECT_EQ(Detail(), "Unexpected application response.");
}

}  // namespace
}  // namespace mw::updater
