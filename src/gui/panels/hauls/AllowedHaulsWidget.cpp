/*
 * Shows the tasks that a given task can haul to or from, grouped by material, and lets the user
 * allow or block hauls with them. The table works out its partners once, keeps them between
 * rebuilds and draws rows from them, so a changed exception needs new rows but no new search. The
 * page around it decides when the partners are out of date, by watching the project's changes and
 * counting those not yet committed. A ticked box writes straight to the task, while the two tool
 * bar actions replace the whole exception set in a transaction of their own. The exceptions hold
 * the blocked partners, so an empty set allows all.
 */
#include "gui/panels/hauls/AllowedHaulsWidget.h"

#include <vector>

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "domain/core/Quantity.h"
#include "domain/core/Variant.h"
#include "domain/locations/HaulChecker.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/HaulStatusTranslator.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"
#include "gui/tables/ItemViewStateManager.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// The values index the header texts passed in the CherryTable constructor, so both must keep the
// same order, and kColumnCount must grow with them because the status row spans that many columns.
enum Column : int { MaterialColumn = 0, TaskColumn = 1, AllowedColumn = 2, DistanceColumn = 3, StatusColumn = 4 };
constexpr int kColumnCount = 5;

// A task without a material fails either test, so callers may use GetMaterial() unchecked once
// this returned true.
bool HasMaterial(const domain::Task& task, bool (*test)(const domain::Material&))
{
    const domain::Material* material = task.GetMaterial();
    return material != nullptr && test(*material);
}

}  // namespace

CherryTable::CherryTable(domain::Task& task, QWidget* parent)
    : KernelTableWidget({tr("Material"), tr("Task"), tr("Allowed"), tr("Distance"), tr("Status")}, parent),
      m_task(task),
      m_viewState(new ItemViewStateManager(this, QStringLiteral("CherryTable"), this))
{
    SetColumnType(MaterialColumn, qMetaTypeId<HierarchyItem>());
    SetColumnType(TaskColumn, qMetaTypeId<ObjectItem>());
    SetColumnType(AllowedColumn, QMetaType::Bool);
}

CherryTable::~CherryTable()
{
    // The state manager is a child object, which Qt deletes after this body, so it can still be
    // used here.
    m_viewState->Store();
}

// Left empty so that the base class's context menu handling does not run for this table.
void CherryTable::contextMenuEvent(QContextMenuEvent*) {}

void CherryTable::BeginUpdate()
{
    // Stored before the base class starts the update, while the old rows still stand; EndUpdate
    // restores it once the new rows are there.
    m_viewState->Store();
    KernelTableWidget::BeginUpdate();
}

void CherryTable::EndUpdate()
{
    KernelTableWidget::EndUpdate();
    m_viewState->Restore();
}

// Does nothing, so the Delete key leaves the rows alone.
void CherryTable::OnDeletePressed() {}

// Drops the worked-out partners but leaves the rows; the next Update of the table that gets past
// the status check works them out again.
void CherryTable::ClearTasks()
{
    m_groups.clear();
    m_offered.clear();
    m_groupsMade = false;
}

// A partner arrives twice when both tasks' materials fit either end of a haul, once for each
// direction, and the two results are merged into one entry.
void CherryTable::AddPartner(const domain::Task& partner, const Partner& result)
{
    Group& group = m_groups[partner.GetMaterial()];
    const auto [entry, added] = group.try_emplace(&partner, result);
    if (!added) {
        // Ok wins over any failure; of two failures the greater code stays.
        const domain::HaulStatus stored = entry->second.status;
        // With codes 2 then 5, the entry ends at 5; with 5 then 2 it stays at 5; an Ok in either
        // place wins. If both are Ok, the first result and its distance stay, which is the one
        // with m_task as source.
        const bool keep = stored == domain::HaulStatus::Ok || (result.status != domain::HaulStatus::Ok &&
                                                               static_cast<int>(result.status) <= static_cast<int>(stored));
        if (!keep) {
            entry->second = result;
        }
    }
    if (entry->second.status == domain::HaulStatus::Ok) {
        // Safe to do after each merge: an entry that is Ok is never replaced, so a partner put in
        // the set stays rightly there.
        m_offered.insert(&partner);
    }
}

// Handles one direction: with taskIsSource, m_task is the source and the candidates are
// destinations, otherwise the roles swap.
void CherryTable::AddCandidates(domain::HaulChecker& checker, const std::vector<domain::Task*>& tasks,
                                bool taskIsSource)
{
    std::vector<const domain::Task*> partners;
    for (const domain::Task* candidate : tasks) {
        // A haul never starts and ends at the same task.
        if (candidate == &m_task ||
            !HasMaterial(*candidate, taskIsSource ? &domain::CanBeHaulDestination : &domain::CanBeHaulSource)) {
            continue;
        }
        const domain::Material* sourceMaterial = (taskIsSource ? m_task : *candidate).GetMaterial();
        const domain::Material* destinationMaterial = (taskIsSource ? *candidate : m_task).GetMaterial();
        ASSERT(sourceMaterial && destinationMaterial);
        // A material's group is made even when none of its tasks suits.
        m_groups[candidate->GetMaterial()];
        if (domain::IsSuitable(*sourceMaterial, *destinationMaterial, true)) {
            partners.push_back(candidate);
        }
    }
    // The statuses are asked for in one call, and results[i] belongs to partners[i], so partners
    // must not be reordered before the loop.
    const auto results = checker.GetHaulStatuses(m_task, partners, taskIsSource);
    for (std::size_t i = 0; i < partners.size(); ++i) {
        AddPartner(*partners[i], Partner{results[i].first, results[i].second});
    }
}

