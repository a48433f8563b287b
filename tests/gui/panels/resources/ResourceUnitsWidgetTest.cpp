/*
 * Checks a table that assigns resources with units, and haul resources without units, to an owner
 * that is either a resource or a task. The fixture links some resources into a chain of
 * containment, so the tests can tell permitted choices from those that would close a cycle.
 * Assignments are made in a transaction before the table is built, and Spin() comes before its
 * cells are read or edited. Results are then read from the owner, the table and the newest history
 * entry.
 */
#include <string>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/resources/ResourceUnitsWidget.h"
#include "panels/PanelTableTest.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using test::Edit;
using test::Spin;

// The chain is Top, Outer, Group, Member 10, each holding the next. "member 9", the haul resources
// and the task start outside it, and tests add their own links where needed.
class ResourceUnitsWidgetTest : public test::GuiTest {
protected:
    ResourceUnitsWidgetTest()
    {
        InTransaction([this] {
            m_group = MakeResource("Group");
            m_member = MakeResource("Member 10");
            m_other = MakeResource("member 9");
            m_outer = MakeResource("Outer");
            m_top = MakeResource("Top");
            // The receiver is the container: Group holds two units of Member 10, and the lines
            // below put Group into Outer and Outer into Top.
            m_group->SetResourceUnits(m_member, 2.0);
            m_outer->SetResourceUnits(m_group, 1.0);
            m_top->SetResourceUnits(m_outer, 1.0);
            m_trucks = domain::AnnounceCreated(new domain::HaulResource(Project()));
            m_trucks->name.Set("Trucks");
            m_dumpers = domain::AnnounceCreated(new domain::HaulResource(Project()));
            m_dumpers->name.Set("Dumpers");
            m_task = new domain::Task(*Project().rootTask());
            m_task->NotifyCreated();
        });
    }
    // Takes out the message boxes a test has left behind. This body runs before the base class
    // destructor.
    ~ResourceUnitsWidgetTest() override { test::TakeMessageBoxes(); }

    // Opens no transaction itself, so it has to be called inside one, as the constructor does.
    domain::Resource* MakeResource(const std::string& name)
    {
        auto* resource = domain::AnnounceCreated(new domain::Resource(Project()));
        resource->name.Set(name);
        return resource;
    }
    // The message of the newest history entry, used to see which step an edit stored, if any.
    std::string Head() const { return History().GetHead().GetMessage(); }

    domain::Resource* m_group = nullptr;
    domain::Resource* m_member = nullptr;
    domain::Resource* m_other = nullptr;
    domain::Resource* m_outer = nullptr;
    domain::Resource* m_top = nullptr;
    domain::HaulResource* m_trucks = nullptr;
    domain::HaulResource* m_dumpers = nullptr;
    domain::Task* m_task = nullptr;
};

// A resource that already contains the owner, directly or through others, would close a cycle, so
// Outer and Top are both left out for Group. A task is not held by resources, so its table offers
// everything here except the task itself.
TEST_F(ResourceUnitsWidgetTest, TheEditorOffersNeitherTheOwnerNorWhatItHoldsNorWhatContainsIt)
{
    // Trucks now belongs to Group and is no longer offered there. The task does not hold it, so
    // its table still offers it; Dumpers stays free for both.
    InTransaction([this] { m_group->AddHaulResource(m_trucks); });
    ResourceUnitsWidget groupTable(*m_group, nullptr);
    ResourceUnitsWidget taskTable(*m_task, nullptr);
    struct Case {
        const domain::Object* object;
        bool forGroup;
        bool forTask;
    };
    for (const Case& c : {Case{m_group, false, true}, Case{m_member, false, true}, Case{m_other, true, true},
                          Case{m_outer, false, true}, Case{m_top, false, true}, Case{m_trucks, false, true},
                          Case{m_dumpers, true, true}, Case{m_task, false, false}}) {
        EXPECT_EQ(groupTable.IsOffered(*c.object), c.forGroup) << c.object->GetName();
        EXPECT_EQ(taskTable.IsOffered(*c.object), c.forTask) << c.object->GetName();
    }
    // The column's editor asks the same.
    Spin();
    // Fetches the filter from the cell's editor, so the rule is also checked where the user meets
    // it and not just through IsOffered.
    const ItemDelegate::ObjectFilter offered = test::GetOfferFilter(groupTable, 0, 0);
    ASSERT_TRUE(offered);
    EXPECT_TRUE(offered(*m_other));
    EXPECT_FALSE(offered(*m_top));
}

