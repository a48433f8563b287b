/*
 * Runs the updater program as a child process on a throwaway installation and judges it by its
 * exit status and by the files it leaves. An archive is written, signed into a second file and
 * handed over as descriptor 3; the test then compares the status with the `kInstall...` values and
 * looks at the target folder and at what lies beside it. The elevation tests start no process:
 * they call the command and status functions directly, with a search path they control. Both
 * fixtures work in a temporary folder built anew for each test.
 */
#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "updater/Installer.h"
#include "updater/PackageTestSupport.h"
#include "updater/ProgramTestSupport.h"
#include "updater/SignatureTestSupport.h"

namespace mw::updater {
namespace {

/// An installation "Marlowen" of version 8.1.0 and the tests' updater program.
class InstallModeTest : public ::testing::Test {
protected:
    // The file old-only.txt is in no package of these tests, so its presence tells the old tree
    // from the new one, and its absence tells a replaced tree from one that was merely unpacked
    // over.
    InstallModeTest()
    {
        QDir(m_dir.path()).mkpath("opt/Marlowen/bin");
        test::WriteFile(Target() + "/bin/marlowen", "old program");
        test::WriteFile(Target() + "/old-only.txt", "old");
        // The updater runs with this environment, with its home below the temporary folder and the
        // public half of `m_keys` as the key it checks packages against. A test that needs another
        // key assigns a new environment before it installs.
        m_environment = test::MakeProgramEnvironment(m_dir.filePath("home"), m_keys.GetPublicKeyFile());
    }

    QString Target() const { return m_dir.filePath("opt/Marlowen"); }

    /// Signs an archive of `entries` as `signedVersion` and runs the install mode on it for
    /// `version`.
    int Install(const std::vector<test::ZipEntry>& entries, const char* signedVersion = "8.2.0",
                const char* version = "8.2.0")
    {
        // InstallWritten() reads this same file name. A test with archive bytes of its own writes
        // them there and calls that method directly, and each call overwrites the package of the
        // one before.
        test::WriteZip(m_dir.filePath("package.zip"), entries);
        return InstallWritten(signedVersion, version);
    }

