/*
 * Checks a page that pairs two project-wide levelling options with a table of resources and their
 * maximum units. The fixture supplies one resource with a maximum and one without. Project options
 * are set before the page is built, and Spin() runs before its table is read. Tests that edit the
 * page first open a transaction of their own and read the domain objects while it is still open,
 * then either commit it or let it roll back.
 */
#include <optional>

#include <QCheckBox>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/TaskTestUtils.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/resources/ResourceLevelingWidget.h"
#include "panels/PanelTableTest.h"

namespace mw::gui {
namespace {

using test::Spin;

// The maximum of 4 is the old value that refused or rolled back edits must leave in place. The
// other resource never gets a maximum, so its levelling cell has to stay off.
class ResourceLevelingWidgetTest : public test::GuiTest {
protected:
    ResourceLevelingWidgetTest()
    {
        InTransaction([this] {
            m_limited = &domain::test::Create<domain::Resource>(Project());
            m_limited->SetName("Crew 10");
            m_limited->maxUnits.Set(4);
            m_open = &domain::test::Create<domain::Resource>(Project());
            m_open->SetName("Crew 2");
        });
    }

    /// The row of each resource: "Crew 2" sorts before "Crew 10".
    static constexpr int kOpenRow = 0;
    static constexpr int kLimitedRow = 1;

    // An empty optional stands for a cleared cell, which is a different input from a typed zero.
    static void EditMaxUnits(ResourcesTable& table, int row, std::optional<double> value)
    {
        NumberItem item;
        item.type = 4;
        item.value = value;
        test::Edit(table, row, ResourcesTable::MaxUnitsColumn, QVariant::fromValue(item));
    }

