/*
 * Drives the chart and mass curve panels through their tables and actions and compares what they
 * show with what the chart or curve stores. A shared fixture builds six materials whose links to
 * one another decide their mass usage; the tests give some of them coefficients, open a widget and
 * read its rows as plain strings. Add actions open a modal dialog, so a scoped answerer must be in
 * place before the action is triggered; it records the entries offered and picks the named ones.
 * Edits made through the panels run in a transaction that the test opens first.
 */
#include <string>

#include <QAction>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/panels/charts/ChartPanels.h"
#include "gui/panels/charts/MassCurveWidget.h"
#include "gui/panels/charts/MaterialCoefficientsTable.h"
#include "panels/PanelTableTest.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "panels/SelectionAnswer.h"

namespace mw::gui {
namespace {

using domain::Material;
using test::AnswerSelection;
using test::Spin;

/// The rows of a materials table as "name coefficient units".
QStringList MaterialRows(const TableWidget& table)
{
    QStringList rows;
    for (int row = 0; row < table.GetRowCount(); ++row) {
        const domain::Object* material = ToObject(table.GetData(row, 0));
        // Gaps stay visible in the result: a row without an object reads "?" and an empty
        // coefficient reads -1, so neither passes for a real material.
        rows.append(QString::fromStdString(material != nullptr ? material->GetName() : "?") + ' ' +
                    QString::number(table.GetData(row, 1).value<NumberItem>().value.value_or(-1)) + ' ' +
                    table.GetData(row, 2).toString());
    }
    return rows;
}

// Falls back to the cell's text when a row holds no object, so a placeholder row shows up in a
// comparison instead of vanishing.
QStringList ObjectRows(const TableWidget& table)
{
    QStringList rows;
    for (int row = 0; row < table.GetRowCount(); ++row) {
        const domain::Object* object = ToObject(table.GetData(row, 0));
        rows.append(object != nullptr ? QString::fromStdString(object->GetName()) : table.GetData(row, 0).toString());
    }
    return rows;
}

// The pointers do not own their objects, which are created under the project and its settings.
// "Material 10" and "material 2" tell the sort orders apart: a plain text sort puts 10 first, a
// natural one that ignores case puts 2 first.
class ChartPanelsTest : public test::GuiTest {
protected:
    ChartPanelsTest()
    {
        InTransaction([this] {
            // Cut materials have destinations, fill materials sources, a facility refines.
            m_cut10 = &MakeMaterial("Material 10", "m3");
            m_cut2 = &MakeMaterial("material 2", "m3");
            m_fill = &MakeMaterial("Fill", "");
            m_facility = &MakeMaterial("Crusher", "t");
            m_refined = &MakeMaterial("Gravel", "t");
            m_idle = &MakeMaterial("Idle", "t");
            m_fill->AddOrUpdateSource(*m_cut10, 1.0);
            m_fill->AddOrUpdateSource(*m_cut2, 1.0);
            m_facility->AddOrUpdateSource(*m_cut10, 1.0);
            m_facility->AddOrUpdateRefining(*m_cut10, *m_refined, 1.0);
            m_curve = &domain::test::Create<presentation::MassCurve>(*GetSettings());
            m_curve->unit.Set("t");
            m_chart = &domain::test::Create<presentation::Chart>(*GetSettings());
            m_chart->unit.Set("t");
        });
        // Nothing here sets massUsage; it has to follow from the links made above, so it is read
        // after the transaction. A constructor cannot use a fatal ASSERT, hence EXPECT.
        EXPECT_EQ(m_cut2->massUsage.Get(), domain::MassUsage::Cut);
        EXPECT_EQ(m_fill->massUsage.Get(), domain::MassUsage::Fill);
        EXPECT_EQ(m_facility->massUsage.Get(), domain::MassUsage::Facility);
    }

    Material& MakeMaterial(const std::string& name, const std::string& unit)
    {
        auto& material = domain::test::Create<Material>(static_cast<domain::Object&>(Project()));
        material.SetName(name);
        material.SetUnit(unit);
        return material;
    }

