#pragma once

#include <vector>

namespace mw::domain {

class Task;

/// One re-parenting for SetTaskParents: `task` goes under `parent` (null: the root task).
struct TaskParentChange {
    Task* task = nullptr;
    Task* parent = nullptr;
};

/// Re-parents each task in the given order as its SetTaskParent would, inside one roll-up
/// batch and with one loop check for the whole set. When the set fails that check, the
/// tasks are re-parented one by one instead: the first that SetTaskParent refuses throws its
/// error, those before it stay moved and those after it are not attempted. As with
/// SetTaskParent, a parent that becomes a sum task loses its hauls (no task or location goes,
/// which the batch could not survive).
void SetTaskParents(const std::vector<TaskParentChange>& changes);

/// Moves `children` under `parent` in the given order, each as the last child, as
/// SetTaskParents does.
void AddChildTasks(Task& parent, const std::vector<Task*>& children);

}  // namespace mw::domain
