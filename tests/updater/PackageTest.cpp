/*
 * Builds zip archives in a temporary folder, hands them to ExtractPackage as open descriptors and
 * checks what ends up in the folder "out". The cases cover entry names, file types and modes,
 * declared sizes, limits, and archives that two readers could count differently. Extract and
 * ExtractBytes both store "package.zip" and then run ExtractWritten, which turns an exception into
 * false. A test that unpacks more than once empties and recreates "out" in between, so that
 * leftovers of one case cannot decide the next.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include "updater/Package.h"
#include "updater/PackageTestSupport.h"
#include "updater/SignatureTestSupport.h"

namespace mw::updater {
namespace {

using test::ZipEntry;

// Each test gets its own temporary folder, with "out" as the target and space beside it where an
// escaping entry would show up. The helpers reuse the name "package.zip", so an archive lasts only
// until the next call.
class PackageTest : public ::testing::Test {
protected:
    // ExtractWritten opens "out" with O_DIRECTORY, so the folder has to exist before the first
    // extraction.
    PackageTest() { QDir(m_dir.path()).mkdir("out"); }

    /// Unpacks an archive of `entries` into the folder "out"; false when it is refused.
    bool Extract(const std::vector<ZipEntry>& entries, const PackageLimits& limits = {})
    {
        // WriteZip throws by itself when the archive cannot be made. That happens outside the try
        // block of ExtractWritten, so a broken test archive is reported as an error and does not
        // pass for a refusal.
        test::WriteZip(m_dir.filePath("package.zip"), entries);
        return ExtractWritten(limits);
    }

    /// Unpacks the archive `bytes`; false when it is refused.
    bool ExtractBytes(const QByteArray& bytes)
    {
        test::WriteFile(m_dir.filePath("package.zip"), bytes);
        return ExtractWritten({});
    }

    /// Unpacks "package.zip" into "out"; false when it is refused.
    bool ExtractWritten(const PackageLimits& limits)
    {
        const QString archive = m_dir.filePath("package.zip");
        const int package = open(archive.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        // ExtractPackage gets the target as a descriptor, not as a path. A test that deletes and
        // recreates "out" therefore needs a new descriptor, which each call here opens.
        const int folder = open(Out().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool done = true;
        try {
            // Any std::exception counts as a refusal, whatever its reason. A test that expects
            // false should thus differ from an acceptable archive in one point only.
            ExtractPackage(package, static_cast<std::uint64_t>(QFileInfo(archive).size()), folder, limits);
        } catch (const std::exception&) {
            done = false;
        }
        // Closing after the catch block releases both descriptors whether the archive was unpacked
        // or refused.
        close(package);
        close(folder);
        return done;
    }

    QString Out() const { return m_dir.filePath("out"); }

    QTemporaryDir m_dir;
};

TEST_F(PackageTest, UnpacksFilesFoldersAndPermissions)
{
    // "share/data/" has no entry of its own, so its folders must be made on the way to the file.
    // Mode 0 makes WriteZip record no Unix attributes for "plain", which is expected to come out
    // as 0644.
    ASSERT_TRUE(Extract({{"bin/", {}, S_IFDIR | 0755},
                         {"bin/marlowen", "program", S_IFREG | 0755},
                         {"share/data/readme.txt", "text", S_IFREG | 0664},
                         {"plain", "no attributes", 0}}));
    EXPECT_EQ(test::ReadFile(Out() + "/bin/marlowen"), "program");
    EXPECT_EQ(test::ReadFile(Out() + "/share/data/readme.txt"), "text");
    struct stat status {};
    ASSERT_EQ(stat((Out() + "/bin/marlowen").toLocal8Bit().constData(), &status), 0);
    // The mask 07777 keeps the set-id and sticky bits as well as the permissions, so an unexpected
    // special bit would fail the comparison too.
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
    // Seen from "out", both "../outside" and "bin/../../outside" lead to "outside" in the
    // temporary folder, which is the path checked after each case. The last two cases use one name
    // both as a file and as a folder, in either order.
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
        // A refused archive can leave entries that were unpacked before the refusal. Without a new
        // folder, a "bin" from one case could make the next one fail for the wrong reason.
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
    // The fourth value is the declared size that WriteZip patches into the headers: 5 for 8388608
    // bytes of data, and 10 for the 3 bytes of "abc".
    const Case cases[] = {
        {"more than declared", {"bin/marlowen", QByteArray(8 << 20, 'a'), S_IFREG | 0755, 5}},
        {"fewer than declared", {"bin/marlowen", "abc", S_IFREG | 0755, 10}},
    };
    for (const Case& c : cases) {
        QDir(Out()).removeRecursively();
        QDir(m_dir.path()).mkdir("out");
        // The size check after this also holds when no file was made, since QFileInfo then reports
        // 0. Its bound of 10 is the larger of the two declared sizes.
        EXPECT_FALSE(Extract({c.entry})) << c.name;
        // Nothing past the declared size reached the disk.
        EXPECT_LE(QFileInfo(Out() + "/bin/marlowen").size(), 10) << c.name;
    }
    // The counterpart takes the same path through the header patching, but declares the 5 bytes
    // that "abcde" really has. It shows that the patching itself does not cause the refusals.
    QDir(Out()).removeRecursively();
    QDir(m_dir.path()).mkdir("out");
    EXPECT_TRUE(Extract({{"bin/marlowen", "abcde", S_IFREG | 0755, 5}})) << "the size it has";
}

TEST_F(PackageTest, BoundsCountTheUnpackedBytes)
{
    // Zero bytes deflate to very little, so limits compared with the packed size would not be
    // reached here.
    const QByteArray megabyte(1 << 20, '\0');
    PackageLimits limits;
    limits.maximumEntrySize = 1 << 20;
    limits.maximumTotalSize = 2 << 20;
    limits.maximumEntries = 3;
    // Two entries of 1048576 bytes meet the entry limit and the total limit of 2097152 exactly, so
    // both bounds include their own value.
    EXPECT_TRUE(Extract({{"a", megabyte}, {"b", megabyte}}, limits));
    QDir(Out()).removeRecursively();
    QDir(m_dir.path()).mkdir("out");
    // 1048577 bytes exceed the entry limit by one while staying well below the total limit.
    EXPECT_FALSE(Extract({{"a", megabyte + "x"}}, limits)) << "entry size";
    QDir(Out()).removeRecursively();
    QDir(m_dir.path()).mkdir("out");
    // The third entry brings the total to 2097153, one byte too many, while three entries are
    // still allowed.
    EXPECT_FALSE(Extract({{"a", megabyte}, {"b", megabyte}, {"c", "x"}}, limits)) << "total size";
    QDir(Out()).removeRecursively();
    QDir(m_dir.path()).mkdir("out");
    // Four bytes in four entries break only the limit of three entries.
    EXPECT_FALSE(Extract({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, limits)) << "entry count";
}

/// The number of entries that libzip reads in the archive `bytes` with `flags`; -1 when it
/// does not open.
zip_int64_t CountEntries(const QByteArray& bytes, int flags)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads straight from `bytes`, which outlives
    // the archive because it is discarded before the return.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY | flags, &error) : nullptr;
    zip_error_fini(&error);
    if (archive == nullptr) {
        // zip_open_from_source takes over the source only when it succeeds, so after a failure it
        // is freed here. Freeing a null source does nothing.
        zip_source_free(source);
        return -1;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    zip_discard(archive);
    return count;
}

TEST_F(PackageTest, ArchivesThatReadersCountDifferentlyAreRefused)
{
    const QByteArray twoEndRecords = test::MakeTwoEndRecordArchive();
    // These two counts are the premise of the test: one archive, read as 0 or 1 entries depending
    // on the flag. If libzip stopped differing, the refusal below would prove less, hence the
    // asserts.
    ASSERT_EQ(CountEntries(twoEndRecords, ZIP_CHECKCONS), 0);
    ASSERT_EQ(CountEntries(twoEndRecords, 0), 1);
    test::WriteZip(m_dir.filePath("good.zip"), {{"bin/marlowen", "program", S_IFREG | 0755}});
    const QByteArray good = test::ReadFile(m_dir.filePath("good.zip"));
    const qsizetype end = good.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // An end record without a comment is 22 bytes long, so this makes sure that the good archive
    // ends right after its record.
    ASSERT_EQ(end, good.size() - 22);
    QByteArray commented = good;
    // Offset 20 of the end record holds the low byte of the comment length; 7 matches the letters
    // of "comment". Chopping one byte later leaves 6 of the 7 promised.
    commented[end + 20] = 7;
    commented.append("comment");
    struct Case {
        const char* name;
        QByteArray archive;
        bool unpacks;
    };
    const Case cases[] = {
        {"a second, empty end record", twoEndRecords, false},
        {"the good archive's end record twice", good + good.mid(end), false},
        {"a byte after the end record", good + "x", false},
        {"a comment shorter than its length", commented.chopped(1), false},
        {"the good archive", good, true},
        {"its end record with a comment", commented, true},
    };
    for (const Case& c : cases) {
        QDir(Out()).removeRecursively();
        QDir(m_dir.path()).mkdir("out");
        // The two good archives must unpack and the others must not, so a check that refused
        // everything would fail here. "bin/su" is the entry inside the archive with two end
        // records.
        EXPECT_EQ(ExtractBytes(c.archive), c.unpacks) << c.name;
        EXPECT_EQ(QFileInfo::exists(Out() + "/bin/marlowen"), c.unpacks) << c.name;
        EXPECT_FALSE(QFileInfo::exists(Out() + "/bin/su")) << c.name;
    }
}

// The fuzz target's seeds made here; MW_UPDATE_FUZZ_CORPUS=1 writes them again, and every run
// checks that the committed ones are these and are refused.
TEST_F(PackageTest, GeneratedFuzzSeedsAreCommittedAndRefused)
{
    const std::filesystem::path folder(MW_UPDATE_PACKAGE_FUZZ_CORPUS_DIR);
    const std::pair<const char*, QByteArray> seeds[] = {
        {"two-end-records.zip", test::MakeTwoEndRecordArchive()},
    };
    for (const auto& [name, bytes] : seeds) {
        const QString path = QString::fromStdString((folder / name).string());
        // The variable only has to be set; its value is not looked at. Writing comes first, so the
        // checks below run on the new file as well.
        if (std::getenv("MW_UPDATE_FUZZ_CORPUS") != nullptr) {
            test::WriteFile(path, bytes);
        }
        // The assert comes before ReadFile, which throws on a missing file and would hide the
        // hint.
        ASSERT_TRUE(QFileInfo::exists(path)) << name << " is missing; run the test with MW_UPDATE_FUZZ_CORPUS=1";
        EXPECT_EQ(test::ReadFile(path), bytes) << name << " is outdated; run the test with MW_UPDATE_FUZZ_CORPUS=1";
        EXPECT_FALSE(ExtractBytes(test::ReadFile(path))) << name;
    }
}

TEST_F(PackageTest, OnlyTheGivenBytesAreTheArchive)
{
    const QString archive = m_dir.filePath("package.zip");
    test::WriteZip(archive, {{"a", "content"}});
    const int package = open(archive.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    const int folder = open(Out().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // One byte less cuts the end record short, although the file on disk is complete. An
    // extraction that used the file's own length instead of the given size would succeed and fail
    // this test.
    EXPECT_THROW(ExtractPackage(package, static_cast<std::uint64_t>(QFileInfo(archive).size()) - 1, folder),
                 std::exception);
    close(package);
    close(folder);
}

}  // namespace
}  // namespace mw::updater
