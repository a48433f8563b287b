// The open views of the main window follow a change at once: the names of linked tasks in
// the grids after a rename, its undo and its redo, the rows of a split task, and the dates
// of every view after a new date format.

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QIcon>
#include <QImage>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/document/Document.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/TaskItem.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/reports/ReportView.h"
#include "gui/schedule/GanttView.h"
#include "gui/schedule/GanttViewTask.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "gui/views/SceneWidget.h"
#include "gui/widgets/DateTimeFormatWidget.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "ribbon/Ribbon.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

/// The program's main window, shown, with a new plan of three tasks "Cut", "Fill" and "Trim"
/// in the first week of March 2027, linked Cut -> Fill -> Trim; the preferences are left as
/// they were found.
class ViewsFollowChangesTest : public ::testing::Test {
protected:
    ViewsFollowChangesTest() : m_saved(GetPreferences())
    {
        QStandardPaths::setTestModeEnabled(true);
        // The form the dates start in, whatever the locale's short one is.
        GetPreferences().dateTimeFormat = QStringLiteral("d MMM yyyy");
        m_window->NewDocument();
        InTransaction([this] {
            domain::Task& root = *m_window->GetDocument()->GetProject()->rootTask();
            for (domain::Task** task : {&cut, &fill, &trim}) {
                *task = new domain::Task(root);
                (*task)->NotifyCreated();
                (*task)->startTime.Set(date::Date(2027, 3, 1));
                (*task)->finishTime.Set(date::Date(2027, 3, 5));
            }
            cut->SetName("Cut");
            fill->SetName("Fill");
            trim->SetName("Trim");
            CreateDependency(*cut, *fill, domain::DependencyType::FinishStart);
            CreateDependency(*fill, *trim, domain::DependencyType::FinishStart);
        });
        QApplication::setActiveWindow(m_window.get());
        m_window->resize(1400, 800);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~ViewsFollowChangesTest() override
    {
        test::CloseQuietMainWindow(m_window);
        GetPreferences() = m_saved;
    }

    MainWindow& Window() { return *m_window; }

    template <class F>
    void InTransaction(F&& action)
    {
        test::InDocumentTransaction(*m_window, std::forward<F>(action));
    }

    ObjectGridView& OpenGrid(const ClassIdType& kind) { return test::OpenGridView(Window(), kind); }

    /// Fill on a new location "Road" from station 0 to 200, so that a split cuts it at its middle.
    void PutFillOnRoad()
    {
        InTransaction([this] {
            domain::Project& project = *Window().GetDocument()->GetProject();
            auto* road = new domain::Location(project);
            road->NotifyCreated();
            road->SetName("Road");
            fill->SetLocation(road);
            fill->SetStartStation(0.0);
            fill->SetEndStation(200.0);
            fill->SetQuantity(100.0);
        });
    }

    /// The text the grid shows in the object's row, column of `path`.
    static QString CellText(const ObjectGridView& view, const domain::Object* object, const QString& path)
    {
        const GraphicalView::Table& grid = *view.GetGrid();
        const int column = static_cast<int>(view.GetColumns().indexOf(path));
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            if (view.GetObjectOfRow(row) == object) {
                return grid.model()->index(row, column).data(Qt::DisplayRole).toString();
            }
        }
        return QStringLiteral("(no row)");
    }

    /// The ribbon button of a command, as the user clicks it.
    QToolButton& CommandButton(const char* id)
    {
        QToolButton* button = test::FindCommandButton(Window(), QString::fromUtf8(id));
        EXPECT_NE(button, nullptr) << id;
        static QToolButton none;
        return button != nullptr ? *button : none;
    }

    /// Brings the ribbon tab named `name` to the front by a click on its tab.
    void ShowRibbonTab(const char* name)
    {
        auto* ribbon = Window().findChild<ribbon::Ribbon*>();
        auto* tab = Window().findChild<ribbon::RibbonTab*>(QString::fromUtf8(name));
        ASSERT_TRUE(ribbon != nullptr && tab != nullptr) << name;
        QTabBar& bar = *ribbon->tabBar();
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(ribbon->indexOf(tab)).center());
        QApplication::processEvents();
        ASSERT_EQ(ribbon->currentWidget(), tab);
    }

    /// With MW_SCREENSHOT_DIR set, the window as a picture under that name.
    void Shoot(const QString& name)
    {
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            QApplication::processEvents();
            Window().grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
        }
    }

    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
    domain::Task* trim = nullptr;

private:
    Preferences m_saved;
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
};

/// Types `name` into the object's name cell and ends with Enter: over the selected cell, where
/// the first key opens the editor, or over the row selected by its header, where a click on
/// the cell opens it.
void TypeName(ObjectGridView& view, const domain::Object& object, const QString& name, bool rowSelected)
{
    GraphicalView::Table& grid = *view.GetGrid();
    int row = 0;
    while (row < grid.model()->rowCount() && view.GetObjectOfRow(row) != &object) {
        ++row;
    }
    const QModelIndex cell =
        grid.model()->index(row, static_cast<int>(view.GetColumns().indexOf(QStringLiteral("name"))));
    ASSERT_TRUE(cell.isValid());
    grid.scrollTo(cell);
    if (rowSelected) {
        QHeaderView& rows = *grid.verticalHeader();
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rows.width() / 2, rows.sectionViewportPosition(row) + rows.sectionSize(row) / 2));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(cell) != nullptr; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), name);
    } else {
        // Enter after the last edit may have made the cell current already.
        if (grid.currentIndex() != cell) {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
        }
        QTest::keyClick(&grid, name.front().toLatin1());
        ASSERT_NE(grid.indexWidget(cell), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), name.mid(1));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
}

