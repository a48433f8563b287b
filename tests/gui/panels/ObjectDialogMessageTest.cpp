#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

/// The property tree's role of a row's property name.
constexpr int kNameRole = Qt::UserRole + 1;

/// The program's window on a real X server under a real window manager, which moves the
/// keyboard focus between the windows as it maps them; a project with the materials Earth
/// and Earth fill and a task without material.
class RealXObjectDialogMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs an X server";
        }
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        ASSERT_FALSE(openbox.isEmpty()) << "scripts/setup installs openbox";
        m_windowManager.start(openbox, {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(m_windowManager.waitForStarted());
        // Until it has taken over the screen.
        QTest::qWait(1000);
        for (const char* key : {"dockState", "geometry", "windowState"}) {
            QSettings().remove(QString::fromUtf8(key));
        }
        m_window = test::MakeQuietMainWindow();
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            for (const char* name : {"Earth", "Earth fill"}) {
                domain::AnnounceCreated(new domain::Material(project))->name.Set(name);
            }
            m_task = domain::AnnounceCreated(new domain::Task(*project.rootTask()));
            m_task->name.Set("Clear site");
        });
        m_window->resize(1200, 800);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }
    void TearDown() override
    {
        if (m_window != nullptr) {
            test::CloseQuietMainWindow(m_window);
        }
        if (m_windowManager.state() != QProcess::NotRunning) {
            m_windowManager.terminate();
            m_windowManager.waitForFinished(5000);
        }
    }

    /// Keys as the keyboard sends them: to the window that has the focus, once the window
    /// system has had its say.
    static void Press(Qt::Key key)
    {
        QWindow* focus = QGuiApplication::focusWindow();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
        QTest::qWait(300);
    }
    static void Type(const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c) {
            QWindow* focus = QGuiApplication::focusWindow();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, *c);
            QTest::qWait(50);
        }
    }
    static QMessageBox* ShownMessageBox()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }

    QProcess m_windowManager;
    // The object dialog as the program's start installs it.
    test::ScopedDialogHooks m_hooks;
    std::unique_ptr<MainWindow> m_window;
    domain::Task* m_task = nullptr;
};

TEST_F(RealXObjectDialogMessageTest, TheRefusalOfATypedMaterialClosesWithReturnAndWithEscape)
{
    const domain::Material* before = m_task->GetMaterial();
    auto* explorer = m_window->findChild<ProjectView*>();
    ASSERT_NE(explorer, nullptr);
    // The task selected in the explorer, then Home > Properties.
    explorer->ShowObjects({m_task});
    explorer->GetTree()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    struct Answer {
        Qt::Key key;
        QString shown;
        bool closed = false;
    };
    Answer answers[] = {{Qt::Key_Return, {}, false}, {Qt::Key_Escape, {}, false}};
    test::ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto* tree = dialog->GetPropertyWidget()->findChild<QTreeWidget*>();
        QTreeWidgetItem* material = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
            if ((*it)->data(0, kNameRole).toString() == QStringLiteral("material")) {
                material = *it;
            }
        }
        EXPECT_NE(material, nullptr);
        for (Answer& answer : answers) {
            if (material == nullptr) {
                break;
            }
            // A click on the row's value opens its editor.
            tree->scrollToItem(material);
            QTest::qWait(50);
            const QPoint value = tree->visualItemRect(material).center() + QPoint(tree->columnWidth(0) / 2, 0);
            // The pointer where the user clicks, clear of the list that opens below the editor.
            QCursor::setPos(tree->viewport()->mapToGlobal(value));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, value);
            EXPECT_TRUE(QTest::qWaitFor([] { return qobject_cast<QComboBox*>(QApplication::focusWidget()) != nullptr; },
                                        2000));
            // "Ear" lists both materials below the editor; Tab leaves it for the next row.
            Type("Ear");
            Press(Qt::Key_Tab);
            QMessageBox* box = ShownMessageBox();
            EXPECT_NE(box, nullptr);
            if (box == nullptr) {
                break;
            }
            answer.shown = box->text();
            // The window manager hands the box the focus as it maps it.
            EXPECT_TRUE(QTest::qWaitFor([box] { return QGuiApplication::focusWindow() == box->windowHandle(); }, 3000))
                << "the box has the keyboard";
            Press(answer.key);
            answer.closed = ShownMessageBox() == nullptr;
            // Left for the next round either way, as a click on OK would.
            if (QMessageBox* left = ShownMessageBox()) {
                QTest::mouseClick(left->button(QMessageBox::Ok), Qt::LeftButton);
                QTest::qWait(300);
            }
        }
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        return true;
    });
    QToolButton* properties = test::ShowCommandButton(*m_window, QStringLiteral("Properties"));
    ASSERT_NE(properties, nullptr);
    QTest::qWait(100);
    ASSERT_TRUE(properties->isEnabled());
    QTest::mouseClick(properties, Qt::LeftButton);
    ASSERT_EQ(answerer.answered, 1);
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.key == Qt::Key_Return ? "Return" : "Escape");
        EXPECT_EQ(answer.shown, QStringLiteral("\"Ear\" is not in the list."));
        EXPECT_TRUE(answer.closed);
    }
    EXPECT_EQ(m_task->GetMaterial(), before);
}

}  // namespace
}  // namespace mw::gui
