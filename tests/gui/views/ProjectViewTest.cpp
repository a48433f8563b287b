/*
 * Drives the project explorer through its own tree widget and checks each result against the
 * domain model and the undo history. The fixture creates objects in transactions and refreshes the
 * explorer so that the tree is built from the model. The tests then edit, select or move tree
 * items as a user would. In the other direction they change the model or the explorer's selection
 * and read the items back. Items are looked up by their text each time they are needed, because a
 * refresh may replace them.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Snapshot.h"
#include "shell/ModalAnswerer.h"
#include "signals/Signal.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

class ProjectViewTest : public test::GuiTest {
protected:
    // The tree reference is bound to a widget the explorer owns, so the explorer has to be
    // constructed first. Members are initialized in declaration order, which is why it is declared
    // above the tree.
    ProjectViewTest() : explorer(&Window()), tree(*explorer.GetTree()) {}

    // Creation and naming happen in one transaction, so no commit sees the object without its
    // name. The lambda hands the pointer out through the local variable, and the caller gets a
    // plain reference that it must not delete.
    template <class T, class... Args>
    T& Make(const std::string& name, Args&&... args)
    {
        T* object = nullptr;
        InTransaction([&] {
            object = domain::AnnounceCreated(new T(std::forward<Args>(args)...));
            object->name.Set(name);
        });
        return *object;
    }
    // Without a parent the task goes below the project's root task. That one has no item of its
    // own, so the new task appears directly in the task folder.
    domain::Task& MakeTask(const std::string& name, domain::Task* parent = nullptr)
    {
        return Make<domain::Task>(name, parent != nullptr ? *parent : *Project().rootTask());
    }

    void Refresh()
    {
        explorer.Refresh();
    }
    // Searches the first column at every depth and returns the first exact match, or null if there
    // is none. "Cut" therefore does not find "Cut part", but two items with the same text cannot
    // be told apart, so tests give their objects distinct names.
    QTreeWidgetItem* Find(const QString& text) const
    {
        const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Finds the folder by the class name it displays. The folder must be in the tree, since the
    // result is dereferenced without a check.
    QTreeWidgetItem& Folder(const ClassIdType& classId) const { return *Find(GetClassName(classId, true)); }
    // Lists direct children only, in tree order and including hidden ones, so comparing the result
    // checks the order as well as the content.
    static std::vector<std::string> Children(const QTreeWidgetItem& item)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < item.childCount(); ++i) {
            texts.push_back(item.child(i)->text(0).toStdString());
        }
        return texts;
    }
    /// Moves the item as the tree's internal move does: out of its place, then in at the row.
    void Drop(QTreeWidgetItem& item, QTreeWidgetItem& parent, int row)
    {
        // The item must have a parent, so a top-level item cannot be moved this way. It is taken
        // out first, so within one parent the row counts the children that are left without it.
        QTreeWidgetItem* taken = item.parent()->takeChild(item.parent()->indexOfChild(&item));
        parent.insertChild(row, taken);
        // Lets work queued for the event loop run, such as a refresh the view has put off.
        // Afterwards the item and parent passed in may no longer exist.
        QApplication::processEvents();
    }

    ProjectView explorer;
    QTreeWidget& tree;
};

TEST_F(ProjectViewTest, ANewProjectShowsElevenFoldersSortedUnderTheExpandedProject)
{
    InTransaction([&] { Project().name.Set("Ring road"); });
    Refresh();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem& project = *tree.topLevelItem(0);
    EXPECT_EQ(project.text(0), QStringLiteral("Ring road"));
    EXPECT_TRUE(project.isExpanded());
    EXPECT_EQ(Children(project), (std::vector<std::string>{"Baselines", "Calendars", "Datasets", "Filters",
                                                           "Haul resources", "Location layouts", "Locations", "Maps",
                                                           "Materials", "Resources", "Tasks"}));
    // Collapsing the project item by hand leaves it open.
    project.setExpanded(false);
    EXPECT_TRUE(project.isExpanded());
    // Collapsing everything closes the folders but spares the project item, as the two checks
    // below show.
    explorer.CollapseAll();
    EXPECT_TRUE(project.isExpanded());
    EXPECT_FALSE(Folder(domain::Task::GetStaticClassId()).isExpanded());
}

TEST_F(ProjectViewTest, FoldersListTheirClassesWithFadedUnusedAndBoldDefaults)
{
    domain::Task& parent = MakeTask("Cut");
    MakeTask("Cut part", &parent);
    Make<domain::Calendar>("Night shifts", Project());
    domain::Location& location = Make<domain::Location>("Km 1", Project());
    Refresh();
    EXPECT_EQ(Children(Folder(domain::Task::GetStaticClassId())), std::vector<std::string>{"Cut"});
    EXPECT_EQ(Children(*Find(QStringLiteral("Cut"))), std::vector<std::string>{"Cut part"});
    EXPECT_EQ(Children(Folder(domain::Location::GetStaticClassId())), std::vector<std::string>{"Km 1"});
    // The null calendar and the default filter are invisible and not listed.
    const std::vector<std::string> calendars = Children(Folder(domain::Calendar::GetStaticClassId()));
    // Searches for the name instead of comparing the whole list, as the project may hold other
    // visible calendars.
    EXPECT_NE(std::find(calendars.begin(), calendars.end(), "Night shifts"), calendars.end());
    for (int i = 0; i < Folder(domain::Calendar::GetStaticClassId()).childCount(); ++i) {
        const QTreeWidgetItem* item = Folder(domain::Calendar::GetStaticClassId()).child(i);
        const domain::Object* calendar = explorer.GetItemObject(*item);
        ASSERT_NE(calendar, nullptr);
        // Checked for each listed calendar in both directions: the default one must be bold and
        // the others must not be.
        EXPECT_EQ(item->font(0).bold(), calendar->IsDefault()) << item->text(0).toStdString();
    }
    EXPECT_TRUE(Children(Folder(presentation::Filter::GetStaticClassId())).empty());
    // Icons that share their contents have the same cache key. The comparison therefore relies on
    // GetClassIcon giving out the same icon again for the same class and flag.
    const auto iconKey = [](const QTreeWidgetItem* item) { return item->icon(0).cacheKey(); };
    // The flag picks the look: false is the faded icon of an object nothing uses, true the normal
    // one.
    EXPECT_EQ(iconKey(Find(QStringLiteral("Night shifts"))),
              GetClassIcon(domain::Calendar::GetStaticClassId(), false).cacheKey());
    EXPECT_EQ(iconKey(Find(QStringLiteral("Cut"))), GetClassIcon(domain::Task::GetStaticClassId(), true).cacheKey());
    // A location that a task refers to is used.
    InTransaction([&] { parent.location.Set(&location); });
    Refresh();
    EXPECT_EQ(iconKey(Find(QStringLiteral("Km 1"))), GetClassIcon(domain::Location::GetStaticClassId(), true).cacheKey());
}

TEST_F(ProjectViewTest, FilteringShowsMatchesWithTheirAncestorsOnly)
{
    Make<domain::Calendar>("Night shifts", Project());
    MakeTask("Night work");
    MakeTask("Day work");
    Refresh();
    // The odd capitals check that case is ignored: "nIGHT" has to match both "Night shifts" and
    // "Night work".
    explorer.GetFilterEdit()->setText(QStringLiteral("nIGHT"));
    std::vector<std::string> visible;
    // The iterator visits hidden items too, and isHidden() tells only an item's own state, not
    // that of its ancestors. Each item that does not match must therefore be hidden itself, even
    // inside a hidden folder.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (!(*it)->isHidden()) {
            visible.push_back((*it)->text(0).toStdString());
        }
    }
    EXPECT_EQ(visible, (std::vector<std::string>{tree.topLevelItem(0)->text(0).toStdString(), "Calendars",
                                                 "Night shifts", "Tasks", "Night work"}));
    explorer.GetFilterEdit()->clear();
    EXPECT_FALSE(Find(QStringLiteral("Day work"))->isHidden());
}

TEST_F(ProjectViewTest, SelectionGoesBothWaysAndFoldersSelectNothing)
{
    domain::Task& a = MakeTask("A");
    domain::Task& b = MakeTask("B");
    Refresh();
    Find(QStringLiteral("A"))->setSelected(true);
    EXPECT_EQ(explorer.GetSelection(), ObjectSet{&a});
    // Clears the selection first, so that the folder is the only selected item and the empty
    // result can be put down to it.
    tree.clearSelection();
    Folder(domain::Task::GetStaticClassId()).setSelected(true);
    EXPECT_TRUE(explorer.GetSelection().empty());
    EXPECT_FALSE(explorer.GetShowInViewAction()->isEnabled());

    explorer.SetSelection({&b});
    EXPECT_TRUE(Find(QStringLiteral("B"))->isSelected());
    // Setting a selection replaces the former one instead of adding to it, so B has to lose its
    // mark.
    explorer.SetSelection({&a});
    EXPECT_FALSE(Find(QStringLiteral("B"))->isSelected());
    EXPECT_TRUE(Find(QStringLiteral("A"))->isSelected());
    // The selection survives a rebuild.
    Refresh();
    EXPECT_TRUE(Find(QStringLiteral("A"))->isSelected());
}

TEST_F(ProjectViewTest, LocatingReachesIntoACollapsedFolderAndExpansionSurvivesRefreshes)
{
    domain::Task& task = MakeTask("Deep");
    Refresh();
    // The folder is closed before the refresh, so the rebuilt one must come back closed and
    // ShowObjects has something to open.
    Folder(domain::Task::GetStaticClassId()).setExpanded(false);
    Refresh();
    EXPECT_FALSE(Folder(domain::Task::GetStaticClassId()).isExpanded());
    explorer.ShowObjects({&task});
    EXPECT_EQ(tree.currentItem(), Find(QStringLiteral("Deep")));
    EXPECT_EQ(explorer.GetSelection(), ObjectSet{&task});
    EXPECT_TRUE(Folder(domain::Task::GetStaticClassId()).isExpanded());
    EXPECT_TRUE(explorer.CanShowObject(task));
    // The root task has no item; only the tasks below it are listed.
    EXPECT_FALSE(explorer.CanShowObject(*Project().rootTask()));
}

TEST_F(ProjectViewTest, RenamingInPlaceIsOneStepAndTheSameNameNone)
{
    domain::Task& task = MakeTask("Old");
    Refresh();
    // A commit puts a new snapshot at the head, so an unchanged address means that no step was
    // made.
    const serialization::Snapshot* head = &History().GetHead();
    Find(QStringLiteral("Old"))->setText(0, QStringLiteral("Old"));
    EXPECT_EQ(&History().GetHead(), head);
    Find(QStringLiteral("Old"))->setText(0, QStringLiteral("New"));
    EXPECT_EQ(task.GetName(), "New");
    EXPECT_EQ(History().GetHead().GetMessage(), "Rename");
    // The new head follows directly on the old one, which proves that the rename made exactly one
    // step.
    EXPECT_EQ(History().GetHead().GetParent(), head);
    tree.topLevelItem(0)->setText(0, QStringLiteral("Renamed project"));
    EXPECT_EQ(Project().GetName(), "Renamed project");
}

TEST_F(ProjectViewTest, DropsFollowTheRulesAndTheTreeShowsTheModelAfterwards)
{
    domain::Task& first = MakeTask("First");
    domain::Task& second = MakeTask("Second");
    domain::Task& mover = MakeTask("Mover");
    domain::Location& km1 = Make<domain::Location>("Km 1", Project());
    domain::Location& km2 = Make<domain::Location>("Km 2", Project());
    domain::Resource& digger = Make<domain::Resource>("Digger", Project());
    Refresh();
    // A function instead of a stored pointer, because the folder item may be replaced after each
    // drop.
    const auto tasks = [&] { return &Folder(domain::Task::GetStaticClassId()); };

    // Onto a task: its last child; the tree then shows it there.
    Drop(*Find(QStringLiteral("Mover")), *Find(QStringLiteral("First")), 0);
    EXPECT_EQ(mover.GetTaskParent(), &first);
    EXPECT_EQ(History().GetHead().GetMessage(), "Item dragged and dropped");
    EXPECT_EQ(Children(*Find(QStringLiteral("First"))), std::vector<std::string>{"Mover"});
    // Into the folder before "First": a top-level task in front of it.
    Drop(*Find(QStringLiteral("Mover")), *tasks(), 0);
    EXPECT_EQ(mover.GetTaskParent(), Project().rootTask());
    // Row 0 of a folder holding First and Second gives Mover, First, Second: the row decides the
    // order among siblings, not just the parent.
    EXPECT_EQ(Children(*tasks()), (std::vector<std::string>{"Mover", "First", "Second"}));
    // Onto a location: the task's location, the task stays where it was.
    Drop(*Find(QStringLiteral("Second")), *Find(QStringLiteral("Km 1")), 0);
    EXPECT_EQ(second.location(), &km1);
    // The drop took Second's item out of this folder, so finding it here again shows that the tree
    // was brought back in line with the model.
    EXPECT_EQ(Children(*tasks()), (std::vector<std::string>{"Mover", "First", "Second"}));
    // Onto another location: a child location.
    Drop(*Find(QStringLiteral("Km 2")), *Find(QStringLiteral("Km 1")), 0);
    EXPECT_EQ(km2.GetLocationParent(), &km1);

    // Drops a folder does not take change nothing and make no step.
    const std::vector<std::pair<QString, ClassIdType>> refused = {
        {QStringLiteral("Km 2"), domain::Task::GetStaticClassId()},
        {QStringLiteral("Digger"), domain::Calendar::GetStaticClassId()}};
    // Km 2 is a location dropped on the task folder and Digger a resource dropped on the calendar
    // folder; neither folder holds that class.
    for (const auto& [text, folder] : refused) {
        const serialization::Snapshot* head = &History().GetHead();
        Drop(*Find(text), Folder(folder), 0);
        EXPECT_EQ(History().GetHead().GetMessage(), head->GetMessage()) << text.toStdString();
        EXPECT_EQ(km2.GetLocationParent(), &km1);
        EXPECT_EQ(digger.parent(), &Project());
    }
    // The refused items were physically moved in the tree, so these lists also check that they are
    // back in their old places.
    EXPECT_EQ(Children(*tasks()), (std::vector<std::string>{"Mover", "First", "Second"}));
    EXPECT_EQ(Children(*Find(QStringLiteral("Km 1"))), std::vector<std::string>{"Km 2"});

    // A drop the model refuses is reported, and the tree still shows the model's state.
    signals::Observer refuser;
    // An exception thrown from the pre-commit signal makes the commit fail, whatever the change
    // was. The observer is disconnected right after the drop, so that later commits can pass.
    History().GetPreCommitSignal().Connect(
        refuser, [] { MW_THROW(domain::Exception(domain::ExceptionCode::INVALID_HIERARCHY)); });
    const serialization::Snapshot* head = &History().GetHead();
    Drop(*Find(QStringLiteral("Mover")), *Find(QStringLiteral("Second")), 0);
    History().GetPreCommitSignal().Disconnect(refuser);
    // The refused change must leave no trace: the head is the same snapshot and the mover has its
    // old parent again.
    EXPECT_EQ(&History().GetHead(), head);
    EXPECT_EQ(mover.GetTaskParent(), Project().rootTask());
    EXPECT_EQ(Children(*tasks()), (std::vector<std::string>{"Mover", "First", "Second"}));
    EXPECT_TRUE(Children(*Find(QStringLiteral("Second"))).empty());
    EXPECT_EQ(test::TakeMessageBoxTexts(Window()).size(), 1u);
}

TEST_F(ProjectViewTest, DeleteKeyRemovesTheSelectionAndDoubleClickOpensTheProperties)
{
    test::ScopedDialogHooks hooks;
    domain::Task& task = MakeTask("Lone");
    domain::Calendar& calendar = Make<domain::Calendar>("Night shifts", Project());
    // Kept before the deletion, since the task itself cannot be asked afterwards. Looking the id
    // up must then give null.
    const auto id = task.GetObjectId();
    Refresh();
    std::vector<const domain::Object*> opened;
    // Records the object in place of opening a dialog, which would wait for input.
    GetViewDialogs().objectDialog = [&opened](domain::Object& object, QWidget*) { opened.push_back(&object); };
    // Emits the tree's signal directly. The folder stands for no object and must open nothing, so
    // the list ends up with the calendar alone.
    tree.itemDoubleClicked(&Folder(domain::Task::GetStaticClassId()), 0);
    tree.itemDoubleClicked(Find(QStringLiteral("Night shifts")), 0);
    EXPECT_EQ(opened, std::vector<const domain::Object*>{&calendar});

    explorer.SetSelection({&task});
    // The key goes to the tree, but what it removes is the explorer's selection set just before.
    QTest::keyClick(&tree, Qt::Key_Delete);
    EXPECT_EQ(Project().GetManager().GetObjectManager().GetObject(id), nullptr);
    EXPECT_EQ(History().GetHead().GetMessage(), "Remove");
}

}  // namespace
}  // namespace mw::gui
