/*
 * Tests settings and data migration through two entry points. The fixture tests call
 * MigrateFromLegacy on INI stores and folders in a temporary directory: they fill the legacy side,
 * run the migration, then compare the keys, the copied files and the completion marker on the
 * current side. A completed run returns true and leaves the marker set, while a run with a failing
 * part returns false, leaves the marker unset and still copies the rest, so a later run can finish
 * the work. The last test calls MigrateLegacyData on the per-user locations that the program
 * itself uses, so it has to undo its own changes.
 */
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "gui/shell/Migration.h"

namespace mw::gui {
namespace {

// Creates missing parent folders and replaces existing content. An ASSERT returns from this helper
// alone: the test is marked as failed, but its body goes on with the next statement.
void WriteFile(const QString& path, const QByteArray& content)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    // The placeholder keeps a file that cannot be opened apart from an empty one, and shows up
    // readably in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

/// A current store and data folder and four legacy ones, each an INI file in a temporary folder.
class MigrationTest : public ::testing::Test {
protected:
    MigrationTest()
    {
        m_current = MakeStore(QStringLiteral("current.conf"));
        for (int i = 0; i < 4; ++i) {
            // Index i ties a store to its folder: legacy0.conf goes with the folder legacy0, and
            // so on up to 3.
            m_legacy.push_back(MakeStore(QStringLiteral("legacy%1.conf").arg(i)));
        }
    }

    std::unique_ptr<QSettings> MakeStore(const QString& name) const
    {
        auto store = std::make_unique<QSettings>(m_root.filePath(name), QSettings::IniFormat);
        // Without fallbacks, lookups answer from this one file, so settings of the machine running
        // the tests cannot leak in.
        store->setFallbacksEnabled(false);
        return store;
    }

    QString DataFolder() const { return m_root.filePath(QStringLiteral("data")); }
    QString LegacyFolder(int i) const { return m_root.filePath(QStringLiteral("legacy%1").arg(i)); }

    // The order of the list is the order of precedence, with index 0 first. The pointers are
    // borrowed from m_legacy. Migrate() builds the list anew for each call, so a test may replace
    // a store beforehand.
    std::vector<LegacyLocation> Locations() const
    {
        std::vector<LegacyLocation> locations;
        for (std::size_t i = 0; i < m_legacy.size(); ++i) {
            locations.push_back({m_legacy[i].get(), LegacyFolder(static_cast<int>(i))});
        }
        return locations;
    }

    bool Migrate() { return MigrateFromLegacy(*m_current, DataFolder(), Locations()); }

    // A missing marker reads as false, the same as one that was not set.
    bool IsMarked() const { return m_current->value(QString::fromLatin1(kMigrationCompleteKey), false).toBool(); }