TEST_F(ViewsFollowChangesTest, LinkedRowsNameARenamedTaskAtOnceThroughUndoAndRedo)
{
    const domain::Task* const tasks[] = {cut, fill, trim};
    // Each row as "name|predecessors|successors", as the grid shows it and as the plan has it.
    const auto shown = [&](const ObjectGridView& view) {
        QStringList rows;
        for (const domain::Task* task : tasks) {
            rows << CellText(view, task, QStringLiteral("name")) + QLatin1Char('|') +
                        CellText(view, task, QStringLiteral("predecessors")) + QLatin1Char('|') +
                        CellText(view, task, QStringLiteral("successors"));
        }
        return rows;
    };
    const auto planned = [&] {
        const QString c = QString::fromStdString(cut->GetName());
        const QString f = QString::fromStdString(fill->GetName());
        const QString t = QString::fromStdString(trim->GetName());
        return QStringList{c + QStringLiteral("||") + f, f + u'|' + c + u'|' + t, t + u'|' + f + u'|'};
    };
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        ObjectGridView& view = OpenGrid(kind);
        GraphicalView::Table& grid = *view.GetGrid();
        for (const bool rowSelected : {false, true}) {
            SCOPED_TRACE(std::string(kind == domain::Task::GetStaticClassId() ? "Tasks sheet" : "Gantt grid") +
                         (rowSelected ? ", row selected" : ", cell selected"));
            ASSERT_EQ(shown(view), (QStringList{"Cut||Fill", "Fill|Cut|Trim", "Trim|Fill|"}));

            // Two renames typed, each undone, then both redone: by key and by button, each undo
            // and redo with a task selected that links to the one whose name changes.
            struct Step {
                const char* what;
                std::function<void()> give;
                /// The task selected before, whose links the Properties pane shows; null where
                /// the typing selects.
                domain::Task* selected;
                /// The task whose name changes.
                const domain::Task* task;
                const char* name;
            };
            const Step steps[] = {
                {"Fill renamed", [&] { TypeName(view, *fill, QStringLiteral("Embankment"), rowSelected); }, nullptr,
                 fill, "Embankment"},
                {"Trim renamed", [&] { TypeName(view, *trim, QStringLiteral("Topsoil"), rowSelected); }, nullptr,
                 trim, "Topsoil"},
                {"Ctrl+Z", [&] { QTest::keySequence(&grid, QKeySequence::Undo); }, fill, trim, "Trim"},
                {"Undo button", [&] { QTest::mouseClick(&CommandButton("Undo"), Qt::LeftButton); }, trim, fill,
                 "Fill"},
                {"Redo button", [&] { QTest::mouseClick(&CommandButton("Redo"), Qt::LeftButton); }, cut, fill,
                 "Embankment"},
                {"redo key", [&] { QTest::keySequence(&grid, QKeySequence::Redo); }, fill, trim, "Topsoil"},
            };
            // The Properties pane shows a selected task as its row does (Enter after the last
            // name leaves the new row selected, which shows no task).
            const auto paneAndRow = [&] {
                const ObjectSet selection = view.GetSelection();
                const auto* selected = std::find(std::begin(tasks), std::end(tasks),
                                                 selection.size() == 1 ? *selection.begin() : nullptr);
                if (selected == std::end(tasks)) {
                    return std::pair<QString, QString>();
                }
                return std::pair{test::PropertiesPaneText(QStringLiteral("name")) + u'|' +
                                     test::PropertiesPaneText(QStringLiteral("predecessors")) + u'|' +
                                     test::PropertiesPaneText(QStringLiteral("successors")),
                                 shown(view)[static_cast<int>(selected - std::begin(tasks))]};
            };
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                if (step.selected != nullptr) {
                    view.SetSelection({step.selected});
                    QApplication::processEvents();
                }
                step.give();
                QApplication::processEvents();
                ASSERT_EQ(step.task->GetName(), step.name);
                EXPECT_EQ(shown(view), planned());
                const auto [pane, row] = paneAndRow();
                EXPECT_EQ(pane, row);
                view.SetSelection({const_cast<domain::Task*>(step.task)});
                QApplication::processEvents();
                const auto [paneOfTask, rowOfTask] = paneAndRow();
                EXPECT_EQ(paneOfTask, rowOfTask);
                EXPECT_FALSE(rowOfTask.isEmpty());
                if (step.task == trim && std::string(step.name) == "Topsoil") {
                    Shoot(QStringLiteral("linked-names.png"));
                }
            }
            InTransaction([this] {
                fill->SetName("Fill");
                trim->SetName("Trim");
            });
            QApplication::processEvents();
        }
    }
}

