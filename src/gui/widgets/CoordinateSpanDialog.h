#pragma once

#include <QDialog>

#include "gui/services/DialogBase.h"

class QDoubleSpinBox;

namespace mw::domain {
class Location;
}

namespace mw::gui {

/// Stand-in: the dialog that re-stations a location's centre line to a span of stations,
/// preset to the location's computed span, else to its first and last centre-line stations.
class CoordinateSpanDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    /// The location is not owned.
    CoordinateSpanDialog(domain::Location& location, QWidget* parent);
    ~CoordinateSpanDialog() override;

    /// Accepted: the centre line is re-stationed (equal stations throw the location's
    /// error); cancelled: throws the user's cancellation.
    int exec() override;

    QDoubleSpinBox* GetStartEdit() const { return m_start; }
    QDoubleSpinBox* GetEndEdit() const { return m_end; }

private:
    domain::Location& m_location;
    QDoubleSpinBox* m_start = nullptr;
    QDoubleSpinBox* m_end = nullptr;
};

}  // namespace mw::gui
