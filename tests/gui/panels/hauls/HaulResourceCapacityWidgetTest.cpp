/*
 * Exercises the table that edits a haul resource's capacities, one row per material plus an empty
 * row at the end for adding another. Each test stores a capacity map in a transaction, builds the
 * table on the resource, lets events run with Spin and then edits or deletes cells. Results are
 * checked in the table, in the resource's map and in the message of the newest history step.
 */
#include <string>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "gui/document/Document.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/hauls/HaulResourceCapacityWidget.h"
#include "panels/PanelTableTest.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using test::Edit;
using test::Spin;
using CapacityMap = domain::HaulResource::CapacityMap;

class HaulResourceCapacityWidgetTest : public test::GuiTest {
protected:
    HaulResourceCapacityWidgetTest()
    {
        InTransaction([this] {
            m_rock = MakeMaterial("Rock 10", "m3");
            // Row order depends on this name: "rock 9" is expected ahead of "Rock 10", while a
            // plain character comparison puts "Rock 10" first, with or without regard to case.
            m_sand = MakeMaterial("rock 9", "t");
            m_clay = MakeMaterial("Clay", "m3");
            m_fill = MakeMaterial("Fill", "m3");
            m_plant = MakeMaterial("Plant", "m3");
            m_loose = MakeMaterial("Loose", "m3");
            m_product = MakeMaterial("Product", "m3");
            // A destination is what makes these three cut materials. Fill only receives, and Loose
            // stays without links, so both serve as materials the picker must leave out.
            for (domain::Material* cut : {m_rock, m_sand, m_clay}) {
                cut->AddOrUpdateDestination(*m_fill, 1.0);
            }
            m_plant->AddOrUpdateRefining(*m_clay, *m_product, 1.0);
            m_trucks = domain::AnnounceCreated(new domain::HaulResource(Project()));
        });
    }
    ~HaulResourceCapacityWidgetTest() override { test::TakeMessageBoxes(); }

    domain::Material* MakeMaterial(const std::string& name, const std::string& unit)
    {
        auto* material = domain::AnnounceCreated(new domain::Material(Project()));
        material->name.Set(name);
        material->unit.Set(unit);
        return material;
    }
    // Message of the newest history step, read to see what an edit recorded.
    std::string Head() const { return History().GetHead().GetMessage(); }

    domain::Material* m_rock = nullptr;
    domain::Material* m_sand = nullptr;
    domain::Material* m_clay = nullptr;
    domain::Material* m_fill = nullptr;
    domain::Material* m_plant = nullptr;
    domain::Material* m_loose = nullptr;
    domain::Material* m_product = nullptr;
    domain::HaulResource* m_trucks = nullptr;
};

TEST_F(HaulResourceCapacityWidgetTest, ThePickerOffersCutMaterialsWithoutACapacity)
{
    InTransaction([this] { m_trucks->capacities.Set(CapacityMap{{m_rock, 12.0}}); });
    HaulResourceCapacityWidget table(m_trucks, nullptr);
    Spin();
    // Pins the premise of the Plant case below: it is refused as a facility, not because the
    // fixture failed to link it.
    ASSERT_EQ(m_plant->GetMassUsage(), domain::MassUsage::Facility);
    struct Case {
        const domain::Material* material;
        bool offered;
    };
    // Rock 10 is a cut too, but it already has a capacity and would otherwise get a second row.
    for (const Case& c : {Case{m_rock, false}, Case{m_sand, true}, Case{m_clay, true}, Case{m_fill, false},
                          Case{m_plant, false}, Case{m_loose, false}}) {
        EXPECT_EQ(table.IsOffered(*c.material), c.offered) << c.material->GetName();
    }
    // With one capacity stored, row 1 is the empty row, and column 0 is its material cell; the
    // cell's filter must agree with IsOffered.
    const ItemDelegate::ObjectFilter offered = test::GetOfferFilter(table, 1, 0);
    ASSERT_TRUE(offered);
    EXPECT_TRUE(offered(*m_sand));
    EXPECT_FALSE(offered(*m_rock));
}

