/*
 * Collects the hauls of the given tasks and hauls, groups them by the task at one end and then by
 * the task at the other, and shows them as a three-level tree with sums on the two group levels.
 * SetObjects only notes the objects, the filter and their ids and requests an update; Update later
 * checks those ids before it follows the pointers, chooses the grouping end, sums the groups and
 * builds the rows. The commands work the other way, from selected rows back to hauls through
 * GetSelectedHauls, and change the model only inside a transaction.
 */
#include "gui/panels/hauls/HaulWidget.h"

#include <algorithm>
#include <limits>
#include <map>
#include <ranges>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <QAction>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "date/Date.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/views/ViewDialogs.h"
#include "gui/widgets/RemoveDialog.h"
#include "presentation/filters/Filter.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::gui {

namespace {

// The order has to match the label list in SetHeaderLabels; ColumnCount stays last, as it gives
// the tree its number of columns.
enum Column { Task, Amount, Material, Refined, FromStation, ToStation, Distance, Start, Finish, Manual, ColumnCount };

// Only haul rows carry data under this role, which is how GetSelectedHauls tells them from group
// rows, whose tasks sit under EditRole.
constexpr int kHaulRole = Qt::UserRole + 100;

QVariant QuantityValue(const domain::Quantity& quantity)
{
    return ToVariant(domain::Variant(quantity));
}

QVariant DateValue(const date::Date& date)
{
    // An invalid date becomes an empty variant, so the cell stays blank.
    return date.IsValid() ? QVariant(ToQDateTime(date, false)) : QVariant();
}

const domain::Material* DestinationMaterial(const domain::Haul& haul)
{
    const domain::Task* destination = haul.destination();
    return destination ? destination->GetMaterial() : nullptr;
}

}  // namespace

/// The sums of the hauls under one group row.
class HaulSummary {
public:
    /// `sourceStations`, `sourceAmounts`: which end the stations, and the amounts and
    /// materials, are taken from.
    void Add(const domain::Haul& haul, bool sourceStations, bool sourceAmounts)
    {
        // The last call decides which station column Fill writes, so all hauls added to one
        // summary need the same flags. Mixed flags would also blend the stations of both ends into
        // one range.
        m_sourceStations = sourceStations;
        const double amount = sourceAmounts ? haul.quantity() : haul.destinationQuantity();
        m_total += amount;
        // Hauls without a valid start or finish are left out of the time span; if none has one,
        // the date stays invalid and its cell blank.
        if (const date::Date start = haul.startTime(); start.IsValid()) {
            m_start = m_start.IsValid() ? std::min(m_start, start) : start;
        }
        if (const date::Date finish = haul.finishTime(); finish.IsValid()) {
            m_finish = m_finish.IsValid() ? std::max(m_finish, finish) : finish;
        }
        // A haul without a material at this end adds its amount but neither a material nor a unit.
        if (const domain::Material* material = sourceAmounts ? haul.sourceMaterial() : DestinationMaterial(haul)) {
            m_materials.insert(material);
            m_units.insert(material->unit());
        }
        // The range runs from the lowest start to the highest end: hauls at 100 to 200 and 150 to
        // 400 give 100 to 400.
        m_lowest = std::min(m_lowest, sourceStations ? haul.sourceStartStation() : haul.destinationStartStation());
        m_highest = std::max(m_highest, sourceStations ? haul.sourceEndStation() : haul.destinationEndStation());
        // Distances are weighted by amount, so that Fill can divide by the total. 100 hauled over
        // 2 and 300 over 4 give (200 + 1200) / 400 = 3.5, not the plain mean of 3.
        m_weightedDistance += amount * haul.distance();
    }

