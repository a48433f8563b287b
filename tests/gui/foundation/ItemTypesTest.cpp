/*
 * Checks how the item types held in table cells are compared, sorted, streamed and built from
 * domain objects. The values are wrapped in QVariant and sorted through QVariant::compare, so the
 * tests cover the registered comparisons as well as the operators of the types. SortColumn serves
 * as the reference order, which the faster SortColumnCells has to reproduce. Tasks are made and
 * named inside transactions, and the last test moves dates within the working hours of a calendar.
 */
#include <algorithm>
#include <vector>

#include <QBuffer>
#include <QDataStream>
#include <QVariant>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ItemTypes.h"

namespace mw::gui {
namespace {

class ItemTypesTest : public test::GuiTest {};

/// The values sorted as a table column sorts them: by QVariant::compare, Less first.
std::vector<QVariant> SortColumn(std::vector<QVariant> cells)
{
    // The sort is stable and cells that are not Less either way count as ties, so these keep their
    // given order. The comparison with SortColumnCells depends on that.
    std::stable_sort(cells.begin(), cells.end(), [](const QVariant& a, const QVariant& b) {
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    });
    return cells;
}

TEST_F(ItemTypesTest, NumberColumnsSortEmptyValuesFirst)
{
    NumberItem empty;
    NumberItem two;
    two.value = 2.0;
    NumberItem ten;
    ten.value = 10.0;
    NumberItem minus;
    minus.value = -1.0;
    const auto sorted = SortColumn({QVariant::fromValue(ten), QVariant::fromValue(empty), QVariant::fromValue(two),
                                    QVariant::fromValue(minus)});
    ASSERT_EQ(sorted.size(), 4U);
    // The expected order is empty, -1, 2, 10: a missing value ranks below negative numbers and is
    // not read as 0.
    EXPECT_FALSE(sorted[0].value<NumberItem>().value.has_value());
    EXPECT_EQ(sorted[1].value<NumberItem>().value, -1.0);
    EXPECT_EQ(sorted[3].value<NumberItem>().value, 10.0);
    EXPECT_EQ(QVariant::fromValue(two), QVariant::fromValue(two));
    EXPECT_NE(QVariant::fromValue(two), QVariant::fromValue(ten));
}

TEST_F(ItemTypesTest, ObjectColumnsSortByTheObjectsCurrentNames)
{
    std::vector<QVariant> cells;
    for (const char* name : {"cut 10", "Cut 2", "Fill 1"}) {
        InTransaction([&] {
            auto* task = new domain::Task(*Project().rootTask());
            task->NotifyCreated();
            task->name.Set(name);
            cells.push_back(MakeObjectItemVariant(task));
        });
    }
    // A reference to no object counts as the empty name.
    cells.push_back(MakeObjectItemVariant(static_cast<const domain::Object*>(nullptr)));
    const auto sorted = SortColumn(cells);
    // The last argument is the text for a reference to no object, which lets the null cell be
    // recognised by "-".
    const auto text = [](const QVariant& cell) { return ToString(cell, QLocale(), {}, nullptr, QStringLiteral("-")); };
    EXPECT_EQ(text(sorted[0]), QStringLiteral("-"));
    // Case is ignored and digits compare as numbers: "Cut 2" precedes "cut 10", although character
    // by character 1 comes before 2.
    EXPECT_EQ(text(sorted[1]), QStringLiteral("Cut 2"));
    EXPECT_EQ(text(sorted[2]), QStringLiteral("cut 10"));
    EXPECT_EQ(text(sorted[3]), QStringLiteral("Fill 1"));
}

TEST_F(ItemTypesTest, PreparedColumnSortKeepsTheOrderOfQVariantCompare)
{
    std::vector<QVariant> objects;
    // The names include ties that differ only in case, an empty name that ties with the null
    // reference, and a letter outside ASCII.
    for (const char* name : {"cut 10", "Cut 2", "Fill 1", "cut 2", "", "CUT 2", "Äpple", "Apple"}) {
        InTransaction([&] {
            auto* task = new domain::Task(*Project().rootTask());
            task->NotifyCreated();
            task->name.Set(name);
            objects.push_back(MakeObjectItemVariant(task));
            // The same object once more, in another item: equal names, unequal items.
            objects.push_back(MakeObjectItemVariant(task, 1));
        });
    }
    objects.push_back(MakeObjectItemVariant(static_cast<const domain::Object*>(nullptr)));
    // Each name adds two cells, so index 2 is the first cell of "Cut 2": an exact duplicate now
    // stands at the end of the column.
    objects.push_back(objects[2]);
    NumberItem two;
    two.value = 2.0;
    // This column mixes two item types, so the sort cannot prepare all its cells as one type and
    // must still give the reference order.
    const std::vector<QVariant> mixed = {QVariant::fromValue(two), objects[0], QVariant::fromValue(NumberItem()),
                                         objects[3], QVariant::fromValue(two)};
    for (const std::vector<QVariant>& column : {objects, mixed}) {
        std::vector<QVariant> sorted = column;
        SortColumnCells(sorted);
        ASSERT_EQ(sorted.size(), column.size());
        const std::vector<QVariant> expected = SortColumn(column);
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            // The two cells of one task differ in their flags and so are unequal items, which
            // makes a swap among ties visible here.
            EXPECT_EQ(sorted[i], expected[i]) << i;
        }
    }
}

TEST_F(ItemTypesTest, OptionAndHierarchyColumnsSortByTheirShownText)
{
    // The chosen value 1 shows "Beta 10" and 2 shows "beta 9", while mode 1 shows the typed text.
    // The order is therefore Alpha, beta 9, Beta 10: by text and number, not by the values 1 and
    // 2.
    OptionItem b{1, {{1, "Beta 10"}, {2, "beta 9"}}, 0, {}};
    OptionItem a = b;
    a.value = 2;
    OptionItem typed = b;
    typed.mode = 1;
    typed.text = QStringLiteral("Alpha");
    const auto sorted = SortColumn({QVariant::fromValue(b), QVariant::fromValue(a), QVariant::fromValue(typed)});
    EXPECT_EQ(sorted[0].value<OptionItem>(), typed);
    EXPECT_EQ(sorted[1].value<OptionItem>(), a);
    EXPECT_EQ(sorted[2].value<OptionItem>(), b);

    HierarchyItem deep{QStringLiteral("Section 10"), 2, true, false};
    HierarchyItem top{QStringLiteral("section 9"), 0, false, false};
    EXPECT_TRUE(top < deep);
    const HierarchyItem expanded{QStringLiteral("section 9"), 0, false, true};
    // Text and level agree; the last flag alone makes the items unequal.
    EXPECT_FALSE(top == expanded);
}

TEST_F(ItemTypesTest, EqualitiesCompareTheListedFieldsOnly)
{
    ObjectItem first;
    first.text = QStringLiteral("x");
    ObjectItem second = first;
    // The filter is a function, which cannot be compared, so it has no part in equality, while the
    // flags do.
    second.filter = [](const domain::Object&) { return false; };
    EXPECT_EQ(first, second);
    second.flags = 1;
    EXPECT_FALSE(first == second);

    WorkDateItem early{date::Date(2024, 1, 1), nullptr, NoAdjustment, QStringLiteral("yyyy"), {}, false};
    WorkDateItem sameDay = early;
    // Format and local time only concern how the date is shown: items for the same day stay equal
    // when these differ.
    sameDay.format = QStringLiteral("dd");
    sameDay.localTime = true;
    EXPECT_EQ(early, sameDay);

    MultiOptionItem plain{{}, {{1, "a"}}, {}};
    MultiOptionItem chosen{{}, {{1, "a"}}, {{1, "a"}}};
    // With the same options, an item with nothing chosen sorts before one with a choice.
    EXPECT_TRUE(plain < chosen);
    EXPECT_FALSE(plain == chosen);
}

TEST_F(ItemTypesTest, StreamedItemsComeBackDefault)
{
    NumberItem number;
    number.value = 7.0;
    number.unit = QStringLiteral("m3");
    HierarchyItem hierarchy{QStringLiteral("Root"), 1, true, true};
    QByteArray bytes;
    {
        // The block ends the writing stream before its bytes are read back.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(number) << QVariant::fromValue(hierarchy);
    }
    QDataStream in(bytes);
    QVariant numberBack;
    QVariant hierarchyBack;
    in >> numberBack >> hierarchyBack;
    // Neither 7.0 and m3 nor the text Root survive: streaming does not carry an item's contents,
    // so it cannot serve to store or copy cells.
    EXPECT_EQ(numberBack.value<NumberItem>(), NumberItem());
    EXPECT_EQ(hierarchyBack.value<HierarchyItem>(), HierarchyItem());
}

TEST_F(ItemTypesTest, ObjectItemVariantOfNothingHasNilIdsAndDefaultFlags)
{
    const ObjectItem none = MakeObjectItemVariant(static_cast<const domain::Object*>(nullptr)).value<ObjectItem>();
    EXPECT_TRUE(none.classId.is_nil());
    EXPECT_TRUE(none.objectId.is_nil());
    // Flags left out of the call become 3, and an explicit 1 is kept as given.
    EXPECT_EQ(none.flags, 3);
    const ObjectItem project = MakeObjectItemVariant(&Project(), 1).value<ObjectItem>();
    EXPECT_EQ(project.objectId, Project().GetObjectId());
    EXPECT_EQ(project.classId, Project().GetClassId());
    EXPECT_EQ(project.flags, 1);
}

TEST_F(ItemTypesTest, WorkDateModesPlaceTheDayInWorkTime)
{
    const domain::Calendar& office = MakeCalendar(7, 16, 9, 45, 180, 2160);
    const domain::Calendar& allDay = MakeCalendar(0, 24, 24, 120, 480, 5760);
    const date::Date friday(2024, 5, 3, 12);
    const date::Date saturday(2024, 5, 4, 12);
    // Friday noon moves to 7:00 or 16:00, the bounds of the office day. Saturday has no work and
    // stays at noon in both modes. Without a calendar the beginning is midnight of the same day,
    // whereas the end leaves the time alone. An unset date stays unset even with a calendar.
    const struct {
        date::Date date;
        WorkDateMode mode;
        const domain::Calendar* calendar;
        date::Date expected;
    } cases[] = {
        {friday, NoAdjustment, &office, friday},
        {friday, BeginOfWork, &office, date::Date(2024, 5, 3, 7)},
        {friday, EndOfWork, &office, date::Date(2024, 5, 3, 16)},
        {saturday, BeginOfWork, &office, saturday},
        {saturday, EndOfWork, &office, saturday},
        // The end of a 24-hour work day is the next midnight: not the same day.
        {friday, EndOfWork, &allDay, friday},
        {friday, BeginOfWork, nullptr, date::Date(2024, 5, 3)},
        {friday, EndOfWork, nullptr, friday},
        {date::Date(), BeginOfWork, &office, date::Date()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApplyWorkDateMode(c.date, c.mode, c.calendar), c.expected) << c.mode;
    }
}

}  // namespace
}  // namespace mw::gui
