/*
 * Keeps the user's preferences in QSettings and supplies the value for each one that is not
 * stored. GetPreferences loads a single shared object on first use; callers read and change its
 * members, and Save writes them back under the keys that Load reads. Load repairs some values on
 * the way in: old language numbers become codes, and several limits are raised to at least 1. The
 * two context menu maps are stored only where they differ from the defaults built at the end.
 */
#include "gui/foundation/Preferences.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>

#include <unistd.h>

#include <QLocale>
#include <QSettings>
#include <QVariantMap>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/StringConversion.h"

namespace mw::gui {

namespace {

const QString kContextMenuProperties = QStringLiteral("contextMenuProperties");
const QString kContextMenuActions = QStringLiteral("contextMenuActions");

/// Earlier versions stored the language as a Windows locale id. The primary language is the
/// low ten bits; Norwegian tells Bokmål (sub-language 1) from Nynorsk (2) above them.
QString LanguageOfWindowsLocale(unsigned lcid)
{
    // For example, 1033 is 0x409: the low ten bits give 0x09 and the rest gives 1, hence "en".
    // 1044 is 0x414, primary 0x14 with sub-language 1, hence "nb". An unknown number gives an
    // empty text.
    const unsigned primary = lcid & 0x3ffU;
    const unsigned sub = lcid >> 10U;
    static const std::array<std::pair<unsigned, const char*>, 7> languages{{
        {0x09, "en"}, {0x0b, "fi"}, {0x1d, "sv"}, {0x07, "de"}, {0x0a, "es"}, {0x10, "it"}, {0x13, "nl"},
    }};
    if (primary == 0x14) {
        return sub == 1 ? QStringLiteral("nb") : sub == 2 ? QStringLiteral("nn") : QString();
    }
    for (const auto& [id, code] : languages) {
        if (id == primary) {
            return QString::fromLatin1(code);
        }
    }
    return {};
}

// Accepts a language code or an old locale number and returns a code from GetLanguages. 1035
// (0x40b) becomes "fi", which the next Save stores in place of the number. Whatever is not in the
// list ends as "en": an unknown number, an unknown code, and also 2068 (0x814), whose "nn" is not
// listed.
QString ReadLanguage(const QString& stored)
{
    QString language = stored;
    bool isNumber = false;
    const unsigned lcid = stored.toUInt(&isNumber, 10);
    if (isNumber) {
        const QString fromLocale = LanguageOfWindowsLocale(lcid);
        if (!fromLocale.isEmpty()) {
            language = fromLocale;
        }
    }
    return Preferences::GetLanguages().contains(language) ? language : QStringLiteral("en");
}

// The stored form of a class id has braces around it, and ReadContextMenuMap hands the key with
// its braces to UuidFromString, so the two must keep fitting together.
QString ClassKey(const serialization::ClassIdType& id)
{
    return QLatin1Char('{') + QString::fromStdString(serialization::UuidToString(id)) + QLatin1Char('}');
}

/// The entries of a stored map; keys that are no class id are passed over.
ContextMenuMap ReadContextMenuMap(const QVariantMap& stored)
{
    ContextMenuMap map;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        try {
            // An unreadable key throws before an entry is made, so it costs only itself and the
            // remaining entries still load. If two keys give the same id, the later one in key
            // order wins.
            map[serialization::UuidFromString(it.key().toStdString())] = it.value().toStringList();
        } catch (const std::exception&) {
            continue;
        }
    }
    return map;
}

QVariantMap ToVariantMap(const ContextMenuMap& map)
{
    QVariantMap stored;
    for (const auto& [classId, names] : map) {
        stored.insert(ClassKey(classId), names);
    }
    return stored;
}

void SaveContextMenuMap(QSettings& settings, const QString& key, const ContextMenuMap& map,
                        const ContextMenuMap& defaults)
{
    // Removing the key instead of storing a copy lets a user who changed nothing follow the
    // defaults when these change. The comparison includes the order of the names, so a list that
    // was merely rearranged counts as changed and is stored.
    if (map == defaults) {
        settings.remove(key);
    } else {
        settings.setValue(key, ToVariantMap(map));
    }
}

}  // namespace

