#pragma once

#include <unordered_set>
#include <vector>

#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/TaskTypes.h"

namespace mw::domain {

class Haul;
class HaulPartRouter;
class Object;
class Task;

/// Cuts the task at every multiple of `length` above its start; the task first, then the
/// new tasks in the order made. NEGATIVE_OR_ZERO for a length <= 0.
std::vector<Task*> SplitByStations(Task& task, double length);
/// Cuts the task into tasks of `amount` each from its low end; the last one holds the rest.
/// NEGATIVE_OR_ZERO for an amount <= 0.
std::vector<Task*> SplitByAmounts(Task& task, double amount);
/// The same two, measuring the split hauls with `router`, which the splits of a whole
/// command share.
std::vector<Task*> SplitByStations(Task& task, double length, HaulPartRouter& router);
std::vector<Task*> SplitByAmounts(Task& task, double amount, HaulPartRouter& router);

/// Gives `made` every dynamic property of `model`, the views' marks among them (shown,
/// locked, colour, label place): a haul that a split or a merge makes from another is shown
/// as that one was.
void CopyViewMarks(const Haul& model, Haul& made);

/// The tasks that the given objects stand for.
TaskSet GetPresentTasks(const std::unordered_set<Object*>& objects);

/// Moves distribution, hauls, actuals, dependencies and duration of `source` into
/// `target` and destroys `source`; nothing for tasks of different locations or materials.
void MergeTask(Task& target, Task& source);
/// Merges the tasks of each (location, material) group into the first by name; returns the
/// surviving tasks. Summary tasks hold no quantities of their own and are left out: merged
/// with one of their subtasks, either would destroy the other's subtree.
TaskSet MergeTasks(const TaskSet& tasks);
/// MergeTasks of all descendant tasks.
void MergeSubTasks(const Task& task);

/// The surplus of a's distribution over b's (NetIntervals).
QuantityIntervalMap NetTaskIntervals(const Task& a, const Task& b, double margin);
/// Sets a's distribution to its surplus over b's.
void NetTask(Task& a, const Task& b, double margin);
/// Destroys the tasks in both sets, merges each set and nets every task of the first
/// against the tasks of the second with its location and material.
void NetTasks(const TaskSet& a, const TaskSet& b, double margin);

}  // namespace mw::domain
