/*
 * Checks the status text that a view builds for its selection, and which task commands that
 * selection enables. The fixture registers plain actions under the command ids and builds a small
 * project. The tests either ask MakeStatusInfo directly or make the view current in the main
 * window, set a selection, and read back the window's text and the actions' states. The window and
 * the two managers are reached from outside the fixture, so its destructor has to take back what
 * was registered there.
 */
#include <memory>
#include <vector>

#include <QAction>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestView.h"
#include "domain/TaskTestUtils.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/GanttViewSettings.h"

namespace mw::gui {
namespace {

using domain::Haul;
using domain::Location;
using domain::Material;
using domain::Task;
using domain::test::Create;
using test::TestView;

/// Two cuts of earth (100 and 50 m3) and a fill of sand, which takes earth, at one road;
/// a haul moves 40 m3 of earth from the first cut to the fill over 250 m.
class SelectionStatusTest : public test::GuiTest {
protected:
    SelectionStatusTest() : view(presentation::GanttViewSettings::GetStaticClassId())
    {
        for (const char* id :
             {"SplitTasksByStation", "SplitTasksInIntervals", "SplitTasksByPercentage", "MergeTasks", "ChainTasks",
              "DeleteHauls", "Copy", "Cut", "Paste", "Duplicate", "Delete", "Rename"}) {
            auto action = std::make_unique<QAction>(QString::fromLatin1(id));
            // The manager gets a bare pointer, so this has to come before the move that empties
            // the local owner.
            ActionManager::GetInstance()->Register(QString::fromLatin1(id), action.get(), QStringLiteral("Global"));
            actions.push_back(std::move(action));
        }
        ContextManager::Instance().AddContext(QStringLiteral("SelectionStatusTest"));
        // No decimals, so the expected texts read 150 and not a longer form.
        SetProjectSetting("decimalPlaces", 0);
        InTransaction([&] {
            Project().lengthUnit.Set("m");
            road = &Create<Location>(Project());
            road->SetName("Road");
            road->SetCenterlinePoint(0.0, 0.0, 0.0);
            road->SetCenterlinePoint(1000.0, 0.0, 0.0);
            earth = &Create<Material>(Project());
            earth->SetName("Earth");
            earth->SetUnit("m3");
            sand = &Create<Material>(Project());
            sand->SetName("Sand");
            sand->SetUnit("t");
            // Lets the sand fill take the earth that the haul below brings.
            sand->AddOrUpdateSource(*earth, 1.0);
            cut1 = &Create<Task>(*Project().rootTask(), earth, road, 0.0, 100.0, 100.0);
            cut2 = &Create<Task>(*Project().rootTask(), earth, road, 100.0, 200.0, 50.0);
            fill = &Create<Task>(*Project().rootTask(), sand, road, 500.0, 600.0, 80.0);
            // The distance of 250 is handed in and not derived from the stations: the middles, 50
            // and 550, lie 500 apart.
            haul = &Create<Haul>(*cut1, 0.0, 50.0, 100.0, *fill, 500.0, 550.0, 600.0, 40.0, *earth, nullptr, 250.0,
                                 domain::Route{}, date::Date(), date::Date(), false);
        });
    }
    ~SelectionStatusTest() override
    {
        // The view and the actions are members and are destroyed after this body, so the window
        // and the manager have to let go of them first.
        Window().SetCurrentView(nullptr);
        ContextManager::Instance().RemoveContext(QStringLiteral("SelectionStatusTest"));
        ActionManager::GetInstance()->Clear();
    }

    // The id must be one that the constructor registers, since the action found is used directly.
    bool IsEnabled(const char* id) const
    {
        return ActionManager::GetInstance()->GetAction(QString::fromLatin1(id))->isEnabled();
    }
    QString Status() { return Window().GetStatusText(); }

