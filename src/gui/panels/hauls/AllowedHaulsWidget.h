#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"
#include "gui/tables/KernelTableWidget.h"
#include "signals/Signal.h"

class QAction;
class QToolBar;

namespace mw::domain {
class HaulChecker;
class Material;
class Task;
enum class HaulStatus : std::int32_t;
}  // namespace mw::domain

namespace mw::gui {

class ItemViewStateManager;

/// The partners a task may haul with, under their materials: a check box per partner whose
/// haul with the task is possible, on when the task allows it (its `haulExceptions` do not
/// hold the partner), and the route distance. A box edits the task's exceptions inside the
/// transaction the caller holds open; the partner's own set is never touched. The partners
/// are worked out once per MakeTasks and kept until ClearTasks. Does not take ownership of
/// the task. GUI thread only.
class CherryTable : public KernelTableWidget {
    Q_OBJECT

public:
    /// What a partner's haul with the task came out as.
    struct Partner {
        domain::HaulStatus status;
        std::optional<double> distance;
    };
    using Group = std::unordered_map<const domain::Task*, Partner>;
    using GroupMap = std::unordered_map<const domain::Material*, Group>;
    using TaskSet = std::unordered_set<const domain::Task*>;

    CherryTable(domain::Task& task, QWidget* parent);
    ~CherryTable() override;

    /// Judges every task of the project as a partner, with the task as source and, for a
    /// material that can receive, as destination; the better result of the two stays. The
    /// routes to all partners of one direction come from one search from the task.
    void MakeTasks();
    void ClearTasks();
    /// Whether MakeTasks ran since the last ClearTasks.
    bool AreTasksMade() const { return m_groupsMade; }
    /// Rebuilds the rows from the kept partners, working them out first when there are none.
    void Update() override;
    /// Rebuilds the rows now, as the table's own update does.
    void Rebuild();
    /// Around a rebuild the view state "CherryTable" is stored and restored.
    void BeginUpdate() override;
    void EndUpdate() override;

    const GroupMap& GetGroups() const { return m_groups; }
    /// The partners whose haul with the task is possible.
    const TaskSet& GetOffered() const { return m_offered; }

protected:
    /// No menu: the rows are not the user's to insert, delete or export.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;

private:
    /// The partners of one direction: every candidate's material gets a group, the suitable
    /// candidates are judged.
    void AddCandidates(domain::HaulChecker& checker, const std::vector<domain::Task*>& tasks, bool taskIsSource);
    /// The result of one candidate haul, filed under `partner`'s material.
    void AddPartner(const domain::Task& partner, const Partner& result);
    /// The status row of a task that takes part in no haul.
    void ShowStatus(domain::HaulStatus status);

    domain::Task& m_task;
    ItemViewStateManager* m_viewState;
    GroupMap m_groups;
    TaskSet m_offered;
    bool m_groupsMade = false;
    /// The last rebuild showed the status row, which turns the first column into text.
    bool m_statusShown = false;
};

/// The "Allowed hauls" page of a task's object dialog: the partner table under a tool bar
/// with "Allow all" and "Deny all". The partners are worked out at the page's first Update
/// and again at a later one only when the project changed meanwhile other than through the
/// page's own boxes and buttons.
class AllowedHaulsWidget : public KernelWidgetBase<QWidget>, public signals::Observer {
    Q_OBJECT

public:
    AllowedHaulsWidget(domain::Task& task, QWidget* parent);
    ~AllowedHaulsWidget() override;

    void Update() override;

    CherryTable* GetTable() const { return m_table; }
    QAction* GetAllowAllAction() const { return m_allowAllAction; }
    QAction* GetDenyAllAction() const { return m_denyAllAction; }
    QToolBar* GetToolBar() const { return m_toolBar; }

private:
    void OnAllowAll();
    void OnDenyAll();
    /// Stores the exceptions in a step of their own and refreshes the boxes.
    void SetExceptions(const CherryTable::TaskSet& exceptions, const QString& message);
    /// The count of changes not yet committed; a change that the page did not make itself
    /// alters it.
    std::size_t CountPendingChanges() const;

    domain::Task& m_task;
    /// Set by every commit, undo and redo but the page's own.
    bool m_projectChanged = false;
    bool m_committing = false;
    /// CountPendingChanges when the partners were worked out or the page last edited.
    std::size_t m_pendingChanges = 0;
    CherryTable* m_table;
    QToolBar* m_toolBar;
    QAction* m_allowAllAction;
    QAction* m_denyAllAction;
};

}  // namespace mw::gui
