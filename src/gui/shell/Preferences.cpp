/*
 * Loads the program-wide settings into one record that GetPreferences creates on its first call
 * and hands out by reference from then on, so all callers share the same values. Later changes in
 * the store are not seen until Load runs again.
 */
#include "gui/shell/Preferences.h"

#include <algorithm>

#include <QSettings>

namespace mw::gui {

const QStringList& Preferences::GetLanguages()
{
    static const QStringList languages{"en", "fi", "sv", "nb", "de", "es", "it", "nl"};
    return languages;
}

void Preferences::Load()
{
    QSettings settings;
    const QString stored = settings.value(QStringLiteral("language"), QStringLiteral("en")).toString();
    // A stored "fr" is not in the list and becomes "en".
    language = GetLanguages().contains(stored) ? stored : QStringLiteral("en");
    rendererCacheSize = settings.value(QStringLiteral("rendererCacheSize"), 10).toInt();
    autoSave = settings.value(QStringLiteral("autoSave"), true).toBool();
    // A time below one second would write on every change.
    autoSaveTime = std::max(1, settings.value(QStringLiteral("autoSaveTime"), 600).toInt());
}

Preferences& GetPreferences()
{
    static Preferences preferences = [] {
        Preferences loaded;
        loaded.Load();
        return loaded;
    }();
    return preferences;
}

}  // namespace mw::gui
