/*
 * Keeps a report's columns and the settings tied to them by name: sorting, grouping, intervals,
 * aggregates and weight columns. These sit in separate lists and maps, so the hooks prune them
 * when a column goes, and the getters give a default where no entry exists. Group intervals are a
 * plain member, which ManageState stores, restores and resets after the base class has done its
 * part. A new report lacks view settings until Initialize runs, while CheckObject demands them. On
 * validation, old names are rewritten across the columns and these settings together.
 */
#include "presentation/reports/Report.h"

#include <algorithm>
#include <set>

#include <boost/uuid/string_generator.hpp>

#include "domain/core/Exception.h"
#include "domain/core/LegacyPropertyNames.h"
#include "domain/core/Quantity.h"
#include "domain/tasks/Task.h"
#include "serialization/Memento.h"
#include "serialization/ObjectFactory.h"
#include "serialization/StateObject.h"
#include "utils/Exception.h"

namespace mw::presentation {

namespace {

// The row class id that UpdateLegacyNames replaces by the one of domain::Task. It is parsed once,
// on the first call.
const serialization::ClassIdType& GetLegacyRowClassId()
{
    static const serialization::ClassIdType id =
        boost::uuids::string_generator{}("d586c330-d1da-51b5-a823-06ff295c9eca");
    return id;
}

/// Equal lists of group values: same length, same alternatives, equal contents.
bool AreIntervalListsEqual(const Report::IntervalList& a, const Report::IntervalList& b)
{
    // The sizes are compared first because this form of std::equal takes no end for `b` and would
    // read past a shorter list.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const domain::Variant& x, const domain::Variant& y) { return Report::AreEqual(x, y); });
}

// Copies a map with its keys renamed. If two keys get the same new name, emplace keeps the one met
// first and drops the other.
template <class Map, class F>
Map RekeyMap(const Map& map, F&& rename)
{
    Map result;
    for (const auto& [key, value] : map) {
        result.emplace(rename(key), value);
    }
    return result;
}

}  // namespace

// Used for loading: both flags start as false and the class id is left unset, unlike in a report
// created under a parent.
Report::Report(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId), classId{this}, useHierarchy{this, false}, onlySummaries{this, false}
{
}

// Starts as a report on tasks, with hierarchy and summaries on. The view settings are still null,
// so Initialize has to follow before CheckObject can pass.
Report::Report(domain::Object& parent)
    : Object(parent),
      classId{this, domain::Task::GetStaticClassId()},
      useHierarchy{this, true},
      onlySummaries{this, true}
{
}

Report::Report(const Report& other)
    : Object(other),
      m_groupIntervals(other.m_groupIntervals),
      classId{this, other.classId()},
      columns{this, other.columns()},
      useHierarchy{this, other.useHierarchy()},
      sortBy{this, other.sortBy()},
      groupBy{this, other.groupBy()},
      aggregates{this, other.aggregates()},
      onlySummaries{this, other.onlySummaries()},
      crosstab{this, other.crosstab()},
      sortOrders{this, other.sortOrders()},
      aggregateWeightColumns{this, other.aggregateWeightColumns()},
      grandTotals{this, other.grandTotals()}
{
    // The copy gets view settings of its own, since two reports sharing one object would break the
    // parent check in CheckObject. A source without view settings gives a copy without them.
    if (ViewSettings* source = other.viewSettings()) {
        auto* copy = dynamic_cast<ViewSettings*>(source->Clone());
        ASSERT(copy);
        copy->parent.Set(this);
        viewSettings.Assign(copy);
    }
}

Report::~Report() = default;

// Two rules hold for a complete report: it has view settings, and their parent is this report. The
// copy constructor and SetViewSettings set the parent before the pointer for that reason.
void Report::CheckObject() const
{
    Object::CheckObject();
    ASSERT(viewSettings());
    ASSERT(viewSettings()->parent() == this);
}

void Report::Initialize()
{
    // Makes a repeated call harmless: existing view settings are kept.
    if (viewSettings() != nullptr) {
        return;
    }
    auto* created = new ViewSettings(*this);
    domain::AnnounceCreated(created);
    NotifyChange();
    viewSettings.Assign(created);
}

// The base class restores its part first. The view settings may be missing at this point, so they
// are watched only if present.
void Report::RestoreSubjects()
{
    Object::RestoreSubjects();
    if (viewSettings() != nullptr) {
        WhenDestroyedThrow(viewSettings);
    }
}

bool Report::CanRemoveChild(ObjectList::iterator position) const
{
    // The view settings are also a child, and CheckObject needs them, so that one child may not be
    // removed. The end position refers to no child and is let through.
    return position == children().end() || *position != viewSettings();
}

// ---- property hooks ----

void Report::SetColumns(const ColumnList& newColumns)
{
    // Collects the names that are in the old list but not in the new one, each once even if the
    // old list repeats it. Going from A, B, C to A, C removes B; a mere change of order removes
    // nothing.
    std::vector<std::string> removed;
    for (const std::string& name : columns()) {
        if (std::find(newColumns.begin(), newColumns.end(), name) == newColumns.end() &&
            std::find(removed.begin(), removed.end(), name) == removed.end()) {
            removed.push_back(name);
        }
    }
    // Clears what hangs on a removed column, so that no setting refers to a column the report no
    // longer has. As elsewhere in this class, NotifyChange comes before the write it belongs to.
    for (const std::string& name : removed) {
        NotifyChange();
        std::erase(sortBy.GetMutable(), name);
        NotifyChange();
        std::erase(groupBy.GetMutable(), name);
        NotifyChange();
        sortOrders.GetMutable().erase(name);
        NotifyChange();
        aggregates.GetMutable().erase(name);
        NotifyChange();
        m_groupIntervals.erase(name);
        NotifyChange();
        WeightColumnMap& weights = aggregateWeightColumns.GetMutable();
        weights.erase(name);
        // The removed column may also serve as the weight of another one. If C is weighted by B
        // and B goes, the entry of C goes as well, though C stays.
        std::erase_if(weights, [&name](const auto& entry) { return entry.second == name; });
    }
    NotifyChange();
    columns.Assign(newColumns);
}

void Report::SetSortBy(const ColumnList& newSortBy)
{
    // A column that leaves the sort list loses its stored order. If it is added again later,
    // GetSortOrder starts from ASCENDING and not from the former choice.
    for (const std::string& name : sortBy()) {
        if (std::find(newSortBy.begin(), newSortBy.end(), name) == newSortBy.end()) {
            NotifyChange();
            sortOrders.GetMutable().erase(name);
        }
    }
    NotifyChange();
    sortBy.Assign(newSortBy);
}

void Report::SetGroupBy(const ColumnList& newGroupBy)
{
    // Does the same for grouping: the intervals of a column that is no longer grouped are dropped,
    // while those of the remaining columns are kept.
    for (const std::string& name : groupBy()) {
        if (std::find(newGroupBy.begin(), newGroupBy.end(), name) == newGroupBy.end()) {
            NotifyChange();
            m_groupIntervals.erase(name);
        }
    }
    NotifyChange();
    groupBy.Assign(newGroupBy);
}

void Report::SetViewSettings(ViewSettings* newViewSettings)
{
    // Refused before anything changes, because a report without view settings would fail
    // CheckObject.
    if (newViewSettings == nullptr) {
        MW_THROW(domain::Exception(domain::ExceptionCode::IS_NULL));
    }
    newViewSettings->parent.Set(this);
    NotifyChange();
    viewSettings.Assign(newViewSettings);
}

Filter* Report::GetFilter() const
{
    // Only the factory's prototype and a report awaiting validation lack view settings.
    const ViewSettings* settings = viewSettings();
    return settings == nullptr ? nullptr : settings->activeFilter();
}

// The filter is held by the view settings, not by the report. Unlike GetFilter, which answers null
// without them, this needs the view settings to exist.
void Report::SetFilter(Filter* newFilter)
{
    ViewSettings* settings = viewSettings();
    ASSERT(settings);
    settings->activeFilter.Set(newFilter);
}

// ---- per-column settings ----

void Report::SetSortOrder(const std::string& column, SortOrder order)
{
    NotifyChange();
    const auto found = sortOrders().find(column);
    // The same order again ends here without a signal. ASCENDING for a column without an entry
    // does go on: it is stored and signalled, although GetSortOrder answers the same before and
    // after.
    if (found != sortOrders().end() && found->second == order) {
        return;
    }
    NotifyChange();
    sortOrders.GetMutable()[column] = order;
    // The map was edited in place through GetMutable and not by Set, so the signal is emitted by
    // hand.
    sortOrders.GetChangedSignal().Emit();
}

void Report::SetGroupInterval(const std::string& column, const IntervalList& intervals)
{
    NotifyChange();
    const auto found = m_groupIntervals.find(column);
    // An empty list buckets as no entry does, so it changes nothing where there is none.
    if (found == m_groupIntervals.end() ? intervals.empty() : AreIntervalListsEqual(found->second, intervals)) {
        return;
    }
    NotifyChange();
    // An empty list replacing an existing one stays as an empty entry; it is not erased, and
    // GetGroupInterval returns an empty list either way.
    m_groupIntervals[column] = intervals;
    groupIntervals.GetChangedSignal().Emit();
}

void Report::SetAggregate(const std::string& column, Function function)
{
    NotifyChange();
    const auto found = aggregates().find(column);
    // A missing entry counts as NONE, so setting NONE there changes nothing. Where an entry
    // exists, its value is compared.
    if (found == aggregates().end() ? function == NONE : found->second == function) {
        return;
    }
    NotifyChange();
    // NONE is expressed by having no entry, so it erases and is not stored.
    if (function == NONE) {
        aggregates.GetMutable().erase(column);
    } else {
        aggregates.GetMutable()[column] = function;
    }
    aggregates.GetChangedSignal().Emit();
}

void Report::SetAggregateWeightColumn(const std::string& column, const std::string& weightColumn)
{
    NotifyChange();
    const auto found = aggregateWeightColumns().find(column);
    // An empty weight column means no entry, in the same way as NONE does for aggregates.
    if (found == aggregateWeightColumns().end() ? weightColumn.empty() : found->second == weightColumn) {
        return;
    }
    NotifyChange();
    if (weightColumn.empty()) {
        aggregateWeightColumns.GetMutable().erase(column);
    } else {
        aggregateWeightColumns.GetMutable()[column] = weightColumn;
    }
    aggregateWeightColumns.GetChangedSignal().Emit();
}

Report::SortOrder Report::GetSortOrder(const std::string& column) const
{
    const auto found = sortOrders().find(column);
    // Looked up with find, so asking about an unknown column does not add an entry.
    return found == sortOrders().end() ? ASCENDING : found->second;
}

Report::Function Report::GetAggregate(const std::string& column) const
{
    const auto found = aggregates().find(column);
    return found == aggregates().end() ? NONE : found->second;
}

std::string Report::GetAggregateWeightColumn(const std::string& column) const
{
    const auto found = aggregateWeightColumns().find(column);
    return found == aggregateWeightColumns().end() ? std::string() : found->second;
}

Report::IntervalList Report::GetGroupInterval(const std::string& column) const
{
    const auto found = m_groupIntervals.find(column);
    return found == m_groupIntervals.end() ? IntervalList() : found->second;
}

void Report::ClearColumns()
{
    columns.Set(ColumnList());
}

// Compares the exact text, so case matters: "DAY" gives Day, while "day" and unknown names give
// Invalid.
date::Interval Report::GetIntervalFromName(const std::string& name)
{
    static const std::pair<const char*, date::Interval> names[] = {
        {"HOUR", date::Interval::Hour},       {"DAY", date::Interval::Day},
        {"WEEK", date::Interval::Week},       {"MONTH", date::Interval::Month},
        {"QUARTER", date::Interval::Quarter}, {"HALFYEAR", date::Interval::HalfYear},
        {"YEAR", date::Interval::Year},       {"DECADE", date::Interval::Decade},
    };
    for (const auto& [text, interval] : names) {
        if (name == text) {
            return interval;
        }
    }
    return date::Interval::Invalid;
}

// ---- stored form ----

void Report::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    // The base class has already handled the memento here. Legacy names are updated on VALIDATE
    // and not on RESTORE, as the renaming needs the class id, columns and maps together.
    switch (memento.GetOperation()) {
    case serialization::Memento::STORE:
        StoreGroupIntervals(memento);
        break;
    case serialization::Memento::RESTORE:
        RestoreGroupIntervals(memento);
        break;
    case serialization::Memento::RESET:
        m_groupIntervals.clear();
        break;
    case serialization::Memento::VALIDATE:
        UpdateLegacyNames();
        break;
    }
}