int Preferences::GetDefaultHaulCalculationMemory()
{
    // Half leaves the rest of the machine room for the program itself and for others.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a value it cannot tell; a fixed amount in mebibytes then stands in.
    if (pages <= 0 || pageSize <= 0) {
        return 4096;
    }
    // The factors are widened first so that the product in bytes is formed in 64 bits; the shift
    // by 20 then turns it into mebibytes. With 4194304 pages of 4096 bytes that is 16384, and half
    // of it, 8192, is returned. The clamp keeps the result at 1 or more and within an int.
    const std::uint64_t mebibytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) >> 20;
    return static_cast<int>(std::clamp<std::uint64_t>(mebibytes / 2, 1, std::numeric_limits<int>::max()));
}

// ReadLanguage accepts exactly these codes, so a new language has to be added here before a stored
// choice of it survives loading.
const QStringList& Preferences::GetLanguages()
{
    static const QStringList languages{"en", "fi", "sv", "nb", "de", "es", "it", "nl"};
    return languages;
}

// An empty format means the short format of the current default locale. It is worked out at each
// call and not written into the member, so an empty setting keeps following the locale.
QString Preferences::GetDateFormat() const
{
    return dateTimeFormat.isEmpty() ? QLocale().dateFormat(QLocale::ShortFormat) : dateTimeFormat;
}

void Preferences::Load()
{
    QSettings settings;
    // A freshly built object supplies the fallbacks, so the default values live in the class
    // itself and are not repeated here.
    const Preferences defaults;
    auto read = [&settings](const char* key, const QVariant& fallback) {
        return settings.value(QLatin1String(key), fallback);
    };
    // The fallback serves only when the key is missing. A stored value that does not convert gives
    // the type's empty value instead: text that is no number becomes 0, or 1 where a lower bound
    // applies, and text that is no colour becomes an invalid QColor.
    showStartupDialog = read("showStartupDialog", defaults.showStartupDialog).toBool();
    fontFamily = read("fontFamily", defaults.fontFamily).toString();
    fontSize = read("fontSize", defaults.fontSize).toInt();
    fontColor = read("fontColor", defaults.fontColor).value<QColor>();
    objectColor = read("objectColor", defaults.objectColor).value<QColor>();
    locationColor = read("locationColor", defaults.locationColor).value<QColor>();
    dateTimeFormat = read("dateTimeFormat", QString()).toString();
    language = ReadLanguage(read("language", defaults.language).toString());
    lineStyle = read("lineStyle", defaults.lineStyle).toInt();
    autoSave = read("autoSave", defaults.autoSave).toBool();
    // A time below one second would write on every change.
    autoSaveTime = std::max(1, read("autoSaveTime", defaults.autoSaveTime).toInt());
    actualsColor = read("actualsColor", defaults.actualsColor).value<QColor>();
    recentFileCount = read("recentFileCount", defaults.recentFileCount).toInt();
    rendererCacheSize = read("rendererCacheSize", defaults.rendererCacheSize).toInt();
    showWarnings = read("showWarnings", defaults.showWarnings).toBool();
    showInfos = read("showInfos", defaults.showInfos).toBool();
    autoUpdate = read("autoUpdate", defaults.autoUpdate).toBool();
    tileCacheSize = read("tileCacheSize", defaults.tileCacheSize).toInt();
    diskCacheSize = read("diskCacheSize", defaults.diskCacheSize).toInt();
    invertZoomModifier = read("invertZoomModifier", defaults.invertZoomModifier).toBool();
    updateChannel = read("updateChannel", defaults.updateChannel).toInt();
    // A bound below one would refuse every file.
    maxProjectSize = std::max(1, read("maxProjectSize", defaults.maxProjectSize).toInt());
    maxProjectObjects = std::max(1, read("maxProjectObjects", defaults.maxProjectObjects).toInt());
    maxHaulCalculationMemory =
        std::max(1, read("maxHaulCalculationMemory", defaults.maxHaulCalculationMemory).toInt());

    // An empty stored property map means the defaults; an empty command map means no
    // commands at all, as the user chose.
    const QVariantMap properties = settings.value(kContextMenuProperties).toMap();
    contextMenuProperties = properties.isEmpty() ? MakeDefaultContextMenuProperties() : ReadContextMenuMap(properties);
    contextMenuActions = settings.contains(kContextMenuActions)
                             ? ReadContextMenuMap(settings.value(kContextMenuActions).toMap())
                             : MakeDefaultContextMenuActions();
}

