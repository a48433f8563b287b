/*
 * Checks the panel that edits the conversion links between one material and its partners,
 * including the materials refined from them. Tests create materials and links in transactions,
 * build the widget on one material and drive its mode buttons, toolbar actions and tree cells.
 * Dialogs open inside the triggering call, so their answerer is created beforehand and kept alive
 * until that call returns. The tree is compared as lines of text from Rows(), while the history
 * head tells whether something was committed.
 */
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/panels/materials/MaterialWidget.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "panels/SelectionAnswer.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

using domain::Material;
using test::AnswerSelection;

class MaterialWidgetTest : public test::GuiTest {
protected:
    // Drops settings stored under this key, so that state saved by an earlier widget cannot
    // influence the one under test.
    MaterialWidgetTest() { QSettings().remove(QStringLiteral("MaterialWidget")); }

    // Runs in a transaction of its own, so the material exists without links and with the unit m3
    // when the call returns. Tests that need another unit or links add them in a later
    // transaction.
    Material& MakeMaterial(const std::string& name)
    {
        Material* material = nullptr;
        InTransaction([&] {
            material = new Material(static_cast<domain::Object&>(Project()));
            material->NotifyCreated();
            material->name.Set(name);
            material->unit.Set("m3");
        });
        return *material;
    }