// The order ignores case and compares numbers by value: "member 9" comes before "Member 10",
// though plain text order would reverse them. Haul resources form a second sorted group, so
// Dumpers precedes Trucks although it was added later.
TEST_F(ResourceUnitsWidgetTest, ResourcesByNameThenHaulResourcesWithoutUnits)
{
    InTransaction([this] {
        m_task->SetResourceUnits(m_member, 3.0);
        m_task->SetResourceUnits(m_other, 0.5);
        m_task->AddHaulResource(m_trucks);
        m_task->AddHaulResource(m_dumpers);
    });
    ResourceUnitsWidget table(*m_task, nullptr);
    Spin();
    // Two resources, two haul resources and the empty row for a new entry.
    ASSERT_EQ(table.GetRowCount(), 5);
    EXPECT_EQ(ToObject(table.GetData(0, 0)), m_other);
    EXPECT_EQ(ToObject(table.GetData(1, 0)), m_member);
    EXPECT_EQ(table.GetData(1, 1).toDouble(), 3.0);
    EXPECT_EQ(ToObject(table.GetData(2, 0)), m_dumpers);
    EXPECT_EQ(ToObject(table.GetData(3, 0)), m_trucks);
    EXPECT_EQ(table.GetData(3, 1).toString(), "N/A");
    EXPECT_FALSE(table.IsEditable(3, 1));
    EXPECT_TRUE(table.IsEditable(1, 1));
}

TEST_F(ResourceUnitsWidgetTest, ReplacingARowsObjectKeepsAResourcesUnitsAndDropsThemForAHaulResource)
{
    InTransaction([this] { m_task->SetResourceUnits(m_member, 3.0); });
    ResourceUnitsWidget table(*m_task, nullptr);
    Spin();
    // The three units of Member 10 pass to Outer, which takes over its row.
    Edit(table, 0, 0, MakeObjectItemVariant(m_outer));
    EXPECT_FALSE(m_task->HasResource(m_member, false));
    EXPECT_EQ(m_task->GetResourceUnits(m_outer), 3.0);
    EXPECT_EQ(Head(), "Set resource units");
    // A haul resource has no units, so the three are dropped and the map of resource units becomes
    // empty.
    Edit(table, 0, 0, MakeObjectItemVariant(m_trucks));
    EXPECT_TRUE(m_task->GetResourceUnitsMap(false).empty());
    EXPECT_TRUE(m_task->HasHaulResource(m_trucks, false));

    // The empty row: units alone make an empty step, a resource comes with one unit.
    ASSERT_EQ(table.GetRowCount(), 2);
    // Row 1 is the empty row. With no object to attach them to, the units add no row, although a
    // step is still stored.
    Edit(table, 1, 1, 4.0);
    EXPECT_EQ(Head(), "Set resource units");
    EXPECT_EQ(table.GetRowCount(), 2);
    Edit(table, 1, 0, MakeObjectItemVariant(m_other));
    // One unit is the default. The 4 typed before was not remembered for this row.
    EXPECT_EQ(m_task->GetResourceUnits(m_other), 1.0);
}

// The table must come back unchanged after each refusal, because the second edit relies on row 0
// still being "member 9".
TEST_F(ResourceUnitsWidgetTest, RefusedUnitsAndCyclesAreRolledBackWhole)
{
    InTransaction([this] { m_group->SetResourceUnits(m_other, 1.0); });
    ResourceUnitsWidget table(*m_group, nullptr);
    Spin();
    // Row 0 is "member 9": replacing it by Top would make the group contain itself.
    const std::string head = Head();
    // Top holds Outer and Outer holds Group, so this would close a loop. The editor would not
    // offer Top, but the edit is applied directly, and it must be refused all the same.
    Edit(table, 0, 0, MakeObjectItemVariant(m_top));
    Edit(table, 0, 1, -2.0);
    // One box for the cycle and one for the negative units.
    EXPECT_EQ(test::TakeMessageBoxes().size(), 2);
    // Neither refused edit may add a step, so the head is still the one saved before them.
    EXPECT_EQ(Head(), head);
    EXPECT_EQ(m_group->GetResourceUnits(m_other), 1.0);
    EXPECT_FALSE(m_group->HasResource(m_top, false));
    EXPECT_EQ(ToObject(table.GetData(0, 0)), m_other);
}

TEST_F(ResourceUnitsWidgetTest, DeleteTakesEachSelectedRowsObjectOnce)
{
    InTransaction([this] {
        m_task->SetResourceUnits(m_member, 3.0);
        m_task->SetResourceUnits(m_other, 1.0);
        m_task->AddHaulResource(m_trucks);
    });
    ResourceUnitsWidget table(*m_task, nullptr);
    Spin();
    // The rows are "member 9", "Member 10" and Trucks. Two of the cells share the row of Member
    // 10, which must be removed only once, and the third removes Trucks.
    test::DeleteCells(table, {{1, 0}, {1, 1}, {2, 0}});
    EXPECT_EQ(m_task->GetResourceUnitsMap(false).size(), 1U);
    EXPECT_TRUE(m_task->HasResource(m_other, false));
    EXPECT_TRUE(m_task->GetHaulResources(false).empty());
    // The same message covers a selection that mixes a resource and a haul resource.
    EXPECT_EQ(Head(), "Remove resource");
}

}  // namespace
}  // namespace mw::gui
