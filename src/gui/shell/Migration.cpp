/*
 * Carries settings and user files from the stores of earlier releases into the current ones.
 * MigrateLegacyData pairs each old store with its data folder and hands the list to
 * MigrateFromLegacy, which adds only what is missing. The completion marker is written last, after
 * everything was copied and synced, so an interrupted or partly failed run is simply repeated and
 * skips what it already brought over.
 */
#include "gui/shell/Migration.h"

#include <array>
#include <memory>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "utils/Log.h"

namespace mw::gui {

namespace {

// The first two names select a QSettings store; the folder is relative to the directory two levels
// above the current data folder.
struct LegacyName {
    const char* organisation;
    const char* application;
    const char* dataFolder;
};

/// The earlier releases' names, oldest first; the last one counts only where it was used.
const std::array<LegacyName, 5> kLegacyNames = {{
    {"Kestro", "Kestro Project", "Kestro/Kestro Project"},
    {"Kestro Positioning Systems, Inc.", "Kestro Project", "Kestro Positioning Systems, Inc./Kestro Project"},
    {"Kestro Positioning Systems, Inc.", "TAVRIK Project", "Kestro Positioning Systems, Inc./TAVRIK Project"},
    {"Kestro Technology Finland Oy", "TAVRIK Project", "Kestro Technology Finland Oy/TAVRIK Project"},
    {"Marlowen Oy", "Marlowen", "Marlowen Oy/Marlowen"},
}};

// Only these subfolders are copied; other files in an old data folder stay behind.
const std::array<const char*, 2> kUserDataFolders = {"layouts", "autosave"};

// The first store to supply a key wins: if the first location has "language" as "fi" and a later
// one "de", the result is "fi". The marker is left out, or an old store could declare the current
// one migrated.
void CopyMissingKeys(const QSettings& legacy, QSettings& current)
{
    const QString marker = QString::fromLatin1(kMigrationCompleteKey);
    for (const QString& key : legacy.allKeys()) {
        if (key == marker || current.contains(key)) {
            continue;
        }
        current.setValue(key, legacy.value(key));
    }
}

/// Copies the files of source that target lacks, keeping their relative paths. False when the
/// source cannot be read or a file could not be copied.
bool CopyMissingFiles(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    // A release that was never used has no folder, which counts as success; otherwise the
    // migration could never complete.
    if (!sourceInfo.exists()) {
        return true;
    }
    if (!sourceInfo.isDir() || !sourceInfo.isReadable()) {
        return false;
    }
    bool complete = true;
    const QDir sourceDir(source);
    // Dot files are this platform's hidden files, but the unnamed project's backup is one.
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // For the source "old/layouts", the file "old/layouts/a/b" goes to "a/b" below the target.
        const QString targetFile = QDir(target).filePath(sourceDir.relativeFilePath(file));
        if (QFileInfo::exists(targetFile)) {
            continue;
        }
        // A failed file is logged and the loop goes on, so one bad file does not hold back the
        // others.
        if (!QDir().mkpath(QFileInfo(targetFile).absolutePath()) || !QFile::copy(file, targetFile)) {
            MW_LOG(utils::Severity::Warning) << "Cannot migrate user data: " << file.toStdString();
            complete = false;
        }
    }
    return complete;
}

}  // namespace

bool MigrateFromLegacy(QSettings& current, const QString& dataFolder, const std::vector<LegacyLocation>& locations)
{
    if (current.value(QString::fromLatin1(kMigrationCompleteKey), false).toBool()) {
        return true;
    }
    bool complete = true;
    for (const LegacyLocation& location : locations) {
        QSettings& legacy = *location.settings;
        if (legacy.status() != QSettings::NoError) {
            MW_LOG(utils::Severity::Warning) << "Cannot read legacy preferences: " << legacy.fileName().toStdString();
            complete = false;
            continue;
        }
        CopyMissingKeys(legacy, current);
        for (const char* folder : kUserDataFolders) {
            const QString name = QString::fromLatin1(folder);
            if (!CopyMissingFiles(QDir(location.dataFolder).filePath(name), QDir(dataFolder).filePath(name))) {
                complete = false;
            }
        }
    }
    // Synced before the marker is set, so that a failed write of the copied values shows in the
    // status and leaves the migration open.
    current.sync();
    if (!complete || current.status() != QSettings::NoError) {
        return false;
    }
    current.setValue(QString::fromLatin1(kMigrationCompleteKey), true);
    current.sync();
    return current.status() == QSettings::NoError;
}

void MigrateLegacyData()
{
    QSettings current;
    // With fallbacks on, contains() would also find keys of organisation-wide or system-wide
    // stores, and those would not be copied.
    current.setFallbacksEnabled(false);
    // Owns the stores for the whole function, since the locations below hold only raw pointers to
    // them.
    std::vector<std::unique_ptr<QSettings>> stores;
    for (const LegacyName& name : kLegacyNames) {
        stores.push_back(
            std::make_unique<QSettings>(QString::fromUtf8(name.organisation), QString::fromUtf8(name.application)));
        stores.back()->setFallbacksEnabled(false);
    }
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A data folder "/data/Org/App" gives "/data".
    const QString base = QDir::cleanPath(dataFolder + QStringLiteral("/../.."));
    std::vector<LegacyLocation> locations;
    for (std::size_t i = 0; i < kLegacyNames.size(); ++i) {
        // The last release under the old name wrote its window geometry; without it the store
        // is not that release's.
        if (i + 1 == kLegacyNames.size() && !stores[i]->contains(QStringLiteral("geometry"))) {
            break;
        }
        locations.push_back({stores[i].get(), QDir(base).filePath(QString::fromUtf8(kLegacyNames[i].dataFolder))});
    }
    if (!MigrateFromLegacy(current, dataFolder, locations)) {
        MW_LOG(utils::Severity::Warning)
            << "Marlowen user data migration is incomplete; legacy data was preserved and migration will retry.";
    }
}

}  // namespace mw::gui