    // Matches the whole text, so "Add" does not find "Add refined". Gives null without a match,
    // and callers use the result directly.
    static QAction* FindAction(const MaterialWidget& widget, const QString& text)
    {
        for (QAction* action : widget.findChild<QToolBar*>()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }

    /// The rows of the tree as "name coefficient units", children indented.
    static QStringList Rows(const QTreeWidget& tree)
    {
        QStringList rows;
        // The lambda calls itself for the children, which needs a named std::function captured by
        // reference; an auto variable could not be used in its own initializer.
        const std::function<void(const QTreeWidgetItem&, const QString&)> add = [&](const QTreeWidgetItem& item,
                                                                                  const QString& indent) {
            for (int i = 0; i < item.childCount(); ++i) {
                const QTreeWidgetItem& child = *item.child(i);
                // The coefficient is read as a number and not as cell text; -99 stands in for a
                // missing one, so that an empty cell shows up in a comparison. Column 0 must hold
                // an object, since its name is read without a null check.
                const auto number = child.data(1, Qt::EditRole).value<NumberItem>();
                rows.append(indent + QString::fromStdString(ToObject(child.data(0, Qt::EditRole))->GetName()) + ' ' +
                            QLocale().toString(number.value.value_or(-99), 'g', 15) + ' ' + child.text(2));
                add(child, indent + "  ");
            }
        };
        // The invisible root is the parent of the top-level items, so partners get no indent and
        // their refined materials get two spaces.
        add(*tree.invisibleRootItem(), QString());
        return rows;
    }
};

TEST_F(MaterialWidgetTest, TheModeStartsFromTheMassUsage)
{
    Material& cut = MakeMaterial("Cut");
    Material& fill = MakeMaterial("Fill");
    Material& facility = MakeMaterial("Facility");
    Material& refined = MakeMaterial("Refined");
    Material& fresh = MakeMaterial("Fresh");
    // Cut only gives, Fill only receives, Facility receives and refines, Refined is what comes out
    // of the refining, and Fresh has no link at all.
    InTransaction([&] {
        fill.AddOrUpdateSource(cut, 1.0);
        facility.AddOrUpdateSource(cut, 1.0);
        facility.AddOrUpdateRefining(cut, refined, 1.0);
    });
    struct Case {
        Material* material;
        bool from;
    };
    // The widget starts in from-mode for the two receiving materials and in to-mode for the rest,
    // the unlinked one included.
    for (const Case& c : {Case{&cut, false}, Case{&fill, true}, Case{&facility, true}, Case{&refined, false},
                          Case{&fresh, false}}) {
        MaterialWidget widget(*c.material, nullptr);
        EXPECT_EQ(widget.GetFromButton()->isChecked(), c.from) << c.material->GetName();
        EXPECT_EQ(widget.GetToButton()->isChecked(), !c.from) << c.material->GetName();
    }
}

TEST_F(MaterialWidgetTest, RowsShowPartnersWithTheirRefinedMaterials)
{
    Material& cut = MakeMaterial("Cut");
    Material& facility = MakeMaterial("Facility");
    Material& sand = MakeMaterial("Sand");
    Material& gravel = MakeMaterial("Gravel");
    InTransaction([&] {
        // A unit other than m3 makes the right side of the arrow differ, so mixed-up units would
        // be noticed.
        gravel.unit.Set("t");
        facility.AddOrUpdateSource(cut, 0.25);
        facility.AddOrUpdateRefining(cut, sand, 2.0);
        facility.AddOrUpdateRefining(cut, gravel, 1.5);
    });
    MaterialWidget from(facility, nullptr);
    // Gravel comes before Sand although it was added later, so the children follow their names and
    // not the order of insertion.
    EXPECT_EQ(Rows(*from.GetTree()), QStringList({"Cut 0.25 m3 \u2192 m3", "  Gravel 1.5 m3 \u2192 t",
                                                  "  Sand 2 m3 \u2192 m3"}));
    MaterialWidget to(cut, nullptr);
    // Seen from the source, the partner is the facility, but the coefficients and the refined
    // children are the same.
    EXPECT_EQ(Rows(*to.GetTree()), QStringList({"Facility 0.25 m3 \u2192 m3", "  Gravel 1.5 m3 \u2192 t",
                                                "  Sand 2 m3 \u2192 m3"}));
}

TEST_F(MaterialWidgetTest, AddOffersTheMaterialsTheModeAllowsAndStartsAtOne)
{
    Material& self = MakeMaterial("Self");
    Material& cut = MakeMaterial("Cut");
    Material& fill = MakeMaterial("Fill");
    MakeMaterial("None");
    Material& linked = MakeMaterial("Linked");
    InTransaction([&] {
        fill.AddOrUpdateSource(cut, 1.0);
        self.AddOrUpdateDestination(linked, 1.0);
    });
    {
        // To-mode: no cut material, not itself, not its destinations.
        MaterialWidget widget(self, nullptr);
        QStringList offered;
        // Fills the list with the names the dialog offers and then picks "None", which is simply
        // the name of an unused material.
        auto answerer = AnswerSelection(offered, {"None"});
        FindAction(widget, "Add")->trigger();
        // Of the five materials, Self is the widget's own, Cut is a cut and Linked is already a
        // destination, which leaves Fill and None.
        EXPECT_EQ(offered, QStringList({"Fill", "None"}));
        EXPECT_EQ(History().GetHead().GetMessage(), "Add suitabilities");
        EXPECT_EQ(Rows(*widget.GetTree()), QStringList({"Linked 1 m3 \u2192 m3", "None 1 m3 \u2192 m3"}));
    }
    {
        // From-mode: only unused and cut materials that are no sources yet ("Self" now hauls
        // to "None", which makes it a cut and "None" a fill).
        MaterialWidget widget(fill, nullptr);
        QStringList offered;
        // Compares the address of the head snapshot, so a commit would be noticed whatever its
        // message.
        const serialization::Snapshot* head = &History().GetHead();
        auto answerer = AnswerSelection(offered, {});
        FindAction(widget, "Add")->trigger();
        // Cut is already a source, Linked and None receive from Self and so are fills, and Fill is
        // the widget's own material. Choosing nothing must then commit nothing.
        EXPECT_EQ(offered, QStringList({"Self"}));
        EXPECT_EQ(&History().GetHead(), head);
    }
}

TEST_F(MaterialWidgetTest, ARefusedCoefficientLeavesTheCellAsItWas)
{
    Material& cut = MakeMaterial("Cut");
    Material& fill = MakeMaterial("Fill");
    InTransaction([&] { fill.AddOrUpdateSource(cut, 0.5); });
    MaterialWidget widget(fill, nullptr);
    const serialization::Snapshot* head = &History().GetHead();
    QString text;
    // The refusal appears as a modal message box inside the edit, so it has to be closed from here
    // for the test to go on.
    test::ModalAnswerer answerer([&text](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            text = box->text();
            box->close();
            return true;
        }
        return false;
    });
    struct Case {
        double value;
        QString row;
        bool committed;
    };
    // The refused value must come first: the head is taken once before the loop, and after the
    // commit of 2.0 it would differ for any later case.
    for (const Case& c : {Case{-1.0, "Cut 0.5 m3 \u2192 m3", false}, Case{2.0, "Cut 2 m3 \u2192 m3", true}}) {
        NumberItem typed;
        typed.value = c.value;
        widget.GetTree()->topLevelItem(0)->setData(1, Qt::EditRole, QVariant::fromValue(typed));
        QApplication::processEvents();
        EXPECT_EQ(Rows(*widget.GetTree()), QStringList({c.row})) << c.value;
        EXPECT_EQ(&History().GetHead() != head, c.committed) << c.value;
    }
    EXPECT_EQ(fill.GetCoeffFrom(cut), 2.0);
    EXPECT_EQ(History().GetHead().GetMessage(), "Change: Coefficient");
}

