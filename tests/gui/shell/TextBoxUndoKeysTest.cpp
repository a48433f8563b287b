// Ctrl+Z and Ctrl+Y reach the program's history wherever the focus is once a text box edit has
// ended, also while an undo has opened the box's editor again; an editor left as it opened
// records nothing, so the redo list stays.

#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "domain/TaskTestUtils.h"
#include "domain/core/Object.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

/// A fresh main window on a road with a cut and a fill of sand, shown as a planner starts on it.
class TextBoxUndoKeysTest : public ::testing::Test {
protected:
    TextBoxUndoKeysTest() { QStandardPaths::setTestModeEnabled(true); }
    ~TextBoxUndoKeysTest() override { Close(); }

    void Start()
    {
        m_window = test::MakeQuietMainWindow();
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            auto* sand = domain::AnnounceCreated(new domain::Material(project));
            sand->SetName("Sand");
            sand->SetUnit("m3");
            domain::Location& road =
                domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
            for (const auto& [name, from, to] : {std::tuple{"Cut A", 0.0, 100.0}, {"Fill B", 200.0, 300.0}}) {
                auto* task =
                    domain::AnnounceCreated(new domain::Task(*project.rootTask(), sand, &road, from, to, 100.0));
                task->SetName(name);
            }
        });
        m_window->resize(1400, 800);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void Close()
    {
        if (m_window != nullptr) {
            test::CloseQuietMainWindow(m_window);
        }
    }

    const serialization::HistoryManager& History() const
    {
        return m_window->GetDocument()->GetStateManager().GetHistoryManager();
    }
    /// The first text box of the plan, looked up among the live objects; null without one.
    const presentation::TextBox* Box() const
    {
        for (const auto& [id, object] : m_window->GetDocument()->GetStateManager().GetObjectManager().GetObjects()) {
            if (const auto* box = dynamic_cast<const presentation::TextBox*>(object)) {
                return box;
            }
        }
        return nullptr;
    }
    /// The box's stored text as plain text, "<empty>" as stored, or "no box".
    std::string BoxText() const
    {
        const presentation::TextBox* box = Box();
        if (box == nullptr) {
            return "no box";
        }
        if (box->text() == presentation::TextBox::kEmptyText) {
            return box->text();
        }
        return QString::fromStdString(presentation::HtmlToPlainText(box->text())).trimmed().toStdString();
    }
    /// The history's head and the steps that Redo would bring back, by message.
    std::string Steps() const
    {
        const serialization::Snapshot* step = &History().GetHead();
        std::string text = step->GetMessage();
        for (step = step->GetChildren().empty() ? nullptr : step->GetChildren().back(); step != nullptr;
             step = step->GetChildren().empty() ? nullptr : step->GetChildren().back()) {
            text += " | redo " + step->GetMessage();
        }
        return text;
    }

    test::ScopedDialogHooks m_hooks;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(TextBoxUndoKeysTest, UndoAndRedoKeysReachTheHistoryAfterABoxsEditAndAnUntouchedEditorRecordsNothing)
{
    struct Case {
        const char* name;
        ViewIdType kind;
        bool personsPace;
    };
    const Case cases[] = {
        {"mass-haul view at once", presentation::MassHaulViewSettings::GetStaticClassId(), false},
        {"mass-haul view at a person's pace", presentation::MassHaulViewSettings::GetStaticClassId(), true},
        {"Gantt view at once", presentation::GanttViewSettings::GetStaticClassId(), false},
        {"map view at a person's pace", presentation::MapViewSettings::GetStaticClassId(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pause = [&c] {
            if (c.personsPace) {
                QTest::qWait(150);
            } else {
                QApplication::processEvents();
            }
        };
        // A key goes to the focused widget, or to the window when the focus went with a widget.
        const auto key = [&](Qt::Key k) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : m_window.get(), k, Qt::ControlModifier);
            pause();
        };
        Start();
        GraphicalView* view = test::OpenViewAndClickScene(*m_window, c.kind);
        ASSERT_NE(view, nullptr);
        SceneWidget& scene = view->GetSceneWidget();
        const std::string before = History().GetHead().GetMessage();

        // Insert > Text box, a click on an empty spot, "abc" typed, a click away.
        QToolButton* insert = test::ShowCommandButton(*m_window, QStringLiteral("InsertTextBox"));
        ASSERT_NE(insert, nullptr);
        QTest::mouseClick(insert, Qt::LeftButton);
        pause();
        QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(scene.width() / 2, scene.height() * 3 / 4));
        pause();
        auto* editor = qobject_cast<QTextEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("abc"));
        pause();
        QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(scene.width() - 5, scene.height() - 5));
        pause();
        ASSERT_EQ(BoxText(), "abc");
        ASSERT_EQ(Steps(), "Edit text box");

        // Ctrl+Z takes the text back and opens the empty box's editor; the next Ctrl+Z, typed into
        // that editor, takes the box away.
        key(Qt::Key_Z);
        EXPECT_EQ(BoxText(), "<empty>");
        EXPECT_EQ(Steps(), "New Text box | redo Edit text box");
        EXPECT_NE(qobject_cast<QTextEdit*>(QApplication::focusWidget()), nullptr);
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            m_window->grab().save(QDir(QString::fromLocal8Bit(folder))
                                      .filePath(QStringLiteral("textbox-undo %1.png").arg(QLatin1String(c.name))));
        }
        // Ctrl+Shift+Z, the text edit's own redo key and the Zoom mode's here, stays the editor's.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        pause();
        EXPECT_FALSE(ActionManager::GetInstance()->GetAction(QStringLiteral("ZoomMode"))->isChecked());
        EXPECT_NE(qobject_cast<QTextEdit*>(QApplication::focusWidget()), nullptr);
        key(Qt::Key_Z);
        EXPECT_EQ(BoxText(), "no box");
        EXPECT_EQ(Steps(), before + " | redo New Text box | redo Edit text box");

        // Ctrl+Y brings the empty box back with its editor, where a letter is typed and erased;
        // a click on View > Graphics, which takes the focus from the editor, records nothing
        // and keeps the redo step.
        key(Qt::Key_Y);
        EXPECT_EQ(BoxText(), "<empty>");
        editor = qobject_cast<QTextEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_X);
        QTest::keyClick(editor, Qt::Key_Backspace);
        pause();
        test::ShowRibbonTab(*m_window, QStringLiteral("view"));
        QCheckBox* graphics = nullptr;
        for (QCheckBox* box : m_window->findChildren<QCheckBox*>()) {
            graphics = box->text() == QStringLiteral("Graphics") && box->isVisible() ? box : graphics;
        }
        ASSERT_NE(graphics, nullptr);
        QTest::mouseClick(graphics, Qt::LeftButton);
        pause();
        EXPECT_EQ(BoxText(), "<empty>");
        EXPECT_EQ(Steps(), "New Text box | redo Edit text box");

        // Ctrl+Y, from wherever the focus went, brings "abc" back.
        key(Qt::Key_Y);
        EXPECT_EQ(BoxText(), "abc");
        EXPECT_EQ(Steps(), "Edit text box");

        Close();
        QApplication::processEvents();
    }
}

}  // namespace
}  // namespace mw::gui
