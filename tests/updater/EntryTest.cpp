/*
 * Starts the updater as a separate program and judges it by its exit code and by the folders,
 * files and logs it leaves. The fixture gives each test a fresh installation, a signing key and a
 * home folder of its own. The tests cover verification mode, the refusal of bad arguments, and
 * staging, where the updater copies itself and its libraries into a private folder and runs from
 * there. A lock on a staging folder marks it as in use, and the clean-up tests depend on that:
 * held folders stay, abandoned ones go.
 */
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
    // The files cover both sides of staging: the updater, the library and the plug-in are to be
    // copied, while the application, the text and the helper are to stay behind. The updater's own
    // copy here lets tests run it from inside or outside the application's folder.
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

    // Staged copies run their dialog until they are ended.
    ~EntryTest() override { test::KillProgramsBelow(m_dir.path()); }

    QString Bin(const QString& name) const { return m_dir.filePath("bin/" + name); }
    QString Home(const QString& name) const { return m_dir.filePath("home/" + name); }
    QString Runtime() const { return Home("runtime"); }

    // A base folder that does not exist gives an empty list, so tests may ask before anything was
    // staged.
    static QStringList StagingFolders(const QString& base)
    {
        return QDir(base).entryList({"marlowen-updater-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    /// A folder as staging makes them: this user's, mode 0700.
    static void MakePrivateFolder(const QString& path)
    {
        QDir().mkpath(path);
        // chmod sets the exact mode whatever the umask, and also on a folder that already existed.
        // Parent folders made by mkpath keep their default mode.
        chmod(QFile::encodeName(path).constData(), 0700);
    }

    /// A folder that everybody may write.
    static void MakeOpenFolder(const QString& path)
    {
        QDir().mkpath(path);
        // The umask usually takes the write bits for others away when a folder is made, so they
        // are set afterwards. Only the last folder of the path is opened.
        chmod(QFile::encodeName(path).constData(), 0777);
    }

    // An empty program stands for the updater inside the installation. The result is compared with
    // the exit codes, 0 for success and 1 for refusal.
    int Run(const QStringList& arguments, const QString& program = {}) const
    {
        return test::RunProgram(program.isEmpty() ? m_updater : program, arguments, m_environment);
    }

    // The order matters: ArgumentChecks replaces the session name by its position, index 7.
    QStringList SessionArguments(const QString& appPath) const
    {
        return {"--channel", "stable", "--version", "8.1.0", "--app-path", appPath, "--ipc-session", "marlowen-test",
                "--parent-pid", "1"};
    }

    // Declared first and so destroyed last; the fixture's destructor has ended the programs below
    // it by then.
    QTemporaryDir m_dir;
    test::TestKeyPair m_keys;
    QProcessEnvironment m_environment;
    QString m_updater;
};

TEST_F(EntryTest, VerificationMode)
{
    const QString application = Bin(kApplicationFileName);
    // The same signed file passes with its own version and fails without a version or with 8.1.1.
    // The unsigned text file fails even with the right version.
    EXPECT_EQ(Run({"--verify-installer", application, "--version", "8.1.0"}), 0);
    EXPECT_EQ(Run({"--verify-installer", application}), 1);
    EXPECT_EQ(Run({"--verify-installer", application, "--version", "8.1.1"}), 1);
    EXPECT_EQ(Run({"--verify-installer", Bin("readme.txt"), "--version", "8.1.0"}), 1);
    // Verification must finish in the installed program, without making a staged copy.
    EXPECT_TRUE(StagingFolders(Runtime()).isEmpty());
}

TEST_F(EntryTest, NamedPipesAreRefusedWithoutWaitingForAWriter)
{
    // Nothing ever writes into the pipe: a check that waited for a writer would not end.
    const QString pipe = m_dir.filePath("pipe");
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    // Here the pipe takes the place of the public key file, to cover the second file that
    // verification reads.
    const QProcessEnvironment pipeKey = test::MakeProgramEnvironment(m_dir.filePath("pipe-home"), pipe);
    struct Case {
        const char* name;
        QString file;
        // A reference, so the environments must outlive the table; the fixture's member and the
        // local pipeKey both do.
        const QProcessEnvironment& environment;
    };
    // In the second row the application is properly signed, so the refusal can come only from the
    // key.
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
    // The content and signature stay valid under the new name, which leaves the letter case as the
    // reason to refuse.
    QFile::copy(application, otherCase);
    struct Case {
        const char* name;
        QStringList arguments;
    };
    QStringList noSession = SessionArguments(application);
    // Index 7 is the value after "--ipc-session"; the option itself stays, with an empty value.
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
    // A refusal has to come before staging, so no folder may be left behind.
    EXPECT_TRUE(StagingFolders(Runtime()).isEmpty());
}

TEST_F(EntryTest, UpdaterOutsideTheApplicationFolderStagesNothing)
{
    QDir(m_dir.path()).mkpath("elsewhere");
    const QString copy = m_dir.filePath("elsewhere/Updater");
    QFile::copy(m_updater, copy);
    // The program and the application are both the valid ones. Only the place the updater runs
    // from differs, and that alone must give exit code 1.
    EXPECT_EQ(Run(SessionArguments(Bin(kApplicationFileName)), copy), 1);
    EXPECT_TRUE(StagingFolders(Runtime()).isEmpty());
}

TEST_F(EntryTest, StagingCopiesTheUpdaterAndItsLibrariesAndCleansUpDeadCopies)
{
    // A copy that still runs holds its folder; one that ended or was killed does not.
    MakePrivateFolder(Runtime() + "/marlowen-updater-live01");
    // The test plays the running copy by keeping a shared lock on the folder. The lock lasts as
    // long as this descriptor is open, so it is closed at the very end. O_CLOEXEC keeps the
    // updater started below from inheriting the descriptor and with it the lock.
    const int live = open((Runtime() + "/marlowen-updater-live01").toLocal8Bit().constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(live, LOCK_SH | LOCK_NB), 0);
    MakePrivateFolder(Runtime() + "/marlowen-updater-dead01");
    // A subfolder and a file make sure that the clean-up removes the whole tree and not just an
    // empty folder.
    QDir(Runtime()).mkpath("marlowen-updater-dead01/platforms");
    test::WriteFile(Runtime() + "/marlowen-updater-dead01/Updater", "old copy");
    // Without the staging prefix in its name, a folder is none of the clean-up's business.
    QDir(Runtime()).mkpath("unrelated");

    ASSERT_EQ(Run(SessionArguments(Bin(kApplicationFileName))), 0);
    QStringList folders = StagingFolders(Runtime());
    EXPECT_TRUE(folders.contains("marlowen-updater-live01"));
    EXPECT_FALSE(folders.contains("marlowen-updater-dead01"));
    EXPECT_TRUE(QFileInfo::exists(Runtime() + "/unrelated"));
    folders.removeAll("marlowen-updater-live01");
    // With the live folder taken out, exactly the new staging folder may remain.
    ASSERT_EQ(folders.size(), 1);
    const QString staging = Runtime() + "/" + folders.front();
    QStringList files;
    for (QDirIterator it(staging, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        files.append(QDir(staging).relativeFilePath(it.next()));
    }
    // QDirIterator promises no order. After sorting, "Updater" comes first because capitals sort
    // before small letters.
    files.sort();
    EXPECT_EQ(files, (QStringList{"Updater", "libmarlowen_core.so.8", "platforms/libqoffscreen.so"}));
    // The staged copy runs and holds its folder.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::FindProgramsBelow(staging).isEmpty(); }, 20000));
    EXPECT_TRUE(test::IsStagingFolderHeld(staging));
    close(live);
}

TEST_F(EntryTest, StagingFolderIsMadeInAFolderOfTheUsersOwn)
{
    // Folders that others may write are passed over.
    MakeOpenFolder(Home("open-runtime"));
    MakeOpenFolder(Home("open-cache/Tellvarin Oy Ab/Marlowen"));
    const QString cache = Home("cache/Tellvarin Oy Ab/Marlowen");
    struct Case {
        const char* name;
        QString runtime;
        QString cacheHome;
        QString expected;
    };
    // The rows walk down the order of choice: the runtime folder, then the cache folder, then the
    // temporary folder. A folder that others may write counts as if it were not there.
    const Case cases[] = {
        {"the runtime folder", Runtime(), Home("cache"), Runtime()},
        {"no runtime folder", QString(), Home("cache"), cache},
        {"a runtime folder others may write", Home("open-runtime"), Home("cache"), cache},
        {"a cache folder others may write", QString(), Home("open-cache"), Home("temp")},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment = m_environment;
        // Removed first, so that a row with an empty runtime runs with the variable unset and not
        // set to an empty string.
        environment.remove("XDG_RUNTIME_DIR");
        if (!c.runtime.isEmpty()) {
            environment.insert("XDG_RUNTIME_DIR", c.runtime);
        }
        environment.insert("XDG_CACHE_HOME", c.cacheHome);
        ASSERT_EQ(test::RunProgram(m_updater, SessionArguments(Bin(kApplicationFileName)), environment), 0) << c.name;
        // All candidates are looked at, not just the expected one, so a second folder in a wrong
        // place fails the case too.
        for (const QString& base : {Runtime(), Home("open-runtime"), cache, Home("open-cache/Tellvarin Oy Ab/Marlowen"),
                                    Home("temp")}) {
            const QStringList folders = StagingFolders(base);
            EXPECT_EQ(folders.size(), base == c.expected ? 1 : 0) << c.name << " in " << base.toStdString();
            for (const QString& folder : folders) {
                // The copy is ended before its folder is deleted. The second and third rows both
                // expect the cache folder, so a leftover from one would spoil the count of the
                // next.
                test::KillProgramsBelow(base + "/" + folder);
                QDir(base + "/" + folder).removeRecursively();
            }
        }
    }
}

TEST_F(EntryTest, CleanUpInASharedFolderLeavesLinksAndOtherFolders)
{
    // No folder of the user's own: staging falls back to the shared temporary folder, where
    // anyone may plant names a clean-up looks at.
    QProcessEnvironment environment = m_environment;
    environment.remove("XDG_RUNTIME_DIR");
    // With no runtime folder and an open cache folder, the temporary folder is what remains.
    environment.insert("XDG_CACHE_HOME", Home("open-cache"));
    MakeOpenFolder(Home("open-cache/Tellvarin Oy Ab/Marlowen"));
    const QString temp = Home("temp");
    QDir(m_dir.path()).mkpath("documents/plans");
    test::WriteFile(m_dir.filePath("documents/plans/road 7.mwproj"), "plan");
    // The link has a matching name and leads to the user's documents. A clean-up that followed it
    // would delete the plan below.
    ASSERT_TRUE(QFile::link(m_dir.filePath("documents"), temp + "/marlowen-updater-link01"));
    // Made without MakePrivateFolder, so it has the staging name but keeps the default mode in
    // place of 0700.
    QDir(temp).mkpath("marlowen-updater-open01");
    test::WriteFile(temp + "/marlowen-updater-open01/notes.txt", "another's");
    QStringList planted{"marlowen-updater-link01", "marlowen-updater-open01"};
    if (geteuid() == 0) {
        // Only root can make a folder that belongs to someone else.
        MakePrivateFolder(temp + "/marlowen-updater-other1");
        test::WriteFile(temp + "/marlowen-updater-other1/notes.txt", "another's");
        // Name and mode are those of a real staging folder, which leaves the owner as the one
        // difference.
        ASSERT_EQ(chown((temp + "/marlowen-updater-other1").toLocal8Bit().constData(), 65534, 65534), 0);
        planted.append("marlowen-updater-other1");
    }
    // The counterpart to the planted entries: private, the user's own and not held. Its removal
    // proves that the clean-up did run.
    MakePrivateFolder(temp + "/marlowen-updater-dead01");
    test::WriteFile(temp + "/marlowen-updater-dead01/Updater", "old copy");

    ASSERT_EQ(test::RunProgram(m_updater, SessionArguments(Bin(kApplicationFileName)), environment), 0);
    EXPECT_EQ(test::ReadFile(m_dir.filePath("documents/plans/road 7.mwproj")), "plan");
    EXPECT_TRUE(QFileInfo(temp + "/marlowen-updater-link01").isSymLink());
    EXPECT_EQ(test::ReadFile(temp + "/marlowen-updater-open01/notes.txt"), "another's");
    if (geteuid() == 0) {
        EXPECT_EQ(test::ReadFile(temp + "/marlowen-updater-other1/notes.txt"), "another's");
    }
    EXPECT_FALSE(QFileInfo::exists(temp + "/marlowen-updater-dead01"));
    // System is included so that links are counted whatever they point to. The total is the
    // planted entries plus the new staging folder: 3 as a normal user, 4 as root.
    const QStringList folders = QDir(temp).entryList({"marlowen-updater-*"}, QDir::AllEntries | QDir::System);
    EXPECT_EQ(folders.size(), planted.size() + 1) << folders.join(' ').toStdString();
    // What was left is named in the staging run's log.
    const QDir logs(Home("data/Tellvarin Oy Ab/Marlowen/logs"));
    QByteArray log;
    for (const QString& name : logs.entryList({"updater_*.log"}, QDir::Files)) {
        // The pattern can match more than one log, so the texts are joined before the names are
        // looked up.
        log += test::ReadFile(logs.filePath(name));
    }
    for (const QString& name : planted) {
        EXPECT_TRUE(log.contains(name.toUtf8())) << name.toStdString();
    }
}

TEST_F(EntryTest, CopyBeingStagedKeepsItsFolderWhileAnotherStagingCleansUp)
{
    // Enough libraries that the copy takes a while.
    QDir(m_dir.path()).mkpath("bin/lib");
    for (int i = 0; i < 200; ++i) {
        test::WriteFile(Bin(QString("lib/libpart%1.so").arg(i)), "library");
    }
    QProcess first;
    first.setProgram(m_updater);
    first.setArguments(SessionArguments(Bin(kApplicationFileName)));
    first.setProcessEnvironment(m_environment);
    first.start();
    ASSERT_TRUE(first.waitForStarted());
    // The first run is stopped as soon as its copy has begun.
    const auto copying = [this] {
        const QStringList folders = StagingFolders(Runtime());
        return folders.size() == 1 && !QDir(Runtime() + "/" + folders.front()).isEmpty();
    };
    // Polls about every millisecond and gives up after 20000 tries, so a run that never stages
    // cannot hang the test.
    for (int i = 0; i < 20000 && !copying(); ++i) {
        usleep(1000);
    }
    // SIGSTOP cannot be caught or ignored, so the first run freezes where it is and its folder
    // stays as it was at that moment.
    ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), SIGSTOP), 0);
    // Asked again because the loop also ends when its tries run out.
    ASSERT_TRUE(copying());
    const QString folder = Runtime() + "/" + StagingFolders(Runtime()).front();
    // The folder must be held from before its first file, or another run could take the half-made
    // copy for an abandoned one.
    EXPECT_TRUE(test::IsStagingFolderHeld(folder));

    // A complete second staging run, clean-up included, while the first one stands still.
    EXPECT_EQ(Run(SessionArguments(Bin(kApplicationFileName))), 0);
    EXPECT_TRUE(QFileInfo::exists(folder));
    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0);
    // From the staging run's end until the staged copy holds the folder itself, the hold it
    // handed over keeps it.
    EXPECT_TRUE(test::IsStagingFolderHeld(folder));
    // The last of the 200 libraries, numbered from 0. It shows that the first run completed its
    // copy after the pause.
    EXPECT_TRUE(QFileInfo::exists(folder + "/lib/libpart199.so"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::FindProgramsBelow(folder).isEmpty(); }, 20000));
    // One folder from each of the two staging runs.
    EXPECT_EQ(StagingFolders(Runtime()).size(), 2);
    // Once the copy has ended, the next staging run removes its folder.
    test::KillProgramsBelow(folder);
    // The hold goes away only when the killed program is really gone. Starting the next run
    // earlier could find the folder still held and leave it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::IsStagingFolderHeld(folder); }, 20000));
    EXPECT_EQ(Run(SessionArguments(Bin(kApplicationFileName))), 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
}  // namespace mw::updater