TEST_F(ViewsFollowChangesTest, MaterialRowsNameALinkedMaterialAsARebuildDoes)
{
    // Earth is crushed into gravel at the crusher; gravel follows earth in time.
    domain::Material* earth = nullptr;
    domain::Material* crusher = nullptr;
    domain::Material* gravel = nullptr;
    InTransaction([&] {
        domain::Project& project = *Window().GetDocument()->GetProject();
        for (auto [material, name] : {std::pair{&earth, "Earth"}, {&crusher, "Crusher"}, {&gravel, "Gravel"}}) {
            *material = new domain::Material(project);
            (*material)->NotifyCreated();
            (*material)->SetName(name);
            (*material)->SetUnit("m3");
        }
        crusher->AddOrUpdateSource(*earth, 1.0);
        crusher->AddOrUpdateRefining(*earth, *gravel, 0.8);
        gravel->SetPredecessor(*earth, date::Seconds(0));
    });
    ObjectGridView& view = OpenGrid(domain::Material::GetStaticClassId());
    QStringList columns = view.GetColumns();
    columns << QStringLiteral("predecessors") << QStringLiteral("successors");
    view.SetColumns(columns);
    QApplication::processEvents();
    const auto texts = [&view] {
        QStringList cells;
        const GraphicalView::Table& grid = *view.GetGrid();
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            for (int column = 0; column < grid.model()->columnCount(); ++column) {
                cells << grid.model()->index(row, column).data(Qt::DisplayRole).toString();
            }
        }
        return cells.join(QLatin1Char('|'));
    };
    struct Step {
        const char* what;
        std::function<void()> give;
        /// How often the grid names the material that changed name.
        QString name;
        int count;
    };
    const Step steps[] = {
        {"Earth renamed", [&] { TypeName(view, *earth, QStringLiteral("Clay"), false); }, QStringLiteral("Clay"), 4},
        {"Ctrl+Z", [&] { QTest::keySequence(view.GetGrid(), QKeySequence::Undo); }, QStringLiteral("Earth"), 4},
        {"Redo button", [&] { QTest::mouseClick(&CommandButton("Redo"), Qt::LeftButton); }, QStringLiteral("Clay"),
         4},
        {"Crusher renamed", [&] { TypeName(view, *crusher, QStringLiteral("Mill"), true); }, QStringLiteral("Mill"),
         3},
        {"Undo button", [&] { QTest::mouseClick(&CommandButton("Undo"), Qt::LeftButton); },
         QStringLiteral("Crusher"), 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.give();
        QApplication::processEvents();
        const QString shown = texts();
        EXPECT_EQ(shown.count(step.name), step.count) << shown.toStdString();
        view.Refresh();
        EXPECT_EQ(shown, texts());
    }
    Shoot(QStringLiteral("linked-materials.png"));
}

TEST_F(ViewsFollowChangesTest, ASplitTasksNewRowLandsWhereTheGanttViewAndTheExplorerPutItThroughUndoAndRedo)
{
    PutFillOnRoad();
    auto& gantt = dynamic_cast<GanttView&>(OpenGrid(presentation::GanttViewSettings::GetStaticClassId()));
    auto* explorer = Window().findChild<ProjectView*>();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->isVisible());
    domain::Task& root = *Window().GetDocument()->GetProject()->rootTask();
    // The tasks as the plan orders them, as the Gantt grid's rows list them with their bars
    // in the same order down the chart, and as the explorer lists them.
    const auto planned = [&] {
        QStringList names;
        for (const domain::Object* child : root.children()) {
            names << QString::fromStdString(child->GetName());
        }
        return names;
    };
    const auto rows = [&] {
        QStringList names;
        int top = -1;
        const GraphicalView::Table& grid = *gantt.GetGrid();
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            const domain::Task* task = gantt.GetRowTask(row);
            if (task == nullptr) {
                continue;
            }
            const auto* bar = dynamic_cast<const GanttViewTask*>(gantt.GetTaskItem(task));
            const bool below = bar != nullptr && bar->GetRowTop() > top;
            top = bar != nullptr ? bar->GetRowTop() : top;
            names << QString::fromStdString(task->GetName()) + (below ? QString() : QStringLiteral(" (bar out of place)"));
        }
        return names;
    };
    const auto listed = [&] {
        QStringList names;
        for (QTreeWidgetItemIterator it(explorer->GetTree()); *it != nullptr; ++it) {
            if (dynamic_cast<const domain::Task*>(explorer->GetItemObject(**it)) != nullptr) {
                names << (*it)->text(0);
            }
        }
        return names;
    };
    const QStringList before = planned();
    ASSERT_EQ(before, (QStringList{"Cut", "Fill", "Trim"}));
    ASSERT_EQ(rows(), before);
    ASSERT_EQ(listed(), before);

    // Fill's row selected by its header, then Project > Split tasks by station, OK.
    GraphicalView::Table& grid = *gantt.GetGrid();
    int fillRow = 0;
    while (fillRow < grid.model()->rowCount() && gantt.GetRowTask(fillRow) != fill) {
        ++fillRow;
    }
    QHeaderView& header = *grid.verticalHeader();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header.width() / 2, header.sectionViewportPosition(fillRow) + header.sectionSize(fillRow) / 2));
    QApplication::processEvents();
    ASSERT_EQ(gantt.GetSelection(), ObjectSet{fill});
    ShowRibbonTab("project");
    {
        test::ModalAnswerer answerer(test::ClickOk<SplitByStationDialog>());
        QTest::mouseClick(&CommandButton("SplitTasksByStation"), Qt::LeftButton);
        ASSERT_EQ(answerer.answered, 1);
    }
    // Back in the window, as the user is after the dialog.
    QApplication::setActiveWindow(&Window());
    QApplication::processEvents();
    const QStringList split = planned();
    // The part right of the cut, named as Fill, comes right after the task it was split from.
    ASSERT_EQ(split, (QStringList{"Cut", "Fill", "Fill", "Trim"}));
    EXPECT_EQ(rows(), split);
    EXPECT_EQ(listed(), split);
    Shoot(QStringLiteral("split-rows.png"));

    struct Step {
        const char* what;
        std::function<void()> give;
        QStringList expected;
    };
    const Step steps[] = {
        {"Undo button", [&] { QTest::mouseClick(&CommandButton("Undo"), Qt::LeftButton); }, before},
        {"redo key", [&] { QTest::keySequence(&grid, QKeySequence::Redo); }, split},
        {"Ctrl+Z", [&] { QTest::keySequence(&grid, QKeySequence::Undo); }, before},
        {"Redo button", [&] { QTest::mouseClick(&CommandButton("Redo"), Qt::LeftButton); }, split},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.give();
        QApplication::processEvents();
        ASSERT_EQ(planned(), step.expected);
        EXPECT_EQ(rows(), step.expected);
        EXPECT_EQ(listed(), step.expected);
    }
}

