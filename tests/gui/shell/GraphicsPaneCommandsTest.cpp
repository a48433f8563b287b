// The window's object commands with the focus in the Graphics pane act on the pane's rows,
// also while the pane is a tab over the view whose drawings it lists, and after an undo.

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontComboBox>
#include <QPushButton>
#include <QKeySequence>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "dock/Frame.h"
#include "domain/core/Object.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicsListWidget.h"
#include "gui/properties/RenameDialog.h"
#include "gui/services/ActionManager.h"
#include "gui/widgets/TextEdit.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

/// The shown main window on a plan of a cut and a fill of sand on one road, the mass-haul
/// view open with the text box "Note", and the Graphics pane a tab of the view's own group,
/// in front of the view, which it hides.
class GraphicsPaneCommandsTest : public ::testing::Test {
protected:
    GraphicsPaneCommandsTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            auto* sand = domain::AnnounceCreated(new domain::Material(project));
            sand->SetName("Sand");
            sand->SetUnit("m3");
            auto* road = domain::AnnounceCreated(new domain::Location(project));
            road->SetName("Road");
            for (const auto& [name, from, to] : {std::tuple{"Cut A", 0.0, 100.0}, {"Fill B", 200.0, 300.0}}) {
                auto* task = domain::AnnounceCreated(
                    new domain::Task(*project.rootTask(), sand, road, from, to, 100.0));
                task->SetName(name);
            }
        });
        m_window->resize(1400, 800);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_view = test::OpenViewAndClickScene(*m_window, presentation::MassHaulViewSettings::GetStaticClassId());
        EXPECT_NE(m_view, nullptr);
        test::InDocumentTransaction(*m_window, [this] {
            auto* box = domain::AnnounceCreated(
                new presentation::TextBox("<p>Note</p>", 0.5, 0.0, 120, 30, *m_view->GetViewSettings()));
            box->SetName("Note");
            m_box = box->GetObjectId();
        });
        QApplication::processEvents();
        dock::DockWidget& pane = PaneDock();
        pane.show();
        ViewDock().AddTab(pane);
        QApplication::processEvents();
        ClickTab(ViewDock());
        ClickTab(pane);
        EXPECT_FALSE(m_view->isVisible());
        EXPECT_TRUE(Tree().isVisible());
    }
    ~GraphicsPaneCommandsTest() override { test::CloseQuietMainWindow(m_window); }

    static dock::DockWidget& PaneDock()
    {
        return *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("graphicsPane"));
    }
    dock::DockWidget& ViewDock() const
    {
        for (QWidget* widget = m_view; widget != nullptr; widget = widget->parentWidget()) {
            if (auto* dock = qobject_cast<dock::DockWidget*>(widget)) {
                return *dock;
            }
        }
        ADD_FAILURE() << "the view is in no dock";
        return PaneDock();
    }
    static QTreeWidget& Tree()
    {
        return *qobject_cast<GraphicsListWidget*>(PaneDock().GetWidget())->GetTree();
    }
    /// Clicks the tab of the dock widget in its group's tab bar, as the user brings it to the front.
    static void ClickTab(dock::DockWidget& dock)
    {
        QTabBar* bar = dock.GetFrame() != nullptr ? dock.GetFrame()->findChild<QTabBar*>() : nullptr;
        ASSERT_NE(bar, nullptr);
        for (int index = 0; index < bar->count(); ++index) {
            if (bar->tabText(index) == dock.windowTitle()) {
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
                QApplication::processEvents();
                ASSERT_EQ(dock.GetFrame()->GetCurrentDockWidget(), &dock);
                return;
            }
        }
        ADD_FAILURE() << "no tab " << dock.windowTitle().toStdString();
    }
    /// Clicks the pane's row of the object, which takes the focus.
    void ClickRow(const serialization::ObjectIdType& id) const
    {
        QApplication::processEvents();
        QApplication::processEvents();
        for (int row = 0; row < Tree().topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = Tree().topLevelItem(row);
            if (item->text(0) == QString::fromStdString(Find(id)->GetName())) {
                QTest::mouseClick(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, Tree().visualItemRect(item).center());
                Tree().setFocus(Qt::MouseFocusReason);
                QApplication::processEvents();
                ASSERT_TRUE(item->isSelected());
                return;
            }
        }
        ADD_FAILURE() << "no row";
    }
    domain::Object* Find(const serialization::ObjectIdType& id) const
    {
        return dynamic_cast<domain::Object*>(
            m_window->GetDocument()->GetStateManager().GetObjectManager().GetObject(id));
    }
    /// Whether each object the view holds selected, as it stores it and before its getter lets
    /// go of destroyed ones, is the object manager's object under the id it was taken with.
    /// The pointers are compared, never followed: a destroyed object shows also where its
    /// memory went to the object an undo made again.
    bool SelectionIsAlive() const
    {
        const serialization::ObjectManager& manager = m_window->GetDocument()->GetStateManager().GetObjectManager();
        for (const auto& [id, object] : m_view->GetHeldSelection()) {
            const serialization::StateObject* found = manager.GetObject(id);
            if (found == nullptr || dynamic_cast<const domain::Object*>(found) != object) {
                return false;
            }
        }
        return true;
    }
    std::size_t TaskCount() const
    {
        return m_window->GetDocument()->GetProject()->rootTask()->children().size();
    }
    static QAction& Command(const char* id) { return *ActionManager::GetInstance()->GetAction(QLatin1String(id)); }
    static void Key(QKeySequence::StandardKey key)
    {
        QTest::keySequence(QApplication::focusWidget(), key);
        QApplication::processEvents();
    }

    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    test::ScopedDialogHooks m_hooks;
    GraphicalView* m_view = nullptr;
    serialization::ObjectIdType m_box;
};

