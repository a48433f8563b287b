// The window's object commands in the Analysis and Quantities panes act on the pane's own
// rows or are disabled there: they never reach the task that the view has selected.

#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/core/Message.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/panels/panes/MessageWidget.h"
#include "gui/panels/panes/QuantityWidget.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

/// The program's window on "Cut A" (sand from station 0 to 1000, 4000 m3, hauled whole into
/// "Fill B", and from 1000 to 2000, 1000 m3, not hauled) and "Fill D", the Tasks sheet open
/// with the cut selected by its row header, the Quantities pane listing the cut's intervals
/// and the Analysis pane a finding about Fill D.
class ObjectPaneCommandsTest : public ::testing::Test {
protected:
    // Builds the plan first, then shows the window and panes, then selects the cut by a real
    // click. The values to compare with are read last, when the set-up can no longer change them.
    ObjectPaneCommandsTest()
    {
        // Sends the standard paths to test locations and so has to come before the window, which
        // may look them up while it is built.
        QStandardPaths::setTestModeEnabled(true);
        m_window = test::MakeQuietMainWindow();
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [&] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            auto* sand = new domain::Material(project);
            // Each object is announced with NotifyCreated right after its construction and before
            // its properties are set; the parent given to the constructor ties it to the project.
            sand->NotifyCreated();
            sand->name.Set("Sand");
            sand->unit.Set("m3");
            auto* road = new domain::Location(project);
            road->NotifyCreated();
            m_cut = NewTask(project, *sand, *road, "Cut A", 0, 1000, 4000);
            // Gives the cut its second interval, so it stores {0, 1000, 4000} and {1000, 2000,
            // 1000}, the rows 0 and 1 of the Quantities pane.
            m_cut->Add(1000, 2000, 1000, false);
            domain::Task* fill = NewTask(project, *sand, *road, "Fill B", 3000, 4000, 4000);
            m_fillD = NewTask(project, *sand, *road, "Fill D", 5000, 6000, 100);
            // Spans the cut from 0 to 1000 and the fill from 3000 to 4000, with 500 and 3500 as
            // the middles. It touches only the cut's first interval, which is why the second one
            // can be deleted.
            auto* haul = new domain::Haul(*m_cut, 0, 500, 1000, *fill, 3000, 3500, 4000, 4000, *sand, nullptr, 3000, {},
                                          date::Date(), date::Date(), false);
            haul->NotifyCreated();
            // The id is kept instead of the pointer: looking it up later tells whether the haul
            // still exists, which a pointer to a deleted object could not.
            m_haul = haul->GetObjectId();
        });
        // The tests click at real positions, so the window needs a size and has to be visible
        // before any coordinate is computed.
        m_window->resize(1400, 900);
        m_window->show();
        for (const char* pane : {"quantityPane", "analysisPane"}) {
            dock::DockManager::GetInstance().FindDockWidget(QLatin1String(pane))->show();
        }
        m_sheet = &test::OpenGridView(*m_window, domain::Task::GetStaticClassId());
        ClickRowHeader(RowOf(*m_cut));
        // The second pass handles what the first one posted, so the panes have followed the
        // selection before it is checked.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(m_sheet->GetSelection(), ObjectSet{m_cut});
        // The finding is about Fill D while the sheet has Cut A selected, so the pane's object and
        // the view's object are never the same one.
        Analysis().ShowMessages({domain::Message(*m_fillD, 1001)});
        m_tasks = m_window->GetDocument()->GetProject()->rootTask()->children().size();
        m_undoText = m_window->GetDocument()->GetUndoText();
    }
    ~ObjectPaneCommandsTest() override { test::CloseQuietMainWindow(m_window); }

    static domain::Task* NewTask(domain::Project& project, const domain::Material& material, domain::Location& road,
                                 const char* name, double from, double to, double amount)
    {
        auto* task = new domain::Task(*project.rootTask(), &material, &road, from, to, amount);
        task->NotifyCreated();
        task->name.Set(name);
        return task;
    }
    // Expects the pane to be registered and to hold a widget; both results are dereferenced
    // unchecked.
    static QWidget& PaneWidget(const char* name)
    {
        return *dock::DockManager::GetInstance().FindDockWidget(QLatin1String(name))->GetWidget();
    }
    // Casting to a reference throws std::bad_cast when the pane holds another kind of widget, so
    // no caller has to test for null.
    static MessageWidget& Analysis() { return dynamic_cast<MessageWidget&>(PaneWidget("analysisPane")); }
    static QuantityWidget& Quantities() { return dynamic_cast<QuantityWidget&>(PaneWidget("quantityPane")); }
    // Compares addresses, not names. When no row matches, the failure is recorded and -1 returned,
    // which is no valid row to click.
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
        // The click aims at the middle of the row's section, in viewport coordinates that already
        // allow for scrolling: a section at 60 that is 20 high is clicked at y = 70.
        QHeaderView& header = *m_sheet->GetGrid()->verticalHeader();
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header.width() / 2, header.sectionViewportPosition(row) + header.sectionSize(row) / 2));
    }
    /// Clicks the Analysis pane's finding, which takes the focus.
    void ClickMessage() const
    {
        // A widget has the keyboard focus only in the active window, so the window is activated
        // before the click and the focus check.
        QApplication::setActiveWindow(m_window.get());
        QTreeWidget& tree = Analysis().GetTree();
        // A failing ASSERT returns from this helper alone; the calling test goes on and reports
        // its own failures as well.
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* item = tree.topLevelItem(0);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(item).center());
        // The focus is set explicitly, since commands and key presses are directed by the focused
        // widget and not merely by the selected row.
        tree.setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(item->isSelected());
        ASSERT_TRUE(tree.hasFocus());
    }
    /// Clicks the Quantities pane's cell, which takes the focus.
    void ClickQuantityCell(int row, int column) const
    {
        // Back from a message box, as the user comes back to the window.
        QApplication::setActiveWindow(m_window.get());
        QApplication::processEvents();
        QApplication::processEvents();
        QuantityWidget& pane = Quantities();
        // Checked before the index is built, since a row beyond the model would give an invalid
        // index and an empty rectangle to click.
        ASSERT_GT(pane.model()->rowCount(), row);
        const QModelIndex cell = pane.model()->index(row, column);
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, pane.visualRect(cell).center());
        pane.setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(pane.selectionModel()->isSelected(cell));
        ASSERT_TRUE(pane.hasFocus());
    }
    // The id has to be registered, as the result is dereferenced. Tests ask anew each time, so
    // they read the enabled state of that moment.
    static QAction& Command(const char* id) { return *ActionManager::GetInstance()->GetAction(QLatin1String(id)); }
    /// The cut's intervals as the task stores them: (start, end, amount) each.
    std::vector<std::vector<double>> Intervals() const
    {
        std::vector<std::vector<double>> intervals;
        // The key of each element is the station range, and the amount is taken from the element
        // as a whole; the cut's first one becomes {0, 1000, 4000}.
        for (const auto& element : m_cut->intervals.GetStored()) {
            intervals.push_back({element.first.lower(), element.first.upper(), domain::GetAmount(element)});
        }
        return intervals;
    }
    /// Neither the cut nor anything else of the plan changed.
    void ExpectPlanAsItWas() const
    {
        EXPECT_EQ(m_cut->name.Get(), "Cut A");
        // Catches a task that was duplicated, cut or deleted by mistake, for which the cut's own
        // name would tell nothing.
        EXPECT_EQ(m_window->GetDocument()->GetProject()->rootTask()->children().size(), m_tasks);
        EXPECT_EQ(m_window->GetDocument()->GetUndoText(), m_undoText);
        // This is the sheet's own clipboard of objects, apart from the system clipboard that the
        // test checks for itself.
        EXPECT_TRUE(m_sheet->GetClipboard().empty());
        EXPECT_NE(m_window->GetDocument()->GetStateManager().GetObjectManager().GetObject(m_haul), nullptr);
        EXPECT_EQ(Intervals(), (std::vector<std::vector<double>>{{0, 1000, 4000}, {1000, 2000, 1000}}));
    }

    // Owns the window. The raw pointers below refer to objects of its sheet and its document, so
    // they are valid only while it is open.
    std::unique_ptr<MainWindow> m_window;
    ObjectGridView* m_sheet = nullptr;
    domain::Task* m_cut = nullptr;
    domain::Task* m_fillD = nullptr;
    serialization::ObjectIdType m_haul;
    std::size_t m_tasks = 0;
    QString m_undoText;
};