/// The icon as it is drawn, small, as a short text: rebuilt items hold icons made anew.
QString IconPicture(const QIcon& icon)
{
    const QImage image = icon.pixmap(16).toImage();
    return QString::number(qHashBits(image.constBits(), static_cast<std::size_t>(image.sizeInBytes())));
}

/// What the explorer shows, item by item, depth first: depth, text, object, look and state.
QStringList DescribeExplorer(const ProjectView& explorer)
{
    QStringList items;
    for (QTreeWidgetItemIterator it(explorer.GetTree()); *it != nullptr; ++it) {
        const QTreeWidgetItem& item = **it;
        int depth = 0;
        for (const QTreeWidgetItem* up = item.parent(); up != nullptr; up = up->parent()) {
            ++depth;
        }
        const domain::Object* object = explorer.GetItemObject(item);
        items << QStringLiteral("%1 %2 [%3] icon %4 bold %5 selected %6 open %7 hidden %8")
                     .arg(depth)
                     .arg(item.text(0))
                     .arg(object != nullptr ? ToQUuid(object->GetObjectId()).toString() : QString())
                     .arg(IconPicture(item.icon(0)))
                     .arg(item.font(0).bold())
                     .arg(item.isSelected())
                     .arg(item.isExpanded())
                     .arg(item.isHidden());
    }
    return items;
}

/// The objects of a selection by id, in a fixed order.
QString DescribeSelection(const ObjectSet& selection)
{
    QStringList ids;
    for (const domain::Object* object : selection) {
        ids << ToQUuid(object->GetObjectId()).toString();
    }
    ids.sort();
    return ids.join(QLatin1Char(','));
}

/// What a grid shows: each row's id, object, cells, height, place in the outline and whether
/// it is selected, then the view's selection; for the Gantt view every item of its chart with
/// its place, its row number and its highlight.
QStringList DescribeGrid(const ObjectGridView& view)
{
    QStringList lines;
    const GraphicalView::Table& grid = *view.GetGrid();
    const QAbstractItemModel& model = *grid.model();
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        const domain::Object* object = view.GetObjectOfRow(row);
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            cells << model.index(row, column).data(Qt::DisplayRole).toString();
        }
        lines << QStringLiteral("row %1 id %2 [%3] height %4 parent %5 level %6 children %7 open %8 hidden %9 "
                                "selected %10 header %11: %12")
                     .arg(row)
                     .arg(view.GetRowId(row))
                     .arg(object != nullptr ? ToQUuid(object->GetObjectId()).toString() : QString())
                     .arg(grid.rowHeight(row))
                     .arg(grid.GetRowParent(row))
                     .arg(grid.GetRowLevel(row))
                     .arg(grid.HasChildRows(row))
                     .arg(grid.IsExpanded(row))
                     .arg(grid.isRowHidden(row))
                     .arg(grid.selectionModel()->isRowSelected(row, QModelIndex()))
                     .arg(model.headerData(row, Qt::Vertical).toString())
                     .arg(cells.join(QLatin1Char('|')));
    }
    lines << QStringLiteral("selection %1").arg(DescribeSelection(view.GetSelection()));
    const auto* gantt = dynamic_cast<const GanttView*>(&view);
    if (gantt == nullptr) {
        return lines;
    }
    // Across to a thousandth of the time axis, about a pixel: the axis of a scene whose rect
    // was held since its rebuild scales a hair otherwise.
    const double pixel = 1e-3;
    QStringList items;
    for (const QGraphicsItem* item : gantt->GetScene().items()) {
        // What groups the bars draws nothing; the bars are described themselves.
        if ((item->flags() & QGraphicsItem::ItemHasNoContents) != 0) {
            continue;
        }
        const QRectF box = item->sceneBoundingRect();
        const auto* bar = dynamic_cast<const GanttViewTask*>(item);
        items << QStringLiteral("item %1 at %2,%3 %4x%5 shown %6 selected %7 row %8")
                     .arg(item->type())
                     .arg(qRound(box.x() / pixel))
                     .arg(box.y())
                     .arg(qRound(box.width() / pixel))
                     .arg(box.height())
                     .arg(item->isVisible())
                     .arg(item->isSelected())
                     .arg(bar != nullptr ? bar->GetRowText() : QString());
    }
    items.sort();
    return lines + items;
}