    // Declared before the stores because members are destroyed in reverse order: the QSettings
    // objects write their pending changes while the folder still exists.
    QTemporaryDir m_root;
    std::unique_ptr<QSettings> m_current;
    std::vector<std::unique_ptr<QSettings>> m_legacy;
};

TEST_F(MigrationTest, FreshInstallationSetsTheMarkerAndNeverRunsAgain)
{
    // The legacy stores are empty and their folders do not exist, which counts as nothing to copy,
    // not as a failure.
    ASSERT_TRUE(Migrate());
    EXPECT_TRUE(IsMarked());
    // Legacy data that appears later is no longer looked at.
    m_legacy[0]->setValue(QStringLiteral("late"), 1);
    WriteFile(LegacyFolder(0) + QStringLiteral("/layouts/late.xml"), "late");
    // With the marker present the call reports success without copying anything.
    EXPECT_TRUE(Migrate());
    EXPECT_FALSE(m_current->contains(QStringLiteral("late")));
    EXPECT_FALSE(QFile::exists(DataFolder() + QStringLiteral("/layouts/late.xml")));
    // The marker is written to the file, not only held in memory.
    EXPECT_TRUE(MakeStore(QStringLiteral("current.conf"))->value(QString::fromLatin1(kMigrationCompleteKey)).toBool());
}

TEST_F(MigrationTest, EarlierLocationsWinAndCurrentKeysStay)
{
    // Stores 0 and 3 both hold this key, so the result must be "/first", from the lower index.
    m_legacy[0]->setValue(QStringLiteral("workingDirectory"), QStringLiteral("/first"));
    m_legacy[3]->setValue(QStringLiteral("workingDirectory"), QStringLiteral("/fourth"));
    m_legacy[3]->setValue(QStringLiteral("Group/onlyFourth"), 4);
    m_legacy[1]->setValue(QStringLiteral("language"), QStringLiteral("fi"));
    // The current store already has a language, so "de" must survive the "fi" of store 1.
    m_current->setValue(QStringLiteral("language"), QStringLiteral("de"));
    // An earlier attempt of a later release marked its own store; that mark says nothing here.
    m_legacy[2]->setValue(QString::fromLatin1(kMigrationCompleteKey), true);
    m_legacy[2]->setValue(QStringLiteral("third"), 3);

    ASSERT_TRUE(Migrate());

    EXPECT_EQ(m_current->value(QStringLiteral("workingDirectory")).toString(), QStringLiteral("/first"));
    EXPECT_EQ(m_current->value(QStringLiteral("Group/onlyFourth")).toInt(), 4);
    EXPECT_EQ(m_current->value(QStringLiteral("language")).toString(), QStringLiteral("de"));
    EXPECT_EQ(m_current->value(QStringLiteral("third")).toInt(), 3);
    EXPECT_TRUE(IsMarked());
    // The legacy side is left as it was.
    EXPECT_EQ(m_legacy[3]->value(QStringLiteral("workingDirectory")).toString(), QStringLiteral("/fourth"));
    EXPECT_EQ(m_legacy[1]->value(QStringLiteral("language")).toString(), QStringLiteral("fi"));
}

TEST_F(MigrationTest, MarkerOfALegacyStoreIsNotCopied)
{
    m_legacy[0]->setValue(QString::fromLatin1(kMigrationCompleteKey), true);
    // A folder that cannot be read keeps the migration from completing, so the marker seen
    // afterwards could only have been copied.
    WriteFile(LegacyFolder(1) + QStringLiteral("/autosave"), "not a folder");
    EXPECT_FALSE(Migrate());
    EXPECT_FALSE(m_current->contains(QString::fromLatin1(kMigrationCompleteKey)));
}

TEST_F(MigrationTest, FilesAreAddedButNeverOverwritten)
{
    WriteFile(LegacyFolder(0) + QStringLiteral("/layouts/both.xml"), "legacy");
    WriteFile(DataFolder() + QStringLiteral("/layouts/both.xml"), "current");
    WriteFile(LegacyFolder(0) + QStringLiteral("/layouts/only.xml"), "only");
    WriteFile(LegacyFolder(0) + QStringLiteral("/layouts/sub/deeper/nested.xml"), "nested");
    // The same relative path as in folder 0, which is handled earlier. By the time this file's
    // turn comes the target exists, so "only" stays.
    WriteFile(LegacyFolder(1) + QStringLiteral("/layouts/only.xml"), "second location");
    // The name must arrive unchanged: decoding %2F to a slash would turn it into a path through
    // other folders.
    WriteFile(LegacyFolder(3) + QStringLiteral("/autosave/%2Fhome%2Fp.mwp.autosave"), "backup");
    // The unnamed project's backup is a dot file.
    WriteFile(LegacyFolder(3) + QStringLiteral("/autosave/.autosave"), "unnamed");
    // Lies outside layouts and autosave, the two subfolders that are carried over.
    WriteFile(LegacyFolder(0) + QStringLiteral("/other/ignored.txt"), "other");
    // The link points to a readable file, so following it would produce a link.xml in the data
    // folder.
    ASSERT_TRUE(QFile::link(LegacyFolder(0) + QStringLiteral("/layouts/only.xml"),
                            LegacyFolder(0) + QStringLiteral("/layouts/link.xml")));

    ASSERT_TRUE(Migrate());

    const QString data = DataFolder();
    EXPECT_EQ(ReadFileBytes(data + QStringLiteral("/layouts/both.xml")), "current");
    EXPECT_EQ(ReadFileBytes(data + QStringLiteral("/layouts/only.xml")), "only");
    EXPECT_EQ(ReadFileBytes(data + QStringLiteral("/layouts/sub/deeper/nested.xml")), "nested");
    EXPECT_EQ(ReadFileBytes(data + QStringLiteral("/autosave/%2Fhome%2Fp.mwp.autosave")), "backup");
    EXPECT_EQ(ReadFileBytes(data + QStringLiteral("/autosave/.autosave")), "unnamed");
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/other")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/layouts/link.xml")));
    EXPECT_EQ(ReadFileBytes(LegacyFolder(0) + QStringLiteral("/layouts/both.xml")), "legacy");
}

TEST_F(MigrationTest, CopyFailureLeavesTheMarkerUnsetAndTheRestCopied)
{
    WriteFile(LegacyFolder(0) + QStringLiteral("/layouts/sub/blocked.xml"), "blocked");
    WriteFile(LegacyFolder(0) + QStringLiteral("/layouts/plain.xml"), "plain");
    WriteFile(LegacyFolder(2) + QStringLiteral("/autosave/b.autosave"), "backup");
    // Store 3 comes after the failing location 0, so finding this key shows that the run went on
    // to the end.
    m_legacy[3]->setValue(QStringLiteral("last"), 1);
    // A file where the target folder should be: its folder cannot be made.
    WriteFile(DataFolder() + QStringLiteral("/layouts/sub"), "in the way");

    EXPECT_FALSE(Migrate());

    EXPECT_FALSE(IsMarked());
    EXPECT_EQ(ReadFileBytes(DataFolder() + QStringLiteral("/layouts/plain.xml")), "plain");
    EXPECT_EQ(ReadFileBytes(DataFolder() + QStringLiteral("/autosave/b.autosave")), "backup");
    EXPECT_TRUE(m_current->contains(QStringLiteral("last")));

    // The next start copies what is still missing and completes.
    ASSERT_TRUE(QFile::remove(DataFolder() + QStringLiteral("/layouts/sub")));
    // plain.xml and b.autosave are already in place from the first run. Existing targets do not
    // count as failures, so this run can complete.
    EXPECT_TRUE(Migrate());
    EXPECT_TRUE(IsMarked());
    EXPECT_EQ(ReadFileBytes(DataFolder() + QStringLiteral("/layouts/sub/blocked.xml")), "blocked");
}