// Each command is tried by every route the user has: the action's enabled state, its standard key
// where it has one, and the ribbon button. After each try the plan, both clipboards and the
// finding must be unchanged.
TEST_F(ObjectPaneCommandsTest, CommandsThatTheAnalysisAndQuantitiesPanesDoNotTakeAreDisabledThereAndLeaveTheTaskAlone)
{
    std::vector<QString> asked;
    // Any dialog would mean that a command ran after all. It is closed at once, so that the test
    // does not block, and its title is kept for the check.
    test::ModalAnswerer answerer([&](QWidget& modal) {
        asked.push_back(modal.windowTitle());
        modal.close();
        return true;
    });
    // A known text on the system clipboard shows whether Cut or Copy wrote to it.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    struct Case {
        const char* pane;
        const char* id;
        QKeySequence::StandardKey key;
    };
    // Delete is not listed for the Quantities pane, because there it is enabled and acts on the
    // interval, as the next test shows.
    for (const Case& c : {Case{"Analysis", "Rename", QKeySequence::UnknownKey},
                          Case{"Analysis", "Duplicate", QKeySequence::UnknownKey},
                          Case{"Analysis", "Properties", QKeySequence::UnknownKey},
                          Case{"Analysis", "Delete", QKeySequence::Delete}, Case{"Analysis", "Cut", QKeySequence::Cut},
                          Case{"Analysis", "Copy", QKeySequence::Copy},
                          Case{"Quantities", "Rename", QKeySequence::UnknownKey},
                          Case{"Quantities", "Duplicate", QKeySequence::UnknownKey},
                          Case{"Quantities", "Properties", QKeySequence::UnknownKey}}) {
        SCOPED_TRACE(testing::Message() << c.pane << ": " << c.id);
        const bool analysis = QByteArray(c.pane) == "Analysis";
        // The click is repeated in each pass, because showing and clicking the ribbon button may
        // have moved the focus away from the pane.
        if (analysis) {
            ClickMessage();
        } else {
            ClickQuantityCell(0, 0);
        }
        EXPECT_FALSE(Command(c.id).isEnabled());
        if (c.key != QKeySequence::UnknownKey) {
            // Takes the first key combination that the platform binds to the standard key.
            // UnknownKey yields an empty sequence, hence the condition around it.
            const QKeyCombination key = QKeySequence(c.key)[0];
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        }
        // click() does nothing on a disabled button, so this proves that the button follows the
        // action's state.
        test::ShowCommandButton(*m_window, QLatin1String(c.id))->click();
        QApplication::processEvents();
        EXPECT_EQ(asked, std::vector<QString>{});
        ExpectPlanAsItWas();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
        EXPECT_EQ(Analysis().GetTree().topLevelItemCount(), 1);
    }
    // Back in the sheet, the commands act on its task again.
    ClickRowHeader(RowOf(*m_cut));
    QApplication::processEvents();
    // Confirms that the disabling belongs to the panes and ends when the sheet has the focus
    // again.
    for (const char* id : {"Rename", "Duplicate", "Delete", "Copy"}) {
        EXPECT_TRUE(Command(id).isEnabled()) << id;
    }
}

