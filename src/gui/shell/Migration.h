#pragma once

#include <vector>

#include <QString>

class QSettings;

namespace mw::gui {

/// A store and data folder of an earlier release. Does not own the store.
struct LegacyLocation {
    QSettings* settings = nullptr;
    QString dataFolder;
};

/// The key of the current store that records a completed migration.
inline constexpr const char* kMigrationCompleteKey = "Migration/marlowenBrandingComplete";

/// Copies the settings and user data of the earlier releases' stores into the current ones,
/// once; a warning when something could not be copied, which the next start retries.
void MigrateLegacyData();

/// Adds what the current store and data folder lack from the locations, earlier locations
/// first; never overwrites or deletes. True when the migration is complete, now or earlier.
bool MigrateFromLegacy(QSettings& current, const QString& dataFolder, const std::vector<LegacyLocation>& locations);

}  // namespace mw::gui
