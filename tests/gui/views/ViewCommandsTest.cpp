/*
 * Exercises the clipboard, delete, properties and selection commands of a view against a real
 * document. The fixture registers the actions, adds a context and makes its view the current one,
 * so that a test can check both the objects and the enabled state of the actions. A test usually
 * selects objects, calls a command, and reads the result from the selection, since a paste or
 * duplicate leaves its results selected. Dialogs are replaced through the shared GetViewDialogs()
 * hooks, which the fixture resets afterwards.
 */
#include <memory>
#include <string>
#include <vector>

#include <QAction>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestView.h"
#include "domain/TaskTestUtils.h"
#include "gui/document/Document.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/views/GanttViewSettings.h"

namespace mw::gui {
namespace {

using domain::Location;
using domain::Task;
using domain::test::Create;
using test::TestView;

// The window, the action manager, the context manager and the dialog hooks all outlive a single
// test, so whatever the constructor or a test puts into them is taken out again in the destructor.
class ViewCommandsTest : public test::GuiTest {
protected:
    ViewCommandsTest() : view(presentation::GanttViewSettings::GetStaticClassId())
    {
        // The actions must be registered before the context is added and the view becomes current,
        // because the enabled state that the tests read is worked out from then on.
        for (const char* id : {"Copy", "Cut", "Paste", "Duplicate", "Delete", "Rename", "SplitTasksByStation",
                               "SplitTasksInIntervals", "SplitTasksByPercentage", "MergeTasks", "ChainTasks",
                               "DeleteHauls"}) {
            auto action = std::make_unique<QAction>(QString::fromLatin1(id));
            // The manager gets a raw pointer; `actions` keeps the ownership.
            ActionManager::GetInstance()->Register(QString::fromLatin1(id), action.get(), QStringLiteral("Global"));
            actions.push_back(std::move(action));
        }
        // The enabling rule applies from the next context change on.
        ContextManager::Instance().AddContext(QStringLiteral("ViewCommandsTest"));
        Window().SetCurrentView(&view);
    }
    ~ViewCommandsTest() override
    {
        // This body runs before the members are destroyed, so the window lets go of `view` and the
        // manager drops its action pointers while both are still alive.
        Window().SetCurrentView(nullptr);
        ContextManager::Instance().RemoveContext(QStringLiteral("ViewCommandsTest"));
        ActionManager::GetInstance()->Clear();
        // Hooks set by a test capture that test's locals by reference; resetting them keeps a
        // later test from calling into a dead stack frame.
        GetViewDialogs() = ViewDialogs();
    }

    // The id must be one of those registered in the constructor, as the looked-up action is
    // dereferenced without a check.
    bool IsEnabled(const char* id) const
    {
        return ActionManager::GetInstance()->GetAction(QString::fromLatin1(id))->isEnabled();
    }
    // Without a parent the task goes under the project's root task. Each call is a transaction of
    // its own, so the objects exist before the command under test adds its own undo step.
    Task& MakeTask(const std::string& name, Task* parent = nullptr)
    {
        Task* task = nullptr;
        InTransaction([&] {
            task = &Create<Task>(parent != nullptr ? *parent : *Project().rootTask());
            task->name.Set(name);
        });
        return *task;
    }
    Location& MakeLocation(const std::string& name, Location* parent = nullptr)
    {
        Location* location = nullptr;
        InTransaction([&] {
            location = &Create<Location>(Project());
            location->name.Set(name);
            // With no parent given, the location keeps whatever parent its creation gave it.
            if (parent != nullptr) {
                location->locationParent.Set(parent);
            }
        });
        return *location;
    }
    /// The only pasted object of that name.
    Task* PastedTask(const std::string& name) const
    {
        Task* found = nullptr;
        // Searches the selection, not the project, so it must be called right after a paste and
        // before the selection changes. It returns null when no selected task has the name.
        for (domain::Object* object : view.GetSelection()) {
            if (auto* task = dynamic_cast<Task*>(object); task != nullptr && task->GetName() == name) {
                // A second match is reported as a failure but does not stop the loop, so the last
                // match is returned.
                EXPECT_EQ(found, nullptr) << name;
                found = task;
            }
        }
        return found;
    }
    /// Follows the parents up from the object; false when it meets an object twice.
    static bool ReachesTheTopWithoutCycle(const domain::Object* object)
    {
        // Remembering the visited objects makes the walk end even on a cycle: with A under C, C
        // under B and B under A, the fourth step meets the first object again and returns false.
        std::unordered_set<const domain::Object*> seen;
        for (; object != nullptr; object = object->parent()) {
            if (!seen.insert(object).second) {
                return false;
            }
        }
        return true;
    }

