// What the Gantt view does with the user's gestures in the main window: a bar dragged less than
// the snap goes back to its dates with no step recorded, and a row copied and pasted into the
// entry row makes the task it was copied from.

#include <memory>
#include <optional>
#include <string>

#include <boost/uuid/uuid_io.hpp>

#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QSettings>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include "QuietMainWindow.h"
#include "date/Date.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "dock/DockWidget.h"
#include "dock/Frame.h"
#include "gui/document/Document.h"
#include "gui/services/ActionManager.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/TaskItem.h"
#include "gui/schedule/GanttView.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

/// The main window, shown, with one task "Cut" of 3000 m3 of earth planned from 8 to 12 March
/// 2027, open in the Gantt view; the grid shows the quantity before the material.
class GanttGesturesTest : public ::testing::Test {
protected:
    GanttGesturesTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            presentation::FindSettings(project)->ganttViewSettings()->columns.Set(
                {"name", "startTime", "finishTime", "duration", "quantity_u", "material"});
            earth = new domain::Material(project);
            earth->NotifyCreated();
            earth->SetName("Earth");
            earth->SetUnit("m3");
            cut = new domain::Task(*project.rootTask());
            cut->NotifyCreated();
            cut->name.Set("Cut");
            cut->material.Set(earth);
            cut->SetQuantity(3000.0);
            cut->startTime.Set(date::Date(2027, 3, 8));
            cut->finishTime.Set(date::Date(2027, 3, 12));
        });
        m_window->resize(1400, 800);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        gantt = &dynamic_cast<GanttView&>(
            test::OpenGridView(*m_window, presentation::GanttViewSettings::GetStaticClassId()));
    }
    ~GanttGesturesTest() override { test::CloseQuietMainWindow(m_window); }

    QString UndoText() const { return m_window->GetDocument()->GetUndoText(); }

    domain::Material* earth = nullptr;
    domain::Task* cut = nullptr;
    GanttView* gantt = nullptr;

protected:
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
};

TEST_F(GanttGesturesTest, ABarDraggedLessThanTheSnapGoesBackToItsDatesAndAFurtherDragMovesItInOneStep)
{
    SceneWidget& scene = gantt->GetSceneWidget();
    // Ten days across: a day is some fifty pixels, and the bars snap to days.
    const double left = gantt->GetDateCoordinate(date::Date(2027, 3, 5));
    const QRectF shown = scene.GetViewRect();
    scene.SetViewRect(
        QRectF(left, shown.top(), gantt->GetDateCoordinate(date::Date(2027, 3, 15)) - left, shown.height()));
    QApplication::processEvents();
    const double dayPixels = scene.MapFromScene(QPointF(gantt->GetDateCoordinate(date::Date(2027, 3, 6)), 0)).x() -
                             scene.MapFromScene(QPointF(left, 0)).x();
    ASSERT_GT(dayPixels, 40.0);

    struct Case {
        const char* what;
        int pixels;
        const char* undoText;
        date::Date start;
    };
    const QString before = UndoText();
    const Case cases[] = {
        {"fifteen pixels", 15, "", date::Date(2027, 3, 8)},
        {"eighteen pixels back", -18, "", date::Date(2027, 3, 8)},
        {"two days", qRound(2.0 * dayPixels), "Move task", date::Date(2027, 3, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TaskItem* bar = gantt->GetTaskItem(cut);
        ASSERT_NE(bar, nullptr);
        const QPoint from = scene.MapFromScene(QPointF((bar->GetStartCoordinate() + bar->GetFinishCoordinate()) / 2.0,
                                                       bar->GetSceneRect().center().y()));
        const QPoint to = from + QPoint(c.pixels, 0);
        // Each drag well after the last, so that no press reads as a double click.
        QTest::mousePress(&scene, Qt::LeftButton, Qt::NoModifier, from, QApplication::doubleClickInterval() + 100);
        for (const QPoint& point : {from + QPoint(c.pixels / 2, 0), to}) {
            QMouseEvent move(QEvent::MouseMove, point, scene.mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&scene, &move);
        }
        QTest::mouseRelease(&scene, Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
        EXPECT_EQ(UndoText(), *c.undoText != '\0' ? QString::fromUtf8(c.undoText) : before);
        EXPECT_EQ(cut->startTime(), c.start);
        // The bar drawn now starts where the stored start is.
        bar = gantt->GetTaskItem(cut);
        ASSERT_NE(bar, nullptr);
        EXPECT_NEAR(scene.MapFromScene(QPointF(bar->GetStartCoordinate(), 0)).x(),
                    scene.MapFromScene(QPointF(gantt->GetDateCoordinate(cut->startTime()), 0)).x(), 1.0);
    }
}

TEST_F(GanttGesturesTest, ARowCopiedAndPastedIntoTheEntryRowMakesTheTaskItWasCopiedFrom)
{
    GraphicalView::Table& grid = *gantt->GetGrid();
    grid.setFocus();
    QHeaderView& rows = *grid.verticalHeader();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rows.width() / 2, rows.sectionViewportPosition(0) + rows.sectionSize(0) / 2));
    QTest::keySequence(&grid, QKeySequence::Copy);
    const int entry = grid.model()->rowCount() - 1;
    ASSERT_EQ(gantt->GetObjectOfRow(entry), nullptr);
    const QModelIndex first = grid.model()->index(entry, 0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(first).center());
    QTest::keySequence(&grid, QKeySequence::Paste);
    QApplication::processEvents();
    const domain::TaskList tasks = cut->parent() != nullptr
                                             ? dynamic_cast<const domain::Task&>(*cut->parent()).GetTasks()
                                             : domain::TaskList();
    ASSERT_EQ(tasks.size(), 2U);
    const domain::Task* copy = tasks.back();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, cut);
    EXPECT_EQ(copy->material(), earth);
    EXPECT_EQ(copy->GetQuantity(), std::optional<double>(3000.0));
    EXPECT_EQ(copy->startTime(), cut->startTime());
}

