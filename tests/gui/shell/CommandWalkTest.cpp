// A seeded walk of the window's commands through the program's main window, as a user goes
// from view to pane: each step must leave every view as its own rebuild draws it, and no
// view may hold a destroyed object. A few fixed seeds run here; MW_WALK_SEEDS (a count, from
// MW_WALK_FIRST_SEED) and MW_WALK_STEPS walk longer by hand, under the sanitizers too.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <typeinfo>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <boost/exception/exception.hpp>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "../../../bench/common/RoadProject.h"
#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "dock/Frame.h"
#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/GraphicsItem.h"
#include "gui/graphics/GraphicsListWidget.h"
#include "gui/panels/hauls/HaulWidget.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

int EnvironmentNumber(const char* name, int fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : fallback;
}

/// Answers every modal question as a user who goes on: Yes or OK where it is offered, else the
/// dialog's own default, else it is closed.
bool AnswerToGoOn(QWidget& modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
        for (const QMessageBox::StandardButton wanted : {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::YesToAll}) {
            if (QAbstractButton* button = box->button(wanted)) {
                button->click();
                return true;
            }
        }
        box->reject();
        return true;
    }
    if (auto* menu = qobject_cast<QMenu*>(&modal)) {
        menu->close();
        return true;
    }
    if (auto* dialog = qobject_cast<QDialog*>(&modal)) {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* ok = buttons != nullptr ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (ok == nullptr || !ok->isEnabled()) {
            dialog->reject();
            return true;
        }
        // The program's event barrier reports a dialog's refusal, as a circular chain's, and
        // the user goes back: this test's plain application has no such barrier.
        try {
            ok->click();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "walk: refused: %s\n", error.what());
            dialog->reject();
        } catch (const boost::exception&) {
            std::fprintf(stderr, "walk: refused\n");
            dialog->reject();
        }
        return true;
    }
    modal.close();
    return true;
}

/// What a grid shows: each row's object and cells.
QStringList DescribeGrid(const GraphicalView& view)
{
    QStringList lines;
    const GraphicalView::Table* grid = view.GetGrid();
    if (grid == nullptr) {
        return lines;
    }
    const auto* objects = dynamic_cast<const ObjectGridView*>(&view);
    const QAbstractItemModel& model = *grid->model();
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            cells << model.index(row, column).data(Qt::DisplayRole).toString();
        }
        const domain::Object* object = objects != nullptr ? objects->GetObjectOfRow(row) : nullptr;
        lines << QStringLiteral("%1 [%2] hidden %3: %4")
                     .arg(row)
                     .arg(object != nullptr ? QString::fromStdString(object->GetName()) : QString())
                     .arg(grid->isRowHidden(row))
                     .arg(cells.join(QLatin1Char('|')));
    }
    return lines;
}

/// What the explorer shows: each item's depth and text, depth first.
QStringList DescribeExplorerItems(const ProjectView& explorer)
{
    QStringList items;
    for (QTreeWidgetItemIterator it(explorer.GetTree()); *it != nullptr; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent()) {
            ++depth;
        }
        items << QStringLiteral("%1 %2").arg(depth).arg((*it)->text(0));
    }
    return items;
}

/// What a view's scene holds: each item's kind, objects, place, depth and look, in sorted
/// order (an update in place may stack items of one depth otherwise than a rebuild). The
/// place is the scene rect a view item contributes, which leaves out its margins in pixels:
/// an item far off the screen keeps those of an earlier zoom until it comes near.
QStringList DescribeSceneItems(const GraphicalView& view)
{
    QStringList items;
    if (!view.HasScene()) {
        return items;
    }
    const auto number = [](double value) { return QString::number(value, 'g', 6); };
    for (const QGraphicsItem* item : view.GetScene().items(Qt::AscendingOrder)) {
        QStringList names;
        for (const domain::Object* object : view.GetItemObjects(item)) {
            names << QString::fromStdString(object->GetName());
        }
        names.sort();
        const auto* viewItem = dynamic_cast<const GraphicsItem*>(item);
        const QRectF place = viewItem != nullptr ? viewItem->GetSceneRect() : QRectF(item->scenePos(), QSizeF(0.0, 0.0));
        items << QStringLiteral("%1 [%2] at %3,%4 %5x%6 z %7 shown %8 opacity %9")
                     .arg(QString::fromLatin1(typeid(*item).name()), names.join(u','), number(place.x()),
                          number(place.y()), number(place.width()), number(place.height()), number(item->zValue()))
                     .arg(item->isVisible())
                     .arg(number(item->opacity()));
    }
    items.sort();
    return items;
}

