/*
 * Creates dependencies between two sets of tasks, pairing each predecessor with each successor
 * that passes the tests. Choosing an object in a picker fills the list below it, and the lists are
 * where the chosen tasks are kept: GetCandidates reads them back for both UpdateCount and accept.
 * Both walk the pairs and test the location restriction, the links that exist already and, with
 * Minimum on, circles. UpdateCount only shows a number; accept creates the dependencies and closes
 * the dialog, or rolls back when the run fails.
 */
#include "gui/panels/tasks/DependencyCreatorDialog.h"

#include <algorithm>
#include <typeindex>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "domain/core/Exception.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/DependencyKeys.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/WaitCursor.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/tasks/TaskRun.h"
#include "gui/services/Help.h"
#include "gui/widgets/DurationEdit.h"
#include "gui/widgets/ObjectComboBox.h"
#include "presentation/filters/Filter.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

// Stored as the data of the restriction box's entries. Overlapping stations include the
// same-location rule.
enum Restriction { kNoRestriction = 0, kSameLocation = 1, kOverlappingStations = 2 };

// The layout makes the box the parent of the picker and the list, so they are deleted with it.
QGroupBox* MakeSetBox(const QString& title, ObjectComboBox* picker, QListWidget* list, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(picker);
    layout->addWidget(list);
    return box;
}

}  // namespace