    // Writes only what holds for the whole group; a cell with no single answer is left empty, as
    // are the refined type, the manual box and the station column of the other end.
    void Fill(QTreeWidgetItem& item, const domain::Project& project) const
    {
        const std::string& lengthUnit = project.lengthUnit();
        // Amounts in different units cannot be added, and a distance weighted by them would mean
        // nothing either, so both cells need exactly one unit.
        if (m_units.size() == 1) {
            item.setData(Amount, Qt::EditRole, QuantityValue(domain::Quantity(m_total, nullptr, *m_units.begin())));
            // A group that moves nothing has no average distance.
            if (m_total != 0) {
                item.setData(Distance, Qt::EditRole,
                             QuantityValue(domain::Quantity(m_weightedDistance / m_total, nullptr, lengthUnit)));
            }
        }
        if (m_materials.size() == 1) {
            item.setData(Material, Qt::EditRole, MakeObjectItemVariant(*m_materials.begin()));
        }
        item.setData(Start, Qt::EditRole, DateValue(m_start));
        item.setData(Finish, Qt::EditRole, DateValue(m_finish));
        const QLocale locale;
        const auto station = [&](double value) {
            return ToString(domain::Quantity(value, nullptr, lengthUnit), locale, -1, false);
        };
        // A range is not one quantity, so it goes in as text, unlike the single stations on the
        // haul rows.
        item.setText(m_sourceStations ? FromStation : ToStation,
                     QStringLiteral("%1 - %2").arg(station(m_lowest), station(m_highest)));
    }

private:
    double m_total = 0;
    date::Date m_start;
    date::Date m_finish;
    std::unordered_set<const domain::Material*> m_materials;
    std::set<std::string> m_units;
    // The limits start out reversed, so that the first haul replaces both. Fill therefore needs at
    // least one Add before it, which holds in Update because a summary is created by adding a haul
    // to it.
    double m_lowest = std::numeric_limits<double>::max();
    double m_highest = std::numeric_limits<double>::lowest();
    bool m_sourceStations = true;
    double m_weightedDistance = 0;
};

HaulWidget::HaulWidget(domain::Object* object, bool standalone, QWidget* parent)
    : KernelWidgetBase<QWidget>(parent), m_standalone(standalone)
{
    SetHelpTopic(*this, HelpTopic::PanesHaulsPane);
    if (object != nullptr) {
        m_objects.insert(object);
        KeepIds();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tree = new QTreeWidget(this);
    layout->addWidget(m_tree);
    m_tree->header()->setStretchLastSection(false);
    // Lets the view measure one row for all, which is right only while no row is taller than the
    // others.
    m_tree->setUniformRowHeights(true);
    m_tree->setHeaderHidden(false);
    m_tree->setColumnCount(ColumnCount);
    SetHeaderLabels();
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setItemDelegate(new ItemDelegate(this));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setSortingEnabled(true);

    m_deleteAction = new QAction(MakeIcon(QStringLiteral("delete.png")), tr("Delete"), this);
    // The key is the window's Delete, which acts on the pane while it has the focus; here it
    // only shows in the menu.
    m_deleteAction->setShortcut(QKeySequence(QKeySequence::Delete));
    m_deleteAction->setShortcutContext(Qt::WidgetShortcut);
    ConnectCommand(m_deleteAction, this, [this] { DeleteSelected(); });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &HaulWidget::OnContextMenu);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &HaulWidget::OnSelectionChanged);
    // The dialog page has its object already and fills itself; the pane waits for SetObjects.
    if (m_standalone) {
        RequestUpdate();
    }
    // The tree is still empty, so this starts the Delete action off as disabled.
    OnSelectionChanged();
}

HaulWidget::HaulWidget(QWidget* parent) : HaulWidget(nullptr, false, parent) {}

HaulWidget::~HaulWidget() = default;

void HaulWidget::SetObjects(const ObjectSet& objects, const presentation::Filter* filter)
{
    // The caller may pass GetObjects() back in; the copy is then skipped, but the ids and the
    // filter are still taken anew.
    if (&objects != &m_objects) {
        m_objects = objects;
    }
    KeepIds();
    m_filter = filter;
    // The id is read now, while the filter is alive. Update looks it up first and drops the
    // pointer if it no longer leads to the same filter.
    m_filterId = filter != nullptr ? filter->GetObjectId() : serialization::ObjectIdType();
    RequestUpdate();
}

