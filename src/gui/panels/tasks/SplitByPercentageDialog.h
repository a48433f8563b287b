#pragma once

#include <QDialog>

#include "domain/tasks/TaskTypes.h"
#include "gui/services/DialogBase.h"

namespace mw::gui {

class TableWidget;

/// The "Split Tasks by Percentage" dialog: one row per task with its quantity, the quantity
/// to split off and its share, the last two kept in step; Ok splits each task's share off
/// into a new task in one step "Split quantities by percentage".
class SplitByPercentageDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    /// The tasks are not owned.
    SplitByPercentageDialog(const domain::TaskSet& tasks, QWidget* parent);

    TableWidget& GetTable() const { return *m_table; }

public Q_SLOTS:
    /// Splits every row's share off, then closes accepted; a failure or a cancel of the
    /// progress takes every split back and leaves the dialog open.
    void accept() override;

private:
    void OnItemChanged(int row, int column);

    TableWidget* m_table;
    /// Set while the dialog writes a cell, whose change report is then not answered.
    bool m_updating = false;
};

}  // namespace mw::gui
