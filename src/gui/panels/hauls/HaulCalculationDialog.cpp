/*
 * Collects the settings of a haul calculation in a form, writes them to the project and runs the
 * calculator with them. Control goes from accept through the exception barrier to Calculate, which
 * prepares, solves and applies on the progress dialog's worker and then reports the outcome. The
 * settings must be in the project before the calculator is built. A refusal for memory puts the
 * old settings back and becomes a readable exception; other failures and a cancel pass through
 * with the new settings still in the open transaction.
 */
#include "gui/panels/hauls/HaulCalculationDialog.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <typeinfo>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "date/DateTypes.h"
#include "domain/locations/Haul.h"
#include "domain/locations/HaulChecker.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/HaulStatusTranslator.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/services/Help.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/OptionComboBox.h"
#include "gui/widgets/ProgressDialog.h"
#include "haulcalc/Exception.h"
#include "haulcalc/HaulCalculator.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace mw::gui {

namespace {

// Falls back to the property's own name when the manager has no text for it, so a row is never
// left without a label: "useSchedule" would then read "useSchedule:".
QString LabelOf(const PropertyManager& manager, const char* property)
{
    const PropertyManager::PropertyData* data = manager.FindPropertyText(QString::fromLatin1(property));
    return (data ? data->text : QString::fromLatin1(property)) + QLatin1Char(':');
}

/// A resolution in the project's length unit, as the dialog's edit shows it.
QString ResolutionText(double resolution, const domain::Project& project)
{
    const QString unit = QString::fromStdString(project.lengthUnit());
    // Six significant digits hide floating-point residue: 0.1 + 0.2 shows as 0.3 and not as a long
    // fraction.
    const QString number = QLocale().toString(resolution, 'g', 6);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

}  // namespace

// The resolution is passed in rather than read from the project, because Calculate has already put
// the old settings back when it calls this.
QString HaulCalculationDialog::MakeRefusalText(const haulcalc::Exception& refusal, double resolution,
                                               const domain::Project& project)
{
    const QLocale locale;
    // Both the estimate and the budget come as numbers of candidates, so each is multiplied by the
    // bytes of one candidate and divided by 1024 * 1024 for MiB. The budget is cast to double
    // before the multiplication, so the product cannot wrap as an integer would.
    const double mebibytes = refusal.GetCandidates() * haulcalc::HaulCalculator::kCandidateBytes / (1024.0 * 1024.0);
    const double budget =
        static_cast<double>(refusal.GetBudget()) * haulcalc::HaulCalculator::kCandidateBytes / (1024.0 * 1024.0);
    // All four values go into one arg call, which replaces the markers in a single pass. With
    // chained calls a unit containing a text such as "%2" would itself be replaced.
    QString text = tr("At a station resolution of %1 the haul calculation would consider about %2 candidate "
                      "hauls, which take about %3 MiB: more than the %4 MiB that the preference "
                      "\"maxHaulCalculationMemory\" allows. Nothing was changed.")
                       .arg(ResolutionText(resolution, project), locale.toString(refusal.GetCandidates(), 'f', 0),
                            locale.toString(mebibytes, 'f', 0), locale.toString(budget, 'f', 0));
    // An empty optional means that no workable resolution was found, and the text then names
    // 10000, in the project's length unit, as the upper bound.
    if (const std::optional<double>& fitting = refusal.GetFittingResolution()) {
        text += QStringLiteral("\n\n") + tr("A station resolution of %1 fits.").arg(ResolutionText(*fitting, project));
    } else {
        text += QStringLiteral("\n\n") +
                tr("No station resolution up to %1 fits.").arg(ResolutionText(10000, project));
    }
    return text;
}

HaulCalculationDialog::HaulCalculationDialog(QWidget* parent, bool resultsShown)
    : KernelDialogBase<QDialog>(tr("Calculate Hauls"), parent), m_resultsShown(resultsShown)
{
    SetHelpTopic(*this, HelpTopic::HowToRunHaulCalculation);
    const domain::Project& project = *GetProject();
    const PropertyManager& manager = PropertyManager::GetInstance();

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_stationResolutionEdit = new NumberEdit(this);
    m_stationResolutionEdit->setObjectName(QStringLiteral("stationResolution"));
    m_stationResolutionEdit->SetType(NumberEdit::NonNegativeQuantity, true);
    m_stationResolutionEdit->SetQuantity(project.stationResolution_u());
    form->addRow(LabelOf(manager, "stationResolution"), m_stationResolutionEdit);

    m_maximumHaulDistanceEdit = new NumberEdit(this);
    m_maximumHaulDistanceEdit->setObjectName(QStringLiteral("maximumHaulDistance"));
    // An empty maximum is an invalid quantity, which shows as an empty text.
    m_maximumHaulDistanceEdit->SetQuantity(project.maximumHaulDistance_u());
    form->addRow(LabelOf(manager, "maximumHaulDistance"), m_maximumHaulDistanceEdit);

    m_useScheduleBox = new QCheckBox(this);
    m_useScheduleBox->setObjectName(QStringLiteral("useSchedule"));
    m_useScheduleBox->setChecked(project.useSchedule());
    form->addRow(LabelOf(manager, "useSchedule"), m_useScheduleBox);

    m_timeResolutionBox = new OptionComboBox(manager.GetOptionStrings(typeid(date::Interval)), this);
    m_timeResolutionBox->setObjectName(QStringLiteral("timeResolution"));
    m_timeResolutionBox->SetCurrentValue(static_cast<int>(project.timeResolution()));
    // The box gets its first state by hand: the check box was set before the connection below
    // existed, so no signal has reached this one.
    m_timeResolutionBox->setEnabled(m_useScheduleBox->isChecked());
    form->addRow(LabelOf(manager, "timeResolution"), m_timeResolutionBox);
    connect(m_useScheduleBox, &QCheckBox::stateChanged, m_timeResolutionBox,
            [this] { m_timeResolutionBox->setEnabled(m_useScheduleBox->isChecked()); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the caption changes. The button keeps its Ok role, so it still emits accepted and ends
    // in accept.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Calculate"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &HaulCalculationDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &HaulCalculationDialog::reject);
}

void HaulCalculationDialog::accept()
{
    // A failed or cancelled run is reported here and leaves the dialog open with its
    // transaction: Calculate tries again, Cancel rolls everything back.
    if (RunBehindBarrier([this] { Calculate(); })) {
        QDialog::accept();
    }
}

// Returns normally when the run finishes, even with no haul created, so accept then closes the
// dialog. Only an exception keeps it open.
void HaulCalculationDialog::Calculate()
{
    domain::Project& project = *GetProject();
    // Put back when the run is refused for its memory, so that a refusal changes nothing.
    const bool useSchedule = project.useSchedule();
    const std::optional<double> maximumHaulDistance = project.maximumHaulDistance();
    const double stationResolution = project.stationResolution();
    const date::Interval timeResolution = project.timeResolution();
    // The four writes go straight into the project, within the transaction the dialog holds. The
    // time resolution is written even when the schedule is off and its box is disabled.
    project.useSchedule.Set(m_useScheduleBox->isChecked());
    project.maximumHaulDistance_u.Set(m_maximumHaulDistanceEdit->GetQuantity());
    project.stationResolution_u.Set(m_stationResolutionEdit->GetQuantity());
    project.timeResolution.Set(static_cast<date::Interval>(m_timeResolutionBox->GetCurrentValue()));

    // The calculator reads the settings when it is built, so they are written first. It
    // lives for this run alone: what a large model holds is given back when the run ends,
    // is cancelled or fails.
    int created = 0;
    try {
        haulcalc::HaulCalculator calculator(project, *project.rootTask());
        // The preference is in MiB and the shift makes bytes of it: 512 becomes 536870912. The
        // cast comes first, since 2048 << 20 would already overflow a 32-bit int.
        calculator.SetMemoryBudget(static_cast<std::uint64_t>(GetPreferences().maxHaulCalculationMemory) << 20);
        ProgressDialog progress(tr("Calculating hauls..."), this);
        // The task refers to locals of this function, so they must outlive it; `created` is read
        // only after RunTask has come back.
        progress.RunTask([&calculator, &created](std::atomic<bool>& cancelled) {
            utils::ProgressScope steps(3);
            calculator.Prepare(cancelled);
            steps.Advance();
            calculator.Solve(cancelled);
            steps.Advance();
            // The last check before anything is written: a cancel noticed here throws, and Apply
            // is not reached.
            if (cancelled.load()) {
                MW_THROW(utils::UserCancelledException());
            }
            // A run that finds no haul leaves the hauls calculated before as they were.
            if (!calculator.GetSolvedHauls().empty()) {
                created = calculator.Apply().second;
            }
        });
    } catch (const haulcalc::Exception& refusal) {
        // Must be read before the settings are put back. Were 5 refused and 20 the earlier value,
        // reading it later would make the message blame 20.
        const double refused = project.stationResolution();
        project.useSchedule.Set(useSchedule);
        project.maximumHaulDistance.Set(maximumHaulDistance);
        project.stationResolution.Set(stationResolution);
        project.timeResolution.Set(timeResolution);
        // Turns the calculator's exception into one with a text for the user, which the barrier in
        // accept reports.
        throw Exception(MakeRefusalText(refusal, refused, project));
    }

    // Zero stands both for a solution without hauls, where Apply was skipped, and for an Apply
    // that created none.
    if (created != 0) {
        const QString text = created == 1 ? tr("1 haul was created.") : tr("%1 hauls were created.").arg(created);
        QMessageBox::information(this, tr("Results"),
                                 m_resultsShown ? text
                                                : tr("%1\n\nOpen mass haul view to see the results.").arg(text));
    } else {
        QMessageBox::warning(this, tr("Results"), MakeNoHaulsText(project));
    }
}

// Goes over the tasks once, both to count the calculated hauls that remain and to sort the
// passed-over tasks by reason. It reads the schedule setting from the project, so it has to run
// while the settings of the run are still in place.
QString HaulCalculationDialog::MakeNoHaulsText(const domain::Project& project)
{
    const bool useSchedule = project.useSchedule();
    // The tasks with something to haul that the calculation passed over, by the reason.
    std::map<domain::HaulStatus, QStringList> passedOver;
    int kept = 0;
    for (const domain::Task* task : project.GetTasks(true)) {
        for (const domain::Haul* haul : task->GetOutgoingHauls()) {
            // Looking at outgoing hauls alone counts a haul at its source and not again at its
            // destination.
            kept += haul->calculated() ? 1 : 0;
        }
        const domain::HaulStatus status = domain::GetTaskHaulStatus(*task, useSchedule);
        switch (status) {
        case domain::HaulStatus::NoLocation:
        case domain::HaulStatus::BlockedByHaulPriority:
        case domain::HaulStatus::NoTiming:
        case domain::HaulStatus::ZeroDuration: {
            const domain::Material* material = task->GetMaterial();
            // A task without material, without mass usage or with a missing, zero or negative
            // quantity has nothing to haul, so naming it would only distract.
            if (material != nullptr && material->GetMassUsage() != domain::MassUsage::None &&
                task->GetQuantity().value_or(0.0) > 0) {
                passedOver[status].append(QString::fromStdString(task->GetName()));
            }
            break;
        }
        // Other statuses are left out of the list, so it can be empty although no haul was
        // created.
        default: break;
        }
    }
    QString text = tr("No hauls were created.");
    if (!passedOver.empty()) {
        constexpr qsizetype kNamesShown = 5;
        QStringList lines;
        // The map is ordered by status value, so the reasons come in the same order each time.
        // With seven names a line shows five and ends in " and 2 more"; with five or fewer it
        // shows them all.
        for (const auto& [status, names] : passedOver) {
            QString line = HaulStatusTranslator::GetInstance().GetString(status) + QStringLiteral(": ") +
                           names.mid(0, kNamesShown).join(QStringLiteral(", "));
            if (names.size() > kNamesShown) {
                line += tr(" and %1 more").arg(names.size() - kNamesShown);
            }
            lines.append(line);
        }
        text += QStringLiteral("\n\n") + tr("These tasks cannot be hauled:") + QLatin1Char('\n') +
                lines.join(QLatin1Char('\n'));
    }
    if (kept > 0) {
        // Hauls are kept because Calculate skips Apply when nothing was solved. Without this
        // sentence "No hauls were created" could be taken to mean that the project has none.
        text += QStringLiteral("\n\n") + (kept == 1 ? tr("The haul calculated before was kept.")
                                                   : tr("The %1 hauls calculated before were kept.").arg(kept));
    }
    return text;
}

}  // namespace mw::gui
