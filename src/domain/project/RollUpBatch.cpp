/*
 * Collects roll-ups and status updates while a RollUpBatch is open and runs them together when the
 * outermost batch ends or Flush is called. The Defer methods mark a task, a location or the
 * project in m_pendingRollUps; FlushRollUps then empties the marks in a fixed order of kinds,
 * repeating because one roll-up can mark others. Batches nest through the count m_rollUpBatches.
 * RollUpBatch creates the pending object before raising that count, so the count must be tested
 * before the marks are touched.
 */
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "domain/locations/Location.h"
#include "domain/project/PendingRollUps.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "utils/Log.h"

namespace mw::domain {

namespace {

// The root task directly under a parentless project has depth 1 and its child depth 2, so the
// child's roll-up runs first.
int GetDepth(const Task& task)
{
    int depth = 0;
    for (const Object* up = task.parent(); up != nullptr; up = up->parent()) {
        ++depth;
    }
    return depth;
}

/// One round over the marked sum tasks, deepest first: a roll-up reads only direct
/// children, and what it passes on marks the parent, which comes later in the round.
template <class Apply>
void RunDeepestFirst(PendingObjects<Task>& pending, Apply apply)
{
    std::vector<std::pair<int, Task*>> round;
    for (Task* task : pending.Take()) {
        round.emplace_back(GetDepth(*task), task);
    }
    // Depths were measured once, before any roll-up runs. Depths 1, 3 and 2 run as 3, 2, 1, and
    // tasks of equal depth keep the order Take gave them.
    std::stable_sort(round.begin(), round.end(),
                     [](const auto& left, const auto& right) { return left.first > right.first; });
    for (const auto& [depth, task] : round) {
        pending.Release(*task);
        apply(*task);
    }
}

}  // namespace

Project* FindBatchingProject(const Object& object)
{
    const Project* project = object.FindProject();
    return project != nullptr && project->IsBatchingRollUps() ? const_cast<Project*>(project) : nullptr;
}

// False tells the caller that nothing was deferred and the roll-up is still to be done; true means
// the task is marked for a flush. The other Defer methods follow the same contract.
bool Project::DeferCalendarRollUp(Task& task)
{
    if (m_rollUpBatches == 0) {
        return false;
    }
    m_pendingRollUps->calendars.Add(task);
    return true;
}

bool Project::DeferActualTimingRollUp(Task& task)
{
    if (m_rollUpBatches == 0) {
        return false;
    }
    m_pendingRollUps->actualTimings.Add(task);
    return true;
}

bool Project::DeferLocationRollUp(Task& task)
{
    if (m_rollUpBatches == 0) {
        return false;
    }
    m_pendingRollUps->locations.Add(task);
    return true;
}

bool Project::DeferTimingRollUp(Task& task)
{
    if (m_rollUpBatches == 0) {
        return false;
    }
    m_pendingRollUps->timing.Add(task);
    return true;
}

bool Project::DeferFloatRollUp(Task& task)
{
    if (m_rollUpBatches == 0) {
        return false;
    }
    m_pendingRollUps->floats.Add(task);
    return true;
}

bool Project::DeferStatusUpdate(Task& task)
{
    if (m_rollUpBatches == 0) {
        return false;
    }
    m_pendingRollUps->taskStatus.Add(task);
    return true;
}

bool Project::DeferStatusUpdate(Location& location)
{
    if (m_rollUpBatches == 0) {
        return false;
    }
    m_pendingRollUps->locationStatus.Add(location);
    return true;
}

bool Project::DeferStatusUpdate()
{
    if (m_rollUpBatches == 0) {
        return false;
    }
    m_pendingRollUps->projectStatus = true;
    return true;
}

void Project::FlushTimingRollUps()
{
    if (m_rollUpBatches == 0) {
        return;
    }
    PendingRollUps& pending = *m_pendingRollUps;
    // The calendars first: the timing roll-up measures the work time in the sum task's own.
    while (!pending.calendars.IsEmpty() || !pending.timing.IsEmpty()) {
        if (!pending.calendars.IsEmpty()) {
            RunDeepestFirst(pending.calendars, [](Task& task) {
                if (task.IsSumTask()) {
                    task.ApplyCalendarRollUp();
                }
            });
            // Back to the test after one round, so timing waits until no calendar mark is left,
            // including marks made by the round itself.
            continue;
        }
        // A task can stop being a sum task only by losing its children, which keeps its values.
        RunDeepestFirst(pending.timing, [](Task& task) {
            if (task.IsSumTask()) {
                task.ApplyTimingRollUp();
            }
        });
    }
}

void Project::FlushRollUps()
{
    if (m_rollUpBatches == 0) {
        return;
    }
    PendingRollUps& pending = *m_pendingRollUps;
    // Calendars and timing first (they mark statuses, and the float roll-up measures from the
    // rolled-up start), then the sum tasks' locations, actual timing, floats, task statuses,
    // locations and last the project.
    while (!pending.IsEmpty()) {
        // Each turn runs only the first kind that has marks, then tests again from the top. If a
        // status update marked a sum task's timing, that timing would run before the remaining
        // statuses.
        if (!pending.calendars.IsEmpty() || !pending.timing.IsEmpty()) {
            FlushTimingRollUps();
        } else if (!pending.locations.IsEmpty()) {
            RunDeepestFirst(pending.locations, [](Task& task) {
                if (task.IsSumTask()) {
                    task.ApplyLocationRollUp();
                }
            });
        } else if (!pending.actualTimings.IsEmpty()) {
            RunDeepestFirst(pending.actualTimings, [](Task& task) {
                if (task.IsSumTask()) {
                    task.ApplyActualTimingRollUp();
                }
            });
        } else if (!pending.floats.IsEmpty()) {
            RunDeepestFirst(pending.floats, [](Task& task) {
                if (task.IsSumTask()) {
                    task.ApplyFloatRollUp();
                }
            });
        } else if (!pending.taskStatus.IsEmpty()) {
            RunDeepestFirst(pending.taskStatus, [](Task& task) { task.ApplyStatusUpdate(); });
        } else if (!pending.locationStatus.IsEmpty()) {
            for (Location* location : pending.locationStatus.Take()) {
                pending.locationStatus.Release(*location);
                location->ApplyStatusUpdate();
            }
        } else {
            // Cleared before the update runs, so a mark set during it survives and brings another
            // turn of the loop.
            pending.projectStatus = false;
            ApplyStatusUpdate();
        }
    }
}

RollUpBatch::RollUpBatch(Project& project) : m_project(project)
{
    if (m_project.m_rollUpBatches == 0) {
        if (!m_project.m_pendingRollUps) {
            m_project.m_pendingRollUps = std::make_unique<PendingRollUps>();
        }
        // Only the outermost batch starts with no marks; an inner one must keep those already
        // collected.
        m_project.m_pendingRollUps->Clear();
    }
    ++m_project.m_rollUpBatches;
}

RollUpBatch::~RollUpBatch()
{
    // An inner batch only lowers the count; its marks wait for the outermost one.
    if (m_project.m_rollUpBatches > 1) {
        --m_project.m_rollUpBatches;
        return;
    }
    // Still counted as open while flushing, so that what the flush passes on is marked and
    // run in the same loop.
    try {
        // An exception must not leave a destructor, so a failure is logged and the marks that have
        // not run are dropped below.
        m_project.FlushRollUps();
    } catch (const std::exception& error) {
        MW_LOG(utils::Severity::Error) << "Deferred roll-ups failed: " << error.what();
    } catch (...) {
        MW_LOG(utils::Severity::Error) << "Deferred roll-ups failed";
    }
    m_project.m_pendingRollUps->Clear();
    m_project.m_rollUpBatches = 0;
}

void RollUpBatch::Flush()
{
    // Runs everything marked so far, outer batches' marks included, and leaves the batch open.
    // Unlike in the destructor, an exception reaches the caller.
    m_project.FlushRollUps();
}

void Project::ForgetBatchResources() noexcept
{
    // The pending object is first made when a batch opens and is kept after it ends, so the test
    // is for the object and not for the count.
    if (m_pendingRollUps) {
        m_pendingRollUps->resources.reset();
    }
}

void Project::AddChild(Object* child)
{
    Object::AddChild(child);
    ForgetBatchResources();
}

void Project::RemoveChild(ObjectList::iterator position)
{
    Object::RemoveChild(position);
    ForgetBatchResources();
}

void Project::MoveChild(Object& child, Object* position)
{
    Object::MoveChild(child, position);
    ForgetBatchResources();
}

}  // namespace mw::domain
