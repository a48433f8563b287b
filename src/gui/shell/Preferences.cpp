#include "gui/shell/Preferences.h"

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
    language = GetLanguages().contains(stored) ? stored : QStringLiteral("en");
    rendererCacheSize = settings.value(QStringLiteral("rendererCacheSize"), 10).toInt();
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
