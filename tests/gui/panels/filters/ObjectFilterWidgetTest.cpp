/*
 * Tests the filter page that lists the tasks as a tree, with check columns to include or exclude a
 * task and a column marking those that pass. The tests share one small task tree; the editing ones
 * change the page through check boxes and buttons, process events, and then compare the
 * ObjectFilter with the tree. Picks are the filter's cherries, a map from object to include or
 * exclude, and they win over the criterion. The editing tests open a transaction before they make
 * the page, so the page is destroyed first and the transaction after it.
 */
#include <string>
#include <vector>

#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/panels/filters/AdvancedFilterDialog.h"
#include "gui/panels/filters/ObjectFilterWidget.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

// Column numbers of the tree; column 0 holds the name. The first two have check boxes, the third
// shows a mark as text.
constexpr int kInclude = 1;
constexpr int kExclude = 2;
constexpr int kPresent = 3;

/// The rows in tree order, each as its indented name.
std::vector<std::string> Rows(const QTreeWidget& tree)
{
    std::vector<std::string> rows;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* parent = (*it)->parent(); parent != nullptr; parent = parent->parent()) {
            ++depth;
        }
        // Two spaces per level: a row at depth 2 such as "Base" gets four.
        rows.push_back(std::string(2 * depth, ' ') + (*it)->text(0).toStdString());
    }
    return rows;
}

QTreeWidgetItem* FindRow(const QTreeWidget& tree, const QString& name)
{
    const QList<QTreeWidgetItem*> items = tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    // Returns null both when no row has the name and when several do, so a test can't work on the
    // wrong one of two rows by accident.
    return items.size() == 1 ? items.front() : nullptr;
}