    /// Signs the archive "package.zip" as `signedVersion` and runs the install mode on it for
    /// `version`.
    int InstallWritten(const char* signedVersion, const char* version = "8.2.0")
    {
        const QString archive = m_dir.filePath("package.zip");
        const QString signedArchive = m_dir.filePath("signed.zip");
        // Signing writes to a second file, so package.zip itself stays unsigned. The signed
        // version may differ from the version asked for, which is how a mismatch is made.
        test::Sign(m_keys, archive, signedArchive, signedVersion);
        const int package = open(signedArchive.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        const int status = test::RunProgram(
            MW_TEST_UPDATER, {"--install-package", "3", "--target", Target(), "--version", version}, m_environment,
            package);
        // The status is taken first because RunProgram() reports how the run ended; the descriptor
        // is needed until then.
        close(package);
        return status;
    }

    /// The bytes of a signed archive of `entries`, open for reading.
    int OpenSignedPackage(const std::vector<test::ZipEntry>& entries)
    {
        // The caller owns the descriptor and closes it. One descriptor may serve several runs, and
        // its copies share one file offset, so a later run can find it where an earlier one left
        // it.
        const QString archive = m_dir.filePath("package.zip");
        test::WriteZip(archive, entries);
        test::Sign(m_keys, archive, m_dir.filePath("signed.zip"), "8.2.0");
        return open(m_dir.filePath("signed.zip").toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    }

    /// A package that takes the install mode a while to unpack, sync and swap.
    static std::vector<test::ZipEntry> LargeEntries()
    {
        std::vector<test::ZipEntry> entries{{"bin/marlowen", "new program", S_IFREG | 0755}};
        for (int i = 0; i < 40; ++i) {
            // Each part is 1 MiB of one letter, 40 MiB in all. The letters start over after 26
            // parts: part0 and part26 are both filled with 'a'.
            entries.push_back({"lib/part" + std::to_string(i), QByteArray(1 << 20, static_cast<char>('a' + i % 26))});
        }
        return entries;
    }

    /// Starts the install mode for 8.2.0 on `package` without waiting for it.
    void StartInstall(QProcess& install, int package) const
    {
        install.setProcessEnvironment(m_environment);
        // Runs in the child between fork and exec. The descriptor was opened close-on-exec, but
        // the copy made by dup2 does not carry that flag, so the program finds the package at 3,
        // the number in its arguments.
        install.setChildProcessModifier([package] { dup2(package, 3); });
        install.start(MW_TEST_UPDATER, {"--install-package", "3", "--target", Target(), "--version", "8.2.0"});
    }

    /// What lies beside the installation, but for its lock file, which stays.
    QStringList Beside() const
    {
        // The install mode's working folders and its lock have names that start with a dot, so
        // they are listed only with QDir::Hidden. The list comes sorted by name, which lets the
        // tests compare it with a fixed list.
        QStringList names =
            QDir(m_dir.filePath("opt")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeOne(kLockName);
        return names;
    }

    // Must be the name that the updater locks: one test takes this lock itself to play a running
    // install.
    static constexpr char kLockName[] = ".Marlowen.lock";

    // Checks the content, the marker file and the surroundings, so a refused run that left a
    // half-unpacked folder beside the installation fails here too.
    void ExpectOldTree() const
    {
        EXPECT_EQ(test::ReadFile(Target() + "/bin/marlowen"), "old program");
        EXPECT_TRUE(QFileInfo::exists(Target() + "/old-only.txt"));
        EXPECT_EQ(Beside(), QStringList{"Marlowen"});
    }

    // Removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir m_dir;
    test::TestKeyPair m_keys;
    QProcessEnvironment m_environment;
};

TEST_F(InstallModeTest, ReplacesTheWholeTree)
{
    EXPECT_EQ(Install({{"bin/marlowen", "new program", S_IFREG | 0755}, {"share/notes.txt", "notes"}}),
              int(kInstallDone));
    EXPECT_EQ(test::ReadFile(Target() + "/bin/marlowen"), "new program");
    // The execute bit comes from the mode 0755 stored in the archive entry; without it the new
    // program could not be started.
    EXPECT_TRUE(QFileInfo(Target() + "/bin/marlowen").isExecutable());
    EXPECT_EQ(test::ReadFile(Target() + "/share/notes.txt"), "notes");
    EXPECT_FALSE(QFileInfo::exists(Target() + "/old-only.txt"));
    EXPECT_EQ(Beside(), QStringList{"Marlowen"});
}

// All cases run one after the other on the same installation. The check after each case therefore
// also ensures that the next one starts from the untouched old tree.
TEST_F(InstallModeTest, RefusedPackagesLeaveTheInstallationAsItWas)
{
    // A case either lists entries to be packed or points to finished bytes, for archives that
    // differ in their structure and not in their entries.
    struct Case {
        const char* name;
        std::vector<test::ZipEntry> entries;
        const char* signedVersion;
        /// The archive's bytes, where the entries do not make it.
        const QByteArray* archive = nullptr;
    };
    test::WriteZip(m_dir.filePath("good.zip"), {{"bin/marlowen", "new", S_IFREG | 0755}});
    const QByteArray good = test::ReadFile(m_dir.filePath("good.zip"));
    const QByteArray twoEndRecords = test::MakeTwoEndRecordArchive();
    // A ZIP end record without a comment is 22 bytes long, so this appends a second copy of the
    // archive's own. The bytes are signed afterwards, hence the signature fits and the refusal has
    // to come from the archive's structure.
    const QByteArray endRecordTwice = good + good.right(22);
    const QByteArray byteAfterEndRecord = good + "x";
    const Case cases[] = {
        {"other version", {{"bin/marlowen", "new"}}, "8.1.9"},
        {"traversal", {{"bin/marlowen", "new"}, {"../escaped", "x"}}, "8.2.0"},
        {"link", {{"bin/marlowen", "new"}, {"bin/lib", "/etc", S_IFLNK | 0777}}, "8.2.0"},
        {"set-user-id", {{"bin/marlowen", "new", S_IFREG | 04755}}, "8.2.0"},
        {"inflates past its declared size", {{"bin/marlowen", QByteArray(8 << 20, 'x'), S_IFREG | 0755, 11}}, "8.2.0"},
        {"a second, empty end record", {}, "8.2.0", &twoEndRecords},
        {"its end record twice", {}, "8.2.0", &endRecordTwice},
        {"a byte after its end record", {}, "8.2.0", &byteAfterEndRecord},
        {"no program", {{"share/notes.txt", "notes"}}, "8.2.0"},
        {"only its folder", {{"bin/", {}, S_IFDIR | 0755}}, "8.2.0"},
        {"the program's name is a folder", {{"bin/marlowen/", {}, S_IFDIR | 0755}, {"bin/Updater", "new"}}, "8.2.0"},
        {"the program outside its folder", {{"marlowen", "new", S_IFREG | 0755}}, "8.2.0"},
    };
    for (const Case& c : cases) {
        if (c.archive != nullptr) {
            test::WriteFile(m_dir.filePath("package.zip"), *c.archive);
            EXPECT_EQ(InstallWritten(c.signedVersion), int(kInstallRefused)) << c.name;
        } else {
            EXPECT_EQ(Install(c.entries, c.signedVersion), int(kInstallRefused)) << c.name;
        }
        ExpectOldTree();
        // New trees are unpacked in a folder beside the installation, such as
        // opt/.Marlowen.new-AbC123. From there "../escaped" would land at opt/escaped.
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("opt/escaped"))) << c.name;
    }
}

TEST_F(InstallModeTest, UnsignedPackageOrAnotherDescriptorIsRefused)
{
    const QString archive = m_dir.filePath("package.zip");
    test::WriteZip(archive, {{"bin/marlowen", "new"}});
    const int package = open(archive.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    // The package is a good archive apart from the missing signature, which makes the signature
    // the reason for the refusal.
    EXPECT_EQ(test::RunProgram(MW_TEST_UPDATER, {"--install-package", "3", "--target", Target(), "--version", "8.2.0"},
                               m_environment, package),
              int(kInstallRefused));
    close(package);
    // A descriptor number other than 3 ends with kInstallFailed, a different status from that of a
    // package that was examined and turned down.
    EXPECT_EQ(test::RunProgram(MW_TEST_UPDATER, {"--install-package", "4", "--target", Target(), "--version", "8.2.0"},
                               m_environment),
              int(kInstallFailed));
    ExpectOldTree();
}

TEST_F(InstallModeTest, TrustedKeyThatIsANamedPipeRefusesAtOnce)
{
    // Opening a named pipe for reading blocks until someone opens it for writing. Nobody does
    // here, so an updater that simply opened its key file would hang instead of returning a
    // status.
    const QString pipe = m_dir.filePath("key.pem");
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    m_environment = test::MakeProgramEnvironment(m_dir.filePath("home"), pipe);
    EXPECT_EQ(Install({{"bin/marlowen", "new program"}}), int(kInstallRefused));
    ExpectOldTree();
}

TEST_F(InstallModeTest, UpdatersStartedTogetherKeepALogEach)
{
    // The package is left unsigned so that both runs end early with the same message in their
    // logs.
    const QString archive = m_dir.filePath("package.zip");
    test::WriteZip(archive, {{"bin/marlowen", "new"}});
    const int package = open(archive.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    QProcess installs[2];
    qint64 pids[2] = {};
    for (int i = 0; i < 2; ++i) {
        installs[i].setProcessEnvironment(m_environment);
        installs[i].setChildProcessModifier([package] { dup2(package, 3); });
        installs[i].start(MW_TEST_UPDATER, {"--install-package", "3", "--target", Target(), "--version", "8.2.0"});
        ASSERT_TRUE(installs[i].waitForStarted());
        // Read while the process is known: QProcess::processId() gives 0 once the process has
        // ended, and the number is needed below to find the log.
        pids[i] = installs[i].processId();
    }
    const QDir logs(m_dir.filePath("home/data/Tellvarin Oy Ab/Marlowen/logs"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(installs[i].waitForFinished(120000));
        EXPECT_EQ(installs[i].exitCode(), int(kInstallRefused));
        // The process number is part of the log's name: for 4711 the pattern is
        // updater_install_*_4711_*.log. One match for each number, with the message in it once,
        // shows that the runs did not write into a common file.
        const QStringList own = logs.entryList({QStringLiteral("updater_install_*_%1_*.log").arg(pids[i])}, QDir::Files);
        ASSERT_EQ(own.size(), 1) << logs.entryList(QDir::Files).join(' ').toStdString();
        EXPECT_EQ(test::ReadFile(logs.filePath(own.front())).count("the package failed verification"), 1);
    }
    close(package);
}

TEST_F(InstallModeTest, SecondInstallIntoTheSameFolderIsRefusedWhileTheFirstRuns)
{
    const int package = OpenSignedPackage(LargeEntries());
    QProcess first;
    StartInstall(first, package);
    ASSERT_TRUE(first.waitForStarted());
    // The first run is stopped as soon as its new tree appears beside the installation.
    const auto unpacking = [this] {
        const QStringList names = Beside();
        return std::find_if(names.begin(), names.end(), [](const QString& name) {
            return name.startsWith(".Marlowen.new-");
        }) != names.end();
    };
    // Polls about once a millisecond and gives up after 20000 rounds, at least 20 seconds, so a
    // run that never unpacks fails the test instead of hanging it.
    for (int i = 0; i < 20000 && !unpacking(); ++i) {
        usleep(1000);
    }
    // SIGSTOP freezes the first run with its lock held and its folder half filled, so the second
    // run meets that state however fast the machine is.
    ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), SIGSTOP), 0);
    // Looked up again after the stop, since the first run could have finished between the last
    // poll and the signal.
    ASSERT_TRUE(unpacking());
    const QStringList unpackingFolder = Beside();

    // The second run gets the very same valid package, so only the first run's lock stands in its
    // way.
    EXPECT_EQ(test::RunProgram(MW_TEST_UPDATER, {"--install-package", "3", "--target", Target(), "--version", "8.2.0"},
                               m_environment, package),
              int(kInstallBusy));
    EXPECT_EQ(Beside(), unpackingFolder) << "the first run's folder is no leftover";

    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    // The stopped run must be able to finish normally, which it could not if the second one had
    // touched its folder.
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), int(kInstallDone));
    EXPECT_EQ(test::ReadFile(Target() + "/bin/marlowen"), "new program");
    EXPECT_EQ(Beside(), QStringList{"Marlowen"});
    close(package);
}

// The name pattern alone does not make a leftover: the folder must also belong to no running
// install, and a plain file with such a name is kept throughout.
TEST_F(InstallModeTest, LeftoversAreOnlyFoldersThatNoRunningInstallHolds)
{
    // A run that holds the lock beside the installation, with its half-unpacked tree.
    QDir(m_dir.path()).mkpath("opt/.Marlowen.new-Live01/bin");
    test::WriteFile(m_dir.filePath("opt/.Marlowen.new-Live01/bin/marlowen"), "half");
    test::WriteFile(m_dir.filePath("opt/.Marlowen.new-file"), "not a folder");
    // An flock lock belongs to the open file, not to the process, so the updater's own open of
    // this file conflicts with it. Close-on-exec keeps the descriptor out of the started updater;
    // a copy held there would keep the lock alive after the close below.
    const int lock = open(m_dir.filePath(QString("opt/") + kLockName).toLocal8Bit().constData(),
                          O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Install({{"bin/marlowen", "new program"}}), int(kInstallBusy));
    EXPECT_EQ(test::ReadFile(Target() + "/bin/marlowen"), "old program");
    EXPECT_EQ(test::ReadFile(m_dir.filePath("opt/.Marlowen.new-Live01/bin/marlowen")), "half");
    // Once that run has ended, its folder is a leftover.
    close(lock);
    // Closing the last descriptor of the open file released the lock. The same call that was
    // refused as busy now succeeds and clears the folder away.
    EXPECT_EQ(Install({{"bin/marlowen", "new program"}}), int(kInstallDone));
    EXPECT_EQ(test::ReadFile(Target() + "/bin/marlowen"), "new program");
    EXPECT_EQ(Beside(), (QStringList{".Marlowen.new-file", "Marlowen"}));
}

TEST_F(InstallModeTest, LeftoversOfAKilledRunGoWithTheNextOne)
{
    // A run killed while unpacking leaves a half tree; one killed after the swap, the old one.
    QDir(m_dir.path()).mkpath("opt/.Marlowen.new-AbC123/bin");
    test::WriteFile(m_dir.filePath("opt/.Marlowen.new-AbC123/bin/marlowen"), "half");
    QDir(m_dir.path()).mkpath("opt/.Marlowen.new-XyZ789");
    // An unrelated name beside the installation, which the cleanup has to leave alone.
    test::WriteFile(m_dir.filePath("opt/Other"), "not ours");
    EXPECT_EQ(Install({{"bin/marlowen", "new program"}}), int(kInstallDone));
    EXPECT_EQ(test::ReadFile(Target() + "/bin/marlowen"), "new program");
    EXPECT_EQ(Beside(), (QStringList{"Marlowen", "Other"}));
}

TEST_F(InstallModeTest, KillAtAnyMomentLeavesOneWholeTree)
{
    // Large enough that the kill lands while it unpacks, syncs, swaps or removes.
    const std::vector<test::ZipEntry> entries = LargeEntries();
    const int package = OpenSignedPackage(entries);
    // The delays are in milliseconds. The installation is not reset between rounds: once a round
    // has got past the swap, the later ones replace a new tree with another new one.
    for (const int delay : {0, 20, 60, 150}) {
        QProcess install;
        StartInstall(install, package);
        ASSERT_TRUE(install.waitForStarted());
        QTest::qWait(delay);
        // On Unix this sends SIGKILL, which the updater cannot catch, so none of its own cleanup
        // runs.
        install.kill();
        install.waitForFinished();
        // The program's content decides which tree must be there in full. An old program with new
        // parts, or a new one beside old-only.txt, would mean that the swap was not a single step.
        const QByteArray program = test::ReadFile(Target() + "/bin/marlowen");
        if (program == "old program") {
            EXPECT_TRUE(QFileInfo::exists(Target() + "/old-only.txt")) << delay;
        } else {
            ASSERT_EQ(program, "new program") << delay;
            EXPECT_FALSE(QFileInfo::exists(Target() + "/old-only.txt")) << delay;
            for (int i = 0; i < 40; ++i) {
                // A part cut short by the kill would be smaller than 1 MiB.
                EXPECT_EQ(QFileInfo(Target() + "/lib/part" + QString::number(i)).size(), 1 << 20) << delay;
            }
        }
    }
    close(package);
    // The next run finishes the job and leaves nothing beside it.
    EXPECT_EQ(Install(entries), int(kInstallDone));
    EXPECT_EQ(test::ReadFile(Target() + "/bin/marlowen"), "new program");
    EXPECT_EQ(Beside(), QStringList{"Marlowen"});
}


// Here the package is given by path, not by descriptor. The same signature counts for one way and
// not for the other, since this mode ignores the key named in the environment.
TEST_F(InstallModeTest, ElevatedModeTrustsOnlyTheBuiltInKeyAndRegularFiles)
{
    const QString archive = m_dir.filePath("package.zip");
    const QString signedArchive = m_dir.filePath("signed.zip");
    test::WriteZip(archive, {{"bin/marlowen", "new program"}});
    test::Sign(m_keys, archive, signedArchive, "8.2.0");
    QFile::link(signedArchive, m_dir.filePath("link.zip"));
    ASSERT_EQ(mkfifo(m_dir.filePath("pipe.zip").toLocal8Bit().constData(), 0600), 0);
    struct Case {
        const char* name;
        QString path;
    };
    // The package is signed with the key that the settings trust, but no key is built in.
    const Case cases[] = {
        {"signed with the settings' key", signedArchive},
        {"a link to it", m_dir.filePath("link.zip")},
        {"a named pipe", m_dir.filePath("pipe.zip")},
        {"no file", m_dir.filePath("none.zip")},
        {"a folder", m_dir.path()},
    };
    for (const Case& c : cases) {
        // The run has to return for the named pipe as well, although no writer ever opens it.
        EXPECT_EQ(test::RunProgram(MW_TEST_UPDATER,
                                   {"--install-package-file", c.path, "--target", Target(), "--version", "8.2.0"},
                                   m_environment),
                  int(kInstallRefused))
            << c.name;
        ExpectOldTree();
    }
    // The same package through a descriptor, as an unelevated run hands it over, installs.
    EXPECT_EQ(Install({{"bin/marlowen", "new program"}}), int(kInstallDone));
}

/// A search path whose only pkexec is a script of the test's.
class ElevationTest : public ::testing::Test {
protected:
    // The search path belongs to the whole test process, so it is saved before it is changed and
    // put back in the destructor; otherwise later tests would find no programs.
    ElevationTest() : m_path(qgetenv("PATH"))
    {
        m_pkexec = m_dir.filePath("pkexec");
        QFile script(m_pkexec);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n");
        script.close();
        // A new file has no execute bit, and a search for a program on the path passes over files
        // that cannot be executed.
        chmod(m_pkexec.toLocal8Bit().constData(), 0755);
        // The path holds this folder alone, so a pkexec installed on the machine is not found in
        // place of the script.
        qputenv("PATH", m_dir.path().toLocal8Bit());
    }
    ~ElevationTest() override { qputenv("PATH", m_path); }