/// The shown main window on a small road plan: two summaries of four cuts and fills with
/// hauls between them, a report, the Gantt view, the Tasks sheet, the mass-haul view with a
/// text box and the report as tabs of the document area, the explorer, Properties and the
/// Hauls pane docked, and the Graphics pane a tab of the mass-haul view's group.
class CommandWalk {
public:
    explicit CommandWalk(unsigned seed) : m_random(seed)
    {
        if (m_verbose) {
            std::fprintf(stderr, "walk seed %u\n", seed);
        }
        StartFromAnEmptyClipboard();
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            bench::RoadProject road;
            bench::BuildRoadProject(project, road, 8, 1, 6, 4, nullptr);
            for (std::size_t i = 0; i < road.tasks.size(); ++i) {
                road.tasks[i]->startTime.Set(date::Date(2027, 3, 1 + static_cast<int>(i)));
                road.tasks[i]->finishTime.Set(date::Date(2027, 3, 4 + static_cast<int>(i)));
            }
            auto* report = domain::AnnounceCreated(new presentation::Report(*presentation::FindSettings(project)));
            report->SetName("Quantities");
            report->columns.Set({"name", "material", "quantity_u", "startTime"});
            m_report = report->GetObjectId();
        });
        m_window->resize(1400, 900);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        for (const ViewIdType& kind :
             {presentation::GanttViewSettings::GetStaticClassId(), domain::Task::GetStaticClassId(), m_report,
              presentation::MassHaulViewSettings::GetStaticClassId()}) {
            dock::DockWidget* dock = m_window->NewView(kind);
            EXPECT_NE(dock, nullptr);
            if (dock != nullptr) {
                m_docks.push_back(dock);
            }
        }
        QApplication::processEvents();
        auto* massHaul = dynamic_cast<GraphicalView*>(m_docks.back()->GetWidget());
        test::InDocumentTransaction(*m_window, [massHaul] {
            domain::AnnounceCreated(
                new presentation::TextBox("<p>Note</p>", 0.5, 0.0, 120, 30, *massHaul->GetViewSettings()))
                ->SetName("Note");
        });
        dock::DockManager& docks = dock::DockManager::GetInstance();
        docks.FindDockWidget(QStringLiteral("haulPane"))->show();
        dock::DockWidget& graphics = *docks.FindDockWidget(QStringLiteral("graphicsPane"));
        graphics.show();
        m_docks.back()->AddTab(graphics);
        m_docks.push_back(&graphics);
        m_docks.push_back(docks.FindDockWidget(QStringLiteral("haulPane")));
        QApplication::processEvents();
    }
    ~CommandWalk() { test::CloseQuietMainWindow(m_window); }

    /// Takes `steps` random steps, checking after each; false at the first failed check.
    bool Walk(int steps)
    {
        const test::ModalAnswerer answerer(AnswerToGoOn);
        for (int step = 0; step < steps; ++step) {
            const std::string what = TakeStep();
            if (m_verbose) {
                std::fprintf(stderr, "walk step %d: %s\n", step, what.c_str());
            }
            SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
            test::TakeMessageBoxTexts(*m_window);
            if (!CheckViews()) {
                return false;
            }
        }
        return true;
    }