DependencyCreatorDialog::DependencyCreatorDialog(QWidget* parent)
    : KernelDialogBase<QDialog>(tr("Dependency Creator"), parent), m_predecessorList(new QListWidget(this)),
      m_successorList(new QListWidget(this)), m_predecessorPicker(CreatePicker()), m_successorPicker(CreatePicker()),
      m_countLabel(new QLabel(this)), m_typeBox(new QComboBox(this)), m_delayEdit(new DurationEdit(this)),
      m_minimumBox(new QCheckBox(tr("Minimum"), this)), m_hardBox(new QCheckBox(tr("Hard"), this)),
      m_locationRestrictionBox(new QComboBox(this))
{
    SetHelpTopic(*this, HelpTopic::HowToUseTheDependencyCreator);
    const OptionItem::StringMap types =
        PropertyManager::GetInstance().GetOptionStrings(typeid(domain::DependencyType));
    for (const auto& [value, text] : types) {
        m_typeBox->addItem(text, value);
    }
    // Looked up by value, so the default does not depend on the order of the option strings.
    m_typeBox->setCurrentIndex(m_typeBox->findData(static_cast<int>(domain::DependencyType::FinishStart)));
    m_delayEdit->SetDuration(date::Seconds(0));
    m_minimumBox->setChecked(true);
    m_hardBox->setChecked(true);
    m_locationRestrictionBox->addItem(QStringLiteral("(None)"), kNoRestriction);
    m_locationRestrictionBox->addItem(tr("Create dependencies within same location only"), kSameLocation);
    m_locationRestrictionBox->addItem(tr("Create dependencies on overlapping stations only"), kOverlappingStations);
    m_countLabel->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    auto* sets = new QHBoxLayout;
    sets->addWidget(MakeSetBox(tr("Predecessors"), m_predecessorPicker, m_predecessorList, this));
    sets->addWidget(MakeSetBox(tr("Successors"), m_successorPicker, m_successorList, this));
    layout->addLayout(sets);
    auto* options = new QGroupBox(tr("Options"), this);
    auto* form = new QFormLayout(options);
    form->addRow(tr("Type:"), m_typeBox);
    form->addRow(tr("Delay:"), m_delayEdit);
    form->addRow(m_minimumBox);
    form->addRow(m_hardBox);
    form->addRow(tr("Location restriction:"), m_locationRestrictionBox);
    layout->addWidget(options);
    auto* countRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    countRow->addWidget(icon);
    countRow->addWidget(m_countLabel, 1);
    layout->addLayout(countRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // "(None)" first, with no list to fill and no count to show yet.
    m_predecessorPicker->SetCurrentObject(nullptr);
    m_successorPicker->SetCurrentObject(nullptr);
    // Connected after the setup above, so setting the initial values triggers no count.
    connect(m_predecessorPicker, &ObjectComboBox::SelectionChanged, this, [this] {
        FillTaskList(*m_predecessorList, m_predecessorPicker->GetCurrentObject());
        UpdateCount();
    });
    connect(m_successorPicker, &ObjectComboBox::SelectionChanged, this, [this] {
        FillTaskList(*m_successorList, m_successorPicker->GetCurrentObject());
        UpdateCount();
    });
    connect(m_locationRestrictionBox, &QComboBox::currentIndexChanged, this, [this] { UpdateCount(); });
    // A pair already linked with the chosen type is not counted.
    connect(m_typeBox, &QComboBox::currentIndexChanged, this, [this] { UpdateCount(); });
    // The hard box and the delay have no such connection: UpdateCount reads neither.
    connect(m_minimumBox, &QCheckBox::toggled, this, [this] { UpdateCount(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &DependencyCreatorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DependencyCreatorDialog::reject);
}

DependencyCreatorDialog::~DependencyCreatorDialog() = default;

ObjectComboBox* DependencyCreatorDialog::CreatePicker()
{
    return new ObjectComboBox({domain::Material::GetStaticClassId(), domain::Location::GetStaticClassId(),
                               presentation::Filter::GetStaticClassId()},
                              ObjectComboBox::AllowNone, {});
}

// Replaces the list's rows with the tasks whose material or location is the given object, compared
// by pointer. For null the list is just emptied.
void DependencyCreatorDialog::FillTaskList(QListWidget& list, const domain::Object* object)
{
    list.clear();
    const auto* material = dynamic_cast<const domain::Material*>(object);
    const auto* location = dynamic_cast<const domain::Location*>(object);
    if (material == nullptr && location == nullptr) {
        return;
    }
    std::vector<const domain::Object*> tasks;
    for (const domain::Task* task : GetProject()->GetTasks(true)) {
        if (material != nullptr ? task->GetMaterial() == material : task->location() == location) {
            tasks.push_back(task);
        }
    }
    Collator().Sort(tasks);
    const QIcon& icon = GetClassIcon(domain::Task::GetStaticClassId());
    for (const domain::Object* task : tasks) {
        auto* item = new QListWidgetItem(icon, QString::fromStdString(task->GetName()));
        item->setData(Qt::UserRole, MakeObjectItemVariant(task, -1));
        list.addItem(item);
    }
}

// Copies what the pair tests need once per task, so the nested loops do not ask the tasks again
// for each pair: 200 by 300 tasks make 60,000 pairs but 500 candidates.
std::vector<DependencyCreatorDialog::Candidate> DependencyCreatorDialog::GetCandidates(const QListWidget& list)
{
    std::vector<Candidate> candidates;
    candidates.reserve(static_cast<std::size_t>(list.count()));
    for (int row = 0; row < list.count(); ++row) {
        if (domain::Task* task = domain::AsTask(ToObject(list.item(row)->data(Qt::UserRole)))) {
            candidates.push_back({task, task->location(), task->GetStartStation(), task->GetEndStation()});
        }
    }
    return candidates;
}

// An empty selection would read as 0, which is kNoRestriction.
int DependencyCreatorDialog::GetRestriction() const
{
    return m_locationRestrictionBox->currentData().toInt();
}

domain::DependencyType DependencyCreatorDialog::GetType() const
{
    return static_cast<domain::DependencyType>(m_typeBox->currentData().toInt());
}

// Tests only what the two tasks are and where they lie; existing links and circles are left to the
// callers. Swapping the two tasks gives the same answer.
bool DependencyCreatorDialog::IsPairAllowed(const Candidate& predecessor, const Candidate& successor,
                                            int restriction) const
{
    // A task can stand in both lists, but is not linked to itself.
    if (predecessor.task == successor.task) {
        return false;
    }
    if (restriction == kSameLocation || restriction == kOverlappingStations) {
        // Locations are compared by identity, so two tasks without one count as being in the same
        // location.
        if (predecessor.location != successor.location) {
            return false;
        }
    }
    if (restriction == kOverlappingStations) {
        // Without all four stations there are no two ranges to compare, so the pair is refused.
        if (!predecessor.start || !predecessor.end || !successor.start || !successor.end) {
            return false;
        }
        // The shared part runs from the higher start to the lower end: 0 to 100 and 80 to 150
        // share 80 to 100, while 0 to 100 and 100 to 200 give 100 for both and are refused.
        const double low = std::max(*predecessor.start, *successor.start);
        const double high = std::min(*predecessor.end, *successor.end);
        // Ranges that only touch do not overlap.
        if (utils::IsLessOrEqual(high, low)) {
            return false;
        }
    }
    return true;
}

// Answers for a single pair with the current settings. It gathers the links and makes the loop
// check anew on each call, whereas UpdateCount and accept prepare both once for all their pairs.
bool DependencyCreatorDialog::IsPairAccepted(const domain::Task& predecessor, const domain::Task& successor) const
{
    const auto candidate = [](const domain::Task& task) {
        return Candidate{const_cast<domain::Task*>(&task), task.location(), task.GetStartStation(),
                         task.GetEndStation()};
    };
    if (!IsPairAllowed(candidate(predecessor), candidate(successor), GetRestriction())) {
        return false;
    }
    domain::DependencyKeys links;
    // Only links leaving the predecessor can equal the pair asked about.
    links.AddSuccessorsOf(predecessor);
    if (links.Contains(predecessor, successor, GetType())) {
        return false;
    }
    return !m_minimumBox->isChecked() || domain::CanAddDependency(*GetProject(), predecessor, successor);
}

void DependencyCreatorDialog::UpdateCount()
{
    const std::vector<Candidate> predecessors = GetCandidates(*m_predecessorList);
    const std::vector<Candidate> successors = GetCandidates(*m_successorList);
    const int restriction = GetRestriction();
    const domain::DependencyType type = GetType();
    // One graph for the whole count, asked once per predecessor and then per successor.
    std::optional<domain::LinkReachability> reachability;
    // The links there are, and those counted: each pair of tasks is linked once per type.
    domain::DependencyKeys links;
    // With one list empty there are no pairs, so the project's links need not be read.
    if (!predecessors.empty() && !successors.empty()) {
        if (m_minimumBox->isChecked()) {
            reachability.emplace(*GetProject());
        }
        links.AddProject(*GetProject());
    }
    // Wider than a usual int, since the product of two lists can pass its limit: 50,000 by 50,000
    // tasks make 2.5 billion pairs.
    long long count = 0;
    for (const Candidate& predecessor : predecessors) {
        if (reachability) {
            reachability->SetPredecessor(*predecessor.task);
        }
        for (const Candidate& successor : successors) {
            // Insert comes last because it also records the pair; placed earlier, it would enter
            // pairs that a later test refuses.
            if (IsPairAllowed(predecessor, successor, restriction) &&
                !links.Contains(*predecessor.task, *successor.task, type) &&
                (!reachability || reachability->CanLink(*successor.task)) &&
                links.Insert(*predecessor.task, *successor.task, type)) {
                ++count;
            }
        }
    }
    m_countLabel->setText(count == 1 ? tr("1 dependency will be created")
                                     : tr("%1 dependencies will be created").arg(count));
}

// Reads the settings, checks the delay, then goes through the pairs in a run of steps. An
// exception leaves before QDialog::accept, so the dialog stays open.
void DependencyCreatorDialog::accept()
{
    const domain::DependencyType type = GetType();
    const date::TimeDuration delay = m_delayEdit->GetDuration();
    // A delay that reads as none (blank, or text OK was reached with before its edit ended)
    // makes no dependency; the dialog stays.
    if (!delay.IsValid()) {
        ReportException(std::make_exception_ptr(Exception(MakeUnreadableTextMessage(
            m_delayEdit->text(), QVariant::fromValue(date::TimeDuration()), -1, TextPlace::Field))));
        return;
    }
    const bool min = m_minimumBox->isChecked();
    // A dependency without minimum is never hard.
    const bool hard = min && m_hardBox->isChecked();
    const std::vector<Candidate> predecessors = GetCandidates(*m_predecessorList);
    const std::vector<Candidate> successors = GetCandidates(*m_successorList);
    const int restriction = GetRestriction();

    // The dialog changes nothing before OK, so a failed or cancelled run takes back the
    // dialog's whole transaction: a second OK does not make anything twice. (A nested
    // transaction would do the same, but merging its many new objects into the dialog's
    // costs more than making them.)
    const WaitCursor waitCursor;
    // Without minimum no graph is built and circles are not looked for.
    std::optional<domain::LinkReachability> reachability;
    if (min) {
        reachability.emplace(*GetProject());
    }
    // A pair linked already with the type, or earlier in this run, gets no second link.
    domain::DependencyKeys links;
    if (!predecessors.empty() && !successors.empty()) {
        links.AddProject(*GetProject());
    }
    // Hard links wait for one loop check of the whole set; the graph takes them as they
    // are accepted, so each pair meets the links accepted before it.
    std::vector<domain::HardLink> hardLinks;
    try {
        // One step per predecessor and one more for the hard links: 3 predecessors give steps 0 to
        // 2 for the pairs and step 3 for the creation. With Hard off the last step gets an empty
        // set.
        RunTaskSteps(tr("Creating dependencies..."), this, predecessors.size() + 1, [&](std::size_t index) {
            if (index == predecessors.size()) {
                domain::CreateHardDependencies(hardLinks);
                return;
            }
            const Candidate& predecessor = predecessors[index];
            if (reachability) {
                // CanLink answers for the predecessor set last, so this has to come before the
                // inner loop.
                reachability->SetPredecessor(*predecessor.task);
            }
            for (const Candidate& successor : successors) {
                // The tests of UpdateCount turned round: the first that fails skips the pair.
                if (!IsPairAllowed(predecessor, successor, restriction) ||
                    links.Contains(*predecessor.task, *successor.task, type) ||
                    (reachability && !reachability->CanLink(*successor.task))) {
                    continue;
                }
                // Recorded even when the dependency itself is made only in the last step, so links
                // covers pending pairs as well.
                links.Insert(*predecessor.task, *successor.task, type);
                if (hard) {
                    hardLinks.push_back({predecessor.task, successor.task, type, delay});
                    // The graph exists here: hard is true only with min, and min is what builds
                    // it.
                    reachability->AddLink(*predecessor.task, *successor.task);
                } else {
                    // Dependencies that are not hard are made at once, in the step of their
                    // predecessor.
                    domain::AnnounceCreated(
                        new domain::Dependency(*predecessor.task, *successor.task, type, delay, min, false));
                }
            }
        });
    } catch (...) {
        // The rollback comes before the rethrow, so the error reaches the caller with the changes
        // of the run already taken back.
        RollBackAndRestart();
        throw;
    }
    QDialog::accept();
}

}  // namespace mw::gui