    QTemporaryDir m_dir;
    QByteArray m_path;
    QString m_pkexec;
};

TEST_F(ElevationTest, CommandRunsTheInstalledUpdaterOnThePackagesPath)
{
    EXPECT_EQ(MakeElevatedInstallCommand("/run/user/1/p/update-package.zip", "/opt/Marlowen", "8.2.0",
                                         "/opt/Marlowen/bin/Updater"),
              (QStringList{m_pkexec, "/opt/Marlowen/bin/Updater", "--install-package-file",
                           "/run/user/1/p/update-package.zip", "--target", "/opt/Marlowen", "--version", "8.2.0"}));
    // Without pkexec there is no command to run, and the empty list tells the caller so.
    qputenv("PATH", "/nonexistent");
    EXPECT_TRUE(MakeElevatedInstallCommand("/p.zip", "/opt/Marlowen", "8.2.0", "/opt/Marlowen/bin/Updater").isEmpty());
}

// pkexec itself exits with 126 when the user dismisses the dialog and with 127 when authorization
// fails. The same 126 from a plain updater run is passed on unchanged.
TEST_F(ElevationTest, DeclinedOrRefusedElevationCountsAsCancelled)
{
    struct Case {
        bool elevated;
        int exitCode;
        QProcess::ExitStatus exitStatus;
        quint32 expected;
    };
    // After a crash on Unix the exit code is the signal's number, so a run ended by signal 9 gives
    // kInstallKilledBase + 9. This keeps it apart from an ordinary exit with 9.
    const Case cases[] = {
        {true, 126, QProcess::NormalExit, kInstallCancelled},
        {true, 127, QProcess::NormalExit, kInstallCancelled},
        {true, 0, QProcess::NormalExit, kInstallDone},
        {true, 3, QProcess::NormalExit, kInstallRefused},
        {false, 126, QProcess::NormalExit, 126},
        {false, 0, QProcess::NormalExit, kInstallDone},
        {false, 9, QProcess::CrashExit, kInstallKilledBase + 9},
    };
    for (const Case& c : cases) {
        QProcess process;
        // The process is never started. Its program name alone tells the function whether the run
        // went through pkexec.
        process.setProgram(c.elevated ? m_pkexec : QString(MW_TEST_UPDATER));
        EXPECT_EQ(GetInstallStatus(process, c.exitCode, c.exitStatus), c.expected)
            << c.elevated << " " << c.exitCode;
    }
}

}  // namespace
}  // namespace mw::updater