// Writes nested containers: one per entry, with the column name at index 0 and the list of values
// at index 1. RestoreGroupIntervals reads the same layout, so both have to change together.
void Report::StoreGroupIntervals(serialization::Memento& memento) const
{
    static const std::string id = "groupIntervals";
    // Sorting pointers avoids copying the lists and makes the stored order depend on the names
    // alone, not on the order in which the map is walked.
    std::vector<const GroupIntervalMap::value_type*> sorted;
    sorted.reserve(m_groupIntervals.size());
    for (const auto& entry : m_groupIntervals) {
        sorted.push_back(&entry);
    }
    // std::string compares its bytes as unsigned values, a proper prefix first.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    const auto storeContainer = [&memento](const std::string& fieldId, std::size_t count) {
        memento.StoreField(fieldId, serialization::SnapshotField::FT_CONTAINER, nullptr, count);
    };
    storeContainer(id, sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::string entryId = serialization::MakeSubfieldId(id, i);
        storeContainer(entryId, 2);
        memento.Set(serialization::MakeSubfieldId(entryId, 0), sorted[i]->first);
        const std::string listId = serialization::MakeSubfieldId(entryId, 1);
        const IntervalList& list = sorted[i]->second;
        storeContainer(listId, list.size());
        for (std::size_t j = 0; j < list.size(); ++j) {
            domain::StoreVariant(memento, serialization::MakeSubfieldId(listId, j), list[j]);
        }
    }
}

