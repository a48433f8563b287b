/*
 * Drives the commands of the Hauls pane in a real main window, with synthetic clicks and key
 * presses, and checks that they act on the pane's haul and not on the task still selected in the
 * sheet. The fixture builds the project, shows the pane and selects the cut; its helpers then find
 * rows, move the focus and look objects up by id. Focus decides which selection a command sees, so
 * a test clicks a haul or a row header before it uses a command. Changes reach the pane through
 * the event loop, which is why processEvents stands between an action and its check.
 */
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/hauls/HaulWidget.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/shell/MainWindow.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

/// The program's window on a cut of sand hauled into two fills, the Tasks sheet open with
/// the cut selected by its row header, and the Hauls pane listing the cut's two hauls.
class HaulsPaneCommandsTest : public ::testing::Test {
protected:
    // Builds the project inside one document transaction, then opens the views and selects the
    // cut. The checks here are EXPECT, since the ASSERT macros return from the function and cannot
    // be used in a constructor.
    HaulsPaneCommandsTest()
    {
        // Sends QStandardPaths to its test locations before the window exists, so that nothing
        // looked up while building it comes from the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        m_window = test::MakeQuietMainWindow();
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [&] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            auto* sand = new domain::Material(project);
            sand->NotifyCreated();
            sand->name.Set("Sand");
            sand->unit.Set("m3");
            auto* road = new domain::Location(project);
            road->NotifyCreated();
            // The cut covers 0 to 100 and the fills 200 to 300 and 400 to 500, so the ranges do
            // not overlap and the sheet has a row for each.
            m_cut = NewTask(project, *sand, *road, "Cut A", 0, 100, 100);
            domain::Task* fillB = NewTask(project, *sand, *road, "Fill B", 200, 300, 100);
            domain::Task* fillC = NewTask(project, *sand, *road, "Fill C", 400, 500, 100);
            for (domain::Task* fill : {fillB, fillC}) {
                // Both hauls leave the same cut range, with 0, 50 and 100 given in the order used
                // for the fill: start, centre, end. The closing false makes them manual; the last
                // test passes true there for a calculated one.
                auto* haul = new domain::Haul(*m_cut, 0, 50, 100, *fill, *fill->GetStartStation(),
                                              *fill->GetCenterOfMass(), *fill->GetEndStation(), 30, *sand, nullptr,
                                              *fill->GetCenterOfMass() - 50, {}, date::Date(), date::Date(), false);
                haul->NotifyCreated();
                // The id is kept and not the pointer, because the tests delete hauls and bring
                // them back by undo, and an id can be looked up in either state.
                m_hauls.push_back(haul->GetObjectId());
            }
        });
        m_window->resize(1400, 900);
        m_window->show();
        dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("haulPane"))->show();
        m_sheet = &test::OpenGridView(*m_window, domain::Task::GetStaticClassId());
        // Clicking the row header selects the task itself. The two turns of the event loop that
        // follow let the views catch up before a test starts.
        ClickRowHeader(RowOf(*m_cut));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(m_sheet->GetSelection(), ObjectSet{m_cut});
    }
    ~HaulsPaneCommandsTest() override { test::CloseQuietMainWindow(m_window); }

    // Creates a task under the project's root task and names it. The project's root task must
    // exist, and the callers run this inside their document transaction.
    static domain::Task* NewTask(domain::Project& project, const domain::Material& material, domain::Location& road,
                                 const char* name, double from, double to, double amount)
    {
        auto* task = new domain::Task(*project.rootTask(), &material, &road, from, to, amount);
        task->NotifyCreated();
        task->name.Set(name);
        return task;
    }
    // Looks the pane up through the dock manager on each call, so no pointer to it is stored in
    // the fixture.
    HaulWidget& Pane() const
    {
        return *qobject_cast<HaulWidget*>(
            dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("haulPane"))->GetWidget());
    }
    QTreeWidget& Tree() const { return *Pane().GetTree(); }
    // Searches the grid from the top for the row showing exactly this object, compared by address.
    // Without a match it records a failure and returns -1.
    int RowOf(const domain::Object& object) const
    {
        for (int row = 0; row < m_sheet->GetGrid()->GetRowCount(); ++row) {
            if (m_sheet->GetObjectOfRow(row) == &object) {
                return row;
            }
        }
        ADD_FAILURE() << "no row of " << object.GetName();
        return -1;
    }
    void ClickRowHeader(int row) const
    {
        QHeaderView& header = *m_sheet->GetGrid()->verticalHeader();
        // Aims at the middle of the header section in viewport coordinates: a section at 60 that
        // is 20 high is clicked at 70. The position is that within the viewport, so it follows
        // scrolling.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header.width() / 2, header.sectionViewportPosition(row) + header.sectionSize(row) / 2));
    }
    /// The pane's row of the haul, its branches opened.
    QTreeWidgetItem* ItemOf(const serialization::ObjectIdType& haul) const
    {
        // An item in a closed branch has no visible rectangle, so the branches must be open before
        // a caller can click the row found here.
        Tree().expandAll();
        for (QTreeWidgetItemIterator it(&Tree()); *it != nullptr; ++it) {
            // Rows that carry no object under this role, or whose object no longer resolves, are
            // passed over. If the haul is not listed the result is null, which callers check.
            const QVariant value = (*it)->data(0, Qt::UserRole + 100);
            if (value.isValid() && ToObject(value) != nullptr && ToObject(value)->GetObjectId() == haul) {
                return *it;
            }
        }
        return nullptr;
    }
    /// Clicks the haul's row in the pane, which takes the focus.
    void ClickHaul(const serialization::ObjectIdType& haul) const
    {
        // The pane refreshes on the next turns of the event loop after a change, before a click.
        QApplication::processEvents();
        QApplication::processEvents();
        QTreeWidgetItem* item = ItemOf(haul);
        ASSERT_NE(item, nullptr);
        // Brings the row into the viewport first; otherwise the centre of its rectangle could lie
        // outside the area that receives the click.
        Tree().scrollToItem(item);
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, Tree().visualItemRect(item).center());
        // Focus is set as a mouse click would set it and is asserted below, because the commands
        // follow the focused view.
        Tree().setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(item->isSelected());
        ASSERT_TRUE(Tree().hasFocus());
    }
    // Asks the object manager by id, so it also works for a haul that has been deleted, where a
    // pointer could not be used.
    bool Exists(const serialization::ObjectIdType& id) const
    {
        return m_window->GetDocument()->GetStateManager().GetObjectManager().GetObject(id) != nullptr;
    }
    static QAction& Command(const char* id) { return *ActionManager::GetInstance()->GetAction(QLatin1String(id)); }
    // Counts items and not cells: a selected row counts once however many columns it has.
    static int SelectedRows(const QTreeWidget& tree) { return static_cast<int>(tree.selectedItems().size()); }

    // Owns the window, and with it the document. The sheet and the cut below are plain pointers
    // into them and must not be used once the window is closed.
    std::unique_ptr<MainWindow> m_window;
    ObjectGridView* m_sheet = nullptr;
    domain::Task* m_cut = nullptr;
    // In creation order: index 0 is the haul to Fill B, index 1 the haul to Fill C.
    std::vector<serialization::ObjectIdType> m_hauls;
};

