#include <csignal>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include "updater/BuildSettings.h"
#include "updater/ProgramTestSupport.h"
#include "updater/SignatureTestSupport.h"

namespace mw::updater {
namespace {

/// An installation folder "bin" with the application, the tests' updater, libraries, a
/// plug-in folder and files that are neither.
class EntryTest : public ::testing::Test {
protected:
    EntryTest()
    {
        m_environment = test::MakeProgramEnvironment(m_dir.filePath("home"), m_keys.GetPublicKeyFile());
        QDir(m_dir.path()).mkpath("bin/platforms");
        m_updater = Bin(kUpdaterFileName);
        QFile::copy(MW_TEST_UPDATER, m_updater);
        test::Sign(m_keys, "/usr/bin/sleep", Bin(kApplicationFileName), "8.1.0");
        test::WriteFile(Bin("libmarlowen_core.so.8"), "library");
        test::WriteFile(Bin("platforms/libqoffscreen.so"), "plug-in");
        test::WriteFile(Bin("readme.txt"), "text");
        test::WriteFile(Bin("helper"), "another program");
    }

    ~EntryTest() override
    {
        // Staged copies run their dialog until they are ended.
        for (const QString& folder : StagingFolders()) {
            qint64 pid = 0;
            QString host;
            QString application;
            QLockFile lock(Temp() + "/" + folder + "/staging.lock");
            if (lock.getLockInfo(&pid, &host, &application) && pid > 0) {
                ::kill(static_cast<pid_t>(pid), SIGKILL);
            }
        }
    }

    QString Bin(const QString& name) const { return m_dir.filePath("bin/" + name); }
    QString Temp() const { return m_dir.filePath("home/temp"); }

    QStringList StagingFolders() const
    {
        return QDir(Temp()).entryList({"marlowen-updater-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    int Run(const QStringList& arguments, const QString& program = {}) const
    {
        return test::RunProgram(program.isEmpty() ? m_updater : program, arguments, m_environment);
    }

    QStringList SessionArguments(const QString& appPath) const
    {
        return {"--channel", "stable", "--version", "8.1.0", "--app-path", appPath, "--ipc-session", "marlowen-test",
                "--parent-pid", "1"};
    }

    QTemporaryDir m_dir;
    test::TestKeyPair m_keys;
    QProcessEnvironment m_environment;
    QString m_updater;
};

TEST_F(EntryTest, VerificationMode)
{
    const QString application = Bin(kApplicationFileName);
    EXPECT_EQ(Run({"--verify-installer", application, "--version", "8.1.0"}), 0);
    EXPECT_EQ(Run({"--verify-installer", application}), 1);
    EXPECT_EQ(Run({"--verify-installer", application, "--version", "8.1.1"}), 1);
    EXPECT_EQ(Run({"--verify-installer", Bin("readme.txt"), "--version", "8.1.0"}), 1);
    EXPECT_TRUE(StagingFolders().isEmpty());
}

TEST_F(EntryTest, NamedPipesAreRefusedWithoutWaitingForAWriter)
{
    // Nothing ever writes into the pipe: a check that waited for a writer would not end.
    const QString pipe = m_dir.filePath("pipe");
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const QProcessEnvironment pipeKey = test::MakeProgramEnvironment(m_dir.filePath("pipe-home"), pipe);
    struct Case {
        const char* name;
        QString file;
        const QProcessEnvironment& environment;
    };
    const Case cases[] = {
        {"the file to verify", pipe, m_environment},
        {"the trusted key", Bin(kApplicationFileName), pipeKey},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::RunProgram(m_updater, {"--verify-installer", c.file, "--version", "8.1.0"}, c.environment), 1)
            << c.name;
    }
}

TEST_F(EntryTest, ArgumentChecks)
{
    const QString application = Bin(kApplicationFileName);
    const QString otherCase = Bin(QString(kApplicationFileName).toUpper());
    QFile::copy(application, otherCase);
    struct Case {
        const char* name;
        QStringList arguments;
    };
    QStringList noSession = SessionArguments(application);
    noSession[7] = "";
    const Case cases[] = {
        {"no application", {"--ipc-session", "marlowen-test"}},
        {"missing application", SessionArguments(Bin("missing"))},
        {"another name", SessionArguments(Bin("helper"))},
        {"name in other letter case", SessionArguments(otherCase)},
        {"empty session", noSession},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments), 1) << c.name;
    }
    EXPECT_TRUE(StagingFolders().isEmpty());
}

TEST_F(EntryTest, UpdaterOutsideTheApplicationFolderStagesNothing)
{
    QDir(m_dir.path()).mkpath("elsewhere");
    const QString copy = m_dir.filePath("elsewhere/Updater");
    QFile::copy(m_updater, copy);
    EXPECT_EQ(Run(SessionArguments(Bin(kApplicationFileName)), copy), 1);
    EXPECT_TRUE(StagingFolders().isEmpty());
}

TEST_F(EntryTest, StagingCopiesTheUpdaterAndItsLibrariesAndCleansUpDeadCopies)
{
    // A copy that still runs holds its lock; one that ended or was killed does not.
    QDir(Temp()).mkpath("marlowen-updater-live01");
    QLockFile live(Temp() + "/marlowen-updater-live01/staging.lock");
    ASSERT_TRUE(live.tryLock(0));
    QDir(Temp()).mkpath("marlowen-updater-dead01/platforms");
    test::WriteFile(Temp() + "/marlowen-updater-dead01/Updater", "old copy");
    QDir(Temp()).mkpath("unrelated");

    ASSERT_EQ(Run(SessionArguments(Bin(kApplicationFileName))), 0);
    QStringList folders = StagingFolders();
    EXPECT_TRUE(folders.contains("marlowen-updater-live01"));
    EXPECT_FALSE(folders.contains("marlowen-updater-dead01"));
    EXPECT_TRUE(QFileInfo::exists(Temp() + "/unrelated"));
    folders.removeAll("marlowen-updater-live01");
    ASSERT_EQ(folders.size(), 1);
    const QString staging = Temp() + "/" + folders.front();
    QStringList files;
    for (QDirIterator it(staging, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        files.append(QDir(staging).relativeFilePath(it.next()));
    }
    files.removeAll("staging.lock");
    files.sort();
    EXPECT_EQ(files, (QStringList{"Updater", "libmarlowen_core.so.8", "platforms/libqoffscreen.so"}));
    // The staged copy runs and holds its folder.
    qint64 pid = 0;
    QString host;
    QString application;
    QLockFile lock(staging + "/staging.lock");
    EXPECT_TRUE(QTest::qWaitFor([&] { return lock.getLockInfo(&pid, &host, &application) && pid > 0; }, 20000));
    EXPECT_FALSE(lock.tryLock(0));
}

}  // namespace
}  // namespace mw::updater