bool Report::RestoreGroupIntervals(const serialization::Memento& memento)
{
    static const std::string id = "groupIntervals";
    const auto count = memento.RestoreContainerSize(id);
    // Without the field the present intervals stay untouched; they are cleared only once a stored
    // container has been found.
    if (!count) {
        return false;
    }
    m_groupIntervals.clear();
    for (std::size_t i = 0; i < *count; ++i) {
        const std::string entryId = serialization::MakeSubfieldId(id, i);
        const auto entrySize = memento.RestoreContainerSize(entryId);
        if (!entrySize) {
            continue;
        }
        // More than two parts do not fit the layout and are an error. Fewer are accepted: a
        // missing name stays empty and a missing list gives an empty list.
        if (*entrySize > 2) {
            MW_THROW(serialization::Exception(serialization::ExceptionCode::InvalidFieldFormat));
        }
        std::string key;
        memento.RestoreField(serialization::MakeSubfieldId(entryId, 0), key);
        IntervalList list;
        const std::string listId = serialization::MakeSubfieldId(entryId, 1);
        if (const auto listSize = memento.RestoreContainerSize(listId)) {
            for (std::size_t j = 0; j < *listSize; ++j) {
                domain::Variant value;
                // A value that cannot be restored is left out and the later ones move up, so three
                // stored values with an unreadable second one give a list of two.
                if (domain::RestoreVariant(memento, serialization::MakeSubfieldId(listId, j), value)) {
                    list.push_back(std::move(value));
                }
            }
        }
        // Of two entries with one key the earlier stays.
        m_groupIntervals.emplace(std::move(key), std::move(list));
    }
    return true;
}