// Deletes one haul by key and the other by button while the cut stays selected in the sheet. If
// the command took the sheet's selection, the cut would go or a question would appear.
TEST_F(HaulsPaneCommandsTest, DeleteByKeyAndByButtonDeletesThePanesHaulNotTheSelectedTask)
{
    QApplication::processEvents();
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    std::vector<QString> asked;
    // Closes any modal it is given and notes its title, so an unexpected question shows up as a
    // failed comparison and does not block the test.
    test::ModalAnswerer answerer([&](QWidget& modal) {
        // Deleting the selected cut would ask, naming it and its hauls.
        asked.push_back(modal.windowTitle());
        modal.close();
        return true;
    });
    struct Case {
        const char* how;
        std::size_t haul;
    };
    // Each way of deleting gets its own haul, since the first is already gone when the second
    // round starts.
    for (const Case& c : {Case{"the Delete key", 0}, Case{"the ribbon's Delete", 1}}) {
        SCOPED_TRACE(c.how);
        ClickHaul(m_hauls[c.haul]);
        ASSERT_TRUE(Command("Delete").isEnabled());
        if (c.haul == 0) {
            QTest::keyClick(&Tree(), Qt::Key_Delete);
        } else {
            test::ShowCommandButton(*m_window, QStringLiteral("Delete"))->click();
        }
        QApplication::processEvents();
        EXPECT_EQ(asked, std::vector<QString>{});
        EXPECT_FALSE(Exists(m_hauls[c.haul]));
        EXPECT_TRUE(Exists(m_cut->GetObjectId()));
        // The undo text names a haul, which shows that the last recorded step is the pane's
        // deletion.
        EXPECT_EQ(m_window->GetDocument()->GetUndoText(), QStringLiteral("Delete haul"));
        // The sheet keeps its selected cut.
        EXPECT_EQ(m_sheet->GetSelection(), ObjectSet{m_cut});
    }
    EXPECT_FALSE(Exists(m_hauls[0]));
    // Undo brings the last haul back, listed again.
    Command("Undo").trigger();
    // The pane lists the restored haul only after the event loop has run, so this must come before
    // ItemOf.
    QApplication::processEvents();
    EXPECT_TRUE(Exists(m_hauls[1]));
    EXPECT_NE(ItemOf(m_hauls[1]), nullptr);
}