    TestView view;
    std::vector<std::unique_ptr<QAction>> actions;
};

TEST_F(ViewCommandsTest, CopiesKeepTheInnerHierarchyAndGoToTheRootWithoutTarget)
{
    Task& a = MakeTask("A");
    Task& b = MakeTask("B", &a);
    Task& c = MakeTask("C", &b);
    // B, the link between A and C, is left out on purpose. The copy of C must then attach to the
    // copy of A, its nearest copied ancestor, while the original C stays under B.
    view.SetSelection({&a, &c});
    view.OnCopy();
    EXPECT_FALSE(view.IsClipboardCut());
    view.ResetSelection();
    view.OnPaste();
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Paste 2 object(s)"));
    Task* copyA = PastedTask("A");
    Task* copyC = PastedTask("C");
    ASSERT_NE(copyA, nullptr);
    ASSERT_NE(copyC, nullptr);
    EXPECT_NE(copyA, &a);
    EXPECT_EQ(copyA->taskParent(), Project().rootTask());
    EXPECT_EQ(copyC->taskParent(), copyA);
    EXPECT_EQ(c.taskParent(), &b);
    // A copy can be pasted again.
    EXPECT_TRUE(IsEnabled("Paste"));
    Doc().Undo();
    // The undo removes the pasted objects; the refresh is what drops them from the selection.
    view.Refresh();
    EXPECT_TRUE(view.GetSelection().empty());
    EXPECT_EQ(a.taskParent(), Project().rootTask());
}

TEST_F(ViewCommandsTest, TheSingleSelectedObjectIsTheTarget)
{
    Task& a = MakeTask("A");
    Task& b = MakeTask("B");
    Location& site = MakeLocation("Site");
    // A null `location` means that the location is not checked for that case, not that it must be
    // empty.
    struct Case {
        ObjectSet selection;
        Task* taskParent;
        Location* location;
    };
    // In order: a selected task becomes the parent; a selected location leaves the copy under the
    // root task but sets its location; the copied task itself does not become the parent of its
    // own copy; and two selected objects give no target at all.
    const std::vector<Case> cases = {
        {{&b}, &b, nullptr},
        {{&site}, Project().rootTask(), &site},
        {{&a}, Project().rootTask(), nullptr},
        {{&b, &site}, Project().rootTask(), nullptr},
    };
    view.SetSelection({&a});
    view.OnCopy();
    for (const Case& c : cases) {
        // The selection is set anew in each pass because the previous paste replaced it with the
        // copy. The clipboard is filled once, before the loop, and has to last through all four
        // pastes.
        view.SetSelection(c.selection);
        view.OnPaste();
        Task* copy = PastedTask("A");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->taskParent(), c.taskParent);
        if (c.location != nullptr) {
            EXPECT_EQ(copy->location(), c.location);
        }
    }
}

TEST_F(ViewCommandsTest, LocationsGoUnderTheSelectedLocationOrTheRoot)
{
    Location& a = MakeLocation("A");
    Location& target = MakeLocation("Target");
    view.SetSelection({&a});
    view.OnCopy();
    view.SetSelection({&target});
    view.OnPaste();
    ASSERT_EQ(view.GetSelection().size(), 1u);
    auto* copy = dynamic_cast<Location*>(*view.GetSelection().begin());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->locationParent(), &target);
    // The first paste left its copy selected, which would make that copy the next target; clearing
    // the selection tests the case without a target.
    view.ResetSelection();
    view.OnPaste();
    copy = dynamic_cast<Location*>(*view.GetSelection().begin());
    EXPECT_EQ(copy->locationParent(), Project().rootLocation());
}

TEST_F(ViewCommandsTest, ACutMovesOnceAndThenPasteIsOff)
{
    Task& a = MakeTask("A");
    Task& target = MakeTask("Target");
    view.SetSelection({&a});
    view.OnCut();
    EXPECT_TRUE(view.IsClipboardCut());
    EXPECT_TRUE(IsEnabled("Paste"));
    view.SetSelection({&target});
    view.OnPaste();
    // A cut moves the object itself, so the selection holds the very same `a` and not a copy.
    EXPECT_EQ(view.GetSelection(), (ObjectSet{&a}));
    EXPECT_EQ(a.taskParent(), &target);
    EXPECT_TRUE(view.GetClipboard().empty());
    EXPECT_FALSE(IsEnabled("Paste"));
    // The undo text stands in for the undo stack: if the second paste recorded a step of its own,
    // it would normally carry a different text from the move before it.
    const QString undoText = Doc().GetUndoText();
    view.OnPaste();
    EXPECT_EQ(Doc().GetUndoText(), undoText);
    // A single undo brings the task back under the root, so the whole move is one step.
    Doc().Undo();
    EXPECT_EQ(a.taskParent(), Project().rootTask());
}