void HaulWidget::KeepIds()
{
    // Each object is dereferenced here, so this belongs where the objects have just been handed
    // over, not in the delayed Update.
    m_objectIds.clear();
    m_objectIds.reserve(m_objects.size());
    for (domain::Object* object : m_objects) {
        m_objectIds.emplace_back(object, object->GetObjectId());
    }
}

void HaulWidget::SetHeaderLabels()
{
    // By destination, the first column reads "Destination/Source" and the third "Destination
    // material". The constructor calls this with the default view, Update again once it has chosen
    // one.
    const QString own = m_sourceView ? tr("Source") : tr("Destination");
    const QString other = m_sourceView ? tr("Destination") : tr("Source");
    m_tree->setHeaderLabels({QStringLiteral("%1/%2").arg(own, other), tr("Amount"),
                             QStringLiteral("%1 %2").arg(own, tr("material")), tr("Refined type"),
                             tr("From station"), tr("To station"), tr("Distance"), tr("Start time"),
                             tr("Finish time"), tr("Manual")});
}

void HaulWidget::Update()
{
    // The rows go first, so that every early return below leaves no outdated hauls behind.
    m_tree->clear();
    const domain::Project* project = GetProject();
    if (project == nullptr) {
        setEnabled(false);
        m_tree->setHeaderHidden(true);
        return;
    }
    m_tree->setHeaderHidden(false);
    // The filter given may have been deleted before the main window hands over the next.
    if (m_filter != nullptr && FindObject(m_filterId) != m_filter) {
        m_filter = nullptr;
    }
    // There may be no default filter either; then only hauls given directly are shown, none found
    // through tasks.
    if (m_filter == nullptr) {
        m_filter = GetDefaultFilter();
        m_filterId = m_filter != nullptr ? m_filter->GetObjectId() : serialization::ObjectIdType();
    }
    if (m_filter != nullptr) {
        m_filter->Update(m_standalone);
    }

    std::unordered_set<const domain::Task*> tasks;
    std::vector<const domain::Haul*> hauls;
    const serialization::ObjectManager& manager = project->GetManager().GetObjectManager();
    for (const auto& [object, id] : m_objectIds) {
        // The selection may hold an object destroyed since it was given.
        if (manager.GetObject(id) != object) {
            continue;
        }
        // The check above compares addresses only. The cast reads the object itself, so it has to
        // come after that check.
        if (const auto* task = dynamic_cast<const domain::Task*>(object)) {
            tasks.insert(task);
        } else if (const auto* haul = dynamic_cast<const domain::Haul*>(object)) {
            hauls.push_back(haul);
        }
        // Only tasks count, not hauls given directly. 20 tasks are still shown; the 21st ends the
        // update with the warning as the only row, before the grouping end is chosen anew.
        if (tasks.size() > kMaximumTasks) {
            auto* item = new QTreeWidgetItem(m_tree);
            item->setText(0, tr("Too many hauls to show"));
            item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
            item->setFirstColumnSpanned(true);
            setEnabled(false);
            return;
        }
    }

    // Starts false without tasks, so a selection of hauls alone is grouped by source. One task
    // that has no material or is not a fill is enough to do the same.
    bool allFills = !tasks.empty();
    for (const domain::Task* task : tasks) {
        const domain::Material* material = task->GetMaterial();
        allFills = allFills && material != nullptr && material->GetMassUsage() == domain::MassUsage::Fill;
        // Without a filter the loop still runs on, as the grouping end depends on all tasks.
        if (m_filter == nullptr) {
            continue;
        }
        // Each task goes through all hauls of the filter; the limit on tasks also keeps this in
        // bounds.
        for (const domain::Haul* haul : m_filter->GetHauls()) {
            if (haul->GetSource() == task || haul->destination() == task) {
                hauls.push_back(haul);
            }
        }
    }
    m_sourceView = !allFills;
    SetHeaderLabels();

    // A haul between two selected tasks is found once for each, and it may also be given directly.
    // Counted twice, it would double the sums. The sort is by address and serves only the removal
    // of duplicates; the order on screen comes from the tree.
    std::sort(hauls.begin(), hauls.end());
    hauls.erase(std::unique(hauls.begin(), hauls.end()), hauls.end());
    setEnabled(!hauls.empty());
    if (hauls.empty()) {
        return;
    }

    using Pair = std::pair<const domain::Task*, const domain::Task*>;
    std::map<const domain::Task*, HaulSummary> ownSummaries;
    std::map<Pair, HaulSummary> pairSummaries;
    std::map<Pair, std::vector<const domain::Haul*>> groups;
    for (const domain::Haul* haul : hauls) {
        const domain::Task* source = haul->GetSource();
        const domain::Task* destination = haul->destination();
        // The first of the pair is the outer group, the second the inner one. A haul without a
        // destination gets a null key in its place, so such hauls share a group.
        const Pair pair = m_sourceView ? Pair(source, destination) : Pair(destination, source);
        groups[pair].push_back(haul);
        // Both levels take amounts and materials from the grouping end, but each shows the
        // stations of its own task. By source, the outer row fills "From station" and the inner
        // row "To station".
        ownSummaries[pair.first].Add(*haul, m_sourceView, m_sourceView);
        pairSummaries[pair].Add(*haul, !m_sourceView, m_sourceView);
    }

    // Sorting while rows are added would move them under the builder's feet.
    m_tree->setSortingEnabled(false);
    std::map<const domain::Task*, QTreeWidgetItem*> ownItems;
    for (const auto& [own, summary] : ownSummaries) {
        auto* item = new QTreeWidgetItem(m_tree);
        summary.Fill(*item, *project);
        item->setData(Task, Qt::EditRole, MakeObjectItemVariant(own));
        ownItems[own] = item;
    }
    for (const auto& [pair, groupHauls] : groups) {
        // The outer row is sure to exist, as `ownSummaries` and `groups` were filled from the same
        // hauls.
        auto* pairItem = new QTreeWidgetItem(ownItems[pair.first]);
        pairSummaries[pair].Fill(*pairItem, *project);
        pairItem->setData(Task, Qt::EditRole, MakeObjectItemVariant(pair.second));
        for (const domain::Haul* haul : groupHauls) {
            auto* item = new QTreeWidgetItem(pairItem);
            item->setData(Task, kHaulRole, MakeObjectItemVariant(haul));
            item->setData(Amount, Qt::EditRole,
                          QuantityValue(m_sourceView ? haul->quantity_u() : haul->destinationQuantity_u()));
            item->setData(Material, Qt::EditRole,
                          MakeObjectItemVariant(m_sourceView ? haul->sourceMaterial() : DestinationMaterial(*haul)));
            item->setData(Refined, Qt::EditRole, MakeObjectItemVariant(haul->refined()));
            // A haul row shows the centre station of both ends, whichever end the tree is grouped
            // by.
            item->setData(FromStation, Qt::EditRole, QuantityValue(haul->sourceCenterStation_u()));
            item->setData(ToStation, Qt::EditRole, QuantityValue(haul->destinationCenterStation_u()));
            item->setData(Distance, Qt::EditRole, QuantityValue(haul->distance_u()));
            item->setData(Start, Qt::EditRole, DateValue(haul->startTime()));
            item->setData(Finish, Qt::EditRole, DateValue(haul->finishTime()));
            item->setData(Manual, Qt::EditRole, !haul->calculated());
            // The box shows what the haul is: a click or a key would tick it and store nothing.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
    // Turning sorting on again sorts the finished rows at once by the current header column.
    m_tree->setSortingEnabled(true);
    // Only the outer rows are opened; the hauls stay folded under their pair.
    for (QTreeWidgetItem* item : ownItems | std::views::values) {
        item->setExpanded(true);
    }
}

// Walks the tree with two stacks of equal length: the rows still to visit, and whether a row above
// each is selected. With a pair row and one of its three hauls selected, the result is those three
// hauls, each once.
std::vector<domain::Haul*> HaulWidget::GetSelectedHauls() const
{
    std::vector<domain::Haul*> hauls;
    std::unordered_set<const domain::Haul*> listed;
    // Depth first in the tree's order, so that the first haul is the topmost selected one.
    std::vector<QTreeWidgetItem*> pending;
    // Pushed from last to first, so that the first row is popped first; the children below are
    // pushed the same way.
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i) {
        pending.push_back(m_tree->topLevelItem(i));
    }
    std::vector<bool> underSelected(pending.size(), false);
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        // Belongs to the row just popped, so it has to be read before its own stack is popped.
        const bool selected = underSelected.back() || item->isSelected();
        underSelected.pop_back();
        if (auto* haul = dynamic_cast<domain::Haul*>(ToObject(item->data(Task, kHaulRole)));
            haul != nullptr && selected && listed.insert(haul).second) {
            hauls.push_back(haul);
        }
        for (int i = item->childCount() - 1; i >= 0; --i) {
            pending.push_back(item->child(i));
            underSelected.push_back(selected);
        }
    }
    return hauls;
}