TEST_F(GanttGesturesTest, TheGridWidthAndRowsTheUserLeftOutliveAnOpenAndCloseThatNeverShowsTheView)
{
    // Rows enough to scroll.
    test::InDocumentTransaction(*m_window, [this] {
        for (int i = 0; i < 80; ++i) {
            auto* task = new domain::Task(*m_window->GetDocument()->GetProject()->rootTask());
            task->NotifyCreated();
            task->name.Set("Fill " + std::to_string(i));
        }
    });
    QApplication::processEvents();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("road.mwproj"));
    m_window->Save(path, QString());
    const QString projectKey = QStringLiteral("Properties/%1")
                                   .arg(QString::fromStdString(
                                       boost::uuids::to_string(m_window->GetDocument()->GetProject()->GetObjectId())));
    struct SettingsReset {
        QString key;
        ~SettingsReset() { QSettings().remove(key); }
    } reset{projectKey};
    // The handle between the grid and the bars, dragged to the right.
    QSplitter& splitter = *gantt->GetSplitter();
    QWidget& handle = *splitter.handle(1);
    const int before = splitter.sizes().value(0);
    const QPoint from = handle.rect().center();
    QTest::mousePress(&handle, Qt::LeftButton, Qt::NoModifier, from);
    for (const int dx : {40, 80, 120}) {
        const QPoint point = from + QPoint(dx, 0);
        QMouseEvent move(QEvent::MouseMove, point, handle.mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&handle, &move);
    }
    QTest::mouseRelease(&handle, Qt::LeftButton, Qt::NoModifier, from + QPoint(120, 0));
    const int dragged = splitter.sizes().value(0);
    ASSERT_GT(dragged, before + 60);
    // Down to the last rows by key.
    GraphicalView::Table& grid = *gantt->GetGrid();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    const int scrolled = grid.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // The Tasks sheet, the Gantt view as the tab after it, and the sheet's tab clicked to the
    // front; then File > Close: the arrangement goes with the project.
    const ClassIdType ganttKind = presentation::GanttViewSettings::GetStaticClassId();
    m_window->FindViewDock(ganttKind)->close();
    // The view goes later, and its dock widget after it.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    dock::DockWidget* sheet = m_window->NewView(presentation::Settings::GetGridViewClassIds().front());
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(m_window->NewView(ganttKind), nullptr);
    QApplication::processEvents();
    sheet->GetFrame()->SetCurrentDockWidget(*sheet);
    QApplication::processEvents();
    // The grid's width and scroll position as stored for the project's Gantt view.
    const auto stored = [&projectKey] {
        QSettings settings;
        settings.beginGroup(projectKey);
        QStringList values;
        for (const char* name : {"gridWidth", "verticalScrollValue"}) {
            for (const QString& key : settings.allKeys()) {
                if (key.startsWith(QStringLiteral("GanttView/")) && key.endsWith(QLatin1String(name))) {
                    values.append(settings.value(key).toString());
                }
            }
        }
        return values;
    };
    const QStringList left{QString::number(dragged), QString::number(scrolled)};
    const auto closeDocument = [] {
        ActionManager::GetInstance()->GetAction(QStringLiteral("Close"))->trigger();
        QApplication::processEvents();
    };
    closeDocument();
    ASSERT_EQ(stored(), left);

    // Opened with the sheet in front, closed without the Gantt tab ever shown.
    m_window->Open(path);
    QApplication::processEvents();
    auto* reopened = dynamic_cast<GanttView*>(m_window->FindViewDock(ganttKind));
    ASSERT_NE(reopened, nullptr);
    ASSERT_FALSE(reopened->isVisible());
    closeDocument();
    EXPECT_EQ(stored(), left);

    // Shown at the next open, the grid is as wide as the user left it.
    m_window->Open(path);
    reopened = dynamic_cast<GanttView*>(m_window->FindViewDock(ganttKind));
    ASSERT_NE(reopened, nullptr);
    auto* dockWidget = qobject_cast<dock::DockWidget*>(reopened->parent());
    ASSERT_NE(dockWidget, nullptr);
    dockWidget->GetFrame()->SetCurrentDockWidget(*dockWidget);
    QApplication::processEvents();
    ASSERT_TRUE(reopened->isVisible());
    EXPECT_EQ(reopened->GetSplitter()->sizes().value(0), dragged);
    EXPECT_EQ(reopened->GetGrid()->verticalScrollBar()->value(), scrolled);
}

}  // namespace
}  // namespace mw::gui