TEST_F(ViewCommandsTest, ACutSubtreeIsNeverMovedIntoItself)
{
    Task& a = MakeTask("A");
    Task& b = MakeTask("B", &a);
    Task& c = MakeTask("C", &b);
    Location& outer = MakeLocation("Outer");
    Location& inner = MakeLocation("Inner", &outer);
    struct Case {
        domain::Object* cut;
        domain::Object* target;
        domain::Object* inside;
    };
    // `inside` is the deepest object of each subtree, so its walk to the top passes through every
    // link that a wrong move could bend. Moving A under C, for example, would close the ring A, C,
    // B, A.
    const Case cases[] = {{&a, &c, &c}, {&a, &b, &c}, {&outer, &inner, &inner}};
    for (const Case& k : cases) {
        view.SetSelection({k.cut});
        view.OnCut();
        view.SetSelection({k.target});
        view.OnPaste();
        // The cut object ends up selected even though the paste leaves its parent as it was.
        EXPECT_EQ(view.GetSelection(), (ObjectSet{k.cut}));
        EXPECT_TRUE(ReachesTheTopWithoutCycle(k.inside));
        EXPECT_TRUE(ReachesTheTopWithoutCycle(k.cut));
    }
    EXPECT_EQ(a.taskParent(), Project().rootTask());
    EXPECT_EQ(c.taskParent(), &b);
    EXPECT_EQ(outer.locationParent(), Project().rootLocation());
}

TEST_F(ViewCommandsTest, OnlyCopyableObjectsAreCopiedAndDuplicated)
{
    Task& a = MakeTask("A");
    // The project can be renamed but not copied: the clipboard stays empty, so Paste is off as
    // well.
    view.SetSelection({&Project()});
    view.OnCopy();
    EXPECT_TRUE(view.GetClipboard().empty());
    EXPECT_FALSE(IsEnabled("Paste"));
    EXPECT_FALSE(IsEnabled("Copy"));
    EXPECT_TRUE(IsEnabled("Rename"));
    // In a mixed selection the project is passed over and the task is still cloned, which leaves
    // exactly one new object selected.
    view.SetSelection({&a, &Project()});
    view.OnDuplicate();
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Clone objects"));
    ASSERT_EQ(view.GetSelection().size(), 1u);
    Task* clone = dynamic_cast<Task*>(*view.GetSelection().begin());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &a);
    EXPECT_EQ(clone->taskParent(), a.taskParent());
    EXPECT_TRUE(IsEnabled("Duplicate"));
}

TEST_F(ViewCommandsTest, DeleteNeverOffersTheProject)
{
    Task& a = MakeTask("A");
    std::vector<ObjectSet> offered;
    // Stands in for the confirmation dialog: it records what the user would be asked about and
    // answers yes.
    GetViewDialogs().removeObjects = [&offered](const ObjectSet& objects, QWidget*) {
        offered.push_back(objects);
        return true;
    };
    view.SetSelection({&Project()});
    view.OnDelete();
    // With nothing deletable selected the dialog is not even asked.
    EXPECT_TRUE(offered.empty());
    view.SetSelection({&Project(), &a});
    view.OnDelete();
    ASSERT_EQ(offered.size(), 1u);
    // The project is filtered out before the question, so the user sees only the task.
    EXPECT_EQ(offered[0], (ObjectSet{&a}));
}

TEST_F(ViewCommandsTest, PropertiesOpenOneObjectAndGoToShowsOnlyAChoice)
{
    Task& a = MakeTask("A");
    Task& b = MakeTask("B");
    std::vector<domain::Object*> opened;
    GetViewDialogs().objectDialog = [&opened](domain::Object& object, QWidget*) { opened.push_back(&object); };
    view.SetSelection({&a, &b});
    view.OnProperties();
    ASSERT_EQ(opened.size(), 1u);
    // Either object will do; the test fixes only that one dialog opens, not which object it shows.
    EXPECT_TRUE(opened[0] == &a || opened[0] == &b);
    std::optional<ObjectSet> choice;
    // `choice` is captured by reference, so the same hook first answers with no value and then,
    // after the assignment below, with an empty set. Both must leave the selection untouched.
    GetViewDialogs().selectObjects = [&choice](const ObjectSet&) { return choice; };
    view.ShowObjectSelectionDialog();
    choice = ObjectSet();
    view.ShowObjectSelectionDialog();
    EXPECT_EQ(view.GetSelection(), (ObjectSet{&a, &b}));
}

TEST_F(ViewCommandsTest, FailuresInCommandsStayBehindTheBarrier)
{
    Task& a = MakeTask("A");
    // The exception starts in the dialog hook and must be caught inside OnProperties(), before it
    // reaches the caller.
    GetViewDialogs().objectDialog = [](domain::Object&, QWidget*) { throw std::logic_error("broken dialog"); };
    view.SetSelection({&a});
    EXPECT_NO_THROW(view.OnProperties());
}

}  // namespace
}  // namespace mw::gui