TEST_F(HaulResourceCapacityWidgetTest, RowsByMaterialAndTheEmptyRowDefaultsToTen)
{
    InTransaction([this] { m_trucks->capacities.Set(CapacityMap{{m_rock, 12.0}, {m_sand, 8.0}}); });
    HaulResourceCapacityWidget table(m_trucks, nullptr);
    Spin();
    // Two capacities plus the empty row: "rock 9" in row 0, "Rock 10" in row 1. Columns are
    // material, capacity and unit, and in a filled row only the capacity can be edited.
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(ToObject(table.GetData(0, 0)), m_sand);
    EXPECT_EQ(table.GetData(0, 2).toString(), "t");
    EXPECT_EQ(table.GetData(1, 1).toDouble(), 12.0);
    EXPECT_FALSE(table.IsEditable(1, 0));
    EXPECT_FALSE(table.IsEditable(1, 2));
    EXPECT_TRUE(table.IsEditable(1, 1));

    // Clay sorts to the top, so "Rock 10" moves to row 2 and the empty row to row 3, which the
    // edits below rely on.
    Edit(table, 2, 0, MakeObjectItemVariant(m_clay));
    EXPECT_EQ(m_trucks->GetCapacity(m_clay), 10.0);
    EXPECT_EQ(Head(), "Set capacity");
    // A capacity typed before the material stores nothing yet, but stays in the empty row
    // through the rebuilds of other edits, and the material chosen then takes it.
    const std::string head = Head();
    Edit(table, 3, 1, 4.5);
    EXPECT_EQ(m_trucks->capacities.Get().size(), 3U);
    EXPECT_EQ(Head(), head);
    EXPECT_EQ(table.GetData(3, 1).toDouble(), 4.5);
    Edit(table, 2, 1, 6.0);
    EXPECT_EQ(m_trucks->GetCapacity(m_rock), 6.0);
    ASSERT_EQ(table.GetRowCount(), 4);
    EXPECT_EQ(table.GetData(3, 1).toDouble(), 4.5);
    domain::Material* gravel = nullptr;
    InTransaction([&] {
        gravel = MakeMaterial("Gravel", "m3");
        // The destination makes Gravel a cut material like those of the fixture.
        gravel->AddOrUpdateDestination(*m_fill, 1.0);
    });
    // Gravel lands in row 1, after Clay, which pushes "Rock 10" to row 3 and the empty row to row
    // 4.
    Edit(table, 3, 0, MakeObjectItemVariant(gravel));
    EXPECT_EQ(m_trucks->GetCapacity(gravel), 4.5);
    EXPECT_EQ(Head(), "Set capacity");
    // The next empty row starts blank again.
    ASSERT_EQ(table.GetRowCount(), 5);
    EXPECT_FALSE(table.GetData(4, 1).isValid());
    // A cleared capacity cell stores the default.
    Edit(table, 3, 1, QVariant());
    EXPECT_EQ(m_trucks->GetCapacity(m_rock), 10.0);
}

TEST_F(HaulResourceCapacityWidgetTest, AZeroCapacityIsRefusedAndDeletionTakesSeveralRowsInOneStep)
{
    // Sorted rows are Clay 0, "rock 9" 1, "Rock 10" 2 and the empty row 3.
    InTransaction([this] { m_trucks->capacities.Set(CapacityMap{{m_rock, 12.0}, {m_sand, 8.0}, {m_clay, 5.0}}); });
    HaulResourceCapacityWidget table(m_trucks, nullptr);
    Spin();
    const std::string head = Head();
    Edit(table, 1, 1, 0.0);
    // Exactly one message box is expected, with the translated text of the domain's own exception.
    EXPECT_EQ(test::TakeMessageBoxes(), QStringList{ExceptionCodeTranslator::GetString(
                                            domain::Exception(domain::ExceptionCode::NEGATIVE_OR_ZERO))});
    EXPECT_EQ(Head(), head);
    EXPECT_EQ(m_trucks->GetCapacity(m_sand), 8.0);

    // The cells cover row 0, row 2 twice and the empty row 3: a row selected through two cells is
    // removed once, the empty row adds nothing, and "rock 9" remains. A single undo then restores
    // all three capacities.
    test::DeleteCells(table, {{0, 1}, {2, 0}, {2, 1}, {3, 0}});
    EXPECT_EQ(m_trucks->capacities.Get(), (CapacityMap{{m_sand, 8.0}}));
    EXPECT_EQ(Head(), "Remove capacity");
    Doc().Undo();
    EXPECT_EQ(m_trucks->capacities.Get().size(), 3U);
}

}  // namespace
}  // namespace mw::gui
