#pragma once

#include <QDialog>

#include "gui/services/DialogBase.h"

class QCheckBox;

namespace mw::domain {
class Project;
}
namespace mw::haulcalc {
class Exception;
}

namespace mw::gui {

class NumberEdit;
class OptionComboBox;

/// "Calculate Hauls": the project's settings of the mass-haul calculation, written back when
/// accepted, then the calculation of the whole task tree on the progress dialog's worker.
/// The settings and the hauls replaced land in the dialog's one step; a failed or cancelled
/// run leaves the dialog open with everything in its still open transaction.
class HaulCalculationDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    /// `resultsShown`: a mass-haul view is open, so the result does not send the user to one.
    explicit HaulCalculationDialog(QWidget* parent, bool resultsShown = false);

    void accept() override;

    /// What the user reads when a run at `resolution` (in the project's length unit) is
    /// refused for the memory it would take, with the station resolution that fits.
    static QString MakeRefusalText(const haulcalc::Exception& refusal, double resolution,
                                   const domain::Project& project);

    /// What the user reads when a run made no haul: which tasks with something to haul it
    /// had to pass over and why, and how many calculated hauls stay.
    static QString MakeNoHaulsText(const domain::Project& project);

private:
    /// Writes the settings and runs the calculation; throws what the run threw.
    void Calculate();

    NumberEdit* m_stationResolutionEdit = nullptr;
    NumberEdit* m_maximumHaulDistanceEdit = nullptr;
    QCheckBox* m_useScheduleBox = nullptr;
    OptionComboBox* m_timeResolutionBox = nullptr;
    bool m_resultsShown = false;
};

}  // namespace mw::gui
