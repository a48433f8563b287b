// What the open views show on the screen after an edit, its undo and its redo is what a fresh
// paint of them shows: the bands and labels of the locations along the road follow a rename,
// a delete and its undo at once, also where no item changed.

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QByteArray>
#include <QDialogButtonBox>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/properties/RenameDialog.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "gui/views/SceneWidget.h"
#include "gui/widgets/TextEdit.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/Color.h"

namespace mw::gui {
namespace {

/// The program's main window, shown, with two straight locations of one length side by side,
/// "Main road" in red and "Side road" in blue; the views show all locations.
class ViewsDrawnAsRebuiltTest : public ::testing::Test {
protected:
    ViewsDrawnAsRebuiltTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            domain::Location* main = &domain::test::CreateStraightLocation(project, "Main road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
            domain::Location* side = &domain::test::CreateStraightLocation(project, "Side road", {0.0, 0.0, 0.0}, {1000.0, 0.0, 1000.0});
            main->SetProperty("color", serialization::Color(0xFFFF0000u));
            side->SetProperty("color", serialization::Color(0xFF0000FFu));
            // A task on the main road, so that its delete asks first.
            domain::Task& task = domain::test::CreateTopTask(project);
            task.SetName("Cut");
            task.location.Set(main);
            task.Add(800.0, 900.0, 1000.0, true);
        });
        m_window->resize(1400, 800);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~ViewsDrawnAsRebuiltTest() override { test::CloseQuietMainWindow(m_window); }

    MainWindow& Window() { return *m_window; }

    /// The scene as the window's backing store holds it, after the events have run: what the
    /// user sees, which a grab of the widget would paint afresh.
    QImage OnScreen(const SceneWidget& scene)
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
        QTest::qWait(50);
        const QPoint at = scene.mapTo(m_window.get(), QPoint(0, 0));
        return m_window->screen()
            ->grabWindow(m_window->winId(), at.x(), at.y(), scene.width(), scene.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    /// Clicks the row of the location named `name` in the explorer, as the user picks it there.
    void PickInExplorer(const std::string& name)
    {
        const domain::Location* location = nullptr;
        for (const domain::Location* candidate : Window().GetDocument()->GetProject()->GetLocations(true)) {
            if (candidate->GetName() == name) {
                location = candidate;
            }
        }
        ASSERT_NE(location, nullptr) << name;
        // Active again after a dialog, as the window manager makes it.
        QApplication::setActiveWindow(m_window.get());
        auto* explorer = Window().findChild<ProjectView*>();
        ASSERT_NE(explorer, nullptr);
        QTreeWidget& tree = *explorer->GetTree();
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
            if (explorer->GetItemObject(**it) == location) {
                tree.scrollToItem(*it);
                QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(*it).center());
                QApplication::processEvents();
                ASSERT_EQ(tree.currentItem(), *it);
                return;
            }
        }
        FAIL() << "no row of " << name;
    }


private:
    /// The dialogs of the commands, as the program's start registers them.
    test::ScopedDialogHooks m_hooks;
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
};

/// What one see-through band of the colour leaves on the scene's white.
QRgb Tinted(QRgb color)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::white);
    QPainter painter(&pixel);
    painter.fillRect(pixel.rect(), QColor(qRed(color), qGreen(color), qBlue(color), 20));
    painter.end();
    return pixel.pixel(0, 0);
}