TEST_F(GraphicsPaneCommandsTest, SelectAllAndDeleteAfterADeleteAndItsUndoActOnThePanesLiveRows)
{
    ClickRow(m_box);
    EXPECT_EQ(m_view->GetSelection(), ObjectSet{Find(m_box)});
    Key(QKeySequence::Delete);
    ASSERT_EQ(Find(m_box), nullptr);
    EXPECT_EQ(TaskCount(), 2U);
    EXPECT_TRUE(m_view->GetSelection().empty());
    Key(QKeySequence::Undo);
    ASSERT_NE(Find(m_box), nullptr);
    ClickRow(m_box);
    Key(QKeySequence::SelectAll);
    // The pane's one row, the box as it came back; no task of the view.
    EXPECT_EQ(Tree().selectedItems().size(), 1);
    EXPECT_EQ(m_view->GetSelection(), ObjectSet{Find(m_box)});
    EXPECT_TRUE(Command("Delete").isEnabled());
    // By the ribbon's button as by the key: the box goes, the tasks stay.
    QToolButton* button = test::ShowCommandButton(*m_window, QStringLiteral("Delete"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Find(m_box), nullptr);
    EXPECT_EQ(TaskCount(), 2U);
    EXPECT_TRUE(SelectionIsAlive());
    Tree().setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    for (const char* id : {"Delete", "Duplicate", "Rename", "Cut", "Copy", "Properties"}) {
        EXPECT_FALSE(Command(id).isEnabled()) << id << " with no row of the pane selected";
    }
}

TEST_F(GraphicsPaneCommandsTest, EachObjectCommandInThePaneActsOnItsRowNotOnTheTaskPickedInTheExplorer)
{
    const auto boxes = [this] {
        std::size_t count = 0;
        for (const domain::Object* object : m_view->GetViewSettings()->graphicsObjects()) {
            count += dynamic_cast<const presentation::TextBox*>(object) != nullptr ? 1 : 0;
        }
        return count;
    };
    const auto button = [this](const char* id) {
        return [this, id] {
            QToolButton* found = test::ShowCommandButton(*m_window, QLatin1String(id));
            ASSERT_NE(found, nullptr) << id;
            QTest::mouseClick(found, Qt::LeftButton);
            QApplication::processEvents();
        };
    };
    struct Case {
        const char* what;
        std::function<void()> give;
        /// Text boxes in the view and tasks in the plan after it, whether the box is then on
        /// the view's clipboard, and the steps it recorded.
        std::size_t boxes;
        std::size_t tasks;
        bool copied;
        int steps;
    };
    const Case cases[] = {
        {"Duplicate button", button("Duplicate"), 2, 2, false, 1},
        {"Delete key", [] { Key(QKeySequence::Delete); }, 0, 2, false, 1},
        {"Delete button", button("Delete"), 0, 2, false, 1},
        {"Ctrl+C", [] { Key(QKeySequence::Copy); }, 1, 2, true, 0},
        {"Cut button", button("Cut"), 1, 2, true, 0},
    };
    auto* explorer = m_window->findChild<ProjectView*>();
    ASSERT_NE(explorer, nullptr);
    for (const Case& step : cases) {
        SCOPED_TRACE(step.what);
        // A task picked in the explorer first, then the box's row.
        QTreeWidget& tree = *explorer->GetTree();
        tree.expandAll();
        const QList<QTreeWidgetItem*> found = tree.findItems(QStringLiteral("Cut A"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        tree.scrollToItem(found.front());
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(found.front()).center());
        QApplication::processEvents();
        ASSERT_EQ(m_window->GetCurrentView(), explorer);
        m_view->ClearClipboard();
        ClickRow(m_box);
        step.give();
        EXPECT_EQ(boxes(), step.boxes);
        EXPECT_EQ(TaskCount(), step.tasks);
        EXPECT_EQ(m_view->GetClipboard() == ObjectSet{Find(m_box)}, step.copied);
        EXPECT_TRUE(SelectionIsAlive());
        for (int undo = 0; undo < step.steps; ++undo) {
            Key(QKeySequence::Undo);
        }
        ASSERT_EQ(boxes(), 1U);
        ASSERT_NE(Find(m_box), nullptr);
    }
    // Rename names the row's box, as in a view.
    ClickRow(m_box);
    test::ModalAnswerer answerer([](QWidget& modal) {
        auto* dialog = qobject_cast<RenameDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        QLineEdit& edit = *dialog->GetNameEdit()->GetLineEdit();
        edit.selectAll();
        QTest::keyClicks(&edit, QStringLiteral("Remark"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    button("Rename")();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(Find(m_box)->GetName(), "Remark");
    for (const domain::Object* task : m_window->GetDocument()->GetProject()->rootTask()->children()) {
        EXPECT_NE(task->GetName(), "Remark");
    }
}

TEST_F(GraphicsPaneCommandsTest, SelectAllOfTheHiddenViewAfterAnUndoSelectsOnlyLiveObjects)
{
    // The box deleted in the pane and brought back, while the view waits behind the pane.
    ClickRow(m_box);
    Key(QKeySequence::Delete);
    ASSERT_EQ(Find(m_box), nullptr);
    Key(QKeySequence::Undo);
    ASSERT_NE(Find(m_box), nullptr);
    ASSERT_FALSE(m_view->isVisible());
    // With the focus in the Properties pane, Select all reaches the current view, hidden
    // behind the Graphics pane.
    QWidget& properties = *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->GetWidget();
    properties.setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(m_window->GetCurrentView(), m_view);
    QToolButton* button = test::ShowCommandButton(*m_window, QStringLiteral("SelectAll"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(SelectionIsAlive());
    EXPECT_EQ(m_view->GetSelection().count(Find(m_box)), 1U);
}

TEST_F(GraphicsPaneCommandsTest, TheRibbonAndTheBoxsDialogShowTheFontItsTextHolds)
{
    // The in-place editor stores its text with the editor's font written out.
    QTextEdit typed;
    typed.setFont(QFont(QStringLiteral("DejaVu Serif"), 13));
    typed.setPlainText(QStringLiteral("Culvert"));
    test::InDocumentTransaction(*m_window, [&] {
        auto* box = domain::AnnounceCreated(new presentation::TextBox(typed.toHtml().toStdString(), 0.2, 0.0, 120, 30,
                                                                      *m_view->GetViewSettings()));
        box->SetName("Culvert");
        m_box = box->GetObjectId();
    });
    ClickRow(m_box);
    const auto shown = [](const QWidget& parent) {
        auto* family = parent.findChild<QFontComboBox*>();
        EXPECT_NE(family, nullptr);
        QString size;
        for (QComboBox* box : parent.findChildren<QComboBox*>()) {
            if (qobject_cast<QFontComboBox*>(box) == nullptr && box->findText(QStringLiteral("72")) >= 0) {
                size = box->currentText();
            }
        }
        return (family != nullptr ? family->currentFont().family() : QString()) + QLatin1Char(' ') + size;
    };
    EXPECT_EQ(shown(*m_window), QStringLiteral("DejaVu Serif 13"));

    const QString step = m_window->GetDocument()->GetUndoText();
    QString inDialog;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        // The editor of the box's text, among those of its other texts.
        for (const TextEdit* edit : modal.findChildren<TextEdit*>()) {
            if (edit->GetText().contains(QStringLiteral("Culvert"))) {
                inDialog = shown(*edit);
            }
        }
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            modal.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("textbox-dialog.png")));
        }
        modal.close();
        return true;
    });
    QToolButton* properties = test::ShowCommandButton(*m_window, QStringLiteral("Properties"));
    ASSERT_NE(properties, nullptr);
    QTest::mouseClick(properties, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(inDialog, QStringLiteral("DejaVu Serif 13"));
    // Showing the text stores nothing.
    EXPECT_EQ(m_window->GetDocument()->GetUndoText(), step);
}

}  // namespace
}  // namespace mw::gui
