/*
 * Decides whether tasks may go under new parents, and tells or asks the user where needed, before
 * anything changes. CheckTaskParents tests the whole set of moves at once and looks for a reason
 * to show only after a refusal. ConfirmTaskParents adds the question about parents that would lose
 * data by getting a child, and AreQuietTaskParents runs the same tests without a dialog. Nothing
 * here changes a task: the caller makes the change once the answer is true.
 */
#include "gui/views/ViewDialogs.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include "domain/project/Project.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskParents.h"

namespace mw::gui {

namespace {

// Free functions have no tr() of their own, so the context is passed by hand; translations are
// looked up under exactly this name.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::ViewDialogs", text);
}

QString QuoteTask(const domain::Task& task)
{
    return QStringLiteral("\"%1\"").arg(QString::fromStdString(task.GetName()));
}

/// Why `task` cannot go under `parent` on its own, in the user's words; empty when it can.
QString FindMoveRefusal(const domain::Project& project, const domain::Task& task, const domain::Task& parent)
{
    // The tests go from the narrowest reason to the broadest, so the text about dependencies
    // appears only when neither identity nor ancestry explains the refusal.
    if (&task == &parent) {
        return Tr("%1 cannot be its own summary task.").arg(QuoteTask(task));
    }
    if (task.IsAncestorOf(parent)) {
        // Both names go into one arg() call, which fills the two markers in a single pass. With
        // chained calls, a "%2" inside the first task's name would be taken for a marker.
        return Tr("%1 cannot go under %2, which lies below it.").arg(QuoteTask(task), QuoteTask(parent));
    }
    if (!domain::IsValidTaskParent(project, parent, task)) {
        return Tr("%1 cannot go under %2: a dependency links them, or tasks below them, and a summary task "
                  "cannot be linked to a task it holds.")
            .arg(QuoteTask(task), QuoteTask(parent));
    }
    return {};
}

}  // namespace

std::vector<const domain::Task*> FindLosingSumTasks(const std::vector<const domain::Task*>& tasks)
{
    std::vector<const domain::Task*> losing;
    for (const domain::Task* task : tasks) {
        // Tasks that are sum tasks already are passed over. The search through the result keeps
        // each task once, in order of first appearance: A, B, A gives A, B when both have
        // something to lose.
        if (task == nullptr || task->IsSumTask() || std::find(losing.begin(), losing.end(), task) != losing.end()) {
            continue;
        }
        // A sum task shows the quantity and stations its children roll up, not its own; its
        // material and its hauls are gone for good.
        const std::optional<double> quantity = task->GetQuantity();
        // One of these is enough to list the task. A quantity of exactly 0 counts as nothing to
        // lose, just like an unset one.
        if (task->GetMaterial() != task->GetProject().nullMaterial() || !task->incomingHauls.Get().empty() ||
            !task->GetOutgoingHauls().empty() || (quantity && *quantity != 0.0) || task->GetStartStation()) {
            losing.push_back(task);
        }
    }
    return losing;
}

bool ConfirmNewSumTasks(const std::vector<const domain::Task*>& tasks, const QString& title, QWidget* parent)
{
    const std::vector<const domain::Task*> losing = FindLosingSumTasks(tasks);
    if (losing.empty()) {
        return true;
    }
    const auto& confirm = GetViewDialogs().confirmSumTasks;
    return confirm && confirm(losing, title, parent);
}

namespace {

/// Whether every move may be made, in one pass over the graph for the whole set.
bool CanMakeTaskParents(const std::vector<domain::TaskParentChange>& changes)
{
    // An empty set is allowed, and front() below needs at least one change. The project of the
    // first task is used for the whole set.
    if (changes.empty()) {
        return true;
    }
    const domain::Project& project = changes.front().task->GetProject();
    std::vector<domain::TaskGraph::LinkEnds> moves;
    moves.reserve(changes.size());
    for (const domain::TaskParentChange& change : changes) {
        // A null parent means the top level, which is handed to the graph as the project's root
        // task.
        moves.emplace_back(change.task, change.parent != nullptr ? change.parent : project.rootTask());
    }
    return domain::CanSetTaskParents(project, moves);
}

/// The new parents that the moves give a child task.
std::vector<const domain::Task*> GetNewTaskParents(const std::vector<domain::TaskParentChange>& changes)
{
    std::vector<const domain::Task*> parents;
    for (const domain::TaskParentChange& change : changes) {
        // A move to the top level, or one that leaves the task where it is, gives no task a new
        // child. A parent of several moved tasks is listed several times here; FindLosingSumTasks
        // drops the repeats.
        if (change.parent != nullptr && change.task->GetTaskParent() != change.parent) {
            parents.push_back(change.parent);
        }
    }
    return parents;
}

}  // namespace

bool CheckTaskParents(const std::vector<domain::TaskParentChange>& changes, const QString& title, QWidget* parent)
{
    // Only a refused set is looked at move by move.
    if (CanMakeTaskParents(changes)) {
        return true;
    }
    // The set cannot be empty here, since CanMakeTaskParents accepts an empty one, so front() is
    // valid.
    const domain::Project& project = changes.front().task->GetProject();
    QString refusal;
    for (const domain::TaskParentChange& change : changes) {
        if (change.parent != nullptr) {
            refusal = FindMoveRefusal(project, *change.task, *change.parent);
        }
        if (!refusal.isEmpty()) {
            break;
        }
    }
    // Each move passes alone, so only the combination is refused, as when A goes under B and B
    // under A. The message then names the first move, with the root task standing in for a null
    // parent.
    if (refusal.isEmpty()) {
        const domain::TaskParentChange& first = changes.front();
        refusal = Tr("%1 cannot go under %2 together with the other tasks: their dependencies would run in a circle.")
                      .arg(QuoteTask(*first.task),
                           QuoteTask(first.parent != nullptr ? *first.parent : *project.rootTask()));
    }
    QMessageBox::warning(parent, title, refusal);
    return false;
}

bool ConfirmTaskParents(const std::vector<domain::TaskParentChange>& changes, const QString& title, QWidget* parent)
{
    // The check comes first, so the user is never asked to give up data for a move that is then
    // refused.
    return CheckTaskParents(changes, title, parent) && ConfirmNewSumTasks(GetNewTaskParents(changes), title, parent);
}

bool AreQuietTaskParents(const std::vector<domain::TaskParentChange>& changes)
{
    return CanMakeTaskParents(changes) && FindLosingSumTasks(GetNewTaskParents(changes)).empty();
}

}  // namespace mw::gui