TEST_F(ViewsFollowChangesTest, TheGridsAndTheExplorerAfterEveryRowCommandItsUndoAndItsRedoReadAsTheirRebuild)
{
    // Delete asks through the program's own dialogs.
    const test::ScopedDialogHooks hooks;
    PutFillOnRoad();
    // Two summaries after the three linked tasks: Earth of three, Base of two.
    InTransaction([this] {
        domain::Task& top = *Window().GetDocument()->GetProject()->rootTask();
        for (const auto& [summary, parts] : {std::pair{"Earth", 3}, std::pair{"Base", 2}}) {
            auto* sum = new domain::Task(top);
            sum->NotifyCreated();
            sum->SetName(summary);
            for (int i = 1; i <= parts; ++i) {
                auto* part = new domain::Task(*sum);
                part->NotifyCreated();
                part->SetName(std::string(summary) + ' ' + std::to_string(i));
                part->startTime.Set(date::Date(2027, 3, 1 + i));
                part->finishTime.Set(date::Date(2027, 3, 4 + i));
            }
        }
    });
    // The Tasks sheet waits behind the Gantt view.
    ObjectGridView& sheet = OpenGrid(domain::Task::GetStaticClassId());
    auto& gantt = dynamic_cast<GanttView&>(OpenGrid(presentation::GanttViewSettings::GetStaticClassId()));
    auto* explorer = Window().findChild<ProjectView*>();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->isVisible());
    GraphicalView::Table& grid = *gantt.GetGrid();
    domain::Task& root = *Window().GetDocument()->GetProject()->rootTask();
    // The first task of the name in the outline: a task comes back from an undone delete as an
    // object of its own.
    const std::function<domain::Task*(const domain::Object&, const std::string&)> find =
        [&find](const domain::Object& parent, const std::string& name) -> domain::Task* {
        for (domain::Object* child : parent.children()) {
            if (child->GetName() == name) {
                return dynamic_cast<domain::Task*>(child);
            }
            if (domain::Task* found = find(*child, name)) {
                return found;
            }
        }
        return nullptr;
    };
    const auto named = [&](const std::string& name) { return find(root, name); };
    const std::function<std::size_t(const domain::Object&)> count = [&count](const domain::Object& parent) {
        std::size_t tasks = 0;
        for (const domain::Object* child : parent.children()) {
            tasks += (dynamic_cast<const domain::Task*>(child) != nullptr ? 1 : 0) + count(*child);
        }
        return tasks;
    };
    const auto rowOf = [&](const domain::Task* task) {
        int row = 0;
        while (row < grid.GetRowCount() && gantt.GetRowTask(row) != task) {
            ++row;
        }
        return row;
    };
    // A click on the row's header, as the user picks a task; with Shift it reaches to the row.
    const auto clickRow = [&](int row, Qt::KeyboardModifiers keys) {
        QHeaderView& header = *grid.verticalHeader();
        grid.scrollTo(grid.model()->index(row, 0));
        QTest::mouseClick(header.viewport(), Qt::LeftButton, keys,
                          QPoint(header.width() / 2, header.sectionViewportPosition(row) + header.sectionSize(row) / 2));
        QApplication::processEvents();
    };
    const auto pickRow = [&](const char* name) {
        domain::Task* task = named(name);
        ASSERT_NE(task, nullptr) << name;
        clickRow(rowOf(task), Qt::NoModifier);
        ASSERT_EQ(gantt.GetSelection(), ObjectSet{task}) << name;
    };
    // A click on the button of a command, with Yes or OK to whatever it asks.
    const auto clickAnswered = [&](const char* tab, const char* id) {
        ShowRibbonTab(tab);
        test::ModalAnswerer answerer([](QWidget& modal) {
            QAbstractButton* button = nullptr;
            if (auto* buttons = modal.findChild<QDialogButtonBox*>()) {
                button = buttons->button(QDialogButtonBox::Yes);
                button = button != nullptr ? button : buttons->button(QDialogButtonBox::Ok);
            }
            if (button != nullptr) {
                button->click();
            }
            return button != nullptr;
        });
        QTest::mouseClick(&CommandButton(id), Qt::LeftButton);
        QApplication::setActiveWindow(&Window());
        QApplication::processEvents();
    };
    const auto command = [&](const char* name, const char* tab, const char* id) {
        return [&, name, tab, id] {
            pickRow(name);
            clickAnswered(tab, id);
        };
    };
    // A bar drawn across the chart in the row of Earth 2, which the new task goes before.
    const auto drawTask = [&] {
        ShowRibbonTab("insert");
        QTest::mouseClick(&CommandButton("InsertTask"), Qt::LeftButton);
        QApplication::processEvents();
        QWidget& chart = gantt.GetSceneWidget();
        const int row = rowOf(named("Earth 2"));
        const int y = chart.mapFromGlobal(grid.viewport()->mapToGlobal(QPoint(0, grid.rowViewportPosition(row)))).y() +
                      grid.rowHeight(row) / 2;
        const QPoint from(chart.width() / 3, y);
        const QPoint to(chart.width() / 2, y);
        QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&chart, to);
        QApplication::processEvents();
        QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
    };
    // Trim and the next task row below it, by a click and a Shift+click on their headers.
    const auto chain = [&] {
        pickRow("Trim");
        int next = rowOf(named("Trim")) + 1;
        while (next < grid.GetRowCount() && gantt.GetRowTask(next) == nullptr) {
            ++next;
        }
        ASSERT_LT(next, grid.GetRowCount());
        clickRow(next, Qt::ShiftModifier);
        clickAnswered("project", "ChainTasks");
    };
    // The Name column selected by a click on its header, then Data > Sort ascending.
    const auto sortByName = [&](const char* id) {
        const int column = static_cast<int>(gantt.GetColumns().indexOf(QStringLiteral("name")));
        QHeaderView& header = *grid.horizontalHeader();
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                                 header.height() / 2));
        QApplication::processEvents();
        clickAnswered("data", id);
    };
    const auto undoButton = [&] { QTest::mouseClick(&CommandButton("Undo"), Qt::LeftButton); };
    const auto redoButton = [&] { QTest::mouseClick(&CommandButton("Redo"), Qt::LeftButton); };
    const auto undoKey = [&] { QTest::keySequence(&grid, QKeySequence::Undo); };
    const auto redoKey = [&] { QTest::keySequence(&grid, QKeySequence::Redo); };
    // Blank rows before Earth 3 (Data > Insert row), and Base collapsed.
    pickRow("Earth 3");
    clickAnswered("data", "InsertRow");
    clickAnswered("data", "InsertRow");
    gantt.CollapseGridRow(rowOf(named("Base")));
    QApplication::processEvents();
    ASSERT_TRUE(grid.isRowHidden(rowOf(named("Base 1"))));

    struct Step {
        const char* what;
        std::function<void()> give;
        /// How many tasks the plan has after it, beyond those it had at the start.
        int tasks;
        /// Whether the Gantt view takes it without a rebuild where its rows follow the tree.
        bool inPlace = true;
    };
    const Step steps[] = {
        {"split", command("Fill", "project", "SplitTasksByStation"), 1},
        {"Undo button", undoButton, 0},
        {"redo key", redoKey, 1},
        {"Insert > Task", drawTask, 2},
        {"Ctrl+Z after the drawn task", undoKey, 1},
        {"Redo button after the drawn task", redoButton, 2},
        {"Delete", command("Cut", "home", "Delete"), 1},
        {"Ctrl+Z after Delete", undoKey, 2},
        {"Redo button after Delete", redoButton, 1},
        {"Undo button after Delete", undoButton, 2},
        {"Indent", command("Earth 2", "data", "Indent"), 2},
        {"Ctrl+Z after Indent", undoKey, 2},
        {"redo key after Indent", redoKey, 2},
        {"Undo button after Indent", undoButton, 2},
        {"Outdent", command("Earth 3", "data", "Outdent"), 2},
        {"Undo button after Outdent", undoButton, 2},
        {"Redo button after Outdent", redoButton, 2},
        {"Ctrl+Z after Outdent", undoKey, 2},
        {"Chain tasks", chain, 2, false},
        {"Ctrl+Z after Chain tasks", undoKey, 2, false},
        {"redo key after Chain tasks", redoKey, 2, false},
        {"Undo button after Chain tasks", undoButton, 2, false},
        {"Sort ascending", [&] { sortByName("SortAscending"); }, 2, false},
        {"Ctrl+Z after the sort", undoKey, 2, false},
        {"Redo button after the sort", redoButton, 2, false},
    };
    // Each view as it followed the step, then as its rebuild shows it.
    const auto compare = [&](View& view, const std::function<QStringList()>& describe) {
        const QStringList followed = describe();
        view.Refresh();
        QApplication::processEvents();
        EXPECT_EQ(followed, describe());
    };
    // Once in the tree's order; once with the explorer filtered and the grid sorted by name.
    for (const bool narrowed : {false, true}) {
        SCOPED_TRACE(narrowed ? "filtered and sorted" : "in tree order");
        if (narrowed) {
            auto* filter = explorer->findChild<QLineEdit*>();
            ASSERT_NE(filter, nullptr);
            QTest::keyClicks(filter, QStringLiteral("i"));
            sortByName("SortDescending");
        }
        const std::size_t planned = count(root);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const serialization::Snapshot* head =
                &Window().GetDocument()->GetStateManager().GetHistoryManager().GetHead();
            const int rebuilds = gantt.GetRebuildCount();
            step.give();
            QApplication::processEvents();
            // In the tree's order the rows that come, go and move are put in where they stand,
            // so that what is compared below is that against a rebuild.
            if (!narrowed && step.inPlace) {
                EXPECT_EQ(gantt.GetRebuildCount(), rebuilds) << "the Gantt view was built anew";
            }
            ASSERT_NE(&Window().GetDocument()->GetStateManager().GetHistoryManager().GetHead(), head);
            ASSERT_EQ(count(root), planned + static_cast<std::size_t>(step.tasks));
            compare(*explorer, [&] { return DescribeExplorer(*explorer); });
            compare(gantt, [&] { return DescribeGrid(gantt); });
            // The sheet behind catches up with the step when it comes to the front.
            OpenGrid(domain::Task::GetStaticClassId());
            compare(sheet, [&] { return DescribeGrid(sheet); });
            OpenGrid(presentation::GanttViewSettings::GetStaticClassId());
        }
    }
}

