#pragma once

#include <unordered_map>

#include <boost/functional/hash.hpp>
#include <boost/uuid/uuid_hash.hpp>

#include <QColor>
#include <QString>
#include <QStringList>

#include "serialization/Types.h"

namespace mw::gui {

/// Per object class, the names the views' context menus offer (command ids or property
/// names), in menu order.
using ContextMenuMap = std::unordered_map<serialization::ClassIdType, QStringList, boost::hash<serialization::ClassIdType>>;

/// The user's program-wide settings that belong to no project. The settings key of each
/// field is the field's name; the defaults are those `Load` gives an empty store.
struct Preferences {
    bool showStartupDialog = true;
    /// Default font of object texts.
    QString fontFamily = QStringLiteral("Calibri");
    int fontSize = 11;
    QColor fontColor = QColor(0, 0, 0);
    /// Colour of drawn objects without a colour of their own.
    QColor objectColor = QColor(0, 0, 0);
    QColor locationColor = QColor(255, 255, 255);
    /// Display format of dates and times in property values as the user chose it; empty
    /// when nothing is stored, which stands for the locale's short date format at the time
    /// of use (see GetDateFormat).
    QString dateTimeFormat;
    /// The user-interface language; always one of GetLanguages() after loading.
    QString language = QStringLiteral("en");
    /// Default pen style of drawn objects, in Qt's numbering (1 is a solid line).
    int lineStyle = 1;
    bool autoSave = true;
    /// Seconds from the first change after an auto-save to the next auto-save.
    int autoSaveTime = 600;
    QColor actualsColor = QColor(0, 0, 255);
    int recentFileCount = 10;
    /// How many pictures each asynchronous renderer keeps cached.
    int rendererCacheSize = 10;
    bool showWarnings = true;
    bool showInfos = true;
    bool autoUpdate = true;
    int tileCacheSize = 256;
    /// Bytes of the network disk cache.
    int diskCacheSize = 52428800;
    /// False: the wheel zooms while Ctrl is held; true: while it is not.
    bool invertZoomModifier = false;
    /// 0 alpha, 1 beta, 2 release candidate, 3 stable.
    int updateChannel = 3;
    /// The largest project file that opens, in MiB of XML text (after unpacking a compressed
    /// file), and the most objects it may hold: a file past either is refused before it is
    /// read to its end. A road project of 20,000 tasks, 3,000 locations and 50,000 hauls has
    /// 164 MB of text (14 MB saved) and 76,000 objects.
    int maxProjectSize = 1024;
    int maxProjectObjects = 1'000'000;
    /// The most memory a haul calculation may take, in MiB: a run whose candidate hauls would
    /// pass it is refused before it searches them. By default half of the machine's memory.
    int maxHaulCalculationMemory = GetDefaultHaulCalculationMemory();
    ContextMenuMap contextMenuProperties;
    ContextMenuMap contextMenuActions;

    /// Half of the machine's physical memory in MiB (4096 where it cannot be read).
    static int GetDefaultHaulCalculationMemory();
    /// The accepted language codes.
    static const QStringList& GetLanguages();
    /// The format dates are shown in: the chosen one, else the default locale's short date
    /// format as it is now, not as it was when the preferences were loaded.
    QString GetDateFormat() const;

    /// Reads every key from the settings store, defaults for those absent. Never fails.
    void Load();
    /// Writes every field; a context-menu map equal to its default table is removed from
    /// the store instead, so that a later Load takes the defaults again.
    void Save() const;
    /// Removes every key of the application's settings store (window state and all), then
    /// loads the defaults.
    void Reset();
};

/// The process's preferences record, loaded on the first call. GUI thread only.
Preferences& GetPreferences();

/// The built-in context-menu commands per class (command ids of the action manager).
ContextMenuMap MakeDefaultContextMenuActions();
/// The built-in context-menu properties per class.
ContextMenuMap MakeDefaultContextMenuProperties();

}  // namespace mw::gui
