#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/describe/enum.hpp>

#include "date/Date.h"
#include "domain/core/Object.h"
#include "domain/core/Variant.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

/// A report definition: the class of the objects that become rows, the columns (property
/// names, dotted paths allowed), sorting, grouping with bucket intervals, aggregate
/// functions with weight columns, cross tabulation and display options. It holds no rows:
/// MakeRows computes them on demand. Owns one plain view-settings child, which carries
/// the report's filter.
class Report : public domain::Object {
public:
    enum Function { NONE = 0, SUM = 1, AVERAGE = 2, MINIMUM = 3, MAXIMUM = 4, COUNT = 5 };
    BOOST_DESCRIBE_NESTED_ENUM(Function, NONE, SUM, AVERAGE, MINIMUM, MAXIMUM, COUNT)
    enum SortOrder { ASCENDING = 0, DESCENDING = 1 };
    BOOST_DESCRIBE_NESTED_ENUM(SortOrder, ASCENDING, DESCENDING)

    using ColumnList = std::vector<std::string>;
    using IntervalList = std::vector<domain::Variant>;
    using AggregateMap = std::unordered_map<std::string, Function>;
    using GroupIntervalMap = std::unordered_map<std::string, IntervalList>;
    using SortOrderMap = std::unordered_map<std::string, SortOrder>;
    using WeightColumnMap = std::unordered_map<std::string, std::string>;

    /// One displayed line: one cell per column (fewer when made cell by cell; a missing
    /// cell reads as empty) and the owned child rows in display order.
    struct Row {
        /// An empty row appended to `parent`'s children (none when null).
        explicit Row(Row* parent = nullptr);
        Row(const Row&) = delete;
        Row& operator=(const Row&) = delete;
        /// Deletes the whole subtree.
        ~Row();

        /// Leaves the old parent and joins the end of the new one's children.
        void SetParent(Row* newParent);
        /// Stable sort of the children on one cell, then the same in every child.
        void Sort(std::size_t column, bool ascending);
        /// Stores `value` at child `row`, cell `column`, adding rows and cells as needed.
        void SetCell(std::size_t row, std::size_t column, const domain::Variant& value);
        /// A non-root row whose only child has the same cells takes over the child's
        /// children; then the same down the tree.
        void MergeEqualChild();

        /// Not owning; null for a root.
        Row* parent = nullptr;
        std::vector<domain::Variant> values;
        /// Owned.
        std::vector<Row*> children;
        /// A group row or the root of totals: its cells hold aggregates (a count, say) and
        /// not the values of one object.
        bool aggregated = false;
        /// The object whose values the row holds; null for group rows and the root. Not owning.
        const domain::Object* object = nullptr;
    };

    /// Lower and upper bound of the bucket of a value, or no bucket.
    using OptionalVariantPair = std::optional<std::pair<domain::Variant, domain::Variant>>;
    using GroupKey = std::vector<domain::Variant>;

    /// The key order of grouping: element by element, alternatives by position, values
    /// within one (objects by identity, quantities by unit text and amount); a proper prefix
    /// first. Never throws.
    struct GroupKeyLess {
        bool operator()(const GroupKey& a, const GroupKey& b) const;
        /// Three-way comparison of two elements: negative, zero or positive.
        static int Compare(const domain::Variant& a, const domain::Variant& b);
    };
    /// Group key to the rows of the group, in the order in which they were added.
    using GroupRowMap = std::map<GroupKey, std::vector<Row*>, GroupKeyLess>;

    /// The report's order of cell values: alternatives by position, objects by name (null
    /// first), every other value as the group keys order it.
    struct Less {
        bool operator()(const domain::Variant& a, const domain::Variant& b) const;
    };
    /// Same alternative and equal contents (numbers by ==, objects by identity).
    static bool AreEqual(const domain::Variant& a, const domain::Variant& b);