// Checks that Select all and Deselect work on the rows of the focused pane, first by Ctrl+A and
// Ctrl+D, then by the ribbon buttons, with the sheet's selection unchanged.
TEST_F(HaulsPaneCommandsTest, SelectAllAndDeselectActOnThePanesRowsByKeyAndByButton)
{
    QApplication::processEvents();
    ClickHaul(m_hauls[0]);
    const int rows = [&] {
        int count = 0;
        for (QTreeWidgetItemIterator it(&Tree()); *it != nullptr; ++it) {
            ++count;
        }
        return count;
    }();
    // The five rows include the rows that group the hauls: selecting all five yields just two
    // hauls below.
    ASSERT_EQ(rows, 5);
    QTest::keyClick(&Tree(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(Tree()), rows);
    EXPECT_EQ(Pane().GetSelectedHauls().size(), 2U);
    // A picture is written only when the environment names a folder; the checks do not depend on
    // it.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/hauls-pane-select-all.png"));
    }
    QTest::keyClick(&Tree(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(Tree()), 0);
    // Nothing selected in the pane: its Delete and Properties have nothing to act on.
    EXPECT_FALSE(Command("Delete").isEnabled());
    EXPECT_FALSE(Command("Properties").isEnabled());
    test::ShowCommandButton(*m_window, QStringLiteral("SelectAll"))->click();
    EXPECT_EQ(SelectedRows(Tree()), rows);
    EXPECT_TRUE(Command("Delete").isEnabled());
    test::ShowCommandButton(*m_window, QStringLiteral("Deselect"))->click();
    EXPECT_EQ(SelectedRows(Tree()), 0);
    // The sheet kept its selection all along, and its commands come back with the focus.
    EXPECT_EQ(m_sheet->GetSelection(), ObjectSet{m_cut});
    // The click moves the focus back to the sheet, whose cut is still selected, so Delete and
    // Properties have an object again.
    ClickRowHeader(RowOf(*m_cut));
    QApplication::processEvents();
    EXPECT_TRUE(Command("Delete").isEnabled());
    EXPECT_TRUE(Command("Properties").isEnabled());
}

// Follows the Properties pane and the Properties dialog as the focus goes from sheet to haul, to
// the Properties pane itself and back. The text of distance_u tells the two objects apart: it is
// empty for the cut and filled for a haul.
TEST_F(HaulsPaneCommandsTest, PropertiesShowTheHaulSelectedInThePane)
{
    const test::ScopedDialogHooks hooks;
    QApplication::processEvents();
    EXPECT_EQ(test::PropertiesPaneText(QStringLiteral("distance_u")), QString());
    ClickHaul(m_hauls[1]);
    // The Properties pane shows the pane's haul, also when the user goes there to edit it.
    const QString distance = test::PropertiesPaneText(QStringLiteral("distance_u"));
    EXPECT_FALSE(distance.isEmpty());
    auto& properties = *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->GetWidget();
    QTreeWidget& propertyTree = *properties.findChild<QTreeWidget*>();
    QTest::mouseClick(propertyTree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The Hauls pane loses the focus here. The properties must go on showing its haul, or it could
    // not be edited in the Properties pane.
    propertyTree.setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(propertyTree.hasFocus());
    EXPECT_EQ(test::PropertiesPaneText(QStringLiteral("distance_u")), distance);
    // Returns the focus to the Hauls pane, so that the ribbon's Properties is tried from there.
    ClickHaul(m_hauls[1]);
    QString title;
    // Set up before the button is clicked, because a modal dialog keeps click() from returning
    // until it is closed. Other modals are left alone by returning false.
    test::ModalAnswerer answerer([&](QWidget& modal) {
        if (dynamic_cast<ObjectDialog*>(&modal) == nullptr) {
            return false;
        }
        title = modal.windowTitle();
        dynamic_cast<ObjectDialog*>(&modal)->reject();
        return true;
    });
    test::ShowCommandButton(*m_window, QStringLiteral("Properties"))->click();
    QApplication::processEvents();
    // The title joins the two ends of the haul: index 1 runs from Cut A to Fill C.
    EXPECT_EQ(title, QStringLiteral("Cut A \u2192 Fill C Properties"));
    // Back in the sheet, Properties is the cut's again.
    ClickRowHeader(RowOf(*m_cut));
    QApplication::processEvents();
    EXPECT_EQ(test::PropertiesPaneText(QStringLiteral("distance_u")), QString());
}

// Tries four commands that do not apply to a haul, by key where there is a standard one and by
// button. Nothing may change, neither in the project nor on a clipboard.
TEST_F(HaulsPaneCommandsTest, CutCopyDuplicateAndRenameAreDisabledInThePaneAndLeaveTheTaskAlone)
{
    QApplication::processEvents();
    const int rows = m_sheet->GetGrid()->GetRowCount();
    const QString undoText = m_window->GetDocument()->GetUndoText();
    std::vector<QString> asked;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        asked.push_back(modal.windowTitle());
        modal.close();
        return true;
    });
    // What the clipboard held before stays there: no key copies a cell's text.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    struct Case {
        const char* id;
        QKeySequence::StandardKey key;
    };
    // UnknownKey marks the commands tried by button alone.
    for (const Case& c : {Case{"Cut", QKeySequence::Cut}, Case{"Copy", QKeySequence::Copy},
                          Case{"Duplicate", QKeySequence::UnknownKey}, Case{"Rename", QKeySequence::UnknownKey}}) {
        SCOPED_TRACE(c.id);
        ClickHaul(m_hauls[0]);
        EXPECT_FALSE(Command(c.id).isEnabled());
        if (c.key != QKeySequence::UnknownKey) {
            // Takes the platform's first binding for the standard key, so the test presses what a
            // user of that platform would press.
            const QKeyCombination key = QKeySequence(c.key)[0];
            QTest::keyClick(&Tree(), key.key(), key.keyboardModifiers());
        }
        // click() on a disabled button does nothing, so a command wrongly left enabled would show
        // in the checks below.
        test::ShowCommandButton(*m_window, QLatin1String(c.id))->click();
        QApplication::processEvents();
        EXPECT_EQ(asked, std::vector<QString>{});
        ASSERT_TRUE(Exists(m_cut->GetObjectId()));
        EXPECT_EQ(m_cut->GetName(), "Cut A");
        // A cut would take a row away and a duplicate would add one; a rename shows in the name
        // checked above.
        EXPECT_EQ(m_sheet->GetGrid()->GetRowCount(), rows);
        EXPECT_EQ(m_window->GetDocument()->GetUndoText(), undoText);
        // Nothing reached the view's clipboard.
        EXPECT_TRUE(m_sheet->GetClipboard().empty());
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
        EXPECT_TRUE(Exists(m_hauls[0]) && Exists(m_hauls[1]));
    }
    // Back in the sheet, the commands act on its task again.
    ClickRowHeader(RowOf(*m_cut));
    QApplication::processEvents();
    for (const char* id : {"Cut", "Copy", "Duplicate", "Rename"}) {
        EXPECT_TRUE(Command(id).isEnabled()) << id;
    }
}

