#include <string>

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
#include "gui/panels/resources/ResourceWidget.h"
#include "panels/PanelTableTest.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using test::Edit;
using test::Spin;

class ResourceWidgetTest : public test::GuiTest {
protected:
    ResourceWidgetTest()
    {
        InTransaction([this] {
            m_rock = MakeMaterial("Rock 10", "m3");
            m_sand = MakeMaterial("rock 9", "t");
            m_clay = MakeMaterial("Clay", "");
            m_excavator = domain::AnnounceCreated(new domain::Resource(Project()));
            m_excavator->name.Set("Excavator");
        });
    }
    ~ResourceWidgetTest() override { test::TakeMessageBoxes(); }

    domain::Material* MakeMaterial(const std::string& name, const std::string& unit)
    {
        auto* material = domain::AnnounceCreated(new domain::Material(Project()));
        material->name.Set(name);
        material->unit.Set(unit);
        return material;
    }
    void SetRate(domain::Resource& resource, const domain::Material* material, double rate)
    {
        InTransaction([&] { resource.SetProductionRate(material, rate); });
    }
    std::string Head() const { return History().GetHead().GetMessage(); }
    static NumberItem Rate(const ResourceWidget& table, int row) { return table.GetValue<NumberItem>(row, 1, {}); }

    domain::Material* m_rock = nullptr;
    domain::Material* m_sand = nullptr;
    domain::Material* m_clay = nullptr;
    domain::Resource* m_excavator = nullptr;
};

TEST_F(ResourceWidgetTest, RatesAreShownPerHourByMaterialNameAndStoredPerSecond)
{
    SetRate(*m_excavator, m_rock, 0.05);
    SetRate(*m_excavator, m_sand, 0.5 / 3600.0);
    SetRate(*m_excavator, m_clay, 1.0 / 3600.0);
    ResourceWidget table(*m_excavator, nullptr);
    Spin();
    ASSERT_EQ(table.GetRowCount(), 4);
    EXPECT_EQ(ToObject(table.GetData(0, 0)), m_clay);
    EXPECT_EQ(ToObject(table.GetData(1, 0)), m_sand);
    EXPECT_EQ(ToObject(table.GetData(2, 0)), m_rock);
    EXPECT_EQ(Rate(table, 0).unit, QStringLiteral("/h"));
    EXPECT_EQ(Rate(table, 1).unit, QStringLiteral("t/h"));
    EXPECT_DOUBLE_EQ(Rate(table, 2).value.value_or(0.0), 180.0);
    EXPECT_EQ(Rate(table, 2).unit, QStringLiteral("m3/h"));

    Edit(table, 2, 1, 90.0);
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_rock), 0.025);
    EXPECT_EQ(Head(), "Set unit price");
}

TEST_F(ResourceWidgetTest, TheEmptyRowTakesAMaterialAtOnePerHourButNoRateAlone)
{
    ResourceWidget table(*m_excavator, nullptr);
    Spin();
    const std::string head = Head();
    Edit(table, 0, 1, 5.0);
    EXPECT_EQ(Head(), head);
    EXPECT_TRUE(m_excavator->productionRates.Get().empty());
    EXPECT_EQ(table.GetRowCount(), 1);
    Edit(table, 0, 0, MakeObjectItemVariant(m_rock));
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_rock), 1.0 / 3600.0);
    EXPECT_EQ(Head(), "Set unit price");
    EXPECT_EQ(table.GetRowCount(), 2);
}

TEST_F(ResourceWidgetTest, AnotherMaterialInARowTakesOverItsRate)
{
    SetRate(*m_excavator, m_rock, 0.05);
    SetRate(*m_excavator, m_sand, 0.01);
    ResourceWidget table(*m_excavator, nullptr);
    Spin();
    // Row 1 is "Rock 10"; "rock 9" already has a rate and keeps one row only.
    Edit(table, 1, 0, MakeObjectItemVariant(m_sand));
    EXPECT_EQ(m_excavator->GetProductionRate(*m_rock), 0.0);
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_sand), 0.05);
    EXPECT_EQ(table.GetRowCount(), 2);
    Doc().Undo();
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_rock), 0.05);
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_sand), 0.01);
}

TEST_F(ResourceWidgetTest, ANegativeRateIsRefusedAsAWhole)
{
    SetRate(*m_excavator, m_rock, 0.05);
    ResourceWidget table(*m_excavator, nullptr);
    Spin();
    const std::string head = Head();
    Edit(table, 0, 1, -3.0);
    EXPECT_EQ(test::TakeMessageBoxes(),
              QStringList{ExceptionCodeTranslator::GetString(domain::Exception(domain::ExceptionCode::NEGATIVE))});
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_rock), 0.05);
    EXPECT_EQ(Head(), head);
    EXPECT_DOUBLE_EQ(Rate(table, 0).value.value_or(0.0), 180.0);
}

TEST_F(ResourceWidgetTest, AGroupShowsItsMembersRatesUntilItsFirstEditMakesThemItsOwn)
{
    SetRate(*m_excavator, m_rock, 0.01);
    domain::Resource* group = nullptr;
    InTransaction([&] {
        group = domain::AnnounceCreated(new domain::Resource(Project()));
        group->SetResourceUnits(m_excavator, 2.0);
    });
    ResourceWidget table(*group, nullptr);
    Spin();
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_DOUBLE_EQ(Rate(table, 0).value.value_or(0.0), 0.01 * 2 * 3600);

    // The derived rate moves to Clay, and the members' rate of Rock does not come back.
    Edit(table, 0, 0, MakeObjectItemVariant(m_clay));
    const domain::Resource::ProductionRateMap own = group->productionRates.GetStored();
    EXPECT_EQ(own.size(), 1U);
    EXPECT_DOUBLE_EQ(own.count(m_clay) != 0 ? own.at(m_clay) : 0.0, 0.02);
    EXPECT_EQ(table.GetRowCount(), 2);

    // Deleting every row leaves no own rates: the members' rates show again. Both cells of
    // the row are selected, and its material is removed once: a second removal would find
    // the members' rates and make them the group's own.
    test::DeleteCells(table, {{0, 0}, {0, 1}});
    EXPECT_TRUE(group->productionRates.GetStored().empty());
    EXPECT_EQ(Head(), "Remove unit price");
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(ToObject(table.GetData(0, 0)), m_rock);
}

}  // namespace
}  // namespace mw::gui