TEST_F(MigrationTest, UnreadableStoreIsSkippedWhole)
{
    // A folder where the store's file should be cannot be opened.
    ASSERT_TRUE(QDir().mkpath(m_root.filePath(QStringLiteral("broken.conf"))));
    // Takes over slot 1, so the store is still paired with the folder legacy1.
    m_legacy[1] = MakeStore(QStringLiteral("broken.conf"));
    // Makes sure the setup really yields a store in an error state, since the rest of the test
    // depends on it.
    ASSERT_NE(m_legacy[1]->status(), QSettings::NoError);
    // A readable file beside the unreadable store: it must stay behind too, as the location is
    // skipped with both its keys and its files.
    WriteFile(LegacyFolder(1) + QStringLiteral("/layouts/skipped.xml"), "skipped");
    m_legacy[2]->setValue(QStringLiteral("after"), 1);
    WriteFile(LegacyFolder(2) + QStringLiteral("/layouts/after.xml"), "after");

    EXPECT_FALSE(Migrate());

    EXPECT_FALSE(IsMarked());
    EXPECT_FALSE(QFile::exists(DataFolder() + QStringLiteral("/layouts/skipped.xml")));
    EXPECT_TRUE(m_current->contains(QStringLiteral("after")));
    EXPECT_EQ(ReadFileBytes(DataFolder() + QStringLiteral("/layouts/after.xml")), "after");
}

/// The program's own stores: the current one and the five legacy ones by their names.
TEST(MigrateLegacyDataTest, LastReleaseStoreCountsOnlyWithItsGeometry)
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Relies on the data folder ending in an organisation and an application folder:
    // base/Org/App/../.. becomes base, where the legacy folders are siblings.
    const QString base = QDir::cleanPath(dataFolder + QStringLiteral("/../.."));
    const QString fifthFolder = base + QStringLiteral("/Marlowen Oy/Marlowen");
    const QString firstFolder = base + QStringLiteral("/Kestro/Kestro Project");
    const QString marker = QString::fromLatin1(kMigrationCompleteKey);
    const QString layout = dataFolder + QStringLiteral("/layouts/fifth-release.xml");
    QSettings current;
    // Remembered for the cleanup: the second migration can bring a geometry key into the current
    // store, and one that was there before must be kept.
    const bool hadGeometry = current.contains(QStringLiteral("geometry"));
    QSettings fifth(QStringLiteral("Marlowen Oy"), QStringLiteral("Marlowen"));
    QSettings first(QStringLiteral("Kestro"), QStringLiteral("Kestro Project"));
    fifth.setValue(QStringLiteral("fifthReleaseKey"), 5);
    fifth.sync();
    first.setValue(QStringLiteral("firstReleaseKey"), 1);
    first.sync();
    WriteFile(fifthFolder + QStringLiteral("/layouts/fifth-release.xml"), "fifth");
    // A marker left by an earlier run would make the migration return before it looks at the
    // legacy stores.
    current.remove(marker);
    current.sync();

    MigrateLegacyData();
    // Picks up what the migration wrote through another QSettings object.
    current.sync();
    // Passing over the fifth store is not a failure, so the marker is set all the same.
    EXPECT_TRUE(current.value(marker).toBool());
    // The first store has been given no geometry here and is still taken: the condition applies to
    // the fifth store.
    EXPECT_EQ(current.value(QStringLiteral("firstReleaseKey")).toInt(), 1);
    EXPECT_FALSE(current.contains(QStringLiteral("fifthReleaseKey")));
    EXPECT_FALSE(QFile::exists(layout));

    // With its window geometry the store is that release's, and a migration that runs again
    // takes it.
    fifth.setValue(QStringLiteral("geometry"), QByteArray("g"));
    fifth.sync();
    current.remove(marker);
    current.sync();
    MigrateLegacyData();
    current.sync();
    EXPECT_TRUE(current.value(marker).toBool());
    EXPECT_EQ(current.value(QStringLiteral("fifthReleaseKey")).toInt(), 5);
    EXPECT_EQ(ReadFileBytes(layout), "fifth");

    // The checks above are EXPECTs, which do not end the test, so this cleanup is reached even
    // when one of them fails.
    current.remove(QStringLiteral("firstReleaseKey"));
    current.remove(QStringLiteral("fifthReleaseKey"));
    if (!hadGeometry) {
        current.remove(QStringLiteral("geometry"));
    }
    current.remove(marker);
    fifth.clear();
    first.clear();
    QFile::remove(layout);
    QDir(base + QStringLiteral("/Marlowen Oy")).removeRecursively();
}

}  // namespace
}  // namespace mw::gui