TEST_F(MaterialWidgetTest, SwitchingTheModeAsksBeforeItRemovesTheLinks)
{
    Material& cut = MakeMaterial("Cut");
    Material& fill = MakeMaterial("Fill");
    Material& fresh = MakeMaterial("Fresh");
    InTransaction([&] { fill.AddOrUpdateSource(cut, 1.0); });
    {
        // Without links nothing is asked.
        test::ModalAnswerer answerer([](QWidget&) { return true; });
        MaterialWidget widget(fresh, nullptr);
        widget.GetFromButton()->click();
        QApplication::processEvents();
        EXPECT_EQ(answerer.answered, 0);
        EXPECT_TRUE(widget.GetFromButton()->isChecked());
    }
    // "No" has to come first because it keeps the link; after "Yes" there would be nothing left to
    // ask about.
    for (const bool yes : {false, true}) {
        MaterialWidget widget(fill, nullptr);
        QString text;
        test::ModalAnswerer answerer(test::ClickInMessageBox(QString(), yes ? "&Yes" : "&No", text));
        widget.GetToButton()->click();
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_EQ(text, "Changing mass usage will remove all existing suitabilities for this type. Proceed?");
        EXPECT_EQ(fill.HasConversions(), !yes);
        // After "No" the buttons must go back to from-mode, although the click had already chosen
        // the other one.
        EXPECT_EQ(widget.GetToButton()->isChecked(), yes);
        if (yes) {
            EXPECT_EQ(History().GetHead().GetMessage(), "Remove all suitabilities");
            EXPECT_TRUE(Rows(*widget.GetTree()).empty());
        } else {
            EXPECT_EQ(Rows(*widget.GetTree()).size(), 1);
        }
    }
}

TEST_F(MaterialWidgetTest, AddRefinedOffersUnusedAndCutMaterialsAndMakesAFacility)
{
    Material& cut = MakeMaterial("Cut");
    Material& fill = MakeMaterial("Fill");
    Material& sand = MakeMaterial("Sand");
    InTransaction([&] { fill.AddOrUpdateSource(cut, 1.0); });
    MaterialWidget widget(fill, nullptr);
    QTreeWidget& tree = *widget.GetTree();
    EXPECT_FALSE(FindAction(widget, "Add refined")->isEnabled());
    // A refined material belongs to a partner, so the action is enabled only once a partner row is
    // selected.
    tree.topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(FindAction(widget, "Add refined")->isEnabled());
    {
        QStringList offered;
        auto answerer = AnswerSelection(offered, {"Sand"});
        FindAction(widget, "Add refined")->trigger();
        // Unused and cut materials only: the fill itself is a fill.
        EXPECT_EQ(offered, QStringList({"Cut", "Sand"}));
    }
    EXPECT_EQ(History().GetHead().GetMessage(), "Add refined suitabilities");
    // One refined entry is enough to turn the fill into a facility, while its link to Cut stays.
    EXPECT_EQ(fill.GetMassUsage(), domain::MassUsage::Facility);
    EXPECT_TRUE(fill.IsRefinable(cut, sand));
    EXPECT_EQ(Rows(tree), QStringList({"Cut 1 m3 \u2192 m3", "  Sand 1 m3 \u2192 m3"}));
    {
        // The partner's refined materials are not offered again.
        tree.topLevelItem(0)->setSelected(true);
        QStringList offered;
        auto answerer = AnswerSelection(offered, {});
        FindAction(widget, "Add refined")->trigger();
        // Sand is now refined from this partner and drops out, while Cut remains on offer even
        // though it is the partner itself.
        EXPECT_EQ(offered, QStringList({"Cut"}));
    }
    // Removing the last refined entry makes it a fill again.
    tree.clearSelection();
    tree.topLevelItem(0)->child(0)->setSelected(true);
    FindAction(widget, "Remove")->trigger();
    EXPECT_EQ(History().GetHead().GetMessage(), "Remove suitabilities");
    EXPECT_EQ(fill.GetMassUsage(), domain::MassUsage::Fill);
    EXPECT_EQ(Rows(tree), QStringList({"Cut 1 m3 \u2192 m3"}));
}

}  // namespace
}  // namespace mw::gui
