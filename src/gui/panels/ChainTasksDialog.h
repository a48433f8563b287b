#pragma once

#include <QDialog>

#include "domain/tasks/TaskTypes.h"
#include "gui/foundation/ViewTypes.h"
#include "gui/services/DialogBase.h"

namespace mw::gui {

class View;

/// Stand-in: the "Chain Tasks" dialog that links the given tasks one after the other. It
/// keeps the tasks among the objects and the view that orders them, and links nothing yet.
class ChainTasksDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    /// Neither the objects nor the view are owned; the view may be null.
    ChainTasksDialog(const ObjectSet& selection, QWidget* parent, View* view);

    const domain::TaskSet& GetTasks() const { return m_tasks; }
    View* GetView() const { return m_view; }

private:
    domain::TaskSet m_tasks;
    View* m_view;
};

}  // namespace mw::gui