TEST_F(ViewsDrawnAsRebuiltTest, TheLocationBandsFollowARenameADeleteItsUndoAndItsRedoAtOnce)
{
    const QRgb red = Tinted(0xFFFF0000u);
    const QRgb blue = Tinted(0xFF0000FFu);
    ASSERT_NE(red, blue);
    const struct {
        const char* name;
        ClassIdType kind;
    } views[] = {
        {"time-location", presentation::TimeLocationViewSettings::GetStaticClassId()},
        {"mass haul", presentation::MassHaulViewSettings::GetStaticClassId()},
        {"mass curve", presentation::MassCurveViewSettings::GetStaticClassId()},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        GraphicalView* view = test::OpenViewAndClickScene(Window(), v.kind);
        ASSERT_NE(view, nullptr);
        const SceneWidget& scene = view->GetSceneWidget();
        // Near the bottom of each half, clear of the labels at the top and of the task.
        const auto colourAt = [&scene](const QImage& image, double x) {
            return image.pixel(scene.MapFromScene(QPointF(x, 0.0)).x(), image.height() - 3);
        };
        const QImage first = OnScreen(scene);
        ASSERT_EQ(colourAt(first, 0.25), red);
        ASSERT_EQ(colourAt(first, 0.75), blue);

        const std::string mainName = "Main road";
        QWidget* focused = nullptr;
        const auto key = [this, &focused](QKeySequence::StandardKey which) {
            return [this, &focused, which] {
                // Active again after a dialog, as the window manager makes it.
                QApplication::setActiveWindow(&Window());
                ASSERT_NE(focused, nullptr);
                QTest::keySequence(focused, which);
            };
        };
        struct Step {
            const char* what;
            std::function<void()> act;
            QRgb left;
            QRgb right;
        };
        const Step steps[] = {
            {"Main road renamed in the explorer",
             [&] {
                 PickInExplorer(mainName);
                 focused = QApplication::focusWidget();
                 test::ModalAnswerer answerer([](QWidget& modal) {
                     auto* dialog = qobject_cast<RenameDialog*>(&modal);
                     if (dialog == nullptr) {
                         return false;
                     }
                     TextEdit& edit = *dialog->GetNameEdit();
                     QTest::keyClick(edit.GetLineEdit(), Qt::Key_A, Qt::ControlModifier);
                     QTest::keyClicks(edit.GetLineEdit(), QStringLiteral("A road"));
                     dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                     return true;
                 });
                 QToolButton* rename = test::ShowCommandButton(Window(), QStringLiteral("Rename"));
                 ASSERT_NE(rename, nullptr);
                 ASSERT_TRUE(rename->isEnabled());
                 ASSERT_TRUE(rename->isVisible());
                 QTest::mouseClick(rename, Qt::LeftButton);
                 ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered == 1; }));
             },
             red, blue},
            {"Ctrl+Z of the rename", key(QKeySequence::Undo), red, blue},
            {"Main road deleted from the explorer, Yes",
             [&] {
                 PickInExplorer(mainName);
                 focused = QApplication::focusWidget();
                 test::ModalAnswerer answerer([](QWidget& modal) {
                     auto* buttons = modal.findChild<QDialogButtonBox*>();
                     if (buttons == nullptr || buttons->button(QDialogButtonBox::Yes) == nullptr) {
                         return false;
                     }
                     buttons->button(QDialogButtonBox::Yes)->click();
                     return true;
                 });
                 ASSERT_NE(focused, nullptr);
                 QTest::keyClick(focused, Qt::Key_Delete);
                 ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered == 1; }));
             },
             blue, blue},
            {"Ctrl+Z of the delete", key(QKeySequence::Undo), red, blue},
            {"Ctrl+Y of the delete", key(QKeySequence::Redo), blue, blue},
            {"Ctrl+Z again", key(QKeySequence::Undo), red, blue},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            const QImage shown = OnScreen(scene);
            const QImage fresh = const_cast<SceneWidget&>(scene).grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(colourAt(shown, 0.25), step.left);
            EXPECT_EQ(colourAt(shown, 0.75), step.right);
            EXPECT_TRUE(shown == fresh) << "the screen shows what a paint afresh does not";
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                const QString name = QStringLiteral("%1-%2").arg(QString::fromUtf8(v.name), QString::fromUtf8(step.what));
                shown.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral("-shown.png"));
                fresh.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral("-fresh.png"));
            }
        }
    }
}

}  // namespace
}  // namespace mw::gui
