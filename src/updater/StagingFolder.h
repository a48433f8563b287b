#pragma once

#include <optional>

#include <QString>

#include "platform/Descriptor.h"

namespace mw::updater {

/// A staging folder and the descriptor that holds it against the clean-up: a shared lock on
/// the folder itself, kept by every process that has the descriptor, also across exec.
struct StagingFolder {
    QString path;
    platform::Descriptor hold;
};

/// Where staging folders are made: the user's runtime folder, else the application's cache
/// folder; the shared temporary folder only when neither is a folder of this user that
/// nobody else may write.
QString GetStagingBase();

/// Removes the staging folders in `base` ("marlowen-updater-*") that nobody holds. Only real
/// folders of this user with mode 0700, as staging makes them, are candidates, opened and
/// emptied without following links; a link or any other entry of that name is left and
/// logged, since anyone may plant one in a shared folder.
void RemoveStaleStagingFolders(const QString& base);

/// A new staging folder in `base`, held from the start so that a clean-up running beside
/// never finds it unheld; nothing when it cannot be made.
std::optional<StagingFolder> MakeStagingFolder(const QString& base);

/// Holds the staging folder `path` for the run of this process and closes the hold that the
/// staging run handed over, so that the programs this one starts inherit none. An invalid
/// descriptor when a clean-up is removing the folder.
platform::Descriptor HoldStagingFolder(const QString& path);

}  // namespace mw::updater