void CherryTable::MakeTasks()
{
    ClearTasks();
    m_groupsMade = true;
    // One checker serves both directions.
    domain::HaulChecker checker(m_task.GetProject());
    const std::vector<domain::Task*> tasks = m_task.GetProject().GetTasks(true);
    if (HasMaterial(m_task, &domain::CanBeHaulSource)) {
        AddCandidates(checker, tasks, true);
    }
    if (HasMaterial(m_task, &domain::CanBeHaulDestination)) {
        AddCandidates(checker, tasks, false);
    }
}

// Replaces the table's content with a single warning row across all columns. The table is disabled
// here and enabled again by the page's Update, not by the table's own.
void CherryTable::ShowStatus(domain::HaulStatus status)
{
    Clear();
    SetFirstCell(this, HaulStatusTranslator::GetInstance().GetString(status),
                 style()->standardIcon(QStyle::SP_MessageBoxWarning));
    setSpan(0, 0, 1, kColumnCount);
    setShowGrid(false);
    setEnabled(false);
    m_statusShown = true;
}

void CherryTable::Update()
{
    // Filling cells must not look like user edits: ItemChanged would otherwise make the page count
    // pending changes for each cell. The guard puts back the earlier blocking state on each way
    // out, including the early return.
    const bool blocked = blockSignals(true);
    struct Unblock {
        CherryTable& table;
        bool blocked;
        ~Unblock() { table.blockSignals(blocked); }
    } unblock{*this, blocked};

    // When the task itself cannot take part in hauls, its reason is shown and no partners are
    // worked out.
    if (const domain::HaulStatus status = domain::GetTaskHaulStatus(m_task, false); status != domain::HaulStatus::Ok) {
        ShowStatus(status);
        return;
    }
    setShowGrid(true);
    if (!m_groupsMade) {
        MakeTasks();
    }
    if (m_statusShown) {
        // The status row made the first column plain text and spanned it.
        Clear();
        SetColumnType(MaterialColumn, qMetaTypeId<HierarchyItem>());
        SetColumnType(TaskColumn, qMetaTypeId<ObjectItem>());
        SetColumnType(AllowedColumn, QMetaType::Bool);
        m_statusShown = false;
    }

    const Collator collator;
    const std::string& lengthUnit = m_task.GetProject().lengthUnit();
    const std::vector<const domain::Object*> materials = SortKeysByName(collator, m_groups);
    int row = 0;
    for (const domain::Object* object : materials) {
        // The cast holds because the keys of m_groups are materials; sorting merely hands them
        // back as plain objects.
        const auto* material = static_cast<const domain::Material*>(object);
        if (material->IsInvisible()) {
            continue;
        }
        const Group& group = m_groups.at(material);
        std::vector<const domain::Object*> partners;
        for (const auto& [partner, result] : group) {
            if (result.status == domain::HaulStatus::Ok) {
                partners.push_back(partner);
            }
        }
        if (partners.empty()) {
            continue;
        }
        collator.Sort(partners);
        // Rows are numbered as they are written, the material before its partners: a first
        // material with two partners takes rows 0 to 2, and the next material starts at row 3.
        const int materialRow = row++;
        SetItemData(materialRow, MaterialColumn, HierarchyItem{QString::fromStdString(collator.GetName(*material))});
        SetRowEditable(materialRow, false);
        for (const domain::Object* entry : partners) {
            const auto* partner = static_cast<const domain::Task*>(entry);
            const Partner& result = group.at(partner);
            SetItemData(row, MaterialColumn, HierarchyItem{});
            SetRowParent(row, materialRow);
            SetObject(row, TaskColumn, partner);
            SetData(row, AllowedColumn, m_task.IsHaulAllowed(partner));
            // Without a distance the cell stays empty rather than showing zero.
            if (result.distance) {
                SetData(row, DistanceColumn,
                        ToVariant(domain::Variant(domain::Quantity(*result.distance, nullptr, lengthUnit))));
            }
            // The row is locked first and the Allowed cell opened afterwards, which leaves the box
            // as the one thing to edit.
            SetRowEditable(row, false);
            SetEditable(row, AllowedColumn, true);
            SetCheckable(row, AllowedColumn, true);
            ++row;
        }
    }
    UpdateHierarchyItems();
}

void CherryTable::Rebuild()
{
    // A rebuild already requested would repeat this work, so it is dropped first.
    CancelUpdate();
    BeginUpdate();
    struct EndUpdateGuard {
        CherryTable& table;
        ~EndUpdateGuard() { table.EndUpdate(); }
    } guard{*this};
    // The guard ends the update even if this throws, so the table is not left in the middle of
    // one.
    Update();
}

