#pragma once

#include <QDialog>

#include "gui/foundation/ViewTypes.h"
#include "gui/services/DialogBase.h"

#include <vector>

class QTreeWidget;

namespace mw::domain {
class Task;
}

namespace mw::gui {

/// Removes the objects in one step "Remove". When none of them has children or dependants
/// they go at once; otherwise the RemoveDialog lists what goes with them and asks first.
/// True when removed; a declined dialog ends with UserCancelledException and changes nothing.
bool RemoveObjects(const ObjectSet& objects, QWidget* parent);

/// Destroys the objects inside the caller's transaction, skipping those that an earlier
/// destruction of the same set already took with it (a child, a dependant).
void DestroyObjects(const ObjectSet& objects);

/// Asks under `title` before the tasks become sum tasks, listing what each of them loses as
/// RemoveDialog lists what goes: an automatic name that changes, its material, quantity,
/// stations and duration, and its hauls. True for Yes.
bool ConfirmSumTasks(const std::vector<const domain::Task*>& tasks, const QString& title, QWidget* parent);

/// "Are you sure you want to remove the following items?" over the tree of the objects with
/// their children and dependants, fully expanded; Yes removes them all and commits "Remove".
class RemoveDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    RemoveDialog(const ObjectSet& objects, QWidget* parent);

    QTreeWidget* GetTree() const { return m_tree; }

    void accept() override;

private:
    ObjectSet m_objects;
    QTreeWidget* m_tree;
};

}  // namespace mw::gui