// Runs in a fixed order: the class id first, because the unit lookup below asks that class, then
// the legacy names, then the unit names, which are worked out from columns already renamed.
void Report::UpdateLegacyNames()
{
    if (classId() == GetLegacyRowClassId()) {
        classId.Set(domain::Task::GetStaticClassId());
    }

    const auto legacy = [](std::string name) {
        domain::UpdateLegacyPropertyName(name);
        return name;
    };
    const auto renameLists = [this](const auto& rename) {
        // Renames in place, so the order of columns, sorting and grouping is kept.
        for (auto* list : {&columns.GetMutable(), &sortBy.GetMutable(), &groupBy.GetMutable()}) {
            NotifyChange();
            for (std::string& name : *list) {
                name = rename(name);
            }
        }
    };
    const auto renameMaps = [this](const auto& rename) {
        NotifyChange();
        aggregates.Assign(RekeyMap(aggregates(), rename));
        NotifyChange();
        m_groupIntervals = RekeyMap(m_groupIntervals, rename);
        NotifyChange();
        sortOrders.Assign(RekeyMap(sortOrders(), rename));
        NotifyChange();
        // Here the values are column names as well as the keys, so RekeyMap, which renames keys
        // alone, is not enough.
        WeightColumnMap weights;
        for (const auto& [key, value] : aggregateWeightColumns()) {
            weights.emplace(rename(key), rename(value));
        }
        aggregateWeightColumns.Assign(weights);
    };
    renameLists(legacy);
    renameMaps(legacy);

    // Columns whose row class shows them with a unit are stored under the unit name.
    std::set<std::string> unitColumns;
    const bool known = serialization::ObjectFactory::Instance().IsRegistered(classId());
    // An unregistered row class has no properties to ask for, so the loop runs over an empty list
    // and no column changes to a unit name.
    for (const std::string& column : known ? columns() : ColumnList()) {
        const std::string unitName = domain::MakeUnitPropertyName(column);
        // A column counts as a unit column if the row class has a property under its unit name.
        if (serialization::StateObject::GetPropertyInfo(classId(), unitName, nullptr)) {
            unitColumns.insert(column);
        }
    }
    const auto toUnit = [&unitColumns](const std::string& name) {
        // The set was filled before the renaming starts and stays fixed, so lists and maps are
        // changed by the same rule even after `columns` itself has new names. Other names pass
        // through unchanged.
        return unitColumns.count(name) != 0 ? domain::MakeUnitPropertyName(name) : name;
    };
    renameLists(toUnit);
    renameMaps(toUnit);
}

}  // namespace mw::presentation
