/*
 * Checks the table and toolbar with which a task's hauls to and from partner tasks are allowed or
 * blocked. The fixture builds a small project of materials, roads and tasks in one transaction; a
 * test then makes a widget or table on one task, has it build its rows, and compares the rows as
 * text and the task's set of exceptions. The tests call Update before reading rows and again after
 * a change made outside the widget, while edits through the table or the toolbar actions show up
 * without it.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "HaulPanelTest.h"
#include "domain/locations/HaulChecker.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/hauls/AllowedHaulsWidget.h"
#include "panels/PanelTableTest.h"

namespace mw::gui {
namespace {

using RowTexts = std::vector<std::string>;
using domain::HaulStatus;

/// A cut of sand on road A with fills of two materials that take sand, on A (routable) and
/// on road B (no intersection, so no route), and a third material that takes nothing.
class AllowedHaulsWidgetTest : public test::HaulPanelTest {
protected:
    // The fills are made out of their natural order (Fill 10, fill 2, Fill 1) and in mixed case,
    // so a sorted table cannot come from creation order or from a plain text comparison. Measured
    // from the cut's end at 100, their starts at 300, 500 and 900 give 200, 400 and 800 m. Moving
    // a station here changes the texts the tests expect.
    AllowedHaulsWidgetTest()
    {
        InTransaction([this] {
            Project().lengthUnit.Set("m");
            sand = NewMaterial("sand");
            fill = NewMaterial("fill");
            fill->AddOrUpdateSource(*sand, 1.0);
            clay = NewMaterial("clay");
            clay->AddOrUpdateSource(*sand, 1.0);
            loam = NewMaterial("loam");
            loam->AddOrUpdateSource(*NewMaterial("rock"), 1.0);
            roadA = NewLocation("A");
            roadB = NewLocation("B");
            cut = &NewTask("cut", *sand, *roadA, 0, 100);
            fill10 = &NewTask("Fill 10", *fill, *roadA, 300, 400);
            fill2 = &NewTask("fill 2", *fill, *roadA, 500, 600);
            fill1 = &NewTask("Fill 1", *fill, *roadA, 900, 1000);
            fillFar = &NewTask("fill far", *fill, *roadB, 0, 100);
            // Clay is on offer nowhere: one partner has no route, the other is too far for itself.
            NewTask("clay far", *clay, *roadB, 100, 200);
            NewTask("clay near", *clay, *roadA, 200, 300).maximumHaulDistance.Set(10.0);
            NewTask("loam", *loam, *roadA, 100, 200);
        });
    }

    /// Each row as "material | task | allowed | distance"; partner rows indented.
    static RowTexts ReadRows(const CherryTable& table)
    {
        // Column 0 holds a HierarchyItem and column 2 a bool or nothing; columns 1 and 3 are read
        // through the model's display role, as the user sees them. A material row has no box, so
        // its third field stays empty.
        RowTexts rows;
        for (int row = 0; row < table.GetRowCount(); ++row) {
            const QVariant material = table.GetData(row, 0);
            const QVariant allowed = table.GetData(row, 2);
            // The material text is empty on partner rows, so such a row starts with three spaces:
            // two from here and one from the separator.
            std::string text = table.GetRowLevel(row) > 0 ? "  " : "";
            text += material.value<HierarchyItem>().text.toStdString();
            text += " | " + table.GetModel().index(row, 1).data(Qt::DisplayRole).toString().toStdString();
            text += " | " + std::string(allowed.isValid() ? (allowed.toBool() ? "on" : "off") : "");
            text += " | " + table.GetModel().index(row, 3).data(Qt::DisplayRole).toString().toStdString();
            rows.push_back(text);
        }
        return rows;
    }

    domain::Material* NewMaterial(const std::string& name) { return HaulPanelTest::NewMaterial(name, "m3"); }
    domain::Task& NewTask(const std::string& name, const domain::Material& material, domain::Location& location,
                          double from, double to)
    {
        return HaulPanelTest::NewTask(name, material, location, from, to, 100);
    }

    // Set in the constructor and not deleted by the fixture. The tests compare them by address
    // with the members of the offered and exception sets.
    domain::Material* sand = nullptr;
    domain::Material* fill = nullptr;
    domain::Material* clay = nullptr;
    domain::Material* loam = nullptr;
    domain::Location* roadA = nullptr;
    domain::Location* roadB = nullptr;
    domain::Task* cut = nullptr;
    domain::Task* fill1 = nullptr;
    domain::Task* fill2 = nullptr;
    domain::Task* fill10 = nullptr;
    domain::Task* fillFar = nullptr;
};

TEST_F(AllowedHaulsWidgetTest, ACutListsItsRoutablePartnersByMaterialInNaturalOrder)
{
    AllowedHaulsWidget widget(*cut, nullptr);
    widget.Update();
    const CherryTable& table = *widget.GetTable();
    // Distances between the tasks' near ends along road A; clay has no partner on offer, loam
    // takes no sand, and the fill on road B has no route.
    EXPECT_EQ(ReadRows(table), (RowTexts{"fill |  |  | ", "   | Fill 1 | on | 800 m", "   | fill 2 | on | 400 m",
                                     "   | Fill 10 | on | 200 m"}));
    EXPECT_EQ(table.GetOffered(), (CherryTable::TaskSet{fill1, fill2, fill10}));
    // The groups keep what failed, under every material tried.
    EXPECT_EQ(table.GetGroups().at(clay).size(), 2U);
    // at throws for a missing key, so this also checks that loam was tried and got an entry,
    // although no task matched.
    EXPECT_TRUE(table.GetGroups().at(loam).empty());
    EXPECT_EQ(table.GetGroups().at(fill).at(fillFar).status, HaulStatus::NoRoute);
    // Only the boxes are the user's to change.
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(table.IsEditable(1, column), column == 2) << column;
    }
    EXPECT_TRUE(table.isEnabled());
    EXPECT_TRUE(widget.GetToolBar()->isEnabled());
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        widget.resize(560, 260);
        widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("allowed-hauls.png")));
    }
}

TEST_F(AllowedHaulsWidgetTest, ABoxEditsTheTasksExceptionsInTheDialogsTransactionOnly)
{
    const QString before = Doc().GetUndoText();
    {
        ObjectDialog dialog(*cut, nullptr);
        auto* widget = dialog.findChild<AllowedHaulsWidget*>();
        ASSERT_NE(widget, nullptr);
        dialog.GetTabWidget()->setCurrentWidget(widget);
        test::Spin();
        // Taken again with the dialog open, since its transaction may already show in the undo
        // text; the edits below are measured against this one.
        const QString opened = Doc().GetUndoText();
        CherryTable& table = *widget->GetTable();
        ASSERT_EQ(ReadRows(table).at(2), "   | fill 2 | on | 400 m");
        // Row 2 is fill 2: the material heading is row 0 and the partners follow as Fill 1, fill
        // 2, Fill 10. Column 2 is the box.
        test::Edit(table, 2, 2, false);
        EXPECT_FALSE(cut->IsHaulAllowed(fill2));
        EXPECT_TRUE(cut->IsHaulAllowed(fill1));
        // The block is kept on the task whose dialog is open and is not mirrored on the partner.
        EXPECT_TRUE(fill2->haulExceptions().empty());
        // No step of its own, and the rebuild shows the box as it is now.
        EXPECT_EQ(Doc().GetUndoText(), opened);
        EXPECT_EQ(ReadRows(table).at(2), "   | fill 2 | off | 400 m");
        test::Edit(table, 2, 2, true);
        EXPECT_TRUE(cut->IsHaulAllowed(fill2));
        // Leaves one block standing: with every box ticked again, the rollback checked after the
        // dialog closes would have nothing to take back.
        test::Edit(table, 3, 2, false);
        EXPECT_FALSE(cut->IsHaulAllowed(fill10));
    }
    // Closed without OK: the dialog's transaction takes the change back.
    EXPECT_TRUE(cut->haulExceptions().empty());
    EXPECT_EQ(Doc().GetUndoText(), before);
}

TEST_F(AllowedHaulsWidgetTest, DenyAllBlocksEveryPartnerOnOfferAndKeepsOtherBlocksAllowAllClearsThem)
{
    // A block of a partner that has no route now must outlive Deny all.
    InTransaction([this] { cut->SetHaulAllowed(fillFar, false); });
    AllowedHaulsWidget widget(*cut, nullptr);
    widget.Update();
    // Deny all adds the partners on offer to the set already there: {fillFar} becomes {fill1,
    // fill2, fill10, fillFar}. Replacing the set would lose the block on fillFar, which no row
    // shows.
    widget.GetDenyAllAction()->trigger();
    EXPECT_EQ(cut->haulExceptions(), (domain::Task::TaskExceptionSet{fill1, fill2, fill10, fillFar}));
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Deny all hauls"));
    EXPECT_EQ(ReadRows(*widget.GetTable()), (RowTexts{"fill |  |  | ", "   | Fill 1 | off | 800 m",
                                                  "   | fill 2 | off | 400 m", "   | Fill 10 | off | 200 m"}));

    // Allow all empties the whole set, including the block on fillFar that has no row. It is one
    // undo step, so the Undo below brings the four entries back together.
    widget.GetAllowAllAction()->trigger();
    EXPECT_TRUE(cut->haulExceptions().empty());
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Allow all hauls"));
    EXPECT_EQ(ReadRows(*widget.GetTable()).at(1), "   | Fill 1 | on | 800 m");
    Doc().Undo();
    EXPECT_EQ(cut->haulExceptions(), (domain::Task::TaskExceptionSet{fill1, fill2, fill10, fillFar}));
}

TEST_F(AllowedHaulsWidgetTest, WithoutAnyPartnerDenyAllStoresOnlyTheBlocksThereAre)
{
    domain::Task* lone = nullptr;
    InTransaction([&] { lone = &NewTask("lone", *sand, *NewLocation("C"), 300, 400); });
    AllowedHaulsWidget widget(*lone, nullptr);
    widget.Update();
    // Road C joins no other road: nothing on offer, no rows.
    EXPECT_EQ(widget.GetTable()->GetRowCount(), 0);
    // The action still runs with nothing on offer; it must leave the set empty and not store the
    // partners that have no route.
    widget.GetDenyAllAction()->trigger();
    EXPECT_TRUE(lone->haulExceptions().empty());
}

// One run of the facility test. The name becomes part of the test's name, so it must be unique and
// free of spaces.
struct FacilityCase {
    const char* name;
    /// Where the tight limit sits: on the second plant task, or on its material.
    bool onTask;
    HaulStatus expected;
};

class AllowedHaulsFacility : public AllowedHaulsWidgetTest, public ::testing::WithParamInterface<FacilityCase> {};

TEST_P(AllowedHaulsFacility, IsTriedBothWaysAndTheBetterResultStays)
{
    // Two plants that each take the other's product, 400 m apart.
    domain::Task* plant = nullptr;
    domain::Task* mill = nullptr;
    domain::Material* millMaterial = nullptr;
    InTransaction([&] {
        domain::Material* crushed = NewMaterial("crushed");
        domain::Material* gravel = NewMaterial("gravel");
        domain::Material* plantMaterial = NewMaterial("plant");
        millMaterial = NewMaterial("mill");
        // The plant takes gravel and yields crushed, the mill takes crushed and yields gravel, so
        // either can be the source or the destination of the other.
        plantMaterial->AddOrUpdateSource(*gravel, 1.0);
        plantMaterial->AddOrUpdateRefining(*gravel, *crushed, 1.0);
        millMaterial->AddOrUpdateSource(*crushed, 1.0);
        millMaterial->AddOrUpdateRefining(*crushed, *gravel, 1.0);
        plant = &NewTask("plant", *plantMaterial, *roadA, 1100, 1200);
        mill = &NewTask("mill", *millMaterial, *roadA, 1500, 1600);
        // The mill's own limit works as a source limit (11) one way and as a destination
        // limit (12) the other; its material's limit only where it receives.
        if (GetParam().onTask) {
            // Both directions fail here: the mill as source gives 11, the mill as destination
            // gives 12, and the greater code stays, which is DestinationMaxDistanceExceeded.
            mill->maximumHaulDistance.Set(10.0);
        } else {
            // Here plant to mill fails, as the mill receives, while mill to plant passes; the
            // passing result must win over the failure.
            millMaterial->maximumHaulDistance.Set(10.0);
        }
    });
    ASSERT_EQ(plant->GetMaterial()->GetMassUsage(), domain::MassUsage::Facility);
    ASSERT_EQ(millMaterial->GetMassUsage(), domain::MassUsage::Facility);
    // From either end, whichever pass comes first.
    for (domain::Task* task : {plant, mill}) {
        domain::Task* partner = task == plant ? mill : plant;
        // The table is used without its widget; MakeTasks alone fills the groups and the offered
        // set read here.
        CherryTable table(*task, nullptr);
        table.MakeTasks();
        const CherryTable::Group& group = table.GetGroups().at(partner->GetMaterial());
        ASSERT_EQ(group.count(partner), 1U) << task->name();
        EXPECT_EQ(group.at(partner).status, GetParam().expected) << task->name();
        EXPECT_EQ(table.GetOffered().count(partner), GetParam().expected == HaulStatus::Ok ? 1U : 0U)
            << task->name();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, AllowedHaulsFacility,
    ::testing::Values(FacilityCase{"TaskLimitFailsBothWaysGreaterCodeStays", true,
                                   HaulStatus::DestinationMaxDistanceExceeded},
                      FacilityCase{"MaterialLimitFailsOneWayOkWins", false, HaulStatus::Ok}),
    [](const ::testing::TestParamInfo<FacilityCase>& caseInfo) { return std::string(caseInfo.param.name); });

struct StatusCase {
    const char* name;
    QString text;
};

class AllowedHaulsStatus : public AllowedHaulsWidgetTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(AllowedHaulsStatus, OfATaskThatTakesNoHaulIsOneDisabledRow)
{
    const std::string name = GetParam().name;
    domain::Task* task = nullptr;
    InTransaction([&] {
        // The cases are built before the fixture has made a project, so they carry a name and the
        // task is made here by that name.
        if (name == "SumTask") {
            task = cut;
            auto* child = new domain::Task(*cut);
            child->NotifyCreated();
        } else if (name == "NoLocation") {
            task = &NewTask("nowhere", *sand, *roadA, 0, 10);
            // The task is made on a real road and then moved: the root location counts as having
            // no location.
            task->location.Set(Project().rootLocation());
        } else {
            // The new material has no source and no other material takes it, so no mass usage can
            // be worked out for it.
            task = &NewTask("odd", *NewMaterial("unlinked"), *roadA, 0, 10);
        }
    });
    AllowedHaulsWidget widget(*task, nullptr);
    widget.Update();
    const CherryTable& table = *widget.GetTable();
    ASSERT_EQ(table.GetRowCount(), 1);
    EXPECT_EQ(table.GetData(0, 0).toString(), GetParam().text);
    EXPECT_EQ(table.columnSpan(0, 0), 5);
    EXPECT_FALSE(table.isEnabled());
    EXPECT_FALSE(widget.GetToolBar()->isEnabled());
    EXPECT_FALSE(table.showGrid());
    // The cases would write to the same file, so one of them is chosen for the picture.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty() && name == "SumTask") {
        widget.resize(560, 160);
        widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("allowed-hauls-sum.png")));
    }
}

INSTANTIATE_TEST_SUITE_P(Tasks, AllowedHaulsStatus,
                         ::testing::Values(StatusCase{"SumTask", QStringLiteral("Task is a sum task")},
                                           StatusCase{"NoLocation", QStringLiteral("Task has no location")},
                                           StatusCase{"NoMassUsage", QStringLiteral("Invalid mass usage")}),
                         [](const ::testing::TestParamInfo<StatusCase>& caseInfo) { return std::string(caseInfo.param.name); });

// Takes one widget through block and release. The second Update has to reverse what the status row
// did: the span across the columns, the disabled state and the plain text in column 0.
TEST_F(AllowedHaulsWidgetTest, ATaskThatCanHaulAgainGetsItsRowsBack)
{
    // The status row turns the first column into text; the next rebuild makes it a tree again.
    InTransaction([this] { cut->haulConstraint.Set(domain::TaskHaulConstraint::Prevent); });
    AllowedHaulsWidget widget(*cut, nullptr);
    widget.Update();
    ASSERT_EQ(widget.GetTable()->GetData(0, 0).toString(), QStringLiteral("Blocked by task haul priority"));
    InTransaction([this] { cut->haulConstraint.Set(domain::TaskHaulConstraint::None); });
    widget.Update();
    EXPECT_TRUE(widget.GetTable()->isEnabled());
    EXPECT_EQ(widget.GetTable()->columnSpan(0, 0), 1);
    EXPECT_EQ(ReadRows(*widget.GetTable()).at(1), "   | Fill 1 | on | 800 m");
}

}  // namespace
}  // namespace mw::gui