TEST_F(ViewsFollowChangesTest, ANewDateFormatReachesTheOpenReportAndGanttGridAtOkOnly)
{
    presentation::Report* report = nullptr;
    InTransaction([&] {
        report = new presentation::Report(*presentation::FindSettings(*Window().GetDocument()->GetProject()));
        report->NotifyCreated();
        report->SetName("Dates");
        report->useHierarchy.Set(false);
        report->onlySummaries.Set(false);
        report->columns.Set({"name", "startTime"});
    });
    ObjectGridView& gantt = OpenGrid(presentation::GanttViewSettings::GetStaticClassId());
    dock::DockWidget* pane = Window().NewView(report->GetObjectId());
    ASSERT_NE(pane, nullptr);
    auto& reportView = dynamic_cast<ReportView&>(*pane->GetWidget());
    QApplication::processEvents();
    const auto reportText = [&reportView] {
        const GraphicalView::Table& grid = *reportView.GetGrid();
        return grid.model()->index(0, 1).data(Qt::DisplayRole).toString();
    };
    const auto ganttText = [&] { return CellText(gantt, cut, QStringLiteral("startTime")); };
    const QString before = ToString(QDateTime(QDate(2027, 3, 1), QTime(0, 0)), QStringLiteral("d MMM yyyy"));
    ASSERT_EQ(reportText(), before);
    ASSERT_EQ(ganttText(), before);

    // Work dates: year first, the month as a number, "-" between the parts; then OK or
    // Cancel, with the views as they were while the dialog was open.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QString format;
        test::ModalAnswerer answerer([&](QWidget& modal) {
            auto* dialog = qobject_cast<OptionsDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            QListWidget& pages = dialog->GetPageList();
            const QList<QListWidgetItem*> workDates = pages.findItems(QStringLiteral("Work dates"), Qt::MatchExactly);
            EXPECT_EQ(workDates.size(), 1);
            if (!workDates.isEmpty()) {
                QTest::mouseClick(pages.viewport(), Qt::LeftButton, Qt::NoModifier,
                                  pages.visualItemRect(workDates.front()).center());
            }
            DateTimeFormatWidget& dates = dialog->GetDateTimeFormatWidget();
            EXPECT_TRUE(dates.isVisible());
            dates.GetOrderCombo().setCurrentText(QStringLiteral("YMD"));
            dates.GetMonthCombo().setCurrentIndex(dates.GetMonthCombo().findText(QStringLiteral("Number (1-12)")));
            dates.GetDateSeparatorCombo().setCurrentText(QStringLiteral("-"));
            format = dates.GetFormatEdit().text();
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                const QDir shots(QString::fromLocal8Bit(folder));
                dialog->grab().save(shots.filePath(QStringLiteral("date-format-options.png")));
            }
            dialog->findChild<QDialogButtonBox*>()
                ->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
            return true;
        });
        ActionManager::GetInstance()->GetAction(QStringLiteral("Options"))->trigger();
        ASSERT_EQ(answerer.answered, 1);
        ASSERT_EQ(format, QStringLiteral("yyyy-M-d"));
        const QString shown = ok ? QStringLiteral("2027-3-1") : before;
        EXPECT_EQ(reportText(), shown);
        EXPECT_EQ(ganttText(), shown);
        Shoot(ok ? QStringLiteral("date-format-ok.png") : QStringLiteral("date-format-cancel.png"));
    }
    // The Gantt view brought to the front shows the form it took at OK.
    Window().NewView(presentation::GanttViewSettings::GetStaticClassId());
    QApplication::processEvents();
    EXPECT_EQ(ganttText(), QStringLiteral("2027-3-1"));
    Shoot(QStringLiteral("date-format-ok-gantt.png"));
}

