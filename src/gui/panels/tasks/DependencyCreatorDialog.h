#pragma once

#include <QDialog>

#include "gui/services/DialogBase.h"

namespace mw::gui {

/// Stand-in: the "Dependency Creator" dialog, the kernel dialog that creates dependencies
/// between a set of predecessors and a set of successors. It changes nothing yet, so it
/// can only be cancelled.
class DependencyCreatorDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    explicit DependencyCreatorDialog(QWidget* parent);
};

}  // namespace mw::gui
