#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPointF>

#include "gui/foundation/ViewTypes.h"
#include "serialization/Types.h"

class QString;
class QWidget;

namespace mw::domain {
class Task;
struct TaskParentChange;
}

namespace mw::gui {

class GraphicalView;
class View;

/// The dialogs that the view commands and the views' items open, and the main window's views
/// they reach, registered by the modules that build them (the dialogs sit above the views).
/// An unregistered hook makes its command do nothing.
struct ViewDialogs {
    /// The object's property dialog, modal over the parent; a cancelled dialog passes the
    /// user's cancellation on.
    std::function<void(domain::Object& object, QWidget* parent)> objectDialog;
    /// Lets the user pick objects of the class among the candidates (ObjectSelectionDialog's
    /// flags); the chosen ones, empty when cancelled or nothing was chosen.
    std::function<ObjectSet(const serialization::ClassIdType& classId, const ConstObjectSet& candidates, int flags,
                            QWidget* parent)>
        chooseObjects;
    /// The new-haul dialog with its source and destination preset, modal over the parent.
    std::function<void(const domain::Task* source, const domain::Task* destination, QWidget* parent)> addHaulDialog;
    /// The split-by-station dialog over the view's tasks, at the station that its location axis
    /// gives for a scene position.
    std::function<void(GraphicalView& view, const QPointF& scenePosition)> splitByStationDialog;
    /// Renames the objects in its own transaction.
    std::function<void(const ObjectSet& objects, QWidget* parent)> renameDialog;
    /// Removes the objects in one transaction, asking first where needed; whether it removed.
    std::function<bool(const ObjectSet& objects, QWidget* parent)> removeObjects;
    /// Asks before the tasks become sum tasks, which lose their material, quantity, stations,
    /// duration and hauls, under the command's title; whether the user agreed.
    std::function<bool(const std::vector<const domain::Task*>& tasks, const QString& title, QWidget* parent)>
        confirmSumTasks;
    /// Lets the user choose among the objects; empty when cancelled.
    std::function<std::optional<ObjectSet>(const ObjectSet& objects)> selectObjects;
    /// The main window's open view of that id (a view-settings class or an object), else null.
    std::function<View*(const ViewIdType& id)> findView;
    /// Shows the view of that id, opening it when needed; the view shown, or null.
    std::function<View*(const ViewIdType& id)> newView;
};

ViewDialogs& GetViewDialogs();

/// The tasks among them that a first child task would take something from: plain tasks with
/// a material, hauls, a quantity or stations, each once, in their order.
std::vector<const domain::Task*> FindLosingSumTasks(const std::vector<const domain::Task*>& tasks);

/// Whether a change that gives each of the tasks a child task may go on: true when none of
/// them is a plain task with something to lose (FindLosingSumTasks); otherwise
/// the answer to the confirmSumTasks question over those tasks (false without the hook).
/// Call it before the change's transaction: nothing may change while the question waits.
bool ConfirmNewSumTasks(const std::vector<const domain::Task*>& tasks, const QString& title, QWidget* parent);

/// Whether the tasks may go under their new parents (null: the top level), the moves made
/// in the given order: false, after a message under `title` that names both tasks, when a
/// move would put a task under itself, below itself or into a circle of links.
bool CheckTaskParents(const std::vector<domain::TaskParentChange>& changes, const QString& title, QWidget* parent);

/// CheckTaskParents, and then ConfirmNewSumTasks over the parents that would get their first
/// child task. Call it before the change's transaction: nothing changes while it asks.
bool ConfirmTaskParents(const std::vector<domain::TaskParentChange>& changes, const QString& title, QWidget* parent);
/// Whether ConfirmTaskParents would go on without a word: no move is refused and no new
/// parent has something to lose.
bool AreQuietTaskParents(const std::vector<domain::TaskParentChange>& changes);

}  // namespace mw::gui
