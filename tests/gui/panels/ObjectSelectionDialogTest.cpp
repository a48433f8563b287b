/*
 * Exercises the dialog that picks objects of one class from a tree, and SelectObjects, which runs
 * it modally. Tests make their tasks first and then build the dialog over them, because its rows
 * come from the project or from a given candidate set. Most tests work on the tree, the filter box
 * and the tool bar without a modal loop and read the rows back as text; the last one answers the
 * modal dialog through a ModalAnswerer. Edits of rows are followed by processEvents before their
 * effect is checked.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

class ObjectSelectionDialogTest : public test::GuiTest {
protected:
    // Each call is a transaction of its own. Without a parent the task goes directly below the
    // project's root task. The pointer is declared outside the lambda so that the task can be
    // returned once the transaction has ended.
    domain::Task& MakeTask(const std::string& name, domain::Task* parent = nullptr)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(parent != nullptr ? *parent : *Project().rootTask());
            task->NotifyCreated();
            task->name.Set(name);
        });
        return *task;
    }

    // Looks at top-level rows alone: the dialog shows nested tasks there too, with their path as
    // text, such as "Works > Layer 9". With visibleOnly the rows hidden by the filter are left
    // out.
    static QStringList Rows(const QTreeWidget& tree, bool visibleOnly = false)
    {
        QStringList rows;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            if (!visibleOnly || !tree.topLevelItem(i)->isHidden()) {
                rows.append(tree.topLevelItem(i)->text(0));
            }
        }
        return rows;
    }

    // Asks row after row instead of using selectedItems(), so the result follows the order of the
    // rows and can be compared with a fixed list.
    static QStringList Selected(const QTreeWidget& tree)
    {
        QStringList rows;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            if (tree.topLevelItem(i)->isSelected()) {
                rows.append(tree.topLevelItem(i)->text(0));
            }
        }
        return rows;
    }

    // Needs the whole text to match and gives null when no action has it, which the tests also use
    // to check that an action is absent.
    static QAction* FindAction(const ObjectSelectionDialog& dialog, const QString& text)
    {
        for (QAction* action : dialog.findChild<QToolBar*>()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }

    // The text is what the cell shows, path included. Of several equal rows the first is taken;
    // null means there is none.
    static QTreeWidgetItem* FindRow(QTreeWidget& tree, const QString& text)
    {
        const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly, 0);
        return found.empty() ? nullptr : found.front();
    }
};

TEST_F(ObjectSelectionDialogTest, TheFlagsChooseTitleActionsAndSelectionMode)
{
    const ClassIdType task = domain::Task::GetStaticClassId();
    const ClassIdType haul = domain::Haul::GetStaticClassId();
    const QString newTask = "New " + GetClassName(task, false);
    // The second case combines two flags, and with MultipleSelection the title takes the form of
    // the class name that GetClassName gives for true. The third case asks for AllowNew, yet no
    // creation action is expected for that class.
    struct Case {
        ClassIdType classId;
        int flags;
        QString title;
        bool selectAll;
        bool offersNew;
        QAbstractItemView::SelectionMode mode;
    };
    for (const Case& c : {
             Case{task, 0, "Select " + GetClassName(task, false), false, false, QAbstractItemView::SingleSelection},
             Case{task, ObjectSelectionDialog::MultipleSelection | ObjectSelectionDialog::AllowNew,
                  "Select " + GetClassName(task, true), true, true, QAbstractItemView::ExtendedSelection},
             // Hauls cannot be made on the spot.
             Case{haul, ObjectSelectionDialog::AllowNew, "Select " + GetClassName(haul, false), false, false,
                  QAbstractItemView::SingleSelection},
         }) {
        ObjectSelectionDialog dialog(c.classId, ConstObjectSet(), c.flags, nullptr);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(FindAction(dialog, "Select all") != nullptr, c.selectAll) << c.title;
        // Looks for the prefix instead of one name, so a creation action for another class would
        // be noticed too.
        bool offersNew = false;
        for (QAction* action : dialog.findChild<QToolBar*>()->actions()) {
            offersNew = offersNew || action->text().startsWith("New ");
        }
        EXPECT_EQ(offersNew, c.offersNew) << c.title;
        if (c.offersNew) {
            EXPECT_NE(FindAction(dialog, newTask), nullptr);
        }
        EXPECT_EQ(dialog.GetTree()->selectionMode(), c.mode);
    }
}

TEST_F(ObjectSelectionDialogTest, OkNeedsASelectionUnlessAnEmptyOneIsAllowed)
{
    MakeTask("Cut");
    // With flags 0 the button starts disabled, as nothing is selected yet; with
    // AllowEmptySelection it starts enabled.
    for (const int flags : {0, int(ObjectSelectionDialog::AllowEmptySelection)}) {
        ObjectSelectionDialog dialog(domain::Task::GetStaticClassId(), flags, nullptr);
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_EQ(ok->isEnabled(), flags != 0);
        // In single selection mode making a row current also selects it, which is what enables the
        // button.
        dialog.GetTree()->setCurrentItem(dialog.GetTree()->topLevelItem(0));
        EXPECT_TRUE(ok->isEnabled());
    }
}

TEST_F(ObjectSelectionDialogTest, RowsShowPathsBelowTheInvisibleRootInNameOrder)
{
    domain::Task& works = MakeTask("Works");
    // Made before "Layer 9" on purpose of the order: comparing plain text would put "Layer 10"
    // first, since "1" sorts before "9". The expected rows compare the numbers by value.
    domain::Task& layer10 = MakeTask("Layer 10", &works);
    MakeTask("Layer 9", &works);
    MakeTask("Access");
    // The root task's children, each followed by its own tasks.
    ObjectSelectionDialog fromRoot(domain::Task::GetStaticClassId(), 0, nullptr);
    // "Access" comes first although it was made last, and the root task's own name appears in no
    // path.
    EXPECT_EQ(Rows(*fromRoot.GetTree()), QStringList({"Access", "Works", "Works > Layer 9", "Works > Layer 10"}));
    // A candidate and its descendant: the descendant comes twice.
    ObjectSelectionDialog both(domain::Task::GetStaticClassId(), ConstObjectSet{&works, &layer10}, 0, nullptr);
    // Four rows: one for the candidate "Layer 10", then "Works" with its two children. The
    // candidates follow their own names, "Layer 10" before "Works"; by path "Works" would have
    // come first.
    EXPECT_EQ(Rows(*both.GetTree()),
              QStringList({"Works > Layer 10", "Works", "Works > Layer 9", "Works > Layer 10"}));
    // Below a given root only its children of the class.
    ObjectSelectionDialog belowWorks(domain::Task::GetStaticClassId(), works, 0, nullptr);
    // The given root itself gets no row, but its name still stands in the paths.
    EXPECT_EQ(Rows(*belowWorks.GetTree()), QStringList({"Works > Layer 9", "Works > Layer 10"}));
}

TEST_F(ObjectSelectionDialogTest, AnEscapedToolTipKeepsMarkupInANameAsText)
{
    MakeTask("<b>Cut</b>");
    ObjectSelectionDialog dialog(domain::Task::GetStaticClassId(), 0, nullptr);
    const QTreeWidgetItem* row = dialog.GetTree()->topLevelItem(0);
    EXPECT_EQ(row->text(0), "<b>Cut</b>");
    // Qt shows a tool tip that looks like markup as rich text, so an unescaped name would appear
    // as a bold "Cut" without its tags. The cell text is drawn as it is and needs no escaping.
    EXPECT_EQ(row->toolTip(0), "&lt;b&gt;Cut&lt;/b&gt;");
}

TEST_F(ObjectSelectionDialogTest, TheFilterSelectsTheFirstMatchAndUpAndDownMoveFromIt)
{
    for (const char* name : {"Cut 1", "Fill 1", "Cut 2", "Cut 3"}) {
        MakeTask(name);
    }
    ObjectSelectionDialog dialog(domain::Task::GetStaticClassId(), ObjectSelectionDialog::MultipleSelection, nullptr);
    QTreeWidget& tree = *dialog.GetTree();
    QLineEdit& filter = *dialog.GetFilterBox();
    // Typed in lower case against names with a capital: the match ignores case.
    QTest::keyClicks(&filter, "cut");
    EXPECT_EQ(Rows(tree, true), QStringList({"Cut 1", "Cut 2", "Cut 3"}));
    EXPECT_EQ(Selected(tree), QStringList({"Cut 1"}));
    QTest::keyClick(&filter, Qt::Key_Down);
    EXPECT_EQ(Selected(tree), QStringList({"Cut 2"}));
    // The first press goes from "Cut 2" to "Cut 3". The second must stay there, because the only
    // row that sorts below, "Fill 1", is hidden by the filter.
    QTest::keyClick(&filter, Qt::Key_Down);
    QTest::keyClick(&filter, Qt::Key_Down);
    EXPECT_EQ(Selected(tree), QStringList({"Cut 3"}));
    QTest::keyClick(&filter, Qt::Key_Up);
    EXPECT_EQ(Selected(tree), QStringList({"Cut 2"}));
    // The arrow keys went to the filter box but moved the selection without touching the typed
    // text.
    EXPECT_EQ(filter.text(), "cut");
    // Saves a picture of the dialog when the variable names a folder. No check depends on it;
    // showing the dialog and handling its events lets it be laid out before the grab.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        dialog.resize(480, 320);
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("ObjectSelectionDialog.png"));
    }

    // "Select all" takes the visible rows only.
    FindAction(dialog, "Select all")->trigger();
    EXPECT_EQ(Selected(tree), QStringList({"Cut 1", "Cut 2", "Cut 3"}));
    // The filter now reads "cutx" and matches nothing, so the rows it hides must lose their
    // selection as well.
    QTest::keyClicks(&filter, "x");
    EXPECT_TRUE(Selected(tree).empty());
}

TEST_F(ObjectSelectionDialogTest, NewMakesAStepAndOpensTheNewRowForItsName)
{
    MakeTask("Cut");
    ObjectSelectionDialog dialog(domain::Task::GetStaticClassId(),
                                 ObjectSelectionDialog::AllowNew | ObjectSelectionDialog::MultipleSelection, nullptr);
    // The editor counts as visible at the end only if the window around it is shown.
    dialog.show();
    QTreeWidget& tree = *dialog.GetTree();
    // Selected beforehand to show that the new row replaces the selection instead of joining it,
    // although several rows may be selected.
    tree.topLevelItem(0)->setSelected(true);
    const std::size_t before = Project().rootTask()->GetChildrenOfClass(domain::Task::GetStaticClassId()).size();
    FindAction(dialog, "New " + GetClassName(domain::Task::GetStaticClassId(), false))->trigger();
    QApplication::processEvents();
    const auto children = Project().rootTask()->GetChildrenOfClass(domain::Task::GetStaticClassId());
    ASSERT_EQ(children.size(), before + 1);
    EXPECT_EQ(History().GetHead().GetMessage(),
              "New " + GetClassName(domain::Task::GetStaticClassId(), false).toStdString());
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    const QList<QTreeWidgetItem*> selected = tree.selectedItems();
    ASSERT_EQ(selected.size(), 1);
    // The row leads back to its object through the user data; the task just made is the last among
    // the root's children.
    EXPECT_EQ(ToObject(selected.front()->data(0, Qt::UserRole)), children.back());
    // The name cell of the new row is open for editing.
    auto* editor = qobject_cast<QLineEdit*>(tree.indexWidget(tree.indexFromItem(selected.front(), 0)));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(ObjectSelectionDialogTest, RenamingChangesOnlyTheOwnNameAndReSortsTheRows)
{
    domain::Task& works = MakeTask("Works");
    domain::Task& layer = MakeTask("A layer", &works);
    MakeTask("B layer", &works);
    ObjectSelectionDialog dialog(domain::Task::GetStaticClassId(), works, 0, nullptr);
    QTreeWidget& tree = *dialog.GetTree();
    // The address is kept, not the message: a further step would be another snapshot even if its
    // message were the same.
    const serialization::Snapshot* head = &History().GetHead();

    // The same name commits nothing.
    FindRow(tree, "Works > A layer")->setText(0, "A layer");
    QApplication::processEvents();
    EXPECT_EQ(&History().GetHead(), head);

    // Finding the row by its path again also requires that the rename without effect has put
    // "Works > A layer" back into the cell; with the bare "A layer" left there, FindRow would give
    // null.
    FindRow(tree, "Works > A layer")->setText(0, "C layer");
    QApplication::processEvents();
    EXPECT_EQ(layer.GetName(), "C layer");
    EXPECT_EQ(works.GetName(), "Works");
    EXPECT_EQ(History().GetHead().GetMessage(), "Rename");
    // "C layer" sorts behind "B layer", so the renamed row goes from first to second place, and
    // the selection has to follow it.
    EXPECT_EQ(Rows(tree), QStringList({"Works > B layer", "Works > C layer"}));
    EXPECT_EQ(Selected(tree), QStringList({"Works > C layer"}));
}

TEST_F(ObjectSelectionDialogTest, TheRenameEditorStartsFromTheNameAlone)
{
    domain::Task& works = MakeTask("Works");
    MakeTask("Layer", &works);
    ObjectSelectionDialog dialog(domain::Task::GetStaticClassId(), works, 0, nullptr);
    dialog.show();
    QTreeWidget& tree = *dialog.GetTree();
    // The rename action works on the current row, so one is chosen first.
    tree.setCurrentItem(tree.topLevelItem(0));
    FindAction(dialog, "Rename")->trigger();
    // Item views make their editors children of the viewport, so the search starts there.
    auto* editor = tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The cell shows "Works > Layer"; editing that text would mix the parent's name into the
    // task's own.
    EXPECT_EQ(editor->text(), "Layer");
}

TEST_F(ObjectSelectionDialogTest, OnlyAnAcceptedDialogGivesItsSelection)
{
    domain::Task& cut = MakeTask("Cut");
    MakeTask("Fill");
    // With doubleClick set the answer doesn't look at accept: the double click alone has to close
    // the dialog and deliver the row.
    struct Case {
        bool accept;
        bool doubleClick;
        std::unordered_set<domain::Task*> expected;
    };
    for (const Case& c : {Case{false, false, {}}, Case{true, false, {&cut}}, Case{true, true, {&cut}}}) {
        // Has to exist before SelectObjects is called, since that call does not return until the
        // dialog is answered.
        test::ModalAnswerer answerer([&](QWidget& widget) {
            auto* dialog = qobject_cast<ObjectSelectionDialog*>(&widget);
            if (dialog == nullptr) {
                return false;
            }
            QTreeWidget& tree = *dialog->GetTree();
            QTreeWidgetItem* row = FindRow(tree, "Cut");
            // The row is selected in the rejected case too, so the empty result there shows that
            // the selection was dropped, not that none was made.
            tree.setCurrentItem(row);
            if (c.doubleClick) {
                Q_EMIT tree.itemDoubleClicked(row, 0);
            } else {
                c.accept ? dialog->accept() : dialog->reject();
            }
            return true;
        });
        const auto all = Project().rootTask()->GetChildrenOfClass(domain::Task::GetStaticClassId());
        std::unordered_set<domain::Task*> candidates;
        for (domain::Object* object : all) {
            // The cast holds because the children were asked for by the class id of Task.
            candidates.insert(static_cast<domain::Task*>(object));
        }
        EXPECT_EQ(SelectObjects<domain::Task>(nullptr, candidates, 0), c.expected);
        EXPECT_EQ(answerer.answered, 1);
    }
}

}  // namespace
}  // namespace mw::gui
