/*
 * Stores raw language codes in the settings and checks that loading the preferences keeps a listed
 * code exactly as written and falls back to "en" for everything else.
 */
#include <QSettings>

#include <gtest/gtest.h>

#include "gui/shell/Preferences.h"

namespace mw::gui {
namespace {

TEST(PreferencesTest, LanguageIsTakenOnlyFromTheAcceptedList)
{
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"fi", "fi"}, {"nl", "nl"}, {"en", "en"}, {"FI", "en"}, {"../../etc", "en"}, {"fi/../..", "en"}, {"", "en"},
    };
    QSettings settings;
    for (const auto& c : cases) {
        settings.setValue(QStringLiteral("language"), QString::fromUtf8(c.stored));
        Preferences preferences;
        preferences.Load();
        EXPECT_EQ(preferences.language, QString::fromUtf8(c.expected)) << c.stored;
    }
    // Covers the case of nothing stored, and leaves no value behind for later tests.
    settings.remove(QStringLiteral("language"));
    Preferences preferences;
    preferences.Load();
    EXPECT_EQ(preferences.language, QStringLiteral("en"));
}

}  // namespace
}  // namespace mw::gui
