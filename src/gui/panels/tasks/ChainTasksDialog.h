#pragma once

#include <vector>

#include <QDialog>

#include "gui/foundation/ViewTypes.h"
#include "gui/services/DialogBase.h"

namespace mw::domain {
struct HardLink;
}

namespace mw::gui {

class ListOrderWidget;
class View;

/// The "Chain Tasks" dialog: the selected tasks in a list the user may reorder, opened in
/// the Gantt view's row order or else by start time; Ok links each task to the next one by
/// a hard minimum finish-to-start dependency, all in one step "Chain tasks". Nothing
/// changes before Ok. GUI thread only.
class ChainTasksDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    /// Neither the objects nor the view are owned; the view may be null. Objects other than
    /// tasks are left out.
    ChainTasksDialog(const ObjectSet& selection, QWidget* parent, View* view);
    ~ChainTasksDialog() override;

    ListOrderWidget& GetOrderWidget() const { return *m_orderWidget; }

public Q_SLOTS:
    /// Links the rows in their order, then closes accepted. A link that would close a cycle
    /// (refused in a message naming its tasks), a cancel of the progress or any other failure
    /// makes none of them, is shown here and leaves the dialog open.
    void accept() override;

private:
    /// The refusal of a chain that fails the loop check, naming the first link that closes
    /// a circle with the links before it made.
    QString MakeCircleRefusal(const std::vector<domain::HardLink>& links) const;

    ListOrderWidget* m_orderWidget;
};

}  // namespace mw::gui
