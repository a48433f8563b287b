#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "updater/Package.h"
#include "updater/PackageTestSupport.h"
#include "updater/SignatureTestSupport.h"

namespace mw::updater {
namespace {

using test::ZipEntry;

class PackageTest : public ::testing::Test {
protected:
    PackageTest() { QDir(m_dir.path()).mkdir("out"); }

    /// Unpacks an archive of `entries` into the folder "out"; false when it is refused.
    bool Extract(const std::vector<ZipEntry>& entries, const PackageLimits& limits = {})
    {
        const QString archive = m_dir.filePath("package.zip");
        test::WriteZip(archive, entries);
        const int package = open(archive.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        const int folder = open(Out().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool done = true;
        try {
            ExtractPackage(package, static_cast<std::uint64_t>(QFileInfo(archive).size()), folder, limits);
        } catch (const std::exception&) {
            done = false;
        }
        close(package);
        close(folder);
        return done;
    }

    QString Out() const { return m_dir.filePath("out"); }

    QTemporaryDir m_dir;
};

TEST_F(PackageTest, UnpacksFilesFoldersAndPermissions)
{
    ASSERT_TRUE(Extract({{"bin/", {}, S_IFDIR | 0755},
                         {"bin/marlowen", "program", S_IFREG | 0755},
                         {"share/data/readme.txt", "text", S_IFREG | 0664},
                         {"plain", "no attributes", 0}}));
    EXPECT_EQ(test::ReadFile(Out() + "/bin/marlowen"), "program");
    EXPECT_EQ(test::ReadFile(Out() + "/share/data/readme.txt"), "text");
    struct stat status {};
    ASSERT_EQ(stat((Out() + "/bin/marlowen").toLocal8Bit().constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    ASSERT_EQ(stat((Out() + "/share/data/readme.txt").toLocal8Bit().constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u) << "group write is dropped";
    ASSERT_EQ(stat((Out() + "/plain").toLocal8Bit().constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(PackageTest, HostileEntriesAreRefused)
{
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
    };
    const Case cases[] = {
        {"absolute", {{"/etc/passwd", "x"}}},
        {"parent", {{"../outside", "x"}}},
        {"parent inside", {{"bin/../../outside", "x"}}},
        {"dot", {{"./bin/x", "x"}}},
        {"backslash", {{"bin\\..\\x", "x"}}},
        {"empty component", {{"bin//x", "x"}}},
        {"symbolic link", {{"link", "/etc", S_IFLNK | 0777}}},
        {"file through an earlier link", {{"bin/", {}, S_IFDIR | 0755}, {"bin", "x", S_IFLNK | 0777}}},
        {"character device", {{"dev", "", S_IFCHR | 0644}}},
        {"fifo", {{"fifo", "", S_IFIFO | 0644}}},
        {"set-user-id", {{"bin/su", "x", S_IFREG | 04755}}},
        {"set-group-id", {{"bin/sg", "x", S_IFREG | 02755}}},
        {"sticky folder", {{"tmp/", {}, S_IFDIR | 01777}}},
        {"file where a folder is", {{"bin/", {}, S_IFDIR | 0755}, {"bin", "x"}}},
        {"folder where a file is", {{"bin", "x"}, {"bin/x", "y"}}},
    };
    for (const Case& c : cases) {
        QDir(Out()).removeRecursively();
        QDir(m_dir.path()).mkdir("out");
        EXPECT_FALSE(Extract(c.entries)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("outside"))) << c.name;
    }
}

TEST_F(PackageTest, EntriesAreHeldToTheirDeclaredSize)
{
    // Eight mebibytes of one byte pack into a few kibibytes; the headers claim five bytes.
    struct Case {
        const char* name;
        ZipEntry entry;
    };
    const Case cases[] = {
        {"more than declared", {"bin/marlowen", QByteArray(8 << 20, 'a'), S_IFREG | 0755, 5}},
        {"fewer than declared", {"bin/marlowen", "abc", S_IFREG | 0755, 10}},
    };
    for (const Case& c : cases) {
        QDir(Out()).removeRecursively();
        QDir(m_dir.path()).mkdir("out");
        EXPECT_FALSE(Extract({c.entry})) << c.name;
        // Nothing past the declared size reached the disk.
        EXPECT_LE(QFileInfo(Out() + "/bin/marlowen").size(), 10) << c.name;
    }
    QDir(Out()).removeRecursively();
    QDir(m_dir.path()).mkdir("out");
    EXPECT_TRUE(Extract({{"bin/marlowen", "abcde", S_IFREG | 0755, 5}})) << "the size it has";
}

TEST_F(PackageTest, BoundsCountTheUnpackedBytes)
{
    const QByteArray megabyte(1 << 20, '\0');
    PackageLimits limits;
    limits.maximumEntrySize = 1 << 20;
    limits.maximumTotalSize = 2 << 20;
    limits.maximumEntries = 3;
    EXPECT_TRUE(Extract({{"a", megabyte}, {"b", megabyte}}, limits));
    QDir(Out()).removeRecursively();
    QDir(m_dir.path()).mkdir("out");
    EXPECT_FALSE(Extract({{"a", megabyte + "x"}}, limits)) << "entry size";
    QDir(Out()).removeRecursively();
    QDir(m_dir.path()).mkdir("out");
    EXPECT_FALSE(Extract({{"a", megabyte}, {"b", megabyte}, {"c", "x"}}, limits)) << "total size";
    QDir(Out()).removeRecursively();
    QDir(m_dir.path()).mkdir("out");
    EXPECT_FALSE(Extract({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, limits)) << "entry count";
}

TEST_F(PackageTest, OnlyTheGivenBytesAreTheArchive)
{
    const QString archive = m_dir.filePath("package.zip");
    test::WriteZip(archive, {{"a", "content"}});
    const int package = open(archive.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    const int folder = open(Out().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_THROW(ExtractPackage(package, static_cast<std::uint64_t>(QFileInfo(archive).size()) - 1, folder),
                 std::exception);
    close(package);
    close(folder);
}

}  // namespace
}  // namespace mw::updater