    domain::Resource* m_limited = nullptr;
    domain::Resource* m_open = nullptr;
};

TEST_F(ResourceLevelingWidgetTest, CanLevelIsOfferedOnlyForResourcesWithAMaximumWhileLevellingIsOn)
{
    // Both states are set before the page exists, so this covers what the page shows on opening,
    // not how it reacts to a change.
    for (const bool autoLevel : {false, true}) {
        SCOPED_TRACE(autoLevel);
        InTransaction([&] { Project().autoLevelResources.Set(autoLevel); });
        ResourceLevelingWidget page(nullptr);
        Spin();
        ResourcesTable& table = page.GetResourcesTable();
        ASSERT_EQ(table.GetRowCount(), 2);
        EXPECT_EQ(ToObject(table.GetData(kOpenRow, 0)), m_open);
        EXPECT_EQ(ToObject(table.GetData(kLimitedRow, 0)), m_limited);
        EXPECT_EQ(page.GetAutoLevelCheckBox().isChecked(), autoLevel);
        EXPECT_EQ(page.GetWithinFloatCheckBox().isEnabled(), autoLevel);
        // With a maximum present, the cell's value, editability and enabled state all follow the
        // project option.
        EXPECT_EQ(table.GetData(kLimitedRow, 1), QVariant(autoLevel));
        EXPECT_EQ(table.IsEditable(kLimitedRow, 1), autoLevel);
        EXPECT_EQ(table.IsEnabled(kLimitedRow, 1), autoLevel);
        // Without a maximum the cell stays unchecked and locked, even in the pass where levelling
        // is on.
        EXPECT_EQ(table.GetData(kOpenRow, 1), QVariant(false));
        EXPECT_FALSE(table.IsEditable(kOpenRow, 1));
        EXPECT_FALSE(table.IsEnabled(kOpenRow, 1));
        EXPECT_EQ(table.GetData(kLimitedRow, 2).value<NumberItem>().value, std::optional<double>(4.0));
        EXPECT_FALSE(table.GetData(kOpenRow, 2).value<NumberItem>().value.has_value());
    }
}

TEST_F(ResourceLevelingWidgetTest, MaxUnitsEditsAreStoredOrRefusedWithTheOldMaximumKept)
{
    struct Case {
        const char* name;
        std::optional<double> typed;
        std::optional<int> stored;
        QStringList messages;
    };
    // The stored maximum is an optional int. 9.9 is cut to 9, and both 0 and a cleared cell remove
    // the maximum. -3 and 3e9, which exceeds 2147483647, are refused with a message, so the 4 set
    // before the edit remains.
    const Case cases[] = {
        {"a whole number", 7.0, 7, {}},
        {"a fraction drops toward zero", 9.9, 9, {}},
        {"zero means no maximum", 0.0, std::nullopt, {}},
        {"a cleared cell means no maximum", std::nullopt, std::nullopt, {}},
        {"a negative number", -3.0, 4, {"Value can't be negative"}},
        {"beyond 32 bits", 3e9, 4, {"The maximum number of units must be below 2147483647."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases store 7, 9 or nothing. Without the reset the refused edits would have no 4
        // to keep.
        InTransaction([&] { m_limited->maxUnits.Set(4); });
        ResourceLevelingWidget page(nullptr);
        Spin();
        // The edit goes into this open transaction, and the resource is read before the commit, so
        // the value must arrive as soon as the cell is edited.
        Transaction transaction = StartTransaction(TransactionFlags::None);
        EditMaxUnits(page.GetResourcesTable(), kLimitedRow, c.typed);
        EXPECT_EQ(test::TakeMessageBoxes(), c.messages);
        EXPECT_EQ(m_limited->maxUnits.Get(), c.stored);
        transaction.Commit(QStringLiteral("edit"));
    }
}

// Switching levelling off clears the float option as well as disabling it. Switching it on again
// only enables the box; the earlier tick does not come back.
TEST_F(ResourceLevelingWidgetTest, TheFloatOptionIsClearedWhenAutomaticLevellingGoesOff)
{
    InTransaction([&] { Project().autoLevelResources.Set(true); });
    ResourceLevelingWidget page(nullptr);
    Spin();
    Transaction transaction = StartTransaction(TransactionFlags::None);
    page.GetWithinFloatCheckBox().setChecked(true);
    // The project has the new value before the commit, so the box writes through at once.
    EXPECT_TRUE(Project().levelWithinFloat.Get());
    page.GetAutoLevelCheckBox().setChecked(false);
    EXPECT_FALSE(Project().autoLevelResources.Get());
    EXPECT_FALSE(page.GetWithinFloatCheckBox().isChecked());
    EXPECT_FALSE(page.GetWithinFloatCheckBox().isEnabled());
    page.GetAutoLevelCheckBox().setChecked(true);
    EXPECT_FALSE(page.GetWithinFloatCheckBox().isChecked());
    EXPECT_TRUE(page.GetWithinFloatCheckBox().isEnabled());
    // Box and project must agree: the project option has to be cleared too, or a newly built page
    // could show the tick again.
    EXPECT_FALSE(Project().levelWithinFloat.Get());
    transaction.Commit(QStringLiteral("edit"));
}

TEST_F(ResourceLevelingWidgetTest, CanLevelEditsReachTheResourceAndARolledBackTransactionUndoesThem)
{
    InTransaction([&] { Project().autoLevelResources.Set(true); });
    ResourceLevelingWidget page(nullptr);
    Spin();
    // The flag must start as true, otherwise neither the edit to false nor its undoing would prove
    // anything.
    ASSERT_TRUE(m_limited->canLevel.Get());
    {
        // As the object dialog's Cancel: every edit of the page goes with its transaction.
        Transaction transaction = StartTransaction(TransactionFlags::None);
        test::Edit(page.GetResourcesTable(), kLimitedRow, ResourcesTable::CanLevelColumn, false);
        EXPECT_FALSE(m_limited->canLevel.Get());
        EditMaxUnits(page.GetResourcesTable(), kLimitedRow, 12.0);
        page.GetAutoLevelCheckBox().setChecked(false);
        EXPECT_FALSE(Project().autoLevelResources.Get());
    }
    EXPECT_TRUE(m_limited->canLevel.Get());
    // The 12 typed above is gone and the fixture's 4 is back.
    EXPECT_EQ(m_limited->maxUnits.Get(), std::optional<int>(4));
    EXPECT_TRUE(Project().autoLevelResources.Get());
}

}  // namespace
}  // namespace mw::gui
