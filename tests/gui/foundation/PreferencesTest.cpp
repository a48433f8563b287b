/*
 * Checks that preferences are read from and written to the application's settings with the right
 * defaults, limits and key names. The tests put raw values under the keys, call Load and look at
 * the fields, or change fields, call Save and look at the keys. All QSettings objects made here
 * share one store, so a value set through one is seen by the others and by Preferences. The
 * fixture empties this store around each test, which also means that the tests must not run
 * against settings somebody wants to keep.
 */
#include <cstdint>

#include <unistd.h>

#include <QLocale>
#include <QSettings>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "domain/tasks/Task.h"
#include "gui/foundation/Preferences.h"
#include "presentation/views/MapViewSettings.h"
#include "serialization/StringConversion.h"

namespace mw::gui {
namespace {

TEST(PreferencesTest, LanguageIsTakenOnlyFromTheAcceptedList)
{
    // Codes must match exactly, so FI falls back to en just as an unlisted code or a path does.
    // Numeric ids are translated, and negative or oversized ones fall back too. The region
    // matters: 1044 and 2068 share the low ten bits, 20, yet the first gives nb and the second en,
    // so an id cannot be reduced to those bits.
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"fi", "fi"}, {"nl", "nl"}, {"en", "en"}, {"FI", "en"}, {"pt", "en"}, {"../../etc", "en"}, {"fi/../..", "en"},
        {"", "en"},
        // Windows locale ids of earlier versions, regional variants included.
        {"1035", "fi"}, {"1044", "nb"}, {"2068", "en"} /* Nynorsk */, {"2077", "sv"}, {"3079", "de"}, {"2057", "en"},
        {"3082", "es"}, {"2064", "it"}, {"2067", "nl"}, {"1036", "en"} /* French */, {"99999999999", "en"},
        {"-1035", "en"},
    };
    QSettings settings;
    for (const auto& c : cases) {
        settings.setValue(QStringLiteral("language"), QString::fromUtf8(c.stored));
        // A new object in each round keeps the language loaded in the previous one from hiding a
        // Load that sets nothing.
        Preferences preferences;
        preferences.Load();
        EXPECT_EQ(preferences.language, QString::fromUtf8(c.expected)) << c.stored;
    }
    // An absent key is a case of its own, besides the empty text in the table.
    settings.remove(QStringLiteral("language"));
    Preferences preferences;
    preferences.Load();
    EXPECT_EQ(preferences.language, QStringLiteral("en"));
}

/// Each test starts from and leaves an empty settings store.
class PreferencesStoreTest : public ::testing::Test {
protected:
    // The store is cleared on both sides, as a test may find values left by an earlier run and
    // must leave none to the next. The destructor runs after a failed assertion too.
    PreferencesStoreTest() { QSettings().clear(); }
    ~PreferencesStoreTest() override { QSettings().clear(); }
};

TEST_F(PreferencesStoreTest, AnEmptyStoreGivesTheDefaults)
{
    Preferences preferences;
    // The fields are set to other values first, so the defaults must come from Load and cannot
    // simply be what the constructor left.
    preferences.fontSize = 99;
    preferences.contextMenuActions.clear();
    preferences.Load();
    EXPECT_TRUE(preferences.showStartupDialog);
    EXPECT_EQ(preferences.fontFamily, QStringLiteral("Calibri"));
    EXPECT_EQ(preferences.fontSize, 11);
    EXPECT_EQ(preferences.fontColor, QColor(Qt::black));
    EXPECT_EQ(preferences.locationColor, QColor(Qt::white));
    EXPECT_EQ(preferences.actualsColor, QColor(Qt::blue));
    // This default depends on the system's locale, so it is calculated here instead of written
    // out.
    EXPECT_EQ(preferences.GetDateFormat(), QLocale().dateFormat(QLocale::ShortFormat));
    EXPECT_EQ(preferences.language, QStringLiteral("en"));
    EXPECT_EQ(preferences.autoSaveTime, 600);
    EXPECT_EQ(preferences.diskCacheSize, 52428800);
    EXPECT_EQ(preferences.updateChannel, 3);
    EXPECT_FALSE(preferences.invertZoomModifier);
    EXPECT_EQ(preferences.contextMenuActions, MakeDefaultContextMenuActions());
    EXPECT_EQ(preferences.contextMenuProperties, MakeDefaultContextMenuProperties());
}

TEST_F(PreferencesStoreTest, DefaultTablesHoldTheirClassesInMenuOrder)
{
    const ContextMenuMap actions = MakeDefaultContextMenuActions();
    EXPECT_EQ(actions.size(), 11u);
    // The lookup with at() throws if the class has no entry. The size is asserted before the ends
    // of the list are read, since these must not be taken from an empty list.
    const QStringList& task = actions.at(domain::Task::GetStaticClassId());
    ASSERT_EQ(task.size(), 11);
    EXPECT_EQ(task.front(), QStringLiteral("DeleteHauls"));
    EXPECT_EQ(task.back(), QStringLiteral("NewHaul"));
    EXPECT_EQ(actions.at(presentation::MapViewSettings::GetStaticClassId()),
              QStringList({"InsertLocation", "InsertIntersection"}));
    const ContextMenuMap properties = MakeDefaultContextMenuProperties();
    EXPECT_EQ(properties.size(), 3u);
    EXPECT_EQ(properties.at(domain::Task::GetStaticClassId()), QStringList({"order", "constraintType"}));
}

