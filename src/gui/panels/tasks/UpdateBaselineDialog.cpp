/*
 * Lets the user pick a baseline and the tasks whose timings it takes over. The constructor splits
 * the selection into tasks and a baseline, makes sure that there is a baseline to show, and wires
 * the widgets so that a click or another baseline leads to Update(), which enables only choices
 * that make a difference. accept() then reads the checked button and changes the baseline in the
 * box. Both methods assert that the box holds a baseline.
 */
#include "gui/panels/tasks/UpdateBaselineDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "domain/project/Project.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/widgets/ObjectComboBox.h"
#include "utils/Exception.h"

namespace mw::gui {

UpdateBaselineDialog::UpdateBaselineDialog(const ObjectSet& selection, QWidget* parent)
    : KernelDialogBase<QDialog>(tr("Update Baseline"), parent),
      m_allTasksButton(new QRadioButton(tr("All project tasks"))),
      m_existingTasksButton(new QRadioButton(tr("Only existing tasks in baseline"))),
      m_selectedTasksButton(new QRadioButton(tr("Only selected tasks"))),
      m_removeOthersBox(new QCheckBox(tr("Remove tasks not in selection from baseline")))
{
    domain::Baseline* candidate = nullptr;
    // Objects that are neither tasks nor baselines are skipped. With two baselines in the
    // selection, the one visited last becomes the candidate.
    for (domain::Object* object : selection) {
        if (domain::Task* task = domain::AsTask(object)) {
            m_selectedTasks.insert(task);
        } else if (auto* baseline = dynamic_cast<domain::Baseline*>(object)) {
            candidate = baseline;
        }
    }
    domain::Project& project = *GetProject();
    if (candidate == nullptr) {
        candidate = project.GetBaseline();
    }
    if (candidate == nullptr) {
        // Made in the dialog's transaction, holding every task's current timing; Cancel
        // takes it back.
        candidate = domain::AnnounceCreated(new domain::Baseline(static_cast<domain::Object&>(project)));
    }
    m_baselineBox = new ObjectComboBox({domain::Baseline::GetStaticClassId()}, 0, {}, this);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(tr("Baseline:"), m_baselineBox);
    layout->addLayout(form);
    auto* group = new QGroupBox(tr("Affected tasks"), this);
    auto* groupLayout = new QVBoxLayout(group);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_allTasksButton, m_existingTasksButton,
                                                           m_selectedTasksButton, m_removeOthersBox}) {
        // The buttons were made without a parent. Adding them to the group's layout makes the
        // group their owner, and as its children the three radio buttons exclude each other.
        groupLayout->addWidget(widget);
    }
    layout->addWidget(group);
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton(tr("Update"), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);

    // clicked fires for the user's clicks but not for setChecked(), so the fallback inside
    // Update() does not call Update() again.
    for (QRadioButton* button : {m_allTasksButton, m_existingTasksButton, m_selectedTasksButton}) {
        connect(button, &QRadioButton::clicked, this, [this] { Update(); });
    }
    connect(m_baselineBox, &ObjectComboBox::SelectionChanged, this, [this] { Update(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &UpdateBaselineDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &UpdateBaselineDialog::reject);

    m_baselineBox->SetCurrentObject(candidate);
    (m_selectedTasks.empty() ? m_allTasksButton : m_selectedTasksButton)->setChecked(true);
    // Needed because setChecked() emits no clicked. It also corrects the preset: if the selection
    // holds all tasks of the project, the selected-tasks button gets disabled and the check moves
    // to all tasks.
    Update();
}

UpdateBaselineDialog::~UpdateBaselineDialog() = default;

void UpdateBaselineDialog::Update()
{
    const auto* baseline = dynamic_cast<const domain::Baseline*>(m_baselineBox->GetCurrentObject());
    MW_ASSERT_TEXT(baseline != nullptr && "bl");
    const domain::TaskSet inBaseline = baseline->GetTasks();
    const std::size_t projectTasks = GetProject()->GetTasks(true).size();
    const std::size_t selected = m_selectedTasks.size();
    std::size_t outside = 0;
    // Counts the baseline's tasks that are not selected: with A, B, C in the baseline and B, D
    // selected, outside is 2.
    for (domain::Task* task : inBaseline) {
        outside += m_selectedTasks.count(task) == 0 ? 1 : 0;
    }
    // A subset is offered only when it is neither empty nor as large as the project: with 10
    // project tasks, 1 to 9 enable a button, while 10 would mean the same as all tasks.
    m_existingTasksButton->setEnabled(!inBaseline.empty() && inBaseline.size() < projectTasks);
    m_selectedTasksButton->setEnabled(selected > 0 && selected < projectTasks);
    if ((m_existingTasksButton->isChecked() && !m_existingTasksButton->isEnabled()) ||
        (m_selectedTasksButton->isChecked() && !m_selectedTasksButton->isEnabled())) {
        m_allTasksButton->setChecked(true);
    }
    // Must follow the fallback above, since it depends on which button is checked in the end.
    m_removeOthersBox->setEnabled(m_selectedTasksButton->isEnabled() && m_selectedTasksButton->isChecked() &&
                                  outside > 0);
}

void UpdateBaselineDialog::accept()
{
    auto* baseline = dynamic_cast<domain::Baseline*>(m_baselineBox->GetCurrentObject());
    MW_ASSERT_TEXT(baseline != nullptr && "bl");
    if (m_allTasksButton->isChecked()) {
        baseline->SetAllTimings();
    } else if (m_existingTasksButton->isChecked()) {
        baseline->SetTimings(baseline->GetTasks());
    } else {
        if (m_removeOthersBox->isChecked()) {
            // Clearing has to come before SetTimings(), or the timings just copied would be
            // dropped as well.
            baseline->Clear();
        }
        baseline->SetTimings(m_selectedTasks);
    }
    QDialog::accept();
}

}  // namespace mw::gui
