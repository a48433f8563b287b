#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>

#include <gtest/gtest.h>

#include "AppTestUtils.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/shell/Application.h"

namespace mw::gui {
namespace {

/// The main window's record once it shows.
const QString kWindowShown = QStringLiteral(": \"Marlowen\"\n");

/// One run of the program, offscreen, in a home folder of its own; `runtimeFolder` holds the
/// single-instance guard (none: XDG_RUNTIME_DIR is not set) and `temporaryFolder` is the
/// temporary folder, the runtime folder when not given.
class Program {
public:
    Program(const QString& home, const QString& runtimeFolder, const QString& temporaryFolder = {},
            const passwd* user = nullptr)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        if (runtimeFolder.isEmpty()) {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        } else {
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        }
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder.isEmpty() ? runtimeFolder : temporaryFolder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        if (user != nullptr) {
            const uid_t uid = user->pw_uid;
            const gid_t gid = user->pw_gid;
            m_process.setChildProcessModifier([uid, gid] {
                if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
                    _exit(100);
                }
            });
        }
        m_home = home;
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void Start(const QStringList& arguments)
    {
        m_process.start(QStringLiteral(MW_MARLOWEN_PROGRAM), arguments);
        ASSERT_TRUE(m_process.waitForStarted());
    }

    QString LogFolder() const { return m_home + QStringLiteral("/data/Tellvarin Oy Ab/Marlowen/logs"); }
    QString Log() const { return test::ReadNewestLog(LogFolder()); }

    /// Waits until the log holds `text`; false after 30 s or when the program ended first.
    bool WaitForLog(const QString& text)
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (Log().contains(text)) {
                return true;
            }
            if (m_process.state() == QProcess::NotRunning) {
                return Log().contains(text);
            }
            m_process.waitForFinished(50);
        }
        return false;
    }

    /// Starts the program and waits for its window; false when it ended or took 30 s.
    bool StartAsOnlyInstance(const QStringList& arguments)
    {
        Start(arguments);
        return WaitForLog(kWindowShown);
    }

    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    QString m_home;
};


class ProgramTest : public ::testing::Test {
protected:
    QTemporaryDir m_home;
    /// One runtime folder for the guard through all runs of this process, as on a user's machine.
    static QString GuardFolder()
    {
        static QTemporaryDir folder;
        return folder.path();
    }
};

TEST_F(ProgramTest, AnUnknownOptionEndsTheProgramWithStatusOne)
{
    Program program(m_home.path(), GuardFolder());
    program.Start({QStringLiteral("--help")});
    ASSERT_TRUE(program.Process().waitForFinished(30000));
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.Process().exitCode(), 1);
    EXPECT_TRUE(program.Process().readAllStandardError().contains("Unknown option 'help'"));
    EXPECT_TRUE(program.Log().endsWith(QStringLiteral("] [info] Exit\n"))) << program.Log().toStdString();
}

TEST_F(ProgramTest, TheDefaultLevelShowsTheWindowAndNamesTheArguments)
{
    Program program(m_home.path(), GuardFolder());
    ASSERT_TRUE(program.StartAsOnlyInstance({})) << program.Log().toStdString();
    const QString log = program.Log();
    // The program's version is this build's, as the test program's own application object has it.
    EXPECT_TRUE(log.contains(QStringLiteral("] [info] Marlowen ") + QCoreApplication::applicationVersion() + u'\n'))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("] [info] Arguments: " MW_MARLOWEN_PROGRAM "\n")));
    EXPECT_FALSE(log.contains(QStringLiteral("[debug]")));
}

TEST_F(ProgramTest, LogLevels)
{
    {
        // A rejected level leaves no filter at all.
        Program program(m_home.path(), GuardFolder());
        ASSERT_TRUE(program.StartAsOnlyInstance({QStringLiteral("--loglevel"), QStringLiteral("DEBUG")})) << program.Log().toStdString();
        const QString log = program.Log();
        EXPECT_TRUE(log.contains(QStringLiteral("] [info] Log level: DEBUG\n")));
        EXPECT_TRUE(log.contains(QStringLiteral("] [error] Unknown log level\n")));
    }
    QThread::sleep(1);  // log files are named by the second
    {
        // At the warning level the window's "Show" is filtered; the failed open still shows.
        Program program(m_home.path(), GuardFolder());
        program.Start({QStringLiteral("--loglevel=warning"), m_home.filePath(QStringLiteral("missing.mwproj"))});
        ASSERT_TRUE(program.WaitForLog(QStringLiteral("Exception: "))) << program.Log().toStdString();
        const QString log = program.Log();
        EXPECT_TRUE(log.contains(QStringLiteral("] [info] Log level: warning\n")));
        EXPECT_FALSE(log.contains(kWindowShown));
    }
}

TEST_F(ProgramTest, ASecondInstanceStopsAtTheGuard)
{
    QTemporaryDir secondHome;
    Program first(m_home.path(), GuardFolder());
    ASSERT_TRUE(first.StartAsOnlyInstance({})) << first.Log().toStdString();
    Program second(secondHome.path(), GuardFolder());
    second.Start({m_home.filePath(QStringLiteral("other.mwproj"))});
    ASSERT_TRUE(second.WaitForLog(QStringLiteral("] [fatal] Another instance is already running\n"))) << second.Log().toStdString();
    EXPECT_FALSE(second.Log().contains(kWindowShown));
}

