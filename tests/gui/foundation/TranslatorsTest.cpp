/*
 * Pins the texts that the haul-status and unit translators give for their enum values, and what
 * they do with values outside their tables. The two differ there: the status translator returns a
 * shared empty text, while the unit translator fails a check that surfaces as a
 * std::runtime_error.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "domain/locations/HaulChecker.h"
#include "gui/foundation/HaulStatusTranslator.h"
#include "gui/foundation/UnitTranslator.h"

namespace mw::gui {
namespace {

using domain::HaulStatus;

TEST(HaulStatusTranslatorTest, TextsOfEveryStatus)
{
    // Rows hold plain numbers instead of enumerator names, so that renumbering or reordering the
    // statuses breaks the test even if the texts move along with them.
    const std::pair<int, const char*> rows[] = {
        {0, "OK"},
        {1, "Task has no amount"},
        {2, "Task is a sum task"},
        {3, "Task amount is zero"},
        {4, "Task has no location"},
        {5, "Invalid mass usage"},
        {6, "Not suitable"},
        {7, "Blocked by task haul priority"},
        {8, "Task has no timing"},
        {9, "Task duration is zero"},
        {10, "No route"},
        {11, "Distance exceeds source task maximum haul distance"},
        {12, "Distance exceeds destination task maximum haul distance"},
        {13, "Distance exceeds project maximum haul distance"},
        {14, "Distance exceeds material maximum haul distance"},
        {15, "Haul has been manually blocked"},
    };
    const HaulStatusTranslator& translator = HaulStatusTranslator::GetInstance();
    for (const auto& [value, text] : rows) {
        // The row's number is printed on failure, because the loop makes every mismatch report the
        // same line.
        EXPECT_EQ(translator.GetString(static_cast<HaulStatus>(value)), QString::fromUtf8(text)) << value;
    }
}

TEST(HaulStatusTranslatorTest, ValueWithoutRowGivesTheSharedEmptyText)
{
    const HaulStatusTranslator& translator = HaulStatusTranslator::GetInstance();
    const QString& unknown = translator.GetString(static_cast<HaulStatus>(16));
    EXPECT_TRUE(unknown.isEmpty());
    // Compares addresses: GetString returns a reference, and 16 and -1 must both lead to the same
    // empty string object.
    EXPECT_EQ(&translator.GetString(static_cast<HaulStatus>(-1)), &unknown);
}

TEST(UnitTranslatorTest, NamesByUnit)
{
    const UnitTranslator& translator = UnitTranslator::GetInstance();
    EXPECT_EQ(translator.GetString(utils::Unit::Unknown), QStringLiteral("invalid"));
    EXPECT_EQ(translator.GetString(utils::Unit::m3), QStringLiteral("cubic meter"));
    EXPECT_EQ(translator.GetString(utils::Unit::ton), QStringLiteral("long ton"));
    EXPECT_EQ(translator.GetString(utils::Unit::usft2), QStringLiteral("square US survey foot"));
    EXPECT_EQ(translator.GetString(utils::Unit::tn), QStringLiteral("short ton"));

    // Keys in a map are unique, so 34 entries between a first key of 0 and a last key of 33 leave
    // no gap.
    const std::map<int, QString> strings = translator.GetStrings();
    ASSERT_EQ(strings.size(), 34u);
    EXPECT_EQ(strings.begin()->first, 0);
    EXPECT_EQ(strings.begin()->second, QStringLiteral("millimeter"));
    EXPECT_EQ(strings.rbegin()->first, 33);
    EXPECT_EQ(strings.rbegin()->second, QStringLiteral("short ton"));
    EXPECT_EQ(strings.at(8), QStringLiteral("are"));
    EXPECT_EQ(strings.at(17), QStringLiteral("foot"));
}

TEST(UnitTranslatorTest, ValueOutsideTheTableFailsTheCheck)
{
    // 34 is the first number past the last key, 33.
    for (const int value : {34, -2}) {
        try {
            UnitTranslator::GetInstance().GetString(static_cast<utils::Unit>(value));
            FAIL() << value;
        } catch (const std::runtime_error& error) {
            // The message is the bare text of the failed condition. An exception of another type
            // would pass this handler and fail the test.
            EXPECT_STREQ(error.what(), "false");
        }
    }
}

}  // namespace
}  // namespace mw::gui
