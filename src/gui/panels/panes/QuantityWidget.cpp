/*
 * Shows the quantities of a set of tasks in one of two table layouts and writes edits of the
 * interval layout back to the task. SetObjects records the objects and their ids and schedules an
 * update; Update then resolves the ids, filters the tasks and hands over to FillIntervals for one
 * plain task or to FillOverview for anything else. Edits and deletions run the other way: they
 * take the task from GetEditedTask, read station ranges out of the cells and change the task
 * inside a transaction. Objects may be destroyed between two updates, so the stored pointers serve
 * for counting and comparing, while access goes through the ids.
 */
#include "gui/panels/panes/QuantityWidget.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QStyle>

#include <boost/functional/hash.hpp>

#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskSplit.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/Help.h"
#include "gui/tables/ColumnType.h"
#include "presentation/filters/Filter.h"

namespace mw::gui {

namespace {

// Columns of the interval layout only. In the overview column 0 holds the location and the columns
// from 1 on hold one material each.
enum Column : int { StartStation = 0, EndStation = 1, Amount = 2 };

/// Tasks that have no quantity and no actual quantity stay out of the overview.
bool IsCounted(const domain::Task& task)
{
    if (!task.HasNoQuantity()) {
        return true;
    }
    const std::optional<double> actual = task.GetActualQuantity();
    // A missing actual quantity counts as none, and so does one within 1e-9 of zero, which absorbs
    // rounding residue.
    return actual && std::abs(*actual) > 1e-9;
}

QString GetUnitText(const domain::Material& material)
{
    return QString::fromStdString(material.unit.Get());
}

// Keeps the number and its unit together in one cell value, so the cell still holds a plain double
// next to the unit text.
QVariant MakeNumber(double value, const QString& unit)
{
    NumberItem item;
    item.value = value;
    item.unit = unit;
    return QVariant::fromValue(item);
}

/// The materials of the counted tasks, each once, by name.
std::vector<const domain::Object*> GetSortedMaterials(const domain::TaskSet& tasks)
{
    std::unordered_set<const domain::Object*> materials;
    for (const domain::Task* task : tasks) {
        if (IsCounted(*task)) {
            materials.insert(task->GetMaterial());
        }
    }
    // A counted task without a material put a null pointer into the set; it has to go before the
    // sort by name.
    materials.erase(nullptr);
    return SortObjectsByName(materials);
}

}  // namespace

// The headers are built while the base class is still being constructed, so they can rest only on
// the constructor's parameters and the static MakeHeaders. They start in the overview form even
// for a single task; the first Update picks the layout that fits.
QuantityWidget::QuantityWidget(domain::Object* object, bool standalone, QWidget* parent)
    : KernelTableWidget(MakeHeaders(object != nullptr ? domain::GetPresentTasks({object}) : domain::TaskSet(), true),
                        parent),
      m_standalone(standalone)
{
    if (object != nullptr) {
        m_objects.insert(object);
        m_objectIds.push_back(object->GetObjectId());
    }
    SetHelpTopic(*this, PanesQuantitiesPane);
}

QuantityWidget* CreateQuantityWidget(QWidget* parent)
{
    return new QuantityWidget(nullptr, false, parent);
}

void QuantityWidget::SetObjects(const ObjectSet& objects, const presentation::Filter* filter)
{
    m_objects = objects;
    // The ids are collected here, while the given objects exist. Later the pointers in m_objects
    // may dangle, so m_objectIds must be rebuilt together with m_objects.
    m_objectIds.clear();
    m_objectIds.reserve(objects.size());
    for (const domain::Object* object : objects) {
        m_objectIds.push_back(object->GetObjectId());
    }
    m_filter = filter;
    m_filterId = filter != nullptr ? filter->GetObjectId() : serialization::ObjectIdType();
    ScheduleUpdate();
}

QStringList QuantityWidget::MakeHeaders(const domain::TaskSet& tasks, bool overview)
{
    // An empty task set gets the overview headers even when the interval layout is asked for,
    // which leaves just the "Location" column.
    if (!overview && !tasks.empty()) {
        return {tr("Start station"), tr("End station"), tr("Quantity")};
    }
    QStringList headers{tr("Location")};
    for (const domain::Object* material : GetSortedMaterials(tasks)) {
        // The cast holds because GetSortedMaterials collects nothing but results of GetMaterial.
        const auto& named = static_cast<const domain::Material&>(*material);
        // Both arguments go in with one call, so a "%2" inside a material name is not replaced. A
        // material "Gravel" with the unit "t" gives "Gravel" above "(t)".
        headers.append(QStringLiteral("%1\n(%2)").arg(QString::fromStdString(named.GetName()), GetUnitText(named)));
    }
    return headers;
}

void QuantityWidget::Update()
{
    const domain::Project* project = GetProject();
    // Without a project there is no unit, filter or object to resolve, so the pane is only
    // disabled and its header hidden.
    if (project == nullptr) {
        setEnabled(false);
        horizontalHeader()->hide();
        return;
    }
    horizontalHeader()->show();
    // The overview merges location cells over two rows; spans left from it would cover cells of
    // the next layout.
    clearSpans();
    // The default filter is looked up at every update: the project may have another by now.
    // The given one by its id: it may have been deleted before the main window hands over
    // the next.
    const presentation::Filter* filter =
        m_filter != nullptr ? dynamic_cast<const presentation::Filter*>(FindObject(m_filterId)) : nullptr;
    if (filter == nullptr) {
        filter = GetDefaultFilter();
    }
    const ObjectSet objects = GetLiveObjects();
    domain::TaskSet tasks = domain::GetPresentTasks(objects);
    if (filter != nullptr) {
        // The filter is brought up to date before IsPresent is asked about the tasks.
        filter->Update(m_standalone);
        for (auto it = tasks.begin(); it != tasks.end();) {
            it = filter->IsPresent(**it) ? std::next(it) : tasks.erase(it);
        }
    }
    // Both sizes are compared: if two objects were given and one has been destroyed since, the
    // survivor must not turn into an editable single task.
    domain::Task* single = objects.size() == 1 && m_objects.size() == 1 ? domain::AsTask(*objects.begin()) : nullptr;
    const bool intervals = single != nullptr && tasks.size() == 1 && *tasks.begin() == single && !single->IsSumTask();

    SetColumnCount(0);
    SetHorizontalHeaderLabels(MakeHeaders(tasks, !intervals));
    // The entry row, the switched-off sorting and the interval headers belong together and all
    // follow the same flag.
    m_appendEmptyRow = intervals;
    setSortingEnabled(!intervals);
    setEnabled(!tasks.empty());
    if (tasks.empty()) {
        return;
    }
    if (intervals) {
        FillIntervals(*single);
        return;
    }
    FillOverview(tasks);
    // Tasks can pass the filter and still give no row, for example when none of them has both a
    // location and a material.
    if (GetRowCount() == 0) {
        SetFirstCell(this, tr("No quantities available"), style()->standardIcon(QStyle::SP_MessageBoxWarning));
    }
}

void QuantityWidget::FillIntervals(const domain::Task& task)
{
    for (const int column : {StartStation, EndStation, Amount}) {
        ChangeColumnType(*this, column, QMetaType::Double);
    }
    const QString lengthUnit = QString::fromStdString(GetProject()->lengthUnit.Get());
    const domain::Material* material = task.GetMaterial();
    // A task without a material still lists its intervals, with amounts that carry no unit.
    const QString amountUnit = material != nullptr ? GetUnitText(*material) : QString();
    int row = 0;
    for (const auto& element : task.GetIntervals()) {
        SetData(row, StartStation, MakeNumber(element.first.lower(), lengthUnit));
        SetData(row, EndStation, MakeNumber(element.first.upper(), lengthUnit));
        SetData(row, Amount, MakeNumber(domain::GetAmount(element), amountUnit));
        SetRowEditable(row, true);
        ++row;
    }
}

// Works in two passes: the first sums the quantities per location and material, the second writes
// the rows. The row layout depends on totals over all tasks, so no cell can be written before the
// first pass ends.
void QuantityWidget::FillOverview(const domain::TaskSet& tasks)
{
    ChangeColumnType(*this, 0, QMetaType::QString);
    struct Sums {
        double planned = 0.0;
        double actual = 0.0;
    };
    using Pair = std::pair<const domain::Object*, const domain::Object*>;
    // The standard library has no hash for pairs, hence the one from Boost.
    std::unordered_map<Pair, Sums, boost::hash<Pair>> sums;
    std::unordered_set<const domain::Object*> locations;
    std::unordered_set<const domain::Object*> materials;
    bool hasPlanned = false;
    bool hasActual = false;
    for (const domain::Task* task : tasks) {
        if (!IsCounted(*task)) {
            continue;
        }
        const domain::Object* location = task->location.Get();
        const domain::Object* material = task->GetMaterial();
        if (location == nullptr || material == nullptr) {
            continue;
        }
        locations.insert(location);
        materials.insert(material);
        const double planned = task->GetQuantity().value_or(0.0);
        const double actual = task->GetActualQuantity().value_or(0.0);
        // The first access to a pair creates zero sums. Two tasks at the same location and
        // material with planned 10 and 15, of which only the first has an actual quantity of 4,
        // end up as planned 25 and actual 4.
        Sums& pair = sums[{location, material}];
        pair.planned += planned;
        pair.actual += actual;
        hasPlanned = hasPlanned || planned > 0.0;
        hasActual = hasActual || actual > 0.0;
    }
    const std::vector<const domain::Object*> sortedLocations = SortObjectsByName(locations);
    const std::vector<const domain::Object*> sortedMaterials = SortObjectsByName(materials);
    // The same number holds for every location: a single task with an actual quantity gives all
    // locations a second row. With both kinds present, three locations start at rows 0, 2 and 4.
    const int rowsPerLocation = (hasPlanned ? 1 : 0) + (hasActual ? 1 : 0);
    for (int column = 1; column <= static_cast<int>(sortedMaterials.size()); ++column) {
        ChangeColumnType(*this, column, QMetaType::Double);
    }
    const QBrush actualsBrush(GetPreferences().actualsColor);
    int row = 0;
    for (const domain::Object* location : sortedLocations) {
        SetObject(row, 0, location);
        for (int column = 1; column <= static_cast<int>(sortedMaterials.size()); ++column) {
            const auto found = sums.find({location, sortedMaterials[static_cast<std::size_t>(column - 1)]});
            // A material that does not occur at this location leaves its cell empty instead of
            // showing a zero.
            if (found == sums.end()) {
                continue;
            }
            if (hasPlanned) {
                SetData(row, column, found->second.planned);
            }
            if (hasActual) {
                // Actual quantities go below the planned ones; if there are no planned ones at
                // all, they take the location's only row.
                const int actualRow = hasPlanned ? row + 1 : row;
                SetData(actualRow, column, found->second.actual);
                SetForeground(actualRow, column, actualsBrush);
            }
        }
        SetRowEditable(row, false);
        if (rowsPerLocation == 2) {
            SetRowEditable(row + 1, false);
            // The location is written once and stretched over its planned and actual row.
            setSpan(row, 0, 2, 1);
            SetData(row, 0, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
        }
        row += rowsPerLocation;
    }
}

ObjectSet QuantityWidget::GetLiveObjects() const
{
    ObjectSet objects;
    for (const serialization::ObjectIdType& id : m_objectIds) {
        // An id whose object is gone finds null and drops out, so the result may be smaller than
        // m_objects.
        if (domain::Object* object = FindObject(id)) {
            objects.insert(object);
        }
    }
    return objects;
}

domain::Task* QuantityWidget::GetEditedTask() const
{
    const ObjectSet objects = GetLiveObjects();
    // Uses the same two size checks as Update, so an edit cannot reach a task that is merely the
    // last one left of a larger selection.
    return objects.size() == 1 && m_objects.size() == 1 ? domain::AsTask(*objects.begin()) : nullptr;
}

void QuantityWidget::OnItemChanged(int row, int)
{
    domain::Task* task = GetEditedTask();
    if (task == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // The stations before the edit come from a role of their own, since the cell itself already
    // holds the new value. They tell Replace which stretch the row stood for.
    const std::optional<double> oldStart = GetOptionalValue<double>(row, StartStation, Qt::UserRole + 1);
    const std::optional<double> oldEnd = GetOptionalValue<double>(row, EndStation, Qt::UserRole + 1);
    const domain::QuantityIntervalMap intervals = task->GetIntervals();
    // A row without a start station continues where the last interval ends, or at 0 if the task
    // has no intervals.
    const double defaultStart = intervals.empty() ? 0.0 : intervals.rbegin()->first.upper();
    const double newStart = GetOptionalValue<double>(row, StartStation).value_or(defaultStart);
    // An interval is at least 1 long. If the last interval ends at 120 and only the quantity 50 is
    // entered in a new row, the range becomes 120 to 121; an end of 100 for a start of 110 is
    // raised to 111.
    const double newEnd = std::max(GetOptionalValue<double>(row, EndStation).value_or(newStart + 1.0), newStart + 1.0);
    const double quantity = GetOptionalValue<double>(row, Amount).value_or(0.0);
    // Without old stations the new range stands in for them.
    task->Replace(oldStart.value_or(newStart), oldEnd.value_or(newEnd), newStart, newEnd, quantity, false);
    transaction.Commit(tr("Edit quantity"));
}

std::map<int, std::pair<double, double>> QuantityWidget::GetSelectedRanges() const
{
    std::map<int, std::pair<double, double>> ranges;
    for (const QModelIndex& index : GetSelectedIndexes()) {
        const std::optional<double> start = GetOptionalValue<double>(index.row(), StartStation);
        const std::optional<double> end = GetOptionalValue<double>(index.row(), EndStation);
        // Rows lacking either station, such as an entry row not yet filled in, are left out. For
        // further cells of the same row emplace keeps the first entry.
        if (start && end) {
            ranges.emplace(index.row(), std::make_pair(*start, *end));
        }
    }
    return ranges;
}

void QuantityWidget::OnDeletePressed()
{
    domain::Task* task = GetEditedTask();
    if (task == nullptr) {
        return;
    }
    // Each row once, however many of its cells are selected.
    const std::map<int, std::pair<double, double>> ranges = GetSelectedRanges();
    if (ranges.empty()) {
        return;
    }
    // Tests whether a stretch shares more than 1e-9 of length with a selected range, so ranges
    // that only touch do not count. Against a selected 100 to 200, a haul from 200 to 250 shares 0
    // and passes, while one from 150 to 250 shares 50 and blocks the deletion.
    const auto overlaps = [&ranges](double from, double to) {
        return std::any_of(ranges.begin(), ranges.end(), [from, to](const auto& entry) {
            return std::min(to, entry.second.second) - std::max(from, entry.second.first) > 1e-9;
        });
    };
    // A haul has stations at both ends; only those on this task's side matter, the source for
    // outgoing hauls and the destination for incoming ones.
    const auto hauled = [&overlaps](const domain::Haul* haul, bool fromHere) {
        return fromHere ? overlaps(haul->sourceStartStation.Get(), haul->sourceEndStation.Get())
                        : overlaps(haul->destinationStartStation.Get(), haul->destinationEndStation.Get());
    };
    const domain::Task::HaulList outgoing = task->GetOutgoingHauls();
    const auto& incoming = task->incomingHauls.Get();
    const bool hasHauls =
        std::any_of(outgoing.begin(), outgoing.end(), [&hauled](const domain::Haul* haul) { return hauled(haul, true); }) ||
        std::any_of(incoming.begin(), incoming.end(), [&hauled](const domain::Haul* haul) { return hauled(haul, false); });
    const QString unit = QString::fromStdString(GetProject()->lengthUnit.Get());
    const auto station = [&unit](double value) {
        const QString number = QLocale().toString(value);
        return unit.isEmpty() ? number : QStringLiteral("%1 %2").arg(number, unit);
    };
    QStringList stretches;
    for (const auto& entry : ranges) {
        stretches.append(tr("%1 to %2").arg(station(entry.second.first), station(entry.second.second)));
    }
    const QString name = QString::fromStdString(task->GetName());
    if (hasHauls) {
        // Hauls from or to stations the task no longer has would carry quantities it lacks.
        QMessageBox::warning(this, tr("Delete quantity"),
                             tr("Hauls of \"%1\" reach its quantity from %2. Delete them in the Hauls pane first.")
                                 .arg(name, stretches.join(QStringLiteral(", "))));
        return;
    }
    // "No" is the default button, so pressing Enter by reflex deletes nothing.
    if (QMessageBox::question(this, tr("Delete quantity"),
                              tr("Delete the quantity of \"%1\" from %2?").arg(name, stretches.join(QStringLiteral(", "))),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // The ranges are stations read before the first removal, not row numbers to look up again, so
    // removing one does not shift the others. All of them go into a single transaction.
    for (const auto& [row, range] : ranges) {
        task->Remove(range.first, range.second);
    }
    transaction.Commit(tr("Delete quantity"));
}

bool QuantityWidget::IsPaneCommandEnabled(PaneCommand command) const
{
    switch (command) {
    case PaneCommand::SelectAll: return GetRowCount() > 0;
    case PaneCommand::Deselect:
    case PaneCommand::Copy: return !GetSelectedIndexes().isEmpty();
    case PaneCommand::Delete:
    // Copying needs just a selected cell, whereas cutting and deleting need an editable task and
    // at least one selected row with both stations.
    case PaneCommand::Cut: return GetEditedTask() != nullptr && !GetSelectedRanges().empty();
    default: return false;
    }
}

void QuantityWidget::RunPaneCommand(PaneCommand command)
{
    // The state is checked again here, so a command that arrives while it does not apply has no
    // effect.
    if (!IsPaneCommandEnabled(command)) {
        return;
    }
    switch (command) {
    case PaneCommand::SelectAll: selectAll(); break;
    case PaneCommand::Deselect: clearSelection(); break;
    case PaneCommand::Copy: CopyToClipboard(); break;
    case PaneCommand::Cut: CutToClipboard(); break;
    case PaneCommand::Delete: Q_EMIT DeletePressed(); break;
    default: break;
    }
}

bool QuantityWidget::CanInsert() const
{
    return false;
}

bool QuantityWidget::CanDelete() const
{
    return GetEditedTask() != nullptr;
}

}  // namespace mw::gui