TEST_F(ProgramTest, AKilledProgramsGuardIsTakenOverByTheNextStart)
{
    QTemporaryDir runtime;
    {
        Program killed(m_home.path(), runtime.path());
        ASSERT_TRUE(killed.StartAsOnlyInstance({})) << killed.Log().toStdString();
        killed.Process().kill();
        ASSERT_TRUE(killed.Process().waitForFinished());
    }
    QThread::sleep(1);  // log files are named by the second
    Program next(m_home.path(), runtime.path());
    ASSERT_TRUE(next.StartAsOnlyInstance({})) << next.Log().toStdString();
}

TEST_F(ProgramTest, AnotherUserPassesTheGuardOfARunningOrKilledProgram)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "running a process as another user needs root";
    }
    const passwd* other = test::GetOtherUser();
    ASSERT_NE(other, nullptr) << "no user nobody";
    const test::UserFolder othersFolder(other);
    ASSERT_TRUE(othersFolder.IsMade());
    // The program and the other user's start share one temporary folder, as /tmp.
    const test::SharedTemporaryFolder shared;
    QTemporaryDir runtime;
    Program first(m_home.path(), runtime.path(), shared.Path());
    ASSERT_TRUE(first.StartAsOnlyInstance({})) << first.Log().toStdString();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(test::RunInChild(nullptr, &test::TakeAndReleaseInstanceGuard), 1) << "the program's own user";
    EXPECT_EQ(othersFolder.Run(other, &test::TakeAndReleaseInstanceGuard), 0) << "while the program runs";
    first.Process().kill();
    ASSERT_TRUE(first.Process().waitForFinished());
    EXPECT_EQ(othersFolder.Run(other, &test::TakeAndReleaseInstanceGuard), 0) << "after the program was killed";
}

TEST_F(ProgramTest, WhatAnotherAccountLeftInTheTemporaryFolderStopsNoStart)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "acting as two other accounts needs root";
    }
    const test::PreparedTemporaryFolder prepared;
    ASSERT_TRUE(prepared.IsMade()) << "needs the accounts daemon and nobody";
    const passwd* user = prepared.User();
    // The build tree may lie in a folder that only its owner may enter.
    if (test::RunInChild(user, [] { return access(MW_MARLOWEN_PROGRAM, X_OK) == 0 ? 0 : 1; }) != 0) {
        GTEST_SKIP() << "the program cannot be run as " << user->pw_name << " from this folder";
    }
    const QString home = prepared.Home().Path();
    const QString shared = prepared.Shared().Path();
    // A session without XDG_RUNTIME_DIR, whose temporary folder the other account has prepared.
    Program first(home, QString(), shared, user);
    ASSERT_TRUE(first.StartAsOnlyInstance({})) << first.Log().toStdString();
    // The guard then lies in the user's data folder, which a second start shares.
    QThread::sleep(1);  // log files are named by the second
    Program second(home, QString(), shared, user);
    second.Start({});
    ASSERT_TRUE(second.WaitForLog(QStringLiteral("] [fatal] Another instance is already running\n")))
        << second.Log().toStdString();
}

TEST_F(ProgramTest, NoSettingsClearsTheWholeStore)
{
    {
        QSettings stored(m_home.filePath(QStringLiteral("config/Tellvarin Oy Ab/Marlowen.conf")), QSettings::IniFormat);
        stored.setValue(QStringLiteral("geometry"), QStringLiteral("saved"));
        stored.setValue(QStringLiteral("fontSize"), 20);
    }
    Program program(m_home.path(), GuardFolder());
    ASSERT_TRUE(program.StartAsOnlyInstance({QStringLiteral("--nosettings")})) << program.Log().toStdString();
    QSettings after(m_home.filePath(QStringLiteral("config/Tellvarin Oy Ab/Marlowen.conf")), QSettings::IniFormat);
    EXPECT_FALSE(after.contains(QStringLiteral("geometry")));
    EXPECT_FALSE(after.contains(QStringLiteral("fontSize")));
}

TEST_F(ProgramTest, EveryLanguageHasTheProgramsCatalogueBesideIt)
{
    const QString folder = QFileInfo(QStringLiteral(MW_MARLOWEN_PROGRAM)).absolutePath();
    for (const QString& language : Preferences::GetLanguages()) {
        if (language == QLatin1String("en")) {
            continue;  // the source texts need no catalogue
        }
        QTranslator catalogue;
        EXPECT_TRUE(catalogue.load(detail::MakeDataPath(folder, language + QStringLiteral("/gui.qm")))) << language.toStdString();
    }

    // A catalogue that is not found stops the start-up at its message box, before the window.
    {
        QSettings stored(m_home.filePath(QStringLiteral("config/Tellvarin Oy Ab/Marlowen.conf")), QSettings::IniFormat);
        stored.setValue(QStringLiteral("language"), QStringLiteral("fi"));
    }
    Program program(m_home.path(), GuardFolder());
    ASSERT_TRUE(program.StartAsOnlyInstance({})) << program.Log().toStdString();
}

}  // namespace
}  // namespace mw::gui