TEST_F(ViewsFollowChangesTest, ThePropertiesPaneShowsANewLengthUnitAtOkAndThroughUndoAndRedo)
{
    domain::HaulResource* truck = nullptr;
    InTransaction([&] {
        domain::Project& project = *Window().GetDocument()->GetProject();
        project.lengthUnit.Set(std::string());
        truck = new domain::HaulResource(project);
        truck->NotifyCreated();
        truck->SetName("Truck");
    });
    // Clicked in the explorer, where Go to or Insert shows it.
    auto* explorer = dynamic_cast<ProjectView*>(
        dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
    ASSERT_NE(explorer, nullptr);
    QApplication::processEvents();
    explorer->ShowObjects({truck});
    QTreeWidget& tree = *explorer->GetTree();
    QTreeWidgetItem* item = tree.currentItem();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->text(0), QStringLiteral("Truck"));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(item).center());
    QApplication::processEvents();
    ASSERT_EQ(explorer->GetSelection(), ObjectSet{truck});
    const QString speed = QStringLiteral("speedInUserUnit_u");
    ASSERT_EQ(test::PropertiesPaneText(speed), QStringLiteral("11 -/s"));

    // Project > Project properties, Length unit: "m" typed into its cell, Enter, OK.
    const auto setLengthUnit = [&] {
        test::ModalAnswerer answerer([&project = *Window().GetDocument()->GetProject()](QWidget& modal) {
            auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            auto& grid = *dialog->GetPropertyWidget()->findChild<QTreeWidget*>();
            QTreeWidgetItem* row = nullptr;
            for (QTreeWidgetItemIterator it(&grid); *it != nullptr; ++it) {
                if ((*it)->data(0, Qt::UserRole + 1).toString() == QStringLiteral("lengthUnit")) {
                    row = *it;
                }
            }
            EXPECT_NE(row, nullptr);
            if (row != nullptr) {
                grid.scrollToItem(row);
                grid.setCurrentItem(row, 1);
                grid.editItem(row, 1);
                QWidget* editor = grid.indexWidget(grid.indexFromItem(row, 1));
                EXPECT_NE(editor, nullptr);
                if (editor != nullptr) {
                    QWidget* field = editor->focusProxy() != nullptr ? editor->focusProxy() : editor;
                    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(field, QStringLiteral("m"));
                    QTest::keyClick(field, Qt::Key_Return);
                }
            }
            EXPECT_EQ(project.lengthUnit(), "m");
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        test::ShowRibbonTab(Window(), QStringLiteral("project"));
        QTest::mouseClick(&CommandButton("ProjectProperties"), Qt::LeftButton);
        ASSERT_EQ(answerer.answered, 1);
    };
    struct Step {
        const char* what;
        std::function<void()> give;
        const char* unit;
        const char* shown;
    };
    const Step steps[] = {
        {"Project properties, OK", setLengthUnit, "m", "40 km/h"},
        {"Ctrl+Z", [&] { QTest::keySequence(&tree, QKeySequence::Undo); }, "", "11 -/s"},
        {"Redo button",
         [&] {
             test::ShowRibbonTab(Window(), QStringLiteral("home"));
             QTest::mouseClick(&CommandButton("Redo"), Qt::LeftButton);
         },
         "m", "40 km/h"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.give();
        QApplication::processEvents();
        ASSERT_EQ(Window().GetDocument()->GetProject()->lengthUnit(), step.unit);
        ASSERT_EQ(explorer->GetSelection(), ObjectSet{truck});
        EXPECT_EQ(test::PropertiesPaneText(speed), QString::fromUtf8(step.shown));
        if (std::string(step.unit) == "m") {
            Shoot(QStringLiteral("length-unit-pane.png"));
        }
    }
}

TEST_F(ViewsFollowChangesTest, ThePropertiesPaneShowsVariancesAndActualDurationsAsTheElapsedDaysTheyAre)
{
    InTransaction([this] {
        domain::Project& project = *Window().GetDocument()->GetProject();
        auto* tenHours = new domain::Calendar(project);
        tenHours->NotifyCreated();
        tenHours->hoursPerWorkDay.Set(10.0);
        fill->calendar.Set(tenHours);
        fill->duration.Set(date::Hours(20));
        // A start one week and a finish five calendar days after the baseline's.
        fill->SetBaselineStart(fill->startTime() - date::Hours(7 * 24));
        fill->SetBaselineFinish(fill->finishTime() - date::Hours(5 * 24));
        fill->actualStartTime.Set(date::Date(2027, 3, 1));
        fill->actualFinishTime.Set(date::Date(2027, 3, 3));
    });
    ASSERT_EQ(fill->calendar.GetStored()->hoursPerWorkDay.GetStored(), 10.0);
    auto* explorer = dynamic_cast<ProjectView*>(
        dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
    ASSERT_NE(explorer, nullptr);
    QApplication::processEvents();
    explorer->ShowObjects({fill});
    QTreeWidget& tree = *explorer->GetTree();
    QTreeWidgetItem* item = tree.currentItem();
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(item).center());
    QApplication::processEvents();
    ASSERT_EQ(explorer->GetSelection(), ObjectSet{fill});
    struct Row {
        const char* path;
        const char* shown;
    };
    const Row rows[] = {
        {"startVariance", "7 days"},
        {"finishVariance", "5 days"},
        {"actualDuration", "2 days"},
        // Work time stays in the task's work days.
        {"duration", "2 days"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(test::PropertiesPaneText(QString::fromUtf8(row.path)), QString::fromUtf8(row.shown)) << row.path;
    }
    Shoot(QStringLiteral("elapsed-variances-pane.png"));
}

}  // namespace
}  // namespace mw::gui
