/*
 * Checks that value texts, read and written, go through the test catalogue, whose language is
 * Finnish. The fixture installs the catalogue for the length of one test, and the tests then call
 * the conversion functions and compare with the Finnish words, in both directions for durations.
 */
#include <QCoreApplication>
#include <QTranslator>
#include <QVariant>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/scheduling/Calendar.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ValueText.h"

namespace mw::gui {
namespace {

/// The GUI with the test catalogue installed.
class TranslationContextsTest : public test::GuiTest {
protected:
    TranslationContextsTest()
    {
        // Only stored here, since the fatal ASSERT macros cannot be used in a constructor; each
        // test asserts it first, as the Finnish texts cannot be expected without the catalogue.
        m_loaded = m_translator.load(QStringLiteral(MW_GUI_TEST_QM));
        QCoreApplication::installTranslator(&m_translator);
    }
    // Runs while m_translator still exists, because members are destroyed after the destructor
    // body.
    ~TranslationContextsTest() override { QCoreApplication::removeTranslator(&m_translator); }

    bool m_loaded = false;

private:
    QTranslator m_translator;
};

TEST_F(TranslationContextsTest, TextsAreTranslatedInTheirContexts)
{
    ASSERT_TRUE(m_loaded);
    EXPECT_EQ(ToString(2000.0, QLocale(), 2, true), QStringLiteral("2 t."));
    EXPECT_EQ(ToString(date::Hours(48), nullptr), QStringLiteral("2 päivää"));
    EXPECT_EQ(ToPercentage(0.5), QStringLiteral("50 %"));
    EXPECT_EQ(ToString(QVariant(true)), QStringLiteral("Kyllä"));
    EXPECT_TRUE(IsTrueText(QStringLiteral("kyllä")));
    EXPECT_EQ(ToString(MakeObjectItemVariant(static_cast<const domain::Object*>(nullptr))),
              QStringLiteral("(Ei mitään)"));
    EXPECT_EQ(ExceptionCodeTranslator::GetString(domain::Exception(domain::ExceptionCode::INVALID_HIERARCHY)),
              QStringLiteral("Virheellinen hierarkia"));
}

TEST_F(TranslationContextsTest, DurationUnitWordsComeFromTheReadingContext)
{
    ASSERT_TRUE(m_loaded);
    SetProjectSetting("durationResolution", -1);
    // Work runs from 7 to 15, with 8 hours a day, 40 a week, 160 a month and 1920 a year.
    const domain::Calendar& calendar = MakeCalendar(7, 15, 8, 40, 160, 1920);
    // The year's word is read in "mw::gui::ToDuration" like the other units.
    EXPECT_EQ(ToDuration(QStringLiteral("2v 1pv"), &calendar), date::Hours(2 * 1920 + 8));
    // 1928 hours are one work year of 1920 and one work day of 8.
    EXPECT_EQ(ToString(date::Hours(1920 + 8), &calendar), QStringLiteral("1v 1pv"));
    EXPECT_EQ(ToDuration(ToString(date::Hours(1920 + 8), &calendar), &calendar), date::Hours(1928));
}

}  // namespace
}  // namespace mw::gui
