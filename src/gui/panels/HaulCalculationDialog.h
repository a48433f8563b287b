#pragma once

#include <QDialog>

#include "gui/services/DialogBase.h"

namespace mw::gui {

/// Stand-in: the "Calculate Hauls" dialog, the kernel dialog with the settings of the
/// mass-haul calculation, which it runs when accepted. It changes nothing yet, so it can
/// only be cancelled.
class HaulCalculationDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    explicit HaulCalculationDialog(QWidget* parent);
};

}  // namespace mw::gui
