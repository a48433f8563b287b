/*
 * Checks the table that pairs resources with their hourly production rate for one material. The
 * fixture creates one material in m3 and three resources without rates; tests store rates
 * directly, build the table, call Spin() and then edit or delete cells. Outcomes are read in three
 * places: the table's cells, the rates held by the resources, and the message of the newest
 * history entry, which tells whether a step was committed. Stored rates are per second while the
 * table shows them per hour, hence the factor 3600 in the expectations.
 */
#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "gui/document/Document.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/materials/MaterialResourceWidget.h"
#include "panels/PanelTableTest.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using test::Edit;
using test::Spin;

class MaterialResourceWidgetTest : public test::GuiTest {
protected:
    MaterialResourceWidgetTest()
    {
        InTransaction([this] {
            m_material = domain::AnnounceCreated(new domain::Material(Project()));
            m_material->unit.Set("m3");
            // The names pin down the sort order: a plain character comparison would put "Excavator
            // 10" before "excavator 9", but the table must ignore case and compare 9 with 10 as
            // numbers.
            m_excavator = MakeResource("Excavator 10");
            m_dozer = MakeResource("Dozer");
            m_loader = MakeResource("excavator 9");
        });
    }
    ~MaterialResourceWidgetTest() override { test::TakeMessageBoxes(); }

    domain::Resource* MakeResource(const std::string& name)
    {
        auto* resource = domain::AnnounceCreated(new domain::Resource(Project()));
        resource->name.Set(name);
        return resource;
    }
    // The rate is in units per second, so 0.01 here appears as 36 per hour in the table.
    void SetRate(domain::Resource* resource, double rate)
    {
        InTransaction([&] { resource->SetProductionRate(m_material, rate); });
    }
    // Commits are told apart by message only, so a second commit with the same message would go
    // unnoticed.
    std::string Head() const { return History().GetHead().GetMessage(); }
    static NumberItem Rate(const MaterialResourceWidget& table, int row)
    {
        return table.GetValue<NumberItem>(row, 1, {});
    }

    domain::Material* m_material = nullptr;
    domain::Resource* m_excavator = nullptr;
    domain::Resource* m_dozer = nullptr;
    domain::Resource* m_loader = nullptr;
};

TEST_F(MaterialResourceWidgetTest, ListsTheProducersByNameWithTheirRatesPerHour)
{
    SetRate(m_excavator, 0.01);
    SetRate(m_loader, 0.5 / 3600.0);
    MaterialResourceWidget table(*m_material, nullptr);
    Spin();
    // Two producers plus the empty last row in which a new one is chosen.
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(ToObject(table.GetData(0, 0)), m_loader);
    EXPECT_EQ(ToObject(table.GetData(1, 0)), m_excavator);
    EXPECT_DOUBLE_EQ(Rate(table, 1).value.value_or(0.0), 36.0);
    EXPECT_EQ(Rate(table, 1).unit, QStringLiteral("m3/h"));
    EXPECT_DOUBLE_EQ(Rate(table, 0).value.value_or(0.0), 0.5);
    // The editor offers only the resources without a rate for the material.
    const auto* delegate = qobject_cast<const ItemDelegate*>(table.itemDelegateForColumn(0));
    ASSERT_NE(delegate, nullptr);
    // Row 2 is the empty row. The filter accepts any domain object, which is why the material
    // itself is also tried below.
    const ItemDelegate::ObjectFilter offered = delegate->GetObjectFilter(table.GetModel().index(2, 0));
    ASSERT_TRUE(offered);
    EXPECT_TRUE(offered(*m_dozer));
    EXPECT_FALSE(offered(*m_excavator));
    EXPECT_FALSE(offered(*m_loader));
    EXPECT_FALSE(offered(*m_material));
}

TEST_F(MaterialResourceWidgetTest, AResourceChosenInTheEmptyRowProducesOneUnitPerHour)
{
    MaterialResourceWidget table(*m_material, nullptr);
    Spin();
    const std::string head = Head();
    // A rate typed before the resource makes nothing.
    Edit(table, 0, 1, 5.0);
    EXPECT_EQ(Head(), head);
    EXPECT_EQ(table.GetRowCount(), 1);
    Edit(table, 0, 0, MakeObjectItemVariant(m_dozer));
    // The new row starts at 1 per hour, stored as 1/3600 per second.
    EXPECT_DOUBLE_EQ(m_dozer->GetProductionRate(*m_material), 1.0 / 3600.0);
    EXPECT_EQ(Head(), "Edit resources");
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_DOUBLE_EQ(Rate(table, 0).value.value_or(0.0), 1.0);
}

TEST_F(MaterialResourceWidgetTest, AnotherResourceInARowTakesOverItsRateInOneStep)
{
    SetRate(m_excavator, 0.01);
    MaterialResourceWidget table(*m_material, nullptr);
    Spin();
    Edit(table, 0, 0, MakeObjectItemVariant(m_dozer));
    EXPECT_EQ(m_excavator->GetProductionRate(*m_material), 0.0);
    EXPECT_DOUBLE_EQ(m_dozer->GetProductionRate(*m_material), 0.01);
    EXPECT_EQ(Head(), "Edit resources");
    // A single undo has to restore both resources, which proves that removing the old rate and
    // setting the new one share one history step.
    Doc().Undo();
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_material), 0.01);
    EXPECT_EQ(m_dozer->GetProductionRate(*m_material), 0.0);
}

TEST_F(MaterialResourceWidgetTest, ANegativeRateIsRefusedAndTheStoredRateShown)
{
    SetRate(m_excavator, 0.01);
    MaterialResourceWidget table(*m_material, nullptr);
    Spin();
    const std::string head = Head();
    Edit(table, 0, 1, -3.0);
    EXPECT_EQ(test::TakeMessageBoxes(),
              QStringList{ExceptionCodeTranslator::GetString(domain::Exception(domain::ExceptionCode::NEGATIVE))});
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_material), 0.01);
    EXPECT_EQ(Head(), head);
    // The cell shows the stored 0.01 * 3600 = 36 again, not the refused -3.
    EXPECT_DOUBLE_EQ(Rate(table, 0).value.value_or(0.0), 36.0);
}

TEST_F(MaterialResourceWidgetTest, DeleteTakesTheRatesOfTheSelectedRows)
{
    SetRate(m_excavator, 0.01);
    SetRate(m_loader, 0.02);
    MaterialResourceWidget table(*m_material, nullptr);
    Spin();
    ASSERT_EQ(table.GetRowCount(), 3);
    // Row 0 is "excavator 9", row 1 "Excavator 10" and row 2 the empty row. Two cells of row 1
    // still mean one removal, and the empty row has no rate to take.
    test::DeleteCells(table, {{1, 0}, {1, 1}, {2, 0}});
    EXPECT_EQ(m_excavator->GetProductionRate(*m_material), 0.0);
    EXPECT_DOUBLE_EQ(m_loader->GetProductionRate(*m_material), 0.02);
    EXPECT_EQ(Head(), "Remove resource");
    EXPECT_EQ(table.GetRowCount(), 2);
}

}  // namespace
}  // namespace mw::gui
