/*
 * Checks the table of a material's units: its own unit in the first row, the stored conversions
 * after it and an empty row for a new name at the end. Typing a name adds, renames or removes a
 * conversion, and for related units it also settles the coefficient. The widget's edits need an
 * open transaction, so the editing tests hold one in place of the hosting dialog and never commit
 * it. Results are compared with the material's unit and its whole conversion map.
 */
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/panels/materials/UnitsWidget.h"
#include "panels/PanelTableTest.h"

namespace mw::gui {
namespace {

using Conversions = domain::Material::UnitConversions;
using test::Edit;
using test::Spin;

/// The text that the unit delegate paints for a cell.
class ShownText : public UnitItemDelegate {
public:
    // Deriving from the delegate gives access to initStyleOption, which is protected in Qt, so the
    // painted text can be had without painting.
    QString Of(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option.text;
    }
};

class UnitsWidgetTest : public test::GuiTest {
protected:
    /// The material's edits run in the transaction that the hosting dialog keeps open.
    domain::Material& MakeMaterial(const std::string& unit, const Conversions& conversions)
    {
        domain::Material* material = nullptr;
        InTransaction([&] {
            material = domain::AnnounceCreated(new domain::Material(Project()));
            material->unit.Set(unit);
            material->unitConversions.Set(conversions);
        });
        return *material;
    }
    // Stops before the last row, so the empty row is never found, and gives -1 without a match. It
    // compares the stored name, "m3", not the painted "m3 (cubic meter)".
    static int FindRow(const UnitsWidget& table, const QString& name)
    {
        for (int row = 0; row + 1 < table.GetRowCount(); ++row) {
            if (table.GetData(row, 0).toString() == name) {
                return row;
            }
        }
        return -1;
    }
    // A missing coefficient reads as -1, which no test expects.
    static double Coefficient(const UnitsWidget& table, int row)
    {
        return table.GetValue<NumberItem>(row, 1, {}).value.value_or(-1.0);
    }
    static QString Shown(const UnitsWidget& table, int row)
    {
        return ShownText().Of(table.GetModel().index(row, 0));
    }
};

TEST_F(UnitsWidgetTest, TheMaterialsOwnUnitComesFirstInBoldWithAFixedCoefficient)
{
    domain::Material& material = MakeMaterial("m3", {});
    UnitsWidget table(material, nullptr);
    Spin();
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetModel().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Coefficient (→ m3)"));
    EXPECT_EQ(table.GetData(0, 0).toString(), QStringLiteral("m3"));
    EXPECT_EQ(Shown(table, 0), QStringLiteral("m3 (cubic meter)"));
    EXPECT_TRUE(table.IsBold(0, 0));
    // The own unit converts to itself, so its factor is 1 and cannot be changed.
    EXPECT_EQ(Coefficient(table, 0), 1.0);
    EXPECT_FALSE(table.IsEnabled(0, 1));
    EXPECT_FALSE(table.IsEditable(0, 1));
    // A new unit is named first: the empty row's coefficient cannot be edited.
    EXPECT_TRUE(table.IsEditable(1, 0));
    EXPECT_FALSE(table.IsEditable(1, 1));
    domain::Material& none = MakeMaterial("", {{"bag", 2.0}});
    UnitsWidget unnamed(none, nullptr);
    Spin();
    // A material without a unit still has its own row, here painted as "(None)", followed by "bag"
    // and the empty row.
    ASSERT_EQ(unnamed.GetRowCount(), 3);
    // Nothing to convert to: the header names no target.
    EXPECT_EQ(unnamed.GetModel().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Coefficient"));
    EXPECT_EQ(Shown(unnamed, 0), QStringLiteral("(None)"));
    EXPECT_EQ(Shown(unnamed, 1), QStringLiteral("bag"));
    EXPECT_FALSE(unnamed.IsBold(1, 0));
    EXPECT_TRUE(unnamed.IsEditable(1, 1));
}

TEST_F(UnitsWidgetTest, NamesFollowTheConversionRules)
{
    struct Case {
        const char* name;
        std::string unit;
        Conversions before;
        /// The row edited; empty: the empty last row.
        QString row;
        QString typed;
        std::string unitAfter;
        Conversions after;
        /// A stored unit and whether its coefficient is free afterwards.
        QString shown;
        bool free;
    };
    // With 1 t = 1.5 m3, typing kg gives 1.5 / 1000 = 0.0015. Of the two mass units, kg then is
    // the free one and t follows it. A unit related to the own one, such as cm to m, gets a fixed
    // ratio. Changing the own unit to t drops the stored t but leaves bag at 3. Typing a name that
    // is already stored changes nothing, while an empty name or the own unit's name removes the
    // row.
    const Case cases[] = {
        {"another dimension", "m3", {}, {}, "t", "m3", {{"t", 1.0}}, "t", true},
        {"derived from a stored unit", "m3", {{"t", 1.5}}, {}, "kg", "m3", {{"kg", 0.0015}, {"t", 1.5}}, "t", false},
        {"the first stored mass unit is free", "m3", {{"t", 1.5}}, {}, "kg", "m3", {{"kg", 0.0015}, {"t", 1.5}},
         "kg", true},
        {"a known ratio", "m", {}, {}, "cm", "m", {{"cm", 0.01}}, "cm", false},
        {"renaming the own unit", "m3", {{"t", 2.0}, {"bag", 3.0}}, "m3", "t", "t", {{"bag", 3.0}}, "bag", true},
        {"a name that is stored already", "m3", {{"bag", 2.0}, {"box", 3.0}}, "bag", "box", "m3",
         {{"bag", 2.0}, {"box", 3.0}}, "bag", true},
        {"renaming keeps the coefficient", "m3", {{"bag", 2.0}}, "bag", "sack", "m3", {{"sack", 2.0}}, "sack", true},
        {"an empty name", "m3", {{"bag", 2.0}}, "bag", "", "m3", {}, {}, false},
        {"the own unit's name", "m3", {{"bag", 2.0}}, "bag", "m3", "m3", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        domain::Material& material = MakeMaterial(c.unit, c.before);
        UnitsWidget table(material, nullptr);
        Spin();
        const int row = c.row.isEmpty() ? table.GetRowCount() - 1 : FindRow(table, c.row);
        ASSERT_GE(row, 0);
        // Declared after the table, so it ends first in each round and drops the edit uncommitted.
        Transaction dialog = StartTransaction(TransactionFlags::None);
        Edit(table, row, 0, c.typed);
        EXPECT_EQ(material.unit(), c.unitAfter);
        EXPECT_EQ(material.unitConversions(), c.after);
        EXPECT_EQ(table.GetModel().headerData(1, Qt::Horizontal).toString(),
                  QStringLiteral("Coefficient (→ %1)").arg(QString::fromStdString(c.unitAfter)));
        // One row per conversion, plus the own unit and the empty row: two conversions make four
        // rows.
        EXPECT_EQ(table.GetRowCount(), static_cast<int>(c.after.size()) + 2);
        if (!c.shown.isEmpty()) {
            const int shown = FindRow(table, c.shown);
            ASSERT_GE(shown, 0);
            // The unit looked up must be in the expected map, since at() throws for an unknown
            // key.
            EXPECT_EQ(Coefficient(table, shown), c.after.at(c.shown.toStdString()));
            EXPECT_EQ(table.IsEditable(shown, 1), c.free);
            EXPECT_EQ(table.IsEnabled(shown, 1), c.free);
        }
    }
}

TEST_F(UnitsWidgetTest, CoefficientsAndDeletionsChangeTheStoredConversionsOnly)
{
    domain::Material& material = MakeMaterial("m3", {{"bag", 2.0}, {"box", 3.0}});
    UnitsWidget table(material, nullptr);
    Spin();
    Transaction dialog = StartTransaction(TransactionFlags::None);
    Edit(table, FindRow(table, "bag"), 1, 4.5);
    EXPECT_EQ(material.unitConversions(), (Conversions{{"bag", 4.5}, {"box", 3.0}}));
    EXPECT_EQ(Coefficient(table, FindRow(table, "bag")), 4.5);
    // The own unit's row and the empty row hold no stored conversion.
    test::DeleteCells(table, {{FindRow(table, "box"), 0}, {FindRow(table, "m3"), 0}, {table.GetRowCount() - 1, 0}});
    EXPECT_EQ(material.unitConversions(), (Conversions{{"bag", 4.5}}));
    EXPECT_EQ(material.unit(), "m3");
    // The own unit, the remaining "bag" and the empty row.
    EXPECT_EQ(table.GetRowCount(), 3);
}

TEST_F(UnitsWidgetTest, CancellingTheDialogsTransactionUndoesTheEdits)
{
    domain::Material& material = MakeMaterial("m3", {{"bag", 2.0}});
    UnitsWidget table(material, nullptr);
    Spin();
    {
        // Leaves the block without Commit(), which is how a cancelled dialog ends.
        Transaction dialog = StartTransaction(TransactionFlags::None);
        Edit(table, table.GetRowCount() - 1, 0, QStringLiteral("t"));
        Edit(table, FindRow(table, "m3"), 0, QStringLiteral("yd3"));
        // Makes sure the edits did reach the material, as the checks after the block would also
        // hold if nothing had been edited.
        ASSERT_EQ(material.unit(), "yd3");
    }
    EXPECT_EQ(material.unit(), "m3");
    EXPECT_EQ(material.unitConversions(), (Conversions{{"bag", 2.0}}));
}

}  // namespace
}  // namespace mw::gui
