#pragma once

#include <QWidget>

#include "domain/tasks/TaskTypes.h"
#include "gui/foundation/KernelWidgetBase.h"

class QAction;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::domain {
class Baseline;
}

namespace mw::gui {

class ItemViewStateManager;

/// The tasks that a baseline holds, in the project's task tree with their baseline start,
/// finish and duration, under greyed rows of the sum tasks above them that the baseline does
/// not hold. Adds tasks, removes them, refreshes their timing from the plan and edits a
/// timing cell, each in a step of its own. The baseline is not owned and must outlive the
/// panel. GUI thread only.
class BaselineTasksWidget : public KernelWidgetBase<QWidget> {
    Q_OBJECT

public:
    enum Column { kNameColumn, kStartColumn, kFinishColumn, kDurationColumn };

    BaselineTasksWidget(domain::Baseline& baseline, QWidget* parent);
    ~BaselineTasksWidget() override;

    /// Rebuilds the tree from the baseline.
    void Update() override;

    QTreeWidget* GetTree() const { return m_tree; }
    QAction* GetAddAction() const { return m_addAction; }
    QAction* GetRemoveAction() const { return m_removeAction; }
    QAction* GetUpdateAction() const { return m_updateAction; }

private:
    void CollectAncestors();
    void AddTaskItems(domain::Task& task, QTreeWidgetItem* parent, QList<QTreeWidgetItem*>& topLevel);
    QTreeWidgetItem* MakeItem(const domain::Task& task) const;
    /// The tasks of the selected rows that the baseline holds.
    domain::TaskSet GetSelectedBaselineTasks() const;
    void OnAdd();
    void OnRemove();
    void OnUpdate();
    void OnItemDoubleClicked(QTreeWidgetItem* item, int column);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnContextMenu(const QPoint& position);
    void OnSelectionChanged();

    bool m_updating = false;
    QTreeWidget* m_tree = nullptr;
    ItemViewStateManager* m_viewState = nullptr;
    QAction* m_addAction = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_updateAction = nullptr;
    domain::Baseline& m_baseline;
    domain::TaskSet m_baselineTasks;
    domain::TaskSet m_ancestorTasks;
};

}  // namespace mw::gui
