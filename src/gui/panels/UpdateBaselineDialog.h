#pragma once

#include <QDialog>

#include "gui/foundation/ViewTypes.h"
#include "gui/services/DialogBase.h"

namespace mw::gui {

/// Stand-in: the "Update Baseline" dialog, the kernel dialog that updates or creates a
/// baseline for all tasks, the tasks already in it or the selected ones. It keeps the
/// selection and changes nothing yet, so it can only be cancelled.
class UpdateBaselineDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    /// The objects are not owned.
    UpdateBaselineDialog(const ObjectSet& selection, QWidget* parent);

    const ObjectSet& GetSelection() const { return m_selection; }

private:
    ObjectSet m_selection;
};

}  // namespace mw::gui