// Writes the members as they stand, without the bounds that Load applies: an autoSaveTime of 0 is
// stored as 0 and comes back as 1.
void Preferences::Save() const
{
    QSettings settings;
    auto write = [&settings](const char* key, const QVariant& value) { settings.setValue(QLatin1String(key), value); };
    // These values are written even when they equal the defaults, so after one Save a changed
    // default no longer reaches this user. The context menu maps below are the exception. Each key
    // must match the one in Load, or the value is lost at the next start.
    write("showStartupDialog", showStartupDialog);
    write("fontFamily", fontFamily);
    write("fontSize", fontSize);
    write("fontColor", fontColor);
    write("objectColor", objectColor);
    write("locationColor", locationColor);
    write("dateTimeFormat", dateTimeFormat);
    write("language", language);
    write("lineStyle", lineStyle);
    write("autoSave", autoSave);
    write("autoSaveTime", autoSaveTime);
    write("actualsColor", actualsColor);
    write("recentFileCount", recentFileCount);
    write("rendererCacheSize", rendererCacheSize);
    write("showWarnings", showWarnings);
    write("showInfos", showInfos);
    write("autoUpdate", autoUpdate);
    write("tileCacheSize", tileCacheSize);
    write("diskCacheSize", diskCacheSize);
    write("invertZoomModifier", invertZoomModifier);
    write("updateChannel", updateChannel);
    write("maxProjectSize", maxProjectSize);
    write("maxProjectObjects", maxProjectObjects);
    write("maxHaulCalculationMemory", maxHaulCalculationMemory);
    SaveContextMenuMap(settings, kContextMenuProperties, contextMenuProperties, MakeDefaultContextMenuProperties());
    SaveContextMenuMap(settings, kContextMenuActions, contextMenuActions, MakeDefaultContextMenuActions());
}

void Preferences::Reset()
{
    {
        QSettings settings;
        // This removes everything in the application's user settings, not just the keys that Save
        // writes. The inner scope ends this object, which writes out the removal, before Load
        // opens its own and falls back to the defaults.
        settings.clear();
    }
    Load();
}

Preferences& GetPreferences()
{
    // Loading runs once, at the first call, and each later call gives the same object. The
    // application and organisation names that QSettings relies on must be set by then. Changes to
    // the object are seen by all callers at once but reach the settings only through Save.
    static Preferences preferences = [] {
        Preferences loaded;
        loaded.Load();
        return loaded;
    }();
    return preferences;
}

// Command names for each class of object or view, used when no choice is stored and compared with
// the current map when saving. A name changed here does not change in maps that users have already
// stored.
ContextMenuMap MakeDefaultContextMenuActions()
{
    const QStringList dependencies{"ShowDependency", "HideDependency", "InsertTask"};
    return {
        {domain::Task::GetStaticClassId(),
         {"DeleteHauls", "SplitTasksByStation", "SplitTasksInIntervals", "SplitTasksByPercentage", "MergeTasks",
          "ChainTasks", "UpdateBaseline", "AddToSumTask", "AddToFilter", "NewTask", "NewHaul"}},
        {domain::Project::GetStaticClassId(),
         {"CalculateHauls", "DeleteHauls", "ApplyMaterialDependencies", "UpdateBaseline"}},
        {domain::Location::GetStaticClassId(),
         {"ApplyMaterialDependencies", "AddToFilter", "NewLocation", "NewTask", "NewUsageBreak", "NewIntersection"}},
        {domain::Calendar::GetStaticClassId(), {"SetDefaultCalendar"}},
        {domain::Baseline::GetStaticClassId(), {"SetProjectBaseline", "UpdateBaseline"}},
        {domain::Material::GetStaticClassId(), {"AddToFilter", "NewTask"}},
        {domain::Resource::GetStaticClassId(), {"NewResource"}},
        {presentation::MassHaulViewSettings::GetStaticClassId(), {"ShowHaul", "HideHaul", "InsertTask"}},
        {presentation::GanttViewSettings::GetStaticClassId(), dependencies},
        {presentation::TimeLocationViewSettings::GetStaticClassId(), dependencies},
        {presentation::MapViewSettings::GetStaticClassId(), {"InsertLocation", "InsertIntersection"}},
    };
}

// This must not be empty as long as Load takes an empty stored map for "use the defaults". Classes
// without an entry get no properties by default.
ContextMenuMap MakeDefaultContextMenuProperties()
{
    return {
        {domain::Task::GetStaticClassId(), {"order", "constraintType"}},
        {presentation::GanttViewSettings::GetStaticClassId(), {"showMaterialDependencies"}},
        {presentation::TimeLocationViewSettings::GetStaticClassId(), {"showMaterialDependencies"}},
    };
}

}  // namespace mw::gui