private:
    int Pick(int count) { return std::uniform_int_distribution<int>(0, std::max(count, 1) - 1)(m_random); }

    /// One step, named for the trace.
    std::string TakeStep()
    {
        using Step = std::pair<const char*, std::function<void()>>;
        static const char* const commands[] = {
            "InsertRow", "DeleteRow",  "Indent",    "Outdent", "SplitTasksByStation", "ChainTasks", "AddToSumTask",
            "Cut",       "Copy",       "Paste",     "Duplicate", "Rename",           "SelectAll",  "Deselect",
            "Delete",    "Undo",       "Redo",      "Undo",    "Redo"};
        static const QKeySequence::StandardKey keys[] = {QKeySequence::Undo, QKeySequence::Redo,
                                                         QKeySequence::SelectAll, QKeySequence::Delete,
                                                         QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste};
        const std::vector<Step> steps{
            {"bring a tab to the front", [this] { ClickTab(m_docks[Pick(static_cast<int>(m_docks.size()))]); }},
            {"pick rows by their headers", [this] { PickRows(); }},
            {"pick a row of a pane or the explorer", [this] { PickPaneRow(); }},
            {"command", [this] { ClickCommand(commands[Pick(std::size(commands))]); }},
            {"command", [this] { ClickCommand(commands[Pick(std::size(commands))]); }},
            {"key", [this] {
                 const QKeySequence key(keys[Pick(std::size(keys))]);
                 m_last += " " + key.toString().toStdString();
                 if (QWidget* focus = QApplication::focusWidget()) {
                     m_last += std::string(" in ") + focus->metaObject()->className();
                     QTest::keySequence(focus, key);
                 }
             }},
            {"type a name", [this] { TypeName(); }},
            {"draw a text box", [this] { DrawTextBox(); }},
        };
        const Step& step = steps[Pick(static_cast<int>(steps.size()))];
        m_last = step.first;
        step.second();
        QApplication::processEvents();
        QApplication::processEvents();
        return m_last;
    }

    /// Where the keys go: the focus, or the widget the user worked in when none has it.
    static QWidget* Focused(QWidget& fallback)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : &fallback;
    }

    void ClickTab(dock::DockWidget* dock)
    {
        if (dock == nullptr) {
            return;
        }
        dock::Frame* frame = dock->GetFrame();
        QTabBar* bar = frame != nullptr ? frame->findChild<QTabBar*>() : nullptr;
        if (bar == nullptr || !bar->isVisible()) {
            return;
        }
        for (int index = 0; index < bar->count(); ++index) {
            if (bar->tabText(index) == dock->windowTitle()) {
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
                m_last += " " + dock->windowTitle().toStdString();
                return;
            }
        }
    }

    /// The visible grid view the user last worked in, else any visible one.
    ObjectGridView* VisibleGrid()
    {
        std::vector<ObjectGridView*> grids;
        for (dock::DockWidget* dock : m_docks) {
            if (auto* view = dock != nullptr ? dynamic_cast<ObjectGridView*>(dock->GetWidget()) : nullptr;
                view != nullptr && view->isVisible()) {
                grids.push_back(view);
            }
        }
        return grids.empty() ? nullptr : grids[Pick(static_cast<int>(grids.size()))];
    }

    void PickRows()
    {
        ObjectGridView* view = VisibleGrid();
        if (view == nullptr || view->GetGrid()->GetRowCount() == 0) {
            return;
        }
        QHeaderView& header = *view->GetGrid()->verticalHeader();
        const int rows = view->GetGrid()->GetRowCount();
        const int first = Pick(rows);
        const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
            view->GetGrid()->scrollTo(view->GetGrid()->model()->index(row, 0));
            QTest::mouseClick(header.viewport(), Qt::LeftButton, modifiers,
                              QPoint(header.width() / 2, header.sectionViewportPosition(row) + header.sectionSize(row) / 2));
        };
        click(first, Qt::NoModifier);
        m_last += " " + view->GetViewName().toStdString() + " row " + std::to_string(first);
        if (Pick(3) == 0) {
            const int last = Pick(rows);
            click(last, Qt::ShiftModifier);
            m_last += " to " + std::to_string(last);
        }
    }

    void PickPaneRow()
    {
        std::vector<QTreeWidget*> trees;
        if (auto* explorer = m_window->findChild<ProjectView*>(); explorer != nullptr) {
            trees.push_back(explorer->GetTree());
        }
        dock::DockManager& docks = dock::DockManager::GetInstance();
        if (auto* graphics = qobject_cast<GraphicsListWidget*>(docks.FindDockWidget(QStringLiteral("graphicsPane"))->GetWidget())) {
            trees.push_back(graphics->GetTree());
        }
        if (auto* hauls = qobject_cast<HaulWidget*>(docks.FindDockWidget(QStringLiteral("haulPane"))->GetWidget())) {
            trees.push_back(hauls->GetTree());
        }
        QTreeWidget* tree = trees[Pick(static_cast<int>(trees.size()))];
        if (!tree->isVisible()) {
            return;
        }
        tree->expandAll();
        std::vector<QTreeWidgetItem*> items;
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
            items.push_back(*it);
        }
        if (items.empty()) {
            return;
        }
        QTreeWidgetItem* item = items[Pick(static_cast<int>(items.size()))];
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Pick(4) == 0 ? Qt::ControlModifier : Qt::NoModifier,
                          tree->visualItemRect(item).center());
        tree->setFocus(Qt::MouseFocusReason);
        m_last += " " + item->text(0).toStdString();
    }

    void ClickCommand(const char* id)
    {
        m_last += std::string(" ") + id;
        QWidget* focus = QApplication::focusWidget();
        QToolButton* button = test::ShowCommandButton(*m_window, QLatin1String(id));
        if (button == nullptr || !button->isEnabled()) {
            m_last += " (disabled)";
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::setActiveWindow(m_window.get());
        // The ribbon's tab took no focus from where the user worked.
        if (focus != nullptr && QApplication::focusWidget() == nullptr) {
            focus->setFocus(Qt::OtherFocusReason);
        }
    }

    void TypeName()
    {
        ObjectGridView* view = VisibleGrid();
        if (view == nullptr) {
            return;
        }
        GraphicalView::Table& grid = *view->GetGrid();
        const int column = static_cast<int>(view->GetColumns().indexOf(QStringLiteral("name")));
        if (column < 0 || grid.GetRowCount() == 0) {
            return;
        }
        const int row = Pick(grid.GetRowCount());
        const QModelIndex cell = grid.model()->index(row, column);
        grid.scrollTo(cell);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
        const QString name = QStringLiteral("Walk %1").arg(Pick(100));
        QTest::keyClicks(Focused(grid), name);
        QTest::keyClick(Focused(grid), Pick(2) == 0 ? Qt::Key_Return : Qt::Key_Tab);
        m_last += " " + view->GetViewName().toStdString() + " row " + std::to_string(row);
    }

    void DrawTextBox()
    {
        auto* view = m_docks[3] != nullptr ? dynamic_cast<GraphicalView*>(m_docks[3]->GetWidget()) : nullptr;
        ClickTab(m_docks[3]);
        QApplication::processEvents();
        if (view == nullptr || !view->isVisible()) {
            return;
        }
        QWidget& scene = view->GetSceneWidget();
        QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(scene.width() / 2, scene.height() / 2));
        ClickCommand("InsertTextBox");
        QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier,
                          QPoint(scene.width() / 4 + Pick(scene.width() / 2), scene.height() / 4 + Pick(scene.height() / 2)));
        QApplication::processEvents();
        QTest::keyClicks(Focused(scene), QStringLiteral("Box"));
        QTest::keyClick(Focused(scene), Qt::Key_Escape);
    }

    /// Each view as its rebuild draws it, each selection and clipboard of live objects only.
    bool CheckViews()
    {
        const int failures = Failures();
        std::vector<View*> views;
        for (const auto& [id, view] : m_window->GetDocumentViewManager()->GetViews()) {
            views.push_back(view);
        }
        auto* explorer = m_window->findChild<ProjectView*>();
        views.push_back(explorer);
        // Before anything reads the selections through their getters, which let go of the dead.
        ExpectHeldObjectsAlive(views);
        for (View* view : views) {
            SCOPED_TRACE(view->GetViewName().toStdString());
            view->UpdateIfStale();
            if (auto* graphical = dynamic_cast<GraphicalView*>(view)) {
                const QStringList followed = DescribeGrid(*graphical);
                const QStringList drawn = DescribeSceneItems(*graphical);
                graphical->Refresh();
                EXPECT_EQ(followed, DescribeGrid(*graphical));
                EXPECT_EQ(drawn, DescribeSceneItems(*graphical));
            }
        }
        const QStringList followed = DescribeExplorerItems(*explorer);
        explorer->Refresh();
        EXPECT_EQ(followed, DescribeExplorerItems(*explorer));
        return Failures() == failures;
    }

    /// Each object a view holds selected or copied is the object manager's object under the id
    /// it was taken with: compared as pointers, never followed, so a destroyed object shows
    /// whether or not its memory went to another.
    void ExpectHeldObjectsAlive(const std::vector<View*>& views) const
    {
        const serialization::ObjectManager& manager = m_window->GetDocument()->GetStateManager().GetObjectManager();
        const auto held = [&manager](const std::vector<std::pair<serialization::ObjectIdType, domain::Object*>>& entries) {
            return std::all_of(entries.begin(), entries.end(), [&manager](const auto& entry) {
                const serialization::StateObject* found = manager.GetObject(entry.first);
                return found != nullptr && dynamic_cast<const domain::Object*>(found) == entry.second;
            });
        };
        for (const View* view : views) {
            SCOPED_TRACE(view->GetViewName().toStdString());
            EXPECT_TRUE(held(view->GetHeldSelection())) << "a destroyed object held selected";
            EXPECT_TRUE(held(view->GetHeldClipboard())) << "a destroyed object held on the clipboard";
        }
    }

    /// Each seed begins with the clipboard empty, as a program started afresh finds it: what a
    /// seed pastes is its own copy, so that the seed alone takes the steps it took in a run.
    static void StartFromAnEmptyClipboard() { QApplication::clipboard()->clear(QClipboard::Clipboard); }

    static int Failures()
    {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }

    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    test::ScopedDialogHooks m_hooks;
    std::mt19937 m_random;
    serialization::ObjectIdType m_report;
    /// The Gantt view, the Tasks sheet, the report, the mass-haul view, the Graphics and the Hauls pane.
    /// Guarded: a view closes when its object goes, the report's with a delete in the explorer.
    std::vector<QPointer<dock::DockWidget>> m_docks;
    std::string m_last;
    /// MW_WALK_VERBOSE=1 names each step as it is taken.
    const bool m_verbose = EnvironmentNumber("MW_WALK_VERBOSE", 0) != 0;
};