void HaulWidget::DeleteSelected()
{
    const std::vector<domain::Haul*> hauls = GetSelectedHauls();
    // Returns before a transaction is started, so Delete without a selected haul leaves no step.
    if (hauls.empty()) {
        return;
    }
    const ObjectSet selected(hauls.begin(), hauls.end());
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    RemoveObjects(selected, this);
    transaction.Commit(tr("Delete haul"));
    // The dialog page refreshes itself after the removal; the pane leaves that to its owner.
    if (m_standalone) {
        RequestUpdate();
    }
}

void HaulWidget::ShowSelectedProperties()
{
    const std::vector<domain::Haul*> hauls = GetSelectedHauls();
    // The dialog is a hook that may be unset; then nothing opens. The front haul is the topmost
    // selected one.
    if (!hauls.empty() && GetViewDialogs().objectDialog) {
        GetViewDialogs().objectDialog(*hauls.front(), this);
    }
}

void HaulWidget::SelectAll()
{
    m_tree->selectAll();
}

void HaulWidget::ClearSelection()
{
    m_tree->clearSelection();
}

bool HaulWidget::IsPaneCommandEnabled(PaneCommand command) const
{
    switch (command) {
    case PaneCommand::SelectAll:
    case PaneCommand::Deselect:
        return true;
    case PaneCommand::Delete:
    case PaneCommand::Properties:
        return !GetSelectedHauls().empty();
    default:
        return false;
    }
}

void HaulWidget::RunPaneCommand(PaneCommand command)
{
    // Delete and Properties test for selected hauls themselves, so either does nothing when it
    // arrives without one; commands not listed are ignored.
    switch (command) {
    case PaneCommand::SelectAll:
        SelectAll();
        break;
    case PaneCommand::Deselect:
        ClearSelection();
        break;
    case PaneCommand::Delete:
        DeleteSelected();
        break;
    case PaneCommand::Properties:
        ShowSelectedProperties();
        break;
    default:
        break;
    }
}

void HaulWidget::OnContextMenu(const QPoint& position)
{
    if (m_tree->selectedItems().isEmpty()) {
        return;
    }
    QMenu menu(this);
    menu.addAction(m_deleteAction);
    // The position is relative to the viewport, not to the tree with its header, so it is mapped
    // from there. The call returns once the menu has closed, which lets the menu live on the
    // stack.
    menu.exec(m_tree->viewport()->mapToGlobal(position));
}

void HaulWidget::OnSelectionChanged()
{
    m_deleteAction->setEnabled(!m_tree->selectedItems().isEmpty());
}

}  // namespace mw::gui