QPushButton* FindButton(const QWidget& page, const QString& text)
{
    // Searches nested widgets too and goes by the exact caption, so a changed caption gives null.
    for (QPushButton* button : page.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

class ObjectFilterWidgetTest : public test::GuiTest {
protected:
    // "Cut 10" is made before "cut 9", so the order of creation differs from the order the page
    // has to show.
    ObjectFilterWidgetTest()
    {
        InTransaction([this] {
            m_filter = new presentation::Filter(*GetSettings());
            m_filter->NotifyCreated();
            m_cut10 = MakeTask(*Project().rootTask(), "Cut 10");
            m_cut9 = MakeTask(*Project().rootTask(), "cut 9");
            m_fill = MakeTask(*m_cut10, "Fill");
            m_base = MakeTask(*m_fill, "Base");
        });
    }
    // Announces the task before naming it, so the name is set as a change on an object already
    // known. It needs an open transaction, which the constructor provides.
    domain::Task* MakeTask(domain::Task& parent, const std::string& name)
    {
        auto* task = new domain::Task(parent);
        task->NotifyCreated();
        task->name.Set(name);
        return task;
    }
    // Ticks the box and lets the events run before asking for the filter, because the filter
    // exists only while the page is enabled.
    presentation::ObjectFilter& Enable(ObjectFilterWidget& page)
    {
        page.GetEnableBox().setChecked(true);
        QCoreApplication::processEvents();
        return *page.GetObjectFilter();
    }
    // Sets the check state as a click would, so the page also applies it to the selected rows;
    // what is selected beforehand is part of the input. A failed ASSERT leaves just this helper.
    void Check(ObjectFilterWidget& page, const QString& name, int column, bool on)
    {
        QTreeWidgetItem* row = FindRow(page.GetTree(), name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        row->setCheckState(column, on ? Qt::Checked : Qt::Unchecked);
        QCoreApplication::processEvents();
    }
    void Select(ObjectFilterWidget& page, const QStringList& names)
    {
        // Clearing first makes the selection exactly the given names; an empty list selects
        // nothing.
        page.GetTree().clearSelection();
        for (const QString& name : names) {
            FindRow(page.GetTree(), name)->setSelected(true);
        }
    }
    QString Present(const ObjectFilterWidget& page, const QString& name)
    {
        return FindRow(page.GetTree(), name)->text(kPresent);
    }

    presentation::Filter* m_filter = nullptr;
    // Base lies under Fill and Fill under Cut 10, while cut 9 stands beside Cut 10 under the root
    // task.
    domain::Task* m_cut10 = nullptr;
    domain::Task* m_cut9 = nullptr;
    domain::Task* m_fill = nullptr;
    domain::Task* m_base = nullptr;
};

TEST_F(ObjectFilterWidgetTest, TheTaskPageListsTheTreeByNameWithTheRootTaskBesideTheTopLevel)
{
    ObjectFilterWidget page(*m_filter, domain::Task::GetStaticClassId(), nullptr);
    // The order ignores case and compares numbers by value, so 9 comes before 10. The root task
    // appears as "(None)", beside the top level and not above it.
    EXPECT_EQ(Rows(page.GetTree()), (std::vector<std::string>{"(None)", "cut 9", "Cut 10", "  Fill", "    Base"}));
    EXPECT_EQ(page.GetListedObjects().size(), 5U);
    EXPECT_EQ(page.GetListedObjects().front(), Project().rootTask());
    EXPECT_FALSE(page.GetEnableBox().isChecked());
    EXPECT_FALSE(page.GetTree().isEnabled());
    EXPECT_EQ(Present(page, "Fill"), "");
}

TEST_F(ObjectFilterWidgetTest, EnableMakesAnEmptyObjectFilterAndDisableDestroysIt)
{
    // The page edits inside the object dialog's transaction.
    Transaction dialog = StartTransaction(TransactionFlags::None);
    ObjectFilterWidget page(*m_filter, domain::Task::GetStaticClassId(), nullptr);
    presentation::ObjectFilter& objectFilter = Enable(page);
    EXPECT_EQ(m_filter->GetFilterForClass(domain::Task::GetStaticClassId()), &objectFilter);
    EXPECT_TRUE(objectFilter.cherries().empty());
    EXPECT_EQ(Present(page, "Fill"), "");
    EXPECT_TRUE(page.GetTree().isEnabled());

    // This destroys the object filter, so the reference taken above must not be used from here on.
    page.GetEnableBox().setChecked(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.GetObjectFilter(), nullptr);
    EXPECT_EQ(m_filter->GetFilterForClass(domain::Task::GetStaticClassId()), nullptr);
}

TEST_F(ObjectFilterWidgetTest, ACheckAppliesToItsRowAndTheSelectedRows)
{
    // The page edits inside the object dialog's transaction.
    Transaction dialog = StartTransaction(TransactionFlags::None);
    ObjectFilterWidget page(*m_filter, domain::Task::GetStaticClassId(), nullptr);
    presentation::ObjectFilter& objectFilter = Enable(page);
    // Three rows are selected and a fourth, unselected one is checked; all four must be included.
    Select(page, {"cut 9", "Base", "Fill"});
    Check(page, "Cut 10", kInclude, true);
    for (const domain::Task* task : {m_cut9, m_cut10, m_fill, m_base}) {
        EXPECT_TRUE(objectFilter.IsIncluded(task)) << task->GetName();
    }
    EXPECT_FALSE(objectFilter.IsIncluded(Project().rootTask()));
    EXPECT_EQ(Present(page, "Base"), QString(QChar(0x2713)));

    // Exclude on an included row turns it over; the rows are read again.
    Select(page, {});
    Check(page, "Fill", kExclude, true);
    EXPECT_TRUE(objectFilter.IsExcluded(m_fill));
    EXPECT_EQ(FindRow(page.GetTree(), "Fill")->checkState(kInclude), Qt::Unchecked);
    EXPECT_EQ(FindRow(page.GetTree(), "Fill")->checkState(kExclude), Qt::Checked);
    EXPECT_EQ(Present(page, "Fill"), "");

    // Unchecking removes the picks whatever their kind.
    Select(page, {"Cut 10", "Base"});
    Check(page, "Fill", kExclude, false);
    // Before this step three tasks were included and "Fill" was excluded. The unchecked row and
    // the two selected ones lose their picks, which leaves just "cut 9".
    EXPECT_TRUE(objectFilter.cherries().size() == 1U && objectFilter.IsIncluded(m_cut9));
}

TEST_F(ObjectFilterWidgetTest, PicksOverrideTheCriterionAndTheBulkButtonsDropIt)
{
    // The page edits inside the object dialog's transaction.
    Transaction dialog = StartTransaction(TransactionFlags::None);
    ObjectFilterWidget page(*m_filter, domain::Task::GetStaticClassId(), nullptr);
    presentation::ObjectFilter& objectFilter = Enable(page);
    InTransaction([&] {
        (new presentation::Criterion(objectFilter, "name", presentation::Criterion::STARTS_WITH,
                                     domain::Variant(std::string("Cut"))))
            ->NotifyCreated();
        // A pick for each direction: "cut 9" is excluded by hand, and "Base" is included although
        // its name doesn't start with "Cut". "Fill" has neither a pick nor a match.
        objectFilter.SetCherry(m_cut9, false);
        objectFilter.SetCherry(m_base, true);
    });
    // The changes above bypassed the page, so it has to be asked to read the filter again; the
    // update is seen after the events ran.
    page.RequestUpdate();
    QCoreApplication::processEvents();
    const QString mark(QChar(0x2713));
    EXPECT_EQ(Present(page, "Cut 10"), mark);
    EXPECT_EQ(Present(page, "cut 9"), "");
    EXPECT_EQ(Present(page, "Base"), mark);
    EXPECT_EQ(Present(page, "Fill"), "");

    struct Case {
        const char* button;
        int picks;
        bool include;
    };
    // The rounds run on the same filter, one after the other. Five picks are the four tasks and
    // the root task; Clear leaves none, so the loop over the picks below does nothing in that
    // round.
    for (const Case& c : {Case{"Include all", 5, true}, Case{"Exclude all", 5, false}, Case{"Clear", 0, false}}) {
        FindButton(page, c.button)->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(objectFilter.GetCriterion(), nullptr) << c.button;
        EXPECT_EQ(static_cast<int>(objectFilter.cherries().size()), c.picks) << c.button;
        for (const auto& [object, include] : objectFilter.cherries()) {
            EXPECT_EQ(include, c.include) << c.button;
        }
        EXPECT_EQ(Present(page, "(None)"), c.include ? mark : QString()) << c.button;
    }
}

TEST_F(ObjectFilterWidgetTest, ACancelledAdvancedDialogLeavesTheObjectFilter)
{
    // The page edits inside the object dialog's transaction.
    Transaction objectDialog = StartTransaction(TransactionFlags::None);
    ObjectFilterWidget page(*m_filter, domain::Task::GetStaticClassId(), nullptr);
    presentation::ObjectFilter& objectFilter = Enable(page);
    // Gives the filter some content first, so the test can tell an untouched filter from an
    // emptied one.
    InTransaction([&] { objectFilter.SetCherry(m_fill, true); });
    int shown = 0;
    test::ModalAnswerer answerer([&shown, &objectFilter](QWidget& modal) {
        auto* dialog = qobject_cast<AdvancedFilterDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        // Adds 1 if the dialog was opened on this very filter and for tasks, else 0. A final count
        // of 1 thus proves both the arguments and a single opening.
        shown += &dialog->GetObjectFilter() == &objectFilter &&
                 dialog->GetClassId() == domain::Task::GetStaticClassId();
        dialog->reject();
        return true;
    });
    const std::string head = History().GetHead().GetMessage();
    FindButton(page, "Advanced...")->click();
    EXPECT_EQ(shown, 1);
    // Cancelling must add no step to the history, even though the page itself works inside an open
    // transaction.
    EXPECT_EQ(History().GetHead().GetMessage(), head);
    EXPECT_TRUE(objectFilter.cherries().size() == 1U && objectFilter.IsIncluded(m_fill));
}

}  // namespace
}  // namespace mw::gui