TEST(CommandWalkTest, RandomCommandsThroughTheWindowLeaveEveryViewAsItsRebuildAndNoDestroyedObjectHeld)
{
    QStandardPaths::setTestModeEnabled(true);
    struct Walked {
        int seed;
        int steps;
    };
    // Seed 104 indents after a typed task at step 13, after which the mass-haul view read a
    // haul that the indent's rolled-back trial had destroyed; seed 21 undoes the making of the
    // plan, which closes the report's view.
    std::vector<Walked> walks{{1, 40}, {2, 40}, {3, 40}, {21, 14}, {104, 16}};
    if (const int count = EnvironmentNumber("MW_WALK_SEEDS", 0); count > 0) {
        walks.clear();
        const int first = EnvironmentNumber("MW_WALK_FIRST_SEED", 1);
        for (int seed = first; seed < first + count; ++seed) {
            walks.push_back({seed, EnvironmentNumber("MW_WALK_STEPS", 60)});
        }
    }
    for (const Walked& walked : walks) {
        SCOPED_TRACE("seed " + std::to_string(walked.seed));
        CommandWalk walk(static_cast<unsigned>(walked.seed));
        EXPECT_TRUE(walk.Walk(walked.steps));
    }
}

}  // namespace
}  // namespace mw::gui