TEST_F(ObjectPaneCommandsTest, DeleteInTheQuantitiesPaneActsOnTheIntervalAsksFirstAndRefusesAHauledOne)
{
    struct Case {
        const char* what;
        int row;
        int column;
        bool byKey;
        /// The message box's button clicked; empty: the box is the refusal's, with OK.
        const char* answer;
        // The intervals expected once the box has been answered; they also decide which undo text
        // is expected.
        std::vector<std::vector<double>> after;
    };
    const std::vector<std::vector<double>> all{{0, 1000, 4000}, {1000, 2000, 1000}};
    const std::vector<std::vector<double>> hauledOnly{{0, 1000, 4000}};
    // The cases share one plan and run in this order: the first three leave it unchanged, and the
    // one that really deletes comes last, as row 1 is gone afterwards.
    for (const Case& c :
         {Case{"the hauled interval's start station, by key", 0, 0, true, nullptr, all},
          Case{"the hauled interval's quantity, by button", 0, 2, false, nullptr, all},
          Case{"the free interval's start station, by key, No", 1, 0, true, "&No", all},
          Case{"the free interval's quantity, by button, Yes", 1, 2, false, "&Yes", hauledOnly}}) {
        SCOPED_TRACE(c.what);
        std::vector<QString> texts;
        test::ModalAnswerer answerer([&](QWidget& modal) {
            // A dialog of another kind is closed and leaves a marker text, so the comparison fails
            // with a readable message instead of the test hanging.
            auto* box = qobject_cast<QMessageBox*>(&modal);
            if (box == nullptr) {
                modal.close();
                texts.push_back(QStringLiteral("(not a message box)"));
                return true;
            }
            texts.push_back(box->text());
            // Pictures of the box are saved only when the environment names a folder; otherwise
            // this step is skipped.
            if (const QByteArray shots = qgetenv("MW_SCREENSHOT_DIR"); !shots.isEmpty()) {
                box->grab().save(QDir(QString::fromLocal8Bit(shots))
                                     .filePath(QStringLiteral("quantity-delete-%1.png")
                                                   .arg(QLatin1String(c.answer != nullptr ? "question" : "refusal"))));
            }
            for (QAbstractButton* button : box->buttons()) {
                // Button texts include the mnemonic mark, hence "&Yes" and "&No". Without an
                // answer the first button matches, which is the refusal's only one.
                if (c.answer == nullptr || button->text() == QLatin1String(c.answer)) {
                    button->click();
                    // Stops after one click, as the box is closing and must not be answered twice.
                    break;
                }
            }
            return true;
        });
        ClickQuantityCell(c.row, c.column);
        ASSERT_TRUE(Command("Delete").isEnabled());
        // Key and button alternate over the cases, so both refusal and question are reached by
        // either route.
        if (c.byKey) {
            QTest::keyClick(&Quantities(), Qt::Key_Delete);
        } else {
            test::ShowCommandButton(*m_window, QStringLiteral("Delete"))->click();
        }
        QApplication::processEvents();
        // Exactly one box per deletion; the assertion also protects the reads of texts[0] below.
        ASSERT_EQ(texts.size(), 1U);
        if (c.answer == nullptr) {
            // The stations are formatted by the user's locale, so 1000 may read "1,000"; the
            // expected text is built the same way to hold under any locale.
            EXPECT_EQ(texts[0], QStringLiteral("Hauls of \"Cut A\" reach its quantity from 0 to %1. Delete them "
                                               "in the Hauls pane first.")
                                    .arg(QLocale().toString(1000)));
        } else {
            EXPECT_EQ(texts[0], QStringLiteral("Delete the quantity of \"Cut A\" from %1 to %2?")
                                    .arg(QLocale().toString(1000), QLocale().toString(2000)));
        }
        // After No the list still has both intervals; after Yes only {0, 1000, 4000} remains.
        EXPECT_EQ(Intervals(), c.after);
        // The task and its haul stay whatever the pane's row.
        EXPECT_EQ(m_cut->name.Get(), "Cut A");
        EXPECT_EQ(m_window->GetDocument()->GetProject()->rootTask()->children().size(), m_tasks);
        EXPECT_NE(m_window->GetDocument()->GetStateManager().GetObjectManager().GetObject(m_haul), nullptr);
        // Only the confirmed deletion adds a step. Refusal and No leave the undo text as the
        // set-up left it.
        EXPECT_EQ(m_window->GetDocument()->GetUndoText(),
                  c.after == all ? m_undoText : QStringLiteral("Delete quantity"));
    }
    // A single undo restores the free interval with its range and amount, so the deletion was one
    // step.
    Command("Undo").trigger();
    QApplication::processEvents();
    EXPECT_EQ(Intervals(), all);
}

}  // namespace
}  // namespace mw::gui