    TestView view;
    // Owns the actions that the manager knows by pointer.
    std::vector<std::unique_ptr<QAction>> actions;
    Location* road = nullptr;
    Material* earth = nullptr;
    Material* sand = nullptr;
    Task* cut1 = nullptr;
    Task* cut2 = nullptr;
    Task* fill = nullptr;
    Haul* haul = nullptr;
};

TEST_F(SelectionStatusTest, TheSummaryAddsCutsFillsAndHaulsPerUnit)
{
    struct Case {
        ObjectSet objects;
        const char* expected;
    };
    // The percentage is the hauled share of the selected quantity: 40 of 150 is 26.7, shown as
    // 27%, 40 of the first cut's 100 is 40%, and 40 of the fill's 80 is 50%. The road raises the
    // count but adds no quantity.
    const std::vector<Case> cases = {
        {{}, "Count: 0"},
        {{cut1, cut2, haul}, "Count: 3\tCut: 150 m3 (27%)\tHauls: 40 m3\tDistance: 250 m (m3)"},
        {{cut1, fill, road}, "Count: 3\tCut: 100 m3 (40%)\tFill: 80 t (50%)"},
        {{haul}, "Count: 1\tHauls: 40 m3\tDistance: 250 m (m3)"},
        {{cut2, fill}, "Count: 2\tCut: 50 m3 (0%)\tFill: 80 t (50%)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.MakeStatusInfo(c.objects), QString::fromUtf8(c.expected));
    }
}

TEST_F(SelectionStatusTest, WithoutALengthUnitTheDistanceIsNotWrittenInTheMaterialsUnit)
{
    InTransaction([&] { Project().lengthUnit.Set(std::string()); });
    // With no length unit before it, a bare m3 in brackets could be read as the unit of the
    // distance, so the word hauls is added.
    EXPECT_EQ(view.MakeStatusInfo({haul}), QStringLiteral("Count: 1\tHauls: 40 m3\tDistance: 250 (m3 hauls)"));
    // Nor a unit at all: the numbers alone.
    InTransaction([&] { earth->SetUnit(std::string()); });
    EXPECT_EQ(view.MakeStatusInfo({haul}), QStringLiteral("Count: 1\tHauls: 40\tDistance: 250"));
}

TEST_F(SelectionStatusTest, TheCurrentViewSetsStatusAndTaskCommands)
{
    Window().SetCurrentView(&view);
    // The view is already current, so setting the selection is enough to update both the text and
    // the commands.
    view.SetSelection({cut1, cut2});
    EXPECT_EQ(Status(), QStringLiteral("Count: 2\tCut: 150 m3 (27%)"));
    EXPECT_TRUE(IsEnabled("SplitTasksByStation"));
    EXPECT_TRUE(IsEnabled("MergeTasks"));
    EXPECT_TRUE(IsEnabled("ChainTasks"));
    EXPECT_TRUE(IsEnabled("DeleteHauls"));
    // Different materials do not merge; the second cut carries no haul.
    view.SetSelection({cut2, fill});
    EXPECT_FALSE(IsEnabled("MergeTasks"));
    EXPECT_TRUE(IsEnabled("ChainTasks"));
    // The fill receives the haul, and either end of a haul is enough to offer its deletion.
    EXPECT_TRUE(IsEnabled("DeleteHauls"));
    // A single task can be split, but a chain needs more than one.
    view.SetSelection({cut2});
    EXPECT_FALSE(IsEnabled("DeleteHauls"));
    EXPECT_FALSE(IsEnabled("ChainTasks"));
    EXPECT_TRUE(IsEnabled("SplitTasksInIntervals"));
    view.ResetSelection();
    EXPECT_EQ(Status(), QStringLiteral("Count: 0"));
    for (const char* id : {"SplitTasksByStation", "SplitTasksInIntervals", "SplitTasksByPercentage", "MergeTasks",
                           "ChainTasks", "DeleteHauls", "Copy", "Rename"}) {
        EXPECT_FALSE(IsEnabled(id)) << id;
    }
}

TEST_F(SelectionStatusTest, ASummaryTaskWithOneSubtaskHasNothingToMerge)
{
    // Without a material the subtask shares the summary task's location and material.
    Task* summary = nullptr;
    InTransaction([&] {
        summary = &Create<Task>(*Project().rootTask());
        Create<Task>(*summary, nullptr, road, 0.0, 100.0, 10.0);
    });
    // Material and location must match here, so that a difference in them cannot be what disables
    // merging below.
    ASSERT_EQ(summary->GetTasks().front()->GetMaterial(), summary->GetMaterial());
    ASSERT_EQ(summary->GetTasks().front()->location(), summary->location());
    Window().SetCurrentView(&view);
    view.SetSelection({summary});
    EXPECT_FALSE(IsEnabled("MergeTasks"));
    EXPECT_TRUE(IsEnabled("SplitTasksByStation"));
}

TEST_F(SelectionStatusTest, MergingTakesTheTasksThatTheSelectionPresents)
{
    // A summary with two subtasks of earth on the road, one with a single such subtask, and
    // a task of sand on the road.
    Task* pair = nullptr;
    Task* single = nullptr;
    Task* sandTask = nullptr;
    InTransaction([&] {
        pair = &Create<Task>(*Project().rootTask());
        Create<Task>(*pair, earth, road, 300.0, 400.0, 10.0);
        Create<Task>(*pair, earth, road, 400.0, 450.0, 10.0);
        single = &Create<Task>(*Project().rootTask());
        Create<Task>(*single, earth, road, 450.0, 500.0, 10.0);
        sandTask = &Create<Task>(*Project().rootTask(), sand, road, 700.0, 800.0, 10.0);
    });
    struct Case {
        const char* name;
        ObjectSet objects;
        bool mergeable;
    };
    // Merging needs two presented tasks of the same material and location; their stations need not
    // touch, as the second cut ends at 200 and the single subtask starts at 450. The road
    // qualifies although both earth and sand lie on it, since it has matching tasks such as the
    // two cuts. A haul does not count as a second task.
    const std::vector<Case> cases = {
        {"two cuts", {cut1, cut2}, true},
        {"two materials", {cut1, fill}, false},
        {"a cut and a haul", {cut2, haul}, false},
        {"two fills", {fill, sandTask}, true},
        {"the road", {road}, true},
        {"a summary of two", {pair}, true},
        {"a summary of one and a fill", {single, fill}, false},
        // The selected cut pairs with the subtask that the summary presents.
        {"a cut and a summary of one", {cut2, single}, true},
    };
    Window().SetCurrentView(&view);
    for (const Case& c : cases) {
        // Each selection replaces the last one on the same view, so the command has to switch both
        // on and off along the list.
        view.SetSelection(c.objects);
        EXPECT_EQ(IsEnabled("MergeTasks"), c.mergeable) << c.name;
        EXPECT_TRUE(IsEnabled("SplitTasksByStation")) << c.name;
    }
}

TEST_F(SelectionStatusTest, ALocationStandsForItsTasksButIsNoTaskToChain)
{
    Window().SetCurrentView(&view);
    view.SetSelection({road});
    EXPECT_TRUE(IsEnabled("SplitTasksByStation"));
    EXPECT_TRUE(IsEnabled("SplitTasksByPercentage"));
    // Splitting works on the tasks found at the road, while chaining asks for tasks in the
    // selection itself.
    EXPECT_FALSE(IsEnabled("ChainTasks"));
}

TEST_F(SelectionStatusTest, AnotherViewLeavesStatusAndActionsAlone)
{
    Window().SetCurrentView(&view);
    // A new QAction is enabled, so this update with nothing selected gives the disabled state that
    // the later checks compare with.
    view.UpdateActions();
    ASSERT_FALSE(IsEnabled("MergeTasks"));
    TestView other(presentation::GanttViewSettings::GetStaticClassId());
    Window().SetCurrentView(&other);
    // Set after the switch of views, so that a text written during the switch cannot replace it.
    Window().SetStatusText(QStringLiteral("kept"));
    // Taken after the switch as well, so that only updates caused by the selection below would
    // raise the count.
    const int updates = view.actionUpdates;
    view.SetSelection({cut1, cut2});
    EXPECT_EQ(Status(), QStringLiteral("kept"));
    EXPECT_FALSE(IsEnabled("MergeTasks"));
    EXPECT_FALSE(IsEnabled("Copy"));
    EXPECT_EQ(view.actionUpdates, updates);
}

}  // namespace
}  // namespace mw::gui