    Material* m_cut10 = nullptr;
    Material* m_cut2 = nullptr;
    Material* m_fill = nullptr;
    Material* m_facility = nullptr;
    Material* m_refined = nullptr;
    Material* m_idle = nullptr;
    presentation::MassCurve* m_curve = nullptr;
    presentation::Chart* m_chart = nullptr;
};

TEST_F(ChartPanelsTest, TheMassCurveListsCutMaterialsAsSourcesAndFillMaterialsAsDestinations)
{
    InTransaction([this] {
        for (Material* material : {m_cut10, m_cut2, m_fill, m_facility, m_idle}) {
            m_curve->SetMaterialCoefficient(material, 0.5);
        }
    });
    MassCurveWidget widget(*m_curve, nullptr);
    Spin();
    // Natural, case-insensitive order; the arrow between the material's unit and the curve's.
    EXPECT_EQ(MaterialRows(widget.GetSourcePanel().GetTable()),
              (QStringList{"material 2 0.5 m3 \u2192 t", "Material 10 0.5 m3 \u2192 t"}));
    // Fill has an empty unit, so nothing stands before the arrow and two spaces follow the
    // coefficient.
    EXPECT_EQ(MaterialRows(widget.GetDestinationPanel().GetTable()), QStringList{"Fill 0.5  \u2192 t"});
    // The facility and the unused material stay in the curve without a row.
    EXPECT_EQ(m_curve->materials.Get().size(), 5U);
    EXPECT_FALSE(widget.GetSourcePanel().GetTable().IsEditable(0, 0));
    EXPECT_TRUE(widget.GetSourcePanel().GetTable().IsEditable(0, 1));
    EXPECT_FALSE(widget.GetSourcePanel().GetTable().IsEditable(0, 2));
}

TEST_F(ChartPanelsTest, AddOffersOnlyMissingMaterialsOfTheSideAndStartsThemAtOne)
{
    InTransaction([this] { m_curve->SetMaterialCoefficient(m_cut10, 3.0); });
    MassCurveWidget widget(*m_curve, nullptr);
    Spin();
    // As inside the object dialog, whose transaction takes the edits.
    Transaction transaction = StartTransaction(TransactionFlags::None);
    QStringList offered;
    {
        // The answerer must live while trigger runs, because the modal dialog blocks inside that
        // call. The braces end it before the next one is set up.
        const test::ModalAnswerer answer = AnswerSelection(offered, {"material 2"});
        widget.GetSourcePanel().GetAddAction().trigger();
    }
    EXPECT_EQ(offered, QStringList{"material 2"});
    Spin();
    EXPECT_EQ(MaterialRows(widget.GetSourcePanel().GetTable()),
              (QStringList{"material 2 1 m3 \u2192 t", "Material 10 3 m3 \u2192 t"}));
    {
        // Everything of the side is in the curve: the dialog opens with nothing.
        const test::ModalAnswerer answer = AnswerSelection(offered, {});
        widget.GetSourcePanel().GetAddAction().trigger();
    }
    // The list still held "material 2" from the first dialog, so finding it empty shows that the
    // second dialog did open and had nothing to offer.
    EXPECT_TRUE(offered.isEmpty());
    {
        const test::ModalAnswerer answer = AnswerSelection(offered, {});
        widget.GetDestinationPanel().GetAddAction().trigger();
    }
    EXPECT_EQ(offered, QStringList{"Fill"});

    // The chart takes any material the chart lacks.
    ChartMaterialsWidget chart(*m_chart, nullptr);
    {
        const test::ModalAnswerer answer = AnswerSelection(offered, {"Crusher", "Idle"});
        chart.GetAddAction().trigger();
    }
    // Six is the number of materials the fixture creates: unlike a side of the mass curve, the
    // chart ignores the mass usage.
    EXPECT_EQ(offered.size(), 6);
    Spin();
    EXPECT_EQ(MaterialRows(chart.GetTable()), (QStringList{"Crusher 1 t \u2192 t", "Idle 1 t \u2192 t"}));
    transaction.Commit(QStringLiteral("edit"));
}

TEST_F(ChartPanelsTest, RemoveAndCoefficientEditsChangeTheOwnerAtOnce)
{
    InTransaction([this] {
        for (Material* material : {m_cut10, m_cut2, m_idle}) {
            m_chart->SetMaterialCoefficient(material, 2.0);
        }
    });
    ChartMaterialsWidget widget(*m_chart, nullptr);
    Spin();
    MaterialCoefficientsTable& table = widget.GetTable();
    ASSERT_EQ(MaterialRows(table).size(), 3);

    Transaction transaction = StartTransaction(TransactionFlags::None);
    NumberItem typed;
    typed.value = 0.25;
    // The rows sort as Idle, material 2, Material 10, so row 2 is m_cut10. The chart must hold the
    // new value before the transaction is committed.
    test::Edit(table, 2, MaterialCoefficientsTable::CoefficientColumn, QVariant::fromValue(typed));
    EXPECT_EQ(m_chart->materials.Get().at(m_cut10), 0.25);

    table.SelectRange(0, 0, 0, 0, true);
    EXPECT_TRUE(widget.GetRemoveAction().isEnabled());
    table.clearSelection();
    EXPECT_FALSE(widget.GetRemoveAction().isEnabled());
    // Selecting the coefficient cells of rows 0 and 1 is enough to remove both rows. Idle and
    // material 2 go, and Material 10 keeps its edited 0.25.
    table.SelectRange(0, 1, 1, 1, true);
    widget.GetRemoveAction().trigger();
    Spin();
    EXPECT_EQ(m_chart->materials.Get().size(), 1U);
    EXPECT_EQ(MaterialRows(table), QStringList{"Material 10 0.25 m3 \u2192 t"});
    transaction.Commit(QStringLiteral("edit"));
}

// An empty location list means no restriction, and the page says so in a single placeholder row of
// a disabled table. The test goes from empty to two entries, down to one and back to empty, so the
// placeholder is checked at the start and again after everything was removed.
TEST_F(ChartPanelsTest, WithoutLocationsTheLocationsPageSaysThatAllCount)
{
    domain::Location* road = nullptr;
    domain::Location* branch = nullptr;
    InTransaction([&] {
        road = &domain::test::Create<domain::Location>(Project());
        road->SetName("Road 10");
        auto& ramp = domain::test::Create<domain::Location>(Project());
        ramp.SetName("road 9");
        // Branch is created under road instead of the project, so it must be missing from both
        // lists offered below.
        branch = &domain::test::Create<domain::Location>(static_cast<domain::Object&>(*road));
        branch->SetName("Branch");
        auto& polygon = domain::test::Create<presentation::Polygon>(
            presentation::Polygon::Points{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}, *GetSettings()->mapViewSettings.Get());
        polygon.SetName("Pit area");
    });
    ChartLocationsWidget widget(*m_chart, nullptr);
    Spin();
    const auto expectEmpty = [&widget] {
        ChartLocationsWidget::Impl& table = widget.GetTable();
        ASSERT_EQ(table.GetRowCount(), 1);
        EXPECT_EQ(table.GetData(0, 0).toString(), QStringLiteral("No locations selected. All locations will be included."));
        EXPECT_FALSE(table.GetData(0, 0, Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_FALSE(table.isEnabled());
        EXPECT_FALSE(widget.GetRemoveAllAction().isEnabled());
    };
    expectEmpty();

    Transaction transaction = StartTransaction(TransactionFlags::None);
    QStringList offered;
    {
        // Top-level locations and the map's polygons; no child location.
        const test::ModalAnswerer answer = AnswerSelection(offered, {"Road 10", "Pit area"});
        widget.GetAddAction().trigger();
    }
    EXPECT_EQ(offered, (QStringList{"Pit area", "road 9", "Road 10"}));
    Spin();
    EXPECT_EQ(ObjectRows(widget.GetTable()), (QStringList{"Pit area", "Road 10"}));
    EXPECT_TRUE(widget.GetTable().isEnabled());
    EXPECT_TRUE(widget.GetRemoveAllAction().isEnabled());
    {
        const test::ModalAnswerer answer = AnswerSelection(offered, {});
        widget.GetAddAction().trigger();
    }
    // Pit area and Road 10 are already in the chart, which leaves road 9 as the remaining
    // candidate.
    EXPECT_EQ(offered, QStringList{"road 9"});

    // Row 1 is Road 10, because the rows are sorted by name.
    widget.GetTable().SelectRange(1, 0, 1, 0, true);
    widget.GetRemoveAction().trigger();
    Spin();
    EXPECT_EQ(ObjectRows(widget.GetTable()), QStringList{"Pit area"});

    widget.GetRemoveAllAction().trigger();
    Spin();
    EXPECT_TRUE(m_chart->locations.Get().empty());
    expectEmpty();
    transaction.Commit(QStringLiteral("edit"));
}

}  // namespace
}  // namespace mw::gui
