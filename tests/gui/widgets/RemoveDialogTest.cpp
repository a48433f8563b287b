/*
 * Tests removing and renaming objects through their modal dialogs, with the history as witness. A
 * ModalAnswerer is set up before each call that may open a dialog, because such a call blocks
 * until the dialog is closed. Objects are looked up by id afterwards, since pointers to removed
 * ones are no longer usable. That the work was one step is shown by the new head's parent being
 * the head from before.
 */
#include <string>
#include <vector>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/document/Document.h"
#include "gui/properties/RenameDialog.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ViewDialogs.h"
#include "gui/foundation/ValueText.h"
#include "gui/widgets/RemoveDialog.h"
#include "gui/widgets/TextEdit.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"
#include "shell/ModalAnswerer.h"
#include "utils/Exception.h"

#include <QLineEdit>

namespace mw::gui {
namespace {

class RemoveDialogTest : public test::GuiTest {
protected:
    // A null parent puts the task directly under the project's root task. Creation and naming
    // share one transaction, so together they are a single step in the history.
    domain::Task& MakeTask(const std::string& name, domain::Task* parent = nullptr)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = domain::AnnounceCreated(new domain::Task(parent != nullptr ? *parent : *Project().rootTask()));
            task->name.Set(name);
        });
        return *task;
    }
    domain::Dependency& Link(domain::Task& predecessor, domain::Task& successor)
    {
        domain::Dependency* dependency = nullptr;
        InTransaction([&] {
            dependency = domain::AnnounceCreated(new domain::Dependency(
                predecessor, successor, domain::DependencyType::FinishStart, date::TimeDuration(), true, true));
        });
        return *dependency;
    }
    // The object manager returns null for an id it does not hold, so this works after the object
    // is gone.
    bool Exists(const serialization::ObjectIdType& id) const
    {
        return Project().GetManager().GetObjectManager().GetObject(id) != nullptr;
    }

    /// The tree's texts, indented by two spaces per level.
    static std::vector<std::string> Describe(const QTreeWidget& tree)
    {
        std::vector<std::string> lines;
        // A std::function because the lambda has to call itself by name for the children.
        const std::function<void(const QTreeWidgetItem&, int)> walk = [&](const QTreeWidgetItem& item, int depth) {
            // A closed item with children gets a suffix, so a tree that is not fully expanded
            // fails the comparison of lines. Items without children never get it.
            lines.push_back(std::string(2 * depth, ' ') + item.text(0).toStdString() +
                            (item.isExpanded() || item.childCount() == 0 ? "" : " (collapsed)"));
            for (int i = 0; i < item.childCount(); ++i) {
                walk(*item.child(i), depth + 1);
            }
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            walk(*tree.topLevelItem(i), 0);
        }
        return lines;
    }

    /// Answers the remove dialog with Yes or No, keeping the lines of its tree.
    test::ModalAnswerer::Answer AnswerRemove(bool yes, std::vector<std::string>& lines)
    {
        // The handler keeps a reference to `lines`, which must therefore outlive the answerer.
        // False says that the modal widget was not the remove dialog and has not been answered.
        return [yes, &lines](QWidget& modal) {
            auto* dialog = dynamic_cast<RemoveDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            // The tree is read before the click, which closes the dialog.
            lines = Describe(*dialog->GetTree());
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            buttons->button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No)->click();
            return true;
        };
    }
};

TEST_F(RemoveDialogTest, ObjectsWithoutChildrenOrDependantsGoAtOnceInOneStep)
{
    domain::Task& a = MakeTask("A");
    domain::Task& b = MakeTask("B");
    const auto idA = a.GetObjectId();
    const auto idB = b.GetObjectId();
    const serialization::Snapshot* head = &History().GetHead();
    std::vector<std::string> lines;
    test::ModalAnswerer answerer(AnswerRemove(true, lines));
    EXPECT_TRUE(RemoveObjects({&a, &b}, &Window()));
    // Although an answer stood ready, nothing asked for it.
    EXPECT_EQ(answerer.answered, 0);
    EXPECT_FALSE(Exists(idA));
    EXPECT_FALSE(Exists(idB));
    EXPECT_EQ(History().GetHead().GetMessage(), "Remove");
    // Two separate steps would put another snapshot between the new head and the old one.
    EXPECT_EQ(History().GetHead().GetParent(), head);
}