TEST_F(PreferencesStoreTest, SavingUnchangedMenusStoresNoMapAndAChangedOneWhole)
{
    Preferences preferences;
    preferences.Load();
    preferences.fontSize = 14;
    preferences.fontColor = QColor(10, 20, 30);
    preferences.autoSave = false;
    preferences.Save();
    QSettings settings;
    // A menu map equal to the defaults is not stored. A missing key loads the defaults, so later
    // changes to the default tables still reach users who never changed a menu.
    EXPECT_FALSE(settings.contains(QStringLiteral("contextMenuActions")));
    EXPECT_FALSE(settings.contains(QStringLiteral("contextMenuProperties")));

    preferences.contextMenuActions[domain::Task::GetStaticClassId()] = QStringList{"NewTask"};
    preferences.Save();
    const QVariantMap stored = settings.value(QStringLiteral("contextMenuActions")).toMap();
    // Only the task's menu was changed, yet the entries of all 11 classes are stored: the stored
    // map replaces the defaults and is not merged with them.
    EXPECT_EQ(stored.size(), 11);
    // The keys of the stored map are class ids as text in braces.
    const QString taskKey =
        QLatin1Char('{') + QString::fromStdString(serialization::UuidToString(domain::Task::GetStaticClassId())) + '}';
    EXPECT_EQ(stored.value(taskKey).toStringList(), QStringList{"NewTask"});

    Preferences reloaded;
    reloaded.Load();
    EXPECT_EQ(reloaded.fontSize, 14);
    EXPECT_EQ(reloaded.fontColor, QColor(10, 20, 30));
    EXPECT_FALSE(reloaded.autoSave);
    EXPECT_EQ(reloaded.contextMenuActions, preferences.contextMenuActions);
    EXPECT_EQ(reloaded.contextMenuProperties, MakeDefaultContextMenuProperties());
}

TEST_F(PreferencesStoreTest, EmptyStoredMenusDiffer)
{
    // An empty property map falls back to the defaults; an empty command map stays empty.
    QSettings settings;
    settings.setValue(QStringLiteral("contextMenuProperties"), QVariantMap());
    settings.setValue(QStringLiteral("contextMenuActions"), QVariantMap());
    // Only a missing key gives the default of 11. A text that is no number is converted by Qt to
    // 0, and loading goes on with the keys that follow.
    settings.setValue(QStringLiteral("fontSize"), QStringLiteral("large"));
    settings.setValue(QStringLiteral("autoSaveTime"), 300);
    Preferences preferences;
    preferences.Load();
    EXPECT_EQ(preferences.contextMenuProperties, MakeDefaultContextMenuProperties());
    EXPECT_TRUE(preferences.contextMenuActions.empty());
    EXPECT_EQ(preferences.fontSize, 0);
    EXPECT_EQ(preferences.autoSaveTime, 300);
}

TEST_F(PreferencesStoreTest, TheProjectFileBoundsAreStoredUnderTheirNamesAndNeverBelowOne)
{
    // A stored 0 is raised to 1 on loading, while 250 is taken as it is.
    QSettings().setValue(QStringLiteral("maxProjectSize"), 0);
    QSettings().setValue(QStringLiteral("maxProjectObjects"), 250);
    Preferences preferences;
    preferences.Load();
    EXPECT_EQ(preferences.maxProjectSize, 1);
    EXPECT_EQ(preferences.maxProjectObjects, 250);
    preferences.maxProjectSize = 77;
    preferences.Save();
    EXPECT_EQ(QSettings().value(QStringLiteral("maxProjectSize")).toInt(), 77);
    // The same object still holds 77 and 250, so loading from the emptied store must put the
    // defaults back over them.
    QSettings().clear();
    preferences.Load();
    EXPECT_EQ(preferences.maxProjectSize, Preferences().maxProjectSize);
    EXPECT_EQ(preferences.maxProjectObjects, Preferences().maxProjectObjects);
}

TEST_F(PreferencesStoreTest, TheHaulCalculationMemoryIsHalfTheMachinesByDefaultStoredUnderItsNameAndNeverBelowOne)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // On failure sysconf returns -1, which would turn into a huge number in the unsigned
    // conversion below.
    ASSERT_GT(pages, 0);
    // Both factors are widened before they are multiplied, so the product is formed in 64 bits.
    const std::uint64_t bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    // The division binds tighter than the shift, so half the bytes are turned into units of 2 to
    // the power of 20. A machine with 17179869184 bytes gives 8589934592 >> 20 = 8192.
    const auto half = static_cast<int>(bytes / 2 >> 20);
    Preferences preferences;
    preferences.Load();
    EXPECT_EQ(preferences.maxHaulCalculationMemory, half);
    // The limit of 1 holds for a stored value here as well; a 0 does not mean the default of half
    // the memory.
    QSettings().setValue(QStringLiteral("maxHaulCalculationMemory"), 0);
    preferences.Load();
    EXPECT_EQ(preferences.maxHaulCalculationMemory, 1);
    preferences.maxHaulCalculationMemory = 512;
    preferences.Save();
    EXPECT_EQ(QSettings().value(QStringLiteral("maxHaulCalculationMemory")).toInt(), 512);
}

TEST_F(PreferencesStoreTest, ResetRemovesEveryKeyOfTheStore)
{
    QSettings settings;
    // This key is written beside the preferences to show that Reset empties the whole store, so
    // anything else kept there is lost with it.
    settings.setValue(QStringLiteral("geometry"), QByteArray("window"));
    settings.setValue(QStringLiteral("fontSize"), 20);
    settings.sync();
    Preferences preferences;
    preferences.Load();
    ASSERT_EQ(preferences.fontSize, 20);
    preferences.Reset();
    // Reset also returns the loaded fields to their defaults, without another Load by the caller.
    EXPECT_EQ(preferences.fontSize, 11);
    QSettings after;
    EXPECT_TRUE(after.allKeys().isEmpty());
}

}  // namespace
}  // namespace mw::gui
