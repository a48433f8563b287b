/*
 * Builds a form with two ways of cutting tasks and carries out the checked one on Ok. The
 * constructor compares the units of the tasks' materials to decide whether fixed quantities can be
 * offered, and the radio buttons keep only the number box of the checked way enabled. accept()
 * reads the widgets once, passes the tasks one by one through RunTaskSteps with a shared router,
 * and closes only when no step has thrown.
 */
#include "gui/panels/tasks/SplitInIntervalsDialog.h"

#include <limits>
#include <string>
#include <vector>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "domain/locations/HaulPartRouter.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskSplit.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/WaitCursor.h"
#include "gui/panels/tasks/TaskRun.h"
#include "gui/services/Help.h"

namespace mw::gui {

namespace {

const std::string& GetUnit(const domain::Task& task)
{
    // Static, because the constructor keeps the address of the first unit while it compares the
    // others.
    static const std::string none;
    const domain::Material* material = task.GetMaterial();
    return material != nullptr ? material->unit() : none;
}

QSpinBox* MakeBox(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(1, std::numeric_limits<int>::max());
    box->setValue(100);
    return box;
}

}  // namespace

SplitInIntervalsDialog::SplitInIntervalsDialog(const domain::TaskSet& tasks, QWidget* parent)
    : KernelDialogBase<QDialog>(tr("Split Tasks in Intervals"), parent), m_tasks(tasks),
      m_intervalsButton(new QRadioButton(tr("Split into station intervals:"), this)),
      m_quantitiesButton(new QRadioButton(tr("Split into fixed quantities:"), this)), m_intervalBox(MakeBox(this)),
      m_quantityBox(MakeBox(this))
{
    SetHelpTopic(*this, HelpTopic::HowToSplitAndMergeTasks);
    bool commonUnit = true;
    const std::string* unit = nullptr;
    // Units are compared with the first one: m, m, t ends the loop at the third task with
    // commonUnit false. A task without a material counts as having an empty unit, so it differs
    // from a task in t, while tasks that all lack a material agree.
    for (const domain::Task* task : m_tasks) {
        const std::string& own = GetUnit(*task);
        if (unit == nullptr) {
            unit = &own;
        } else if (own != *unit) {
            commonUnit = false;
            break;
        }
    }
    m_intervalBox->setSuffix(QLatin1Char(' ') + QString::fromStdString(GetProject()->lengthUnit()));
    if (commonUnit && unit != nullptr && !unit->empty()) {
        m_quantityBox->setSuffix(QLatin1Char(' ') + QString::fromStdString(*unit));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_intervalsButton);
    auto* intervalForm = new QFormLayout;
    intervalForm->addRow(QStringLiteral("Interval"), m_intervalBox);
    layout->addLayout(intervalForm);
    layout->addWidget(m_quantitiesButton);
    auto* quantityForm = new QFormLayout;
    quantityForm->addRow(QStringLiteral("Quantity"), m_quantityBox);
    layout->addLayout(quantityForm);
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &SplitInIntervalsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SplitInIntervalsDialog::reject);
    // One connection serves both boxes: the buttons share a parent and so exclude each other, and
    // toggled also fires when a button is unchecked.
    connect(m_intervalsButton, &QRadioButton::toggled, this, &SplitInIntervalsDialog::OnIntervalsToggled);
    m_intervalsButton->setChecked(true);
    OnIntervalsToggled(true);
    m_quantitiesButton->setEnabled(commonUnit);
}

void SplitInIntervalsDialog::OnIntervalsToggled(bool on)
{
    m_intervalBox->setEnabled(on);
    m_quantityBox->setEnabled(!on);
}

void SplitInIntervalsDialog::accept()
{
    // Read before the run, because a long run executes its steps on a worker thread, where widgets
    // must not be touched. The boxes' range begins at 1, so neither value is zero.
    const bool intervals = m_intervalsButton->isChecked();
    const double length = m_intervalBox->value();
    const double amount = m_quantityBox->value();
    const std::vector<domain::Task*> tasks(m_tasks.begin(), m_tasks.end());
    // The dialog changes nothing before OK, so a failed or cancelled run takes back the
    // dialog's whole transaction, and the dialog can be used again. (A nested transaction
    // would do the same, but merging its many new objects into the dialog's costs more than
    // the splits.)
    const WaitCursor waitCursor;
    // One router for the whole run: the network does not change while tasks are split.
    domain::HaulPartRouter router(*GetProject());
    try {
        RunTaskSteps(tr("Splitting tasks..."), this, tasks.size(), [&](std::size_t index) {
            if (intervals) {
                domain::SplitByStations(*tasks[index], length, router);
            } else {
                domain::SplitByAmounts(*tasks[index], amount, router);
            }
        });
    } catch (...) {
        // A cancel arrives here too, as UserCancelledException. The rethrow skips
        // QDialog::accept(), which keeps the dialog open.
        RollBackAndRestart();
        throw;
    }
    QDialog::accept();
}

}  // namespace mw::gui