void CherryTable::OnItemChanged(int row, int)
{
    const auto* partner = dynamic_cast<const domain::Task*>(ToObject(GetData(row, TaskColumn)));
    // Material rows hold no task, so there is nothing to store for them.
    if (partner == nullptr) {
        return;
    }
    const QVariant allowed = GetData(row, AllowedColumn);
    // Recorded in the transaction that the object dialog holds open.
    m_task.SetHaulAllowed(partner, allowed.userType() == QMetaType::Bool && allowed.toBool());
}

AllowedHaulsWidget::AllowedHaulsWidget(domain::Task& task, QWidget* parent)
    : KernelWidgetBase<QWidget>(parent),
      m_task(task),
      m_table(new CherryTable(task, this)),
      m_toolBar(new QToolBar(this)),
      m_allowAllAction(new QAction(MakeIcon(QStringLiteral("check_box.png")), tr("Allow all"), this)),
      m_denyAllAction(new QAction(MakeIcon(QStringLiteral("check_box_uncheck.png")), tr("Deny all"), this))
{
    SetHelpTopic(*this, HelpTopic::HowToAllowOrBlockHauls);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->addAction(m_allowAllAction);
    m_toolBar->addAction(m_denyAllAction);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_table);
    ConnectCommand(m_allowAllAction, this, [this] { OnAllowAll(); });
    ConnectCommand(m_denyAllAction, this, [this] { OnDenyAll(); });
    // The page's Update rebuilds the table with the tool bar: the table's own first rebuild
    // would work the partners out a second time.
    m_table->CancelUpdate();
    // Any change may move a task, its stretch, its material or the roads; the page's own
    // edits of the task's exceptions leave the partners as they are.
    m_task.GetManager().GetHistoryManager().GetChangesSignal().Connect(
        *this, ModelCallback(this, [this](const serialization::DiffStats&) {
            if (!m_committing) {
                m_projectChanged = true;
            }
        }));
    // Runs after the box's own edit of the exceptions.
    connect(m_table, &TableWidget::ItemChanged, this, [this] { m_pendingChanges = CountPendingChanges(); });
    // With the table's own first update cancelled, this request is what fills it.
    RequestUpdate();
}

AllowedHaulsWidget::~AllowedHaulsWidget() = default;

// Sums created, destroyed and changed objects since the last commit. The page compares it with an
// earlier count to notice edits that are still uncommitted.
std::size_t AllowedHaulsWidget::CountPendingChanges() const
{
    const serialization::HistoryManager& history = m_task.GetManager().GetHistoryManager();
    return history.GetCreatedSinceCommit().size() + history.GetDestroyedSinceCommit().size() +
           history.GetChangedSinceCommit().size();
}

void AllowedHaulsWidget::Update()
{
    const bool ok = domain::GetTaskHaulStatus(m_task, false) == domain::HaulStatus::Ok;
    m_table->setEnabled(ok);
    m_toolBar->setEnabled(ok);
    // Suppose the partners were worked out at 2 pending changes and a ticked box raises that to 3:
    // the ItemChanged handler stores 3, so the partners are kept. Another edit that makes it 4 no
    // longer matches, and they are worked out anew.
    if (m_table->AreTasksMade() && !m_projectChanged && CountPendingChanges() == m_pendingChanges) {
        return;
    }
    // Without this, Rebuild would draw the old partners again.
    m_table->ClearTasks();
    m_table->Rebuild();
    // Both marks are reset after the rebuild, so if it throws, a noted project change is still
    // pending for the next Update.
    m_projectChanged = false;
    m_pendingChanges = CountPendingChanges();
}

void AllowedHaulsWidget::SetExceptions(const CherryTable::TaskSet& exceptions, const QString& message)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_task.haulExceptions.Set(exceptions);
    // Makes the change callback ignore this commit, which would otherwise mark the partners as out
    // of date. The guard clears the flag even if Commit throws.
    m_committing = true;
    struct Committed {
        bool& committing;
        ~Committed() { committing = false; }
    } committed{m_committing};
    transaction.Commit(message);
    // The partners stay as they were worked out; only the boxes change.
    m_table->Rebuild();
}

void AllowedHaulsWidget::OnAllowAll()
{
    // The empty set also lifts blocks on partners that have no row at the moment.
    SetExceptions({}, tr("Allow all hauls"));
}

void AllowedHaulsWidget::OnDenyAll()
{
    // Partners blocked by hand that cannot be hauled with now stay blocked: they would
    // come back allowed once a route opens.
    CherryTable::TaskSet exceptions = m_task.haulExceptions.Get();
    // Joins the sets: with A and B blocked and B and C offered, A, B and C end up blocked. Offered
    // partners of an invisible material are included, though they have no row.
    exceptions.insert(m_table->GetOffered().begin(), m_table->GetOffered().end());
    SetExceptions(exceptions, tr("Deny all hauls"));
}

}  // namespace mw::gui
