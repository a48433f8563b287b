#include "gui/panels/tasks/DependencyWidget.h"

#include <typeindex>

#include "domain/locations/Material.h"
#include "domain/locations/MaterialGraph.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/ValueText.h"
#include "gui/foundation/ViewTypes.h"
#include "gui/services/Help.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

enum Column : int { OtherTask = 0, Type = 1, Delay = 2, Min = 3, Hard = 4 };

/// The row's dependency is kept beside the other task, unseen.
constexpr int kDependencyRole = Qt::UserRole + 100;

/// Removes the dependencies in one transaction committed as "Remove"; a dependency has no
/// dependent objects, so nothing needs the user's confirmation. An empty set does nothing.
void RemoveDependencies(const ObjectSet& dependencies)
{
    if (dependencies.empty()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* dependency : dependencies) {
        dependency->Destroy();
    }
    transaction.Commit(DependencyWidget::tr("Remove"));
}

}  // namespace

DependencyWidget::DependencyWidget(domain::Task& task, bool predecessors, QWidget* parent)
    : KernelTableWidget({predecessors ? tr("Predecessor") : tr("Successor"), tr("Type"), tr("Delay"), tr("Minimum"),
                         tr("Hard")},
                        parent),
      m_task(task), m_predecessors(predecessors)
{
    SetHelpTopic(*this, ConceptsDependencies);
    m_newEntryRow = true;
    // The column delegates are made once: each SetColumnType makes a new one.
    SetColumnType(OtherTask, qMetaTypeId<ObjectItem>());
    SetColumnOptions(OtherTask, {domain::Task::GetStaticClassId()});
    SetOptionColumn(Type, PropertyManager::GetInstance().GetOptionStrings(typeid(domain::DependencyType)));
    SetColumnType(Delay, qMetaTypeId<WorkTimeDurationItem>());
    SetColumnType(Min, QMetaType::Bool);
    SetColumnType(Hard, QMetaType::Bool);
}

DependencyWidget::~DependencyWidget() = default;

void DependencyWidget::Update()
{
    m_replaced.clear();
    int row = 0;
    const domain::Task::DependencyList& dependencies =
        m_predecessors ? m_task.predecessors.Get() : m_task.successors.Get();
    for (const domain::Dependency* dependency : dependencies) {
        const domain::Task* other = m_predecessors ? dependency->GetPredecessor() : dependency->successor.Get();
        SetObject(row, OtherTask, other);
        SetObject(row, OtherTask, dependency, kDependencyRole);
        SetData(row, Type, static_cast<int>(dependency->type.Get()));
        SetItemData(row, Delay, WorkTimeDurationItem{dependency->delay.Get(), dependency->GetCalendar()});
        SetData(row, Min, dependency->min.Get());
        SetData(row, Hard, dependency->hard.Get());
        SetRowEditable(row, true);
        ++row;
    }
    // A derived dependency ends at this task only when its material has links that way;
    // deriving them all walks every task of the project.
    const domain::Material* material = m_task.GetMaterial();
    if (material == nullptr ||
        (m_predecessors ? material->predecessors().empty() : material->successors().empty())) {
        return;
    }
    for (const domain::MaterialDependency& link : domain::MakeMaterialDependencies(m_task.GetProject())) {
        if ((m_predecessors ? link.successor : link.predecessor) != &m_task) {
            continue;
        }
        const domain::Task* other = m_predecessors ? link.predecessor : link.successor;
        ASSERT(other != &m_task);
        SetObject(row, OtherTask, other);
        SetData(row, Type, tr("Material"));
        SetItemData(row, Delay,
                    WorkTimeDurationItem{link.delay, domain::GetDependencyCalendar(*link.predecessor, *link.successor)});
        SetRowEditable(row, false);
        ++row;
    }
}

void DependencyWidget::OnItemChanged(int row, int)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    const auto replaced = m_replaced.find(row);
    domain::Object* old =
        ToObject(replaced != m_replaced.end() ? replaced->second : GetData(row, OtherTask, kDependencyRole));
    if (old != nullptr) {
        old->Destroy();
    }
    auto* other = dynamic_cast<domain::Task*>(ToObject(GetData(row, OtherTask)));
    if (other == nullptr) {
        return;
    }
    const auto type = static_cast<domain::DependencyType>(GetValue<int>(row, Type, 2));
    const auto delay = GetValue<WorkTimeDurationItem>(row, Delay, {}).duration;
    const bool min = GetValue<bool>(row, Min, true);
    const bool hard = GetValue<bool>(row, Hard, true);
    domain::Task& predecessor = m_predecessors ? *other : m_task;
    domain::Task& successor = m_predecessors ? m_task : *other;
    domain::Dependency* made =
        domain::AnnounceCreated(new domain::Dependency(predecessor, successor, type, delay, min, hard));
    transaction.Commit(tr("Create dependency"));
    // Further cells of the row reported before the rebuild (both boxes toggled at once)
    // replace the new dependency, not add a second one beside it.
    m_replaced[row] = MakeObjectItemVariant(made);
}

void DependencyWidget::OnDeletePressed()
{
    ObjectSet dependencies;
    for (const QModelIndex& index : GetSelectedIndexes()) {
        if (domain::Object* dependency = ToObject(GetData(index.row(), OtherTask, kDependencyRole))) {
            dependencies.insert(dependency);
        }
    }
    RemoveDependencies(dependencies);
}

}  // namespace mw::gui