// Adds a calculated haul beside the manual ones, then tries to tick its Manual box by mouse and by
// the space bar. Neither the shown value, the undo text nor the haul itself may change.
TEST_F(HaulsPaneCommandsTest, ACalculatedHaulsManualBoxTakesNoClickOrKey)
{
    serialization::ObjectIdType calculated;
    test::InDocumentTransaction(*m_window, [&] {
        // The fill is reached through the first haul, as the fixture keeps no pointer to it. The
        // cast relies on that id belonging to a haul.
        auto* fill = static_cast<domain::Haul*>(
                         m_window->GetDocument()->GetStateManager().GetObjectManager().GetObject(m_hauls[0]))
                         ->destination();
        auto* haul = new domain::Haul(*m_cut, 50, 75, 100, *fill, *fill->GetStartStation(), *fill->GetCenterOfMass(),
                                      *fill->GetEndStation(), 20, *m_cut->GetMaterial(), nullptr, 120, {}, date::Date(),
                                      date::Date(), true);
        haul->NotifyCreated();
        calculated = haul->GetObjectId();
    });
    // Read after the haul was added, so that only a step recorded by the click or the key would
    // make a difference.
    const QString undoText = m_window->GetDocument()->GetUndoText();
    ClickHaul(calculated);
    QTreeWidgetItem* item = ItemOf(calculated);
    // The box is taken to be in the last column, and the header text is asserted so that a new
    // column cannot shift the test unnoticed.
    const int manual = Tree().columnCount() - 1;
    ASSERT_EQ(Tree().headerItem()->text(manual), QStringLiteral("Manual"));
    ASSERT_FALSE(item->data(manual, Qt::EditRole).toBool());
    const QModelIndex cell = Tree().indexFromItem(item, manual);
    auto& delegate = *qobject_cast<ItemDelegate*>(Tree().itemDelegate());
    // The delegate tells where it draws the box within the cell; a click elsewhere in the cell
    // would not test the box.
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, Qt::NoModifier,
                      delegate.GetCheckRect(Tree().visualRect(cell), cell).center());
    Tree().setCurrentIndex(cell);
    QTest::keyClick(&Tree(), Qt::Key_Space);
    QApplication::processEvents();
    // The box shows what the haul holds: a calculated haul is not manual.
    EXPECT_FALSE(ItemOf(calculated)->data(manual, Qt::EditRole).toBool());
    EXPECT_EQ(m_window->GetDocument()->GetUndoText(), undoText);
    ClickRowHeader(RowOf(*m_cut));
    QApplication::processEvents();
    QApplication::processEvents();
    // The row is looked up again and not taken from item, so the value read is that of the row
    // listed after the focus change and the refresh.
    EXPECT_FALSE(ItemOf(calculated)->data(manual, Qt::EditRole).toBool());
    EXPECT_TRUE(static_cast<domain::Haul*>(
                    m_window->GetDocument()->GetStateManager().GetObjectManager().GetObject(calculated))
                    ->calculated());
}

}  // namespace
}  // namespace mw::gui
