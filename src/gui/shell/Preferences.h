#pragma once

#include <QString>
#include <QStringList>

namespace mw::gui {

/// The user's program-wide settings that belong to no project, read from the settings
/// store on first use.
struct Preferences {
    /// The user-interface language; always one of GetLanguages().
    QString language = QStringLiteral("en");
    /// How many pictures each PDF page keeps cached; the options dialog offers 1 to 1024.
    int rendererCacheSize = 10;
    /// Changes are written to an auto-save file; off with the option `noautosave`.
    bool autoSave = true;
    /// Seconds from the first change after an auto-save to the next auto-save.
    int autoSaveTime = 600;

    /// The accepted language codes.
    static const QStringList& GetLanguages();
    /// Reads the record from the settings store; a stored language outside the accepted
    /// list gives "en", since the code names a data folder.
    void Load();
};

/// The process's preferences record, loaded on the first call. GUI thread only.
Preferences& GetPreferences();

}  // namespace mw::gui