    /// Factory constructor, for loading: nil row class, every option off, no view settings.
    Report(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A new task report under `parent` that uses the hierarchy and shows only summaries;
    /// its view settings are made when it is announced.
    explicit Report(domain::Object& parent);
    /// Every stored value of `other` and a clone of its view settings, under `other`'s
    /// parent.
    Report(const Report& other);
    Report& operator=(const Report&) = delete;
    ~Report() override;

    MW_OBJECT_CLASS(Report, domain::Object, "mw::presentation::Report", "9d811322-9cdf-4d58-a973-a801a6d086a7", 1)

    void CheckObject() const override;
    /// Creates the view settings when there are none.
    void Initialize() override;
    /// Maps in byte order of their keys; on validation brings legacy row classes and
    /// column names up to date.
    void ManageState(serialization::Memento& memento) override;
    /// The current view settings cannot leave the report.
    bool CanRemoveChild(ObjectList::iterator position) const override;

    // Per-column settings. Each setter records a change, also when nothing changes.
    void SetSortOrder(const std::string& column, SortOrder order);
    void SetGroupInterval(const std::string& column, const IntervalList& intervals);
    void SetAggregate(const std::string& column, Function function);
    void SetAggregateWeightColumn(const std::string& column, const std::string& weightColumn);
    /// ASCENDING when the column has no entry.
    SortOrder GetSortOrder(const std::string& column) const;
    /// NONE when the column has no entry.
    Function GetAggregate(const std::string& column) const;
    /// Empty when the column has no entry.
    std::string GetAggregateWeightColumn(const std::string& column) const;
    /// Empty when the column has no entry.
    IntervalList GetGroupInterval(const std::string& column) const;
    /// Empties the columns through their property, so every per-column setting goes too.
    void ClearColumns();

    /// "HOUR" ... "DECADE" to their interval, exact case; Invalid for any other text.
    static date::Interval GetIntervalFromName(const std::string& name);

    // Row building. MakeRows is the one entry of a run; it rewrites the working members,
    // so two runs on one report must not overlap. The caller owns the tree.
    /// `shownDecimals`: the decimals the caller shows numbers and quantities with, so that
    /// values shown alike group together; none groups on the exact values.
    std::unique_ptr<Row> MakeRows(std::optional<int> shownDecimals = std::nullopt) const;

    /// Throws INVALID_CROSSTAB unless there are three columns, two group columns and an
    /// aggregate for the third column.
    void CheckCrosstab() const;
    /// Whether `object` makes rows: of the report's class, visible and passing its filter.
    bool ListsObject(const domain::Object& object) const;
    /// Rows for `object` and its descendants under `parent`, with the columns of the run
    /// that MakeRows starts; time-split by `interval` when it is valid.
    void BuildRows(domain::Object& object, date::Interval interval, Row* parent) const;
    /// Bucket edges from the boundary at or before `start` to the one at or after `finish`.
    static std::vector<date::Date> MakeTimeBuckets(date::WeekDay firstDayOfWeek, const date::Date& start,
                                                   const date::Date& finish, const date::Interval& interval);
    /// The bucket of a value in the column's groupIntervals entry; without one, the value
    /// itself, a number or quantity rounded as the run's shown decimals show it.
    OptionalVariantPair FindBucket(const std::string& column, const domain::Variant& value) const;
    /// The lower bounds of the row's buckets in the group columns; empty when a cell has
    /// no bucket.
    GroupKey MakeGroupKey(const Row& row) const;
    void SortRows(Row& root) const;
    /// The interval of a time-split report (Invalid when none); sets the time columns.
    date::Interval GetTimeInterval() const;
    void GroupRows(Row& row, GroupRowMap* groups) const;
    /// Groups without members for the time buckets of the project span.
    void MakeEmptyGroups(date::Interval interval, GroupRowMap* groups) const;
    std::unique_ptr<Row> GroupCrosstab(const GroupRowMap& groups) const;
    /// Group rows with aggregated cells; moves the member rows into the new tree unless
    /// only summaries are shown.
    std::unique_ptr<Row> Aggregate(const GroupRowMap& groups) const;
    /// The row's weight for an average of `column` (zero for an empty cell); throws
    /// INVALID_WEIGHT_COLUMN for a weight column that is the column itself, no report column,
    /// a column after it or not numeric in the row.
    std::optional<double> GetWeight(const Row& row, const std::string& column) const;

    /// The time columns a time-split run reads (empty before the first such run).
    const std::string& GetStartTimeColumn() const noexcept { return m_startTimeColumn; }
    const std::string& GetFinishTimeColumn() const noexcept { return m_finishTimeColumn; }
    const std::string& GetCalendarColumn() const noexcept { return m_calendarColumn; }

protected:
    /// Guards the view settings against being destroyed alone.
    void RestoreSubjects() override;

private:
    void SetColumns(const ColumnList& newColumns);
    void SetSortBy(const ColumnList& newSortBy);
    void SetGroupBy(const ColumnList& newGroupBy);
    void SetViewSettings(ViewSettings* newViewSettings);
    Filter* GetFilter() const;
    void SetFilter(Filter* newFilter);
    GroupIntervalMap GetGroupIntervals() const { return m_groupIntervals; }

    void StoreGroupIntervals(serialization::Memento& memento) const;
    bool RestoreGroupIntervals(const serialization::Memento& memento);
    void UpdateLegacyNames();
    void SplitByTime(domain::Object& object, date::Interval interval, Row* parent) const;

    template <auto F>
    using Setter = serialization::CustomSet<decltype(F), F>;
    template <auto F>
    using Getter = serialization::CustomGet<decltype(F), F>;
    using DefaultGet = serialization::DefaultGet;

    /// Bucket definitions per group column; stored by the report itself (quantities keep
    /// only their number).
    GroupIntervalMap m_groupIntervals;

    // Working members of a run: neither stored nor copied.
    mutable std::unordered_map<std::string, std::size_t> m_columnIndexes;
    /// The columns' names as keys: each is looked up on every listed object.
    mutable std::vector<serialization::PropertyKey> m_columnKeys;
    mutable std::string m_startTimeColumn;
    mutable std::string m_finishTimeColumn;
    mutable std::string m_calendarColumn;
    mutable std::optional<int> m_shownDecimals;

public:
    // Properties, in registration order.
    domain::ValueProperty<serialization::ClassIdType, "classId"> classId;
    domain::ValueProperty<ColumnList, "columns", DefaultGet, Setter<&Report::SetColumns>> columns{this};
    domain::ValueProperty<bool, "useHierarchy"> useHierarchy;
    domain::ProxyProperty<Filter*, "filter", Getter<&Report::GetFilter>, Setter<&Report::SetFilter>> filter{this};
    domain::ValueProperty<ColumnList, "sortBy", DefaultGet, Setter<&Report::SetSortBy>> sortBy{this};
    domain::ValueProperty<ColumnList, "groupBy", DefaultGet, Setter<&Report::SetGroupBy>> groupBy{this};
    domain::ReadValueProperty<AggregateMap, "aggregates"> aggregates{this};
    domain::ValueProperty<bool, "onlySummaries"> onlySummaries;
    domain::ValueProperty<ViewSettings*, "viewSettings", DefaultGet, Setter<&Report::SetViewSettings>> viewSettings{
        this};
    domain::ValueProperty<bool, "crosstab"> crosstab{this, false};
    domain::ReadProxyProperty<GroupIntervalMap, "groupIntervals", Getter<&Report::GetGroupIntervals>> groupIntervals{
        this};
    domain::ReadValueProperty<SortOrderMap, "sortOrders"> sortOrders{this};
    domain::ReadValueProperty<WeightColumnMap, "aggregateWeightColumns"> aggregateWeightColumns{this};
    domain::ValueProperty<bool, "grandTotals"> grandTotals{this, false};
};

}  // namespace mw::presentation
