#pragma once

// What the benchmarks of the program's own window do as a user: bring a ribbon tab to the
// front, find a ribbon button and select a task's row in the Gantt view.

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "domain/tasks/Task.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/GanttView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/GanttViewSettings.h"
#include "ribbon/Ribbon.h"

namespace mw::bench {

/// The ribbon button of the command, as the user clicks it.
inline QToolButton* FindCommandButton(gui::MainWindow& window, const QString& id)
{
    QAction* action = gui::ActionManager::GetInstance()->GetAction(id);
    for (QToolButton* button : window.findChildren<QToolButton*>()) {
        if (action != nullptr && button->defaultAction() == action && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

/// Brings the ribbon tab whose object name is `name` to the front by a click on its tab;
/// false when the window has no such tab.
inline bool ShowRibbonTab(gui::MainWindow& window, const QString& name)
{
    auto* tab = window.findChild<ribbon::RibbonTab*>(name);
    auto* ribbon = window.findChild<ribbon::Ribbon*>();
    if (tab == nullptr || ribbon == nullptr || ribbon->indexOf(tab) < 0) {
        return false;
    }
    QTabBar& bar = *ribbon->tabBar();
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(ribbon->indexOf(tab)).center());
    QApplication::processEvents();
    return ribbon->currentWidget() == tab;
}

/// Selects the row of `task` in the view by a click on its header, scrolled into sight.
inline void ClickGanttRow(gui::GanttView& view, const domain::Task& task)
{
    gui::GraphicalView::Table& grid = *view.GetGrid();
    int row = 0;
    while (row < grid.model()->rowCount() && view.GetRowTask(row) != &task) {
        ++row;
    }
    grid.scrollTo(grid.model()->index(row, 0));
    QApplication::processEvents();
    QHeaderView& rows = *grid.verticalHeader();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rows.width() / 2, rows.sectionViewportPosition(row) + rows.sectionSize(row) / 2));
    QApplication::processEvents();
}

/// Shows the Gantt view in front and selects the row of `task` by a click on its header.
inline gui::GanttView& SelectInGantt(gui::MainWindow& window, const domain::Task& task)
{
    window.NewView(presentation::GanttViewSettings::GetStaticClassId());
    auto* view = window.findChild<gui::GanttView*>();
    window.SetCurrentView(view);
    QApplication::processEvents();
    ClickGanttRow(*view, task);
    return *view;
}

}  // namespace mw::bench