TEST_F(RemoveDialogTest, TheDialogListsWhatGoesSortedAndExpandedAndYesRemovesItInOneStep)
{
    domain::Task& ten = MakeTask("Task 10");
    domain::Task& two = MakeTask("task 2");
    domain::Task& one = MakeTask("Task 1");
    domain::Task& child = MakeTask("Sub", &ten);
    domain::Task& other = MakeTask("Other");
    // The dependency leads from a task that stays to one that goes, so it has to go too.
    domain::Dependency& link = Link(other, one);
    const std::vector<serialization::ObjectIdType> gone = {ten.GetObjectId(), two.GetObjectId(), one.GetObjectId(),
                                                           child.GetObjectId(), link.GetObjectId()};
    // The class names come from the translator, so the expected lines follow its wording.
    const std::string task = GetClassName(domain::Task::GetStaticClassId(), false).toStdString();
    const std::string dependency = GetClassName(domain::Dependency::GetStaticClassId(), false).toStdString() + ": " +
                                   link.GetName();
    const serialization::Snapshot* head = &History().GetHead();
    std::vector<std::string> lines;
    test::ModalAnswerer answerer(AnswerRemove(true, lines));
    EXPECT_TRUE(RemoveObjects({&ten, &two, &one}, &Window()));
    EXPECT_EQ(answerer.answered, 1);
    // Sorting ignores case and compares numbers by value: 1, 2, 10. Plain text order would put
    // "Task 10" before "task 2". The dependency is listed under its successor, Task 1, and the
    // child under its parent.
    EXPECT_EQ(lines, (std::vector<std::string>{task + ": Task 1", "  " + dependency,
                                               task + ": task 2", task + ": Task 10", "  " + task + ": Sub"}));
    for (const auto& id : gone) {
        EXPECT_FALSE(Exists(id));
    }
    // Losing a dependency does not remove the task at its other end.
    EXPECT_TRUE(Exists(other.GetObjectId()));
    EXPECT_EQ(History().GetHead().GetMessage(), "Remove");
    EXPECT_EQ(History().GetHead().GetParent(), head);
}

TEST_F(RemoveDialogTest, NoRemovesNothingAndLeavesNoStep)
{
    domain::Task& parent = MakeTask("Parent");
    domain::Task& child = MakeTask("Child", &parent);
    const serialization::Snapshot* head = &History().GetHead();
    std::vector<std::string> lines;
    test::ModalAnswerer answerer(AnswerRemove(false, lines));
    // No is reported as an exception, not as a false result, so callers have to let it pass or
    // catch it.
    EXPECT_THROW(RemoveObjects({&parent}, &Window()), utils::UserCancelledException);
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_TRUE(Exists(parent.GetObjectId()));
    EXPECT_TRUE(Exists(child.GetObjectId()));
    // The very same snapshot is still the head, so not even an empty step was recorded.
    EXPECT_EQ(&History().GetHead(), head);
}

TEST_F(RemoveDialogTest, AParentAndItsChildInOneSetGoTogetherOnce)
{
    domain::Task& parent = MakeTask("Parent");
    domain::Task& child = MakeTask("Child", &parent);
    domain::Task& grandchild = MakeTask("Grandchild", &child);
    const std::vector<serialization::ObjectIdType> ids = {parent.GetObjectId(), child.GetObjectId(),
                                                          grandchild.GetObjectId()};
    const serialization::Snapshot* head = &History().GetHead();
    std::vector<std::string> lines;
    test::ModalAnswerer answerer(AnswerRemove(true, lines));
    // Destroying the parent first takes the others along; their ids then find nothing.
    EXPECT_TRUE(RemoveObjects({&grandchild, &parent, &child}, &Window()));
    for (const auto& id : ids) {
        EXPECT_FALSE(Exists(id));
    }
    EXPECT_EQ(History().GetHead().GetParent(), head);
    // A single undo brings back the whole family, which shows again that it went in one step.
    Doc().Undo();
    for (const auto& id : ids) {
        EXPECT_TRUE(Exists(id));
    }
}

TEST_F(RemoveDialogTest, TheProgramsViewsRemoveAndRenameThroughTheseDialogs)
{
    test::ScopedDialogHooks hooks;
    // The hooks are function objects that can be empty, so they are checked before being called.
    ASSERT_TRUE(GetViewDialogs().removeObjects);
    ASSERT_TRUE(GetViewDialogs().renameDialog);
    domain::Task& task = MakeTask("Lone");
    const auto id = task.GetObjectId();
    // A task without children or dependants needs no answer, so no answerer is set up here.
    EXPECT_TRUE(GetViewDialogs().removeObjects({&task}, &Window()));
    EXPECT_FALSE(Exists(id));
}

TEST_F(RemoveDialogTest, RenameGivesEachObjectItsOwnNameInOneStep)
{
    std::vector<domain::Task*> tasks = {&MakeTask("A"), &MakeTask("B"), &MakeTask("C")};
    // The dialog takes a set, while the vector keeps the tasks typed for the checks below.
    const ObjectSet set(tasks.begin(), tasks.end());
    // The second round starts from the names that the first one gave.
    for (const QString& text : {QStringLiteral("T-[uuid]"), QString()}) {
        const serialization::Snapshot* head = &History().GetHead();
        // Installed before exec(), which does not return until the handler has pressed OK.
        test::ModalAnswerer answerer([&](QWidget& modal) {
            auto* dialog = dynamic_cast<RenameDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            dialog->GetNameEdit()->GetLineEdit()->setText(text);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        RenameDialog dialog(set, &Window());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rename"));
        dialog.exec();
        EXPECT_EQ(History().GetHead().GetMessage(), "Rename");
        EXPECT_EQ(History().GetHead().GetParent(), head);
        for (const domain::Task* task : tasks) {
            if (text.isEmpty()) {
                // An empty name switches automatic names on.
                EXPECT_TRUE(task->autoname());
            } else {
                // The placeholder is replaced for each object separately, so one typed text gives
                // three different names.
                EXPECT_EQ(task->GetName(), "T-" + ToString(task->GetObjectId()).toStdString());
            }
        }
    }
}

}  // namespace
}  // namespace mw::gui
