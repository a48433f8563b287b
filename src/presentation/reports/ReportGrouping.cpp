// A report run: the order of its steps, grouping, empty time groups, cross tabulation and
// the aggregate functions.

#include <algorithm>
#include <deque>
#include <set>
#include <unordered_set>

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "presentation/Exception.h"
#include "presentation/reports/Report.h"
#include "presentation/views/Settings.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::presentation {

namespace {

const domain::Variant kEmpty;

bool IsEmpty(const domain::Variant& value)
{
    return std::holds_alternative<std::monostate>(value);
}

/// A date or duration cell of an object that has none (the invalid value).
bool IsInvalidTime(const domain::Variant& value)
{
    if (const auto* date = std::get_if<date::Date>(&value)) {
        return !date->IsValid();
    }
    if (const auto* duration = std::get_if<date::TimeDuration>(&value)) {
        return !duration->IsValid();
    }
    return false;
}

bool IsZero(double value)
{
    return utils::AreEqual(value, 0.0, 1e-9, 1e-9);
}

/// Folds one incoming value into an accumulated one under one aggregate function.
/// `m_count` counts the non-empty values folded so far, the current one included.
class Apply {
public:
    Apply(Report::Function f, int count, std::optional<double> weightA, std::optional<double> weightB)
        : m_f(f), m_count(count), m_weightA(weightA), m_weightB(weightB)
    {
        ASSERT((m_weightA && m_weightB) || (!m_weightA && !m_weightB));
    }

    domain::Variant operator()(const domain::Variant& a, const domain::Variant& i) const
    {
        if (IsEmpty(a)) {
            if (IsEmpty(i)) {
                return {};
            }
            return m_f == Report::COUNT ? domain::Variant(1.0) : i;
        }
        if (IsEmpty(i)) {
            return a;
        }
        if (const auto* number = std::get_if<double>(&a)) {
            if (const auto* incoming = std::get_if<double>(&i)) {
                return Numbers(*number, *incoming);
            }
            ASSERT(m_f == Report::COUNT);
            return *number + 1.0;
        }
        if (a.index() == i.index()) {
            if (const auto* date = std::get_if<date::Date>(&a)) {
                return Dates(*date, std::get<date::Date>(i));
            }
            if (const auto* duration = std::get_if<date::TimeDuration>(&a)) {
                return Durations(*duration, std::get<date::TimeDuration>(i));
            }
            if (const auto* quantity = std::get_if<domain::Quantity>(&a)) {
                return Quantities(*quantity, std::get<domain::Quantity>(i));
            }
            // Values without arithmetic stay only while they are common to the rows.
            return Report::AreEqual(a, i) ? a : domain::Variant();
        }
        return {};
    }

private:
    domain::Variant Numbers(double a, double b) const
    {
        switch (m_f) {
        case Report::SUM:
            return a + b;
        case Report::AVERAGE:
            if (!m_weightA) {
                return a + (b - a) / m_count;
            }
            if (IsZero(*m_weightA) && IsZero(*m_weightB)) {
                return 0.0;
            }
            if (IsZero(*m_weightA)) {
                return b;
            }
            if (IsZero(*m_weightB)) {
                return a;
            }
            return (a * (*m_weightA - *m_weightB) + b * *m_weightB) / *m_weightA;
        case Report::MINIMUM:
            return b < a ? b : a;
        case Report::MAXIMUM:
            return b > a ? b : a;
        case Report::COUNT:
            return a + 1.0;
        case Report::NONE:
            break;
        }
        return {};
    }

    domain::Variant Dates(const date::Date& a, const date::Date& b) const
    {
        switch (m_f) {
        case Report::MINIMUM:
            return b < a ? b : a;
        case Report::MAXIMUM:
            return a < b ? b : a;
        case Report::AVERAGE:
            return a + (b - a) / static_cast<double>(m_count);
        default:
            return {};
        }
    }

    domain::Variant Durations(const date::TimeDuration& a, const date::TimeDuration& b) const
    {
        switch (m_f) {
        case Report::SUM:
            return a + b;
        case Report::AVERAGE:
            return a + (b - a) / static_cast<double>(m_count);
        case Report::MINIMUM:
            return b < a ? b : a;
        case Report::MAXIMUM:
            return a < b ? b : a;
        default:
            return {};
        }
    }

    /// Quantities combine where their units agree: one unit text adds as plain amounts
    /// (quantities of many materials in m3 make one sum in m3), and another unit converts
    /// for one material. Where the units do not reconcile the aggregate is left empty.
    domain::Variant Quantities(const domain::Quantity& a, const domain::Quantity& b) const
    {
        const std::optional<double> amount = AmountIn(a, b);
        if (!amount) {
            return {};
        }
        const double x = a.GetValue();
        const double y = *amount;
        const auto make = [&a, &b](double value) {
            // A sum over several materials measures none of them.
            const domain::Material* material = a.GetMaterial() == b.GetMaterial() ? a.GetMaterial() : nullptr;
            return domain::Quantity(value, material, a.GetUnit());
        };
        switch (m_f) {
        case Report::SUM:
            return make(x + y);
        case Report::AVERAGE:
            if (!m_weightA) {
                return make(x + (y - x) / m_count);
            }
            if (IsZero(*m_weightA) && IsZero(*m_weightB)) {
                return domain::Quantity();
            }
            if (IsZero(*m_weightA)) {
                return b;
            }
            if (IsZero(*m_weightB)) {
                return a;
            }
            return make((x * (*m_weightA - *m_weightB) + y * *m_weightB) / *m_weightA);
        case Report::MINIMUM:
            return y < x ? b : a;
        case Report::MAXIMUM:
            return x < y ? b : a;
        default:
            return {};
        }
    }

    /// `b`'s amount in `a`'s unit: as it is under the same unit text, converted when both
    /// measure one material (or none); nothing when the two do not reconcile.
    static std::optional<double> AmountIn(const domain::Quantity& a, const domain::Quantity& b)
    {
        if (a.GetUnit() == b.GetUnit()) {
            return b.GetValue();
        }
        if (a.GetMaterial() != b.GetMaterial()) {
            return std::nullopt;
        }
        const domain::Quantity converted = b.ConvertTo(a.GetUnit(), a.GetMaterial());
        return converted.IsValid() ? std::optional<double>(converted.GetValue()) : std::nullopt;
    }

    Report::Function m_f;
    int m_count;
    std::optional<double> m_weightA;
    std::optional<double> m_weightB;
};

/// What a fold remembers beside the value: how many non-empty values went in, and
/// whether two of them already failed to combine (the result then stays empty).
struct FoldState {
    int count = 0;
    bool conflict = false;
    /// The total weight of the values folded into a weighted average so far.
    double weight = 0.0;
};

/// A quantity without value, such as the quantity of a task that has none.
bool IsInvalidQuantity(const domain::Variant& value)
{
    const auto* quantity = std::get_if<domain::Quantity>(&value);
    return quantity != nullptr && !quantity->IsValid();
}

/// A quantity that measures no material: the quantity, or the production rate, of a task
/// without material (of the null material), which has no unit to add up with the others.
bool IsQuantityOfNothing(const domain::Variant& value)
{
    const auto* quantity = std::get_if<domain::Quantity>(&value);
    if (quantity == nullptr) {
        return false;
    }
    const domain::Material* material = quantity->GetMaterial();
    return material != nullptr ? material->IsInvisible() : quantity->GetUnit().empty();
}

/// Folds `incoming` into `value`. Empty values are skipped entirely, so they do not count
/// towards an average; neither do invalid dates and durations, which have no arithmetic,
/// nor quantities without value, which would make every sum over them invalid. A quantity
/// of no material is left out beside quantities that have a unit, as the tasks without
/// material are in a sum or an average of quantities. A weighted average totals the weights
/// of the values it takes in, so that a value left out weighs nothing.
void Fold(domain::Variant& value, FoldState& state, const domain::Variant& incoming, Report::Function f,
          std::optional<double> weight = std::nullopt)
{
    if (IsEmpty(incoming) || IsInvalidQuantity(incoming) || (f == Report::AVERAGE && IsInvalidTime(incoming))) {
        return;
    }
    if (f != Report::COUNT && std::holds_alternative<domain::Quantity>(value) && !state.conflict) {
        const bool nothingIn = IsQuantityOfNothing(incoming);
        const bool nothingSoFar = IsQuantityOfNothing(value);
        if (nothingIn && !nothingSoFar) {
            return;
        }
        if (!nothingIn && nothingSoFar) {
            // The first quantity with a unit starts the aggregate afresh.
            value = domain::Variant();
            state.count = 0;
            state.weight = 0.0;
        }
    }
    std::optional<double> total;
    if (weight) {
        state.weight += *weight;
        total = state.weight;
    }
    const Apply apply(f, state.count + 1, total, weight);
    ++state.count;
    if (state.conflict) {
        return;
    }
    const bool hadValue = !IsEmpty(value);
    value = apply(value, incoming);
    if (hadValue && IsEmpty(value)) {
        state.conflict = true;
    }
}

/// Folds rows into the rows that accumulate them, column by column: a column with an
/// aggregate by its function, any other keeps the value its rows have in common.
class RowFolder {
public:
    struct Accumulator {
        int rows = 0;
        std::vector<FoldState> states;
    };

    explicit RowFolder(const Report& report) : m_report(report), m_names(report.columns())
    {
        const std::size_t width = m_names.size();
        m_functions.resize(width);
        m_weighted.resize(width, false);
        m_rowWeights.resize(width);
        for (std::size_t c = 0; c < width; ++c) {
            const auto found = report.aggregates().find(m_names[c]);
            if (found != report.aggregates().end()) {
                m_functions[c] = found->second;
                m_weighted[c] = report.aggregateWeightColumns().count(m_names[c]) != 0;
            }
        }
    }

    std::size_t GetWidth() const { return m_names.size(); }
    Accumulator MakeAccumulator() const
    {
        Accumulator accumulator;
        accumulator.states.resize(GetWidth());
        return accumulator;
    }
    /// Reads the weights of the row about to be folded, once for all its accumulating rows.
    void BeginRow(const Report::Row& row)
    {
        for (std::size_t c = 0; c < GetWidth(); ++c) {
            m_rowWeights[c] = m_weighted[c] ? m_report.GetWeight(row, m_names[c]) : std::nullopt;
        }
    }
    /// Folds the row of the last BeginRow into `accumulating`.
    void Add(Report::Row& accumulating, Accumulator& accumulator, const Report::Row& row) const
    {
        ++accumulator.rows;
        for (std::size_t c = 0; c < GetWidth(); ++c) {
            const domain::Variant& incoming = c < row.values.size() ? row.values[c] : kEmpty;
            domain::Variant& value = accumulating.values[c];
            if (m_functions[c]) {
                Fold(value, accumulator.states[c], incoming, *m_functions[c], m_rowWeights[c]);
            } else if (accumulator.rows == 1) {
                value = incoming;
            } else if (!Report::AreEqual(value, incoming)) {
                value = domain::Variant();
            }
        }
    }

private:
    const Report& m_report;
    const Report::ColumnList& m_names;
    std::vector<std::optional<Report::Function>> m_functions;
    std::vector<bool> m_weighted;
    std::vector<std::optional<double>> m_rowWeights;
};

/// The grand totals of a report without groups: every row of the tree folded into the root.
void AddGrandTotals(const Report& report, Report::Row& root)
{
    RowFolder folder(report);
    root.values.assign(folder.GetWidth(), domain::Variant());
    RowFolder::Accumulator accumulator = folder.MakeAccumulator();
    std::vector<const Report::Row*> pending(root.children.rbegin(), root.children.rend());
    while (!pending.empty()) {
        const Report::Row* row = pending.back();
        pending.pop_back();
        folder.BeginRow(*row);
        folder.Add(root, accumulator, *row);
        pending.insert(pending.end(), row->children.rbegin(), row->children.rend());
    }
    root.aggregated = true;
}

}  // namespace

std::unique_ptr<Report::Row> Report::MakeRows(std::optional<int> shownDecimals) const
{
    if (crosstab()) {
        CheckCrosstab();
    }
    m_shownDecimals = shownDecimals;
    m_columnIndexes.clear();
    m_columnKeys.clear();
    const ColumnList& names = columns();
    m_columnKeys.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        m_columnIndexes[names[i]] = i;
        m_columnKeys.emplace_back(names[i]);
    }
    const date::Interval interval = GetTimeInterval();
    auto root = std::make_unique<Row>();
    // The walk reads the project only; BuildRows takes objects as the tree hands them out.
    BuildRows(const_cast<domain::Project&>(GetProject()), interval, root.get());
    if (!groupBy().empty()) {
        GroupRowMap groups;
        GroupRows(*root, &groups);
        MakeEmptyGroups(interval, &groups);
        root = crosstab() ? GroupCrosstab(groups) : Aggregate(groups);
    } else if (grandTotals() && !crosstab()) {
        AddGrandTotals(*this, *root);
    }
    if (!crosstab()) {
        SortRows(*root);
    }
    return root;
}

date::Interval Report::GetTimeInterval() const
{
    static const std::string suffix = "startTime";
    // Of several candidates the first in byte order, so that a run does not depend on the
    // hash order of the map.
    const GroupIntervalMap::value_type* chosen = nullptr;
    for (const auto& entry : m_groupIntervals) {
        const std::string& name = entry.first;
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            (chosen == nullptr || name < chosen->first)) {
            chosen = &entry;
        }
    }
    if (chosen == nullptr) {
        return date::Interval::Invalid;
    }
    const std::string prefix = chosen->first.substr(0, chosen->first.size() - suffix.size());
    m_startTimeColumn = prefix + "startTime";
    m_finishTimeColumn = prefix + "finishTime";
    m_calendarColumn = prefix + "calendar";
    const IntervalList& list = chosen->second;
    if (list.size() == 1) {
        if (const auto* text = std::get_if<std::string>(&list.front())) {
            return GetIntervalFromName(*text);
        }
    }
    return date::Interval::Invalid;
}

void Report::GroupRows(Row& row, GroupRowMap* groups) const
{
    GroupKey key = MakeGroupKey(row);
    if (!key.empty()) {
        (*groups)[std::move(key)].push_back(&row);
    }
    for (Row* child : row.children) {
        GroupRows(*child, groups);
    }
}

void Report::MakeEmptyGroups(date::Interval interval, GroupRowMap* groups) const
{
    const domain::Project& project = GetProject();
    const Settings* settings = nullptr;
    for (const domain::Object* child : project.children()) {
        if ((settings = dynamic_cast<const Settings*>(child)) != nullptr) {
            break;
        }
    }
    ASSERT(settings);
    if (interval == date::Interval::Invalid) {
        return;
    }
    const date::Date start = project.startTime();
    const date::Date finish = project.GetFinishTime();
    if (!start.IsValid() || !finish.IsValid()) {
        return;
    }
    // The level of the interval column in the keys: the keys hold one value per group
    // column that is a report column.
    std::size_t level = 0;
    bool found = false;
    for (const std::string& name : groupBy()) {
        if (m_columnIndexes.count(name) == 0) {
            continue;
        }
        if (name == m_startTimeColumn) {
            found = true;
            break;
        }
        ++level;
    }
    if (!found) {
        return;
    }
    std::vector<date::Date> edges = MakeTimeBuckets(project.firstDayOfWeek(), start, finish, interval);
    if (edges.empty()) {
        return;
    }
    edges.pop_back();

    // Empty buckets join the data at the interval column's own level: at the top, or under
    // every group above it.
    std::set<GroupKey, GroupKeyLess> prefixes;
    if (level == 0) {
        prefixes.insert(GroupKey());
    } else {
        for (const auto& [key, rows] : *groups) {
            if (key.size() > level) {
                prefixes.emplace(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(level));
            }
        }
    }
    for (const GroupKey& prefix : prefixes) {
        for (const date::Date& edge : edges) {
            GroupKey key = prefix;
            key.emplace_back(edge);
            groups->try_emplace(std::move(key));
        }
    }
}

std::optional<double> Report::GetWeight(const Row& row, const std::string& column) const
{
    const auto entry = aggregateWeightColumns().find(column);
    if (entry == aggregateWeightColumns().end()) {
        return std::nullopt;
    }
    const std::string& weightColumn = entry->second;
    const auto position = m_columnIndexes.find(weightColumn);
    const auto averaged = m_columnIndexes.find(column);
    if (weightColumn == column || position == m_columnIndexes.end() || position->second >= row.values.size() ||
        (averaged != m_columnIndexes.end() && averaged->second < position->second)) {
        MW_THROW(Exception(ExceptionCode::INVALID_WEIGHT_COLUMN));
    }
    const domain::Variant& value = row.values[position->second];
    // A row without a weight, such as a summary task without quantity, weighs nothing.
    if (IsEmpty(value)) {
        return 0.0;
    }
    if (const auto* number = std::get_if<double>(&value)) {
        return *number;
    }
    if (const auto* quantity = std::get_if<domain::Quantity>(&value)) {
        return quantity->IsValid() ? quantity->GetValue() : 0.0;
    }
    MW_THROW(Exception(ExceptionCode::INVALID_WEIGHT_COLUMN));
}

std::unique_ptr<Report::Row> Report::Aggregate(const GroupRowMap& groups) const
{
    RowFolder folder(*this);
    const std::size_t width = folder.GetWidth();
    // Key level k sets the k-th group column that is a report column.
    std::vector<std::size_t> levelColumns;
    for (const std::string& name : groupBy()) {
        const auto position = m_columnIndexes.find(name);
        if (position != m_columnIndexes.end()) {
            levelColumns.push_back(position->second);
        }
    }

    using Accumulator = RowFolder::Accumulator;
    auto root = std::make_unique<Row>();
    root->values.resize(width);
    root->aggregated = true;
    // Accumulators live beside their rows; a deque keeps their addresses.
    std::deque<Accumulator> accumulators;
    accumulators.push_back(folder.MakeAccumulator());
    std::unordered_map<const Row*, Accumulator*> accumulatorOf{{root.get(), &accumulators.front()}};
    std::vector<std::pair<GroupKey, Row*>> groupRows;
    std::unordered_set<Row*> formerParents;
    // Moved rows leave their former parents also when a fold throws, so that each row has
    // one owner while the trees are deleted.
    struct Detach {
        std::unordered_set<Row*>& parents;
        ~Detach()
        {
            for (Row* former : parents) {
                std::erase_if(former->children, [former](const Row* child) { return child->parent != former; });
            }
        }
    };
    std::vector<std::pair<Row*, Accumulator*>> chain;
    std::vector<Row*> levels;
    const GroupKey* previousKey = nullptr;
    {
        const Detach detach{formerParents};
        for (const auto& [key, rows] : groups) {
            // Keys come in order, so the rows of a prefix are those of the previous key as far
            // as the two keys agree.
            std::size_t common = 0;
            if (previousKey != nullptr) {
                while (common < key.size() && common < previousKey->size() &&
                       GroupKeyLess::Compare(key[common], (*previousKey)[common]) == 0) {
                    ++common;
                }
            }
            levels.resize(common);
            for (std::size_t k = common; k < key.size(); ++k) {
                auto* groupRow = new Row(k == 0 ? root.get() : levels[k - 1]);
                groupRow->values.resize(width);
                groupRow->aggregated = true;
                accumulators.push_back(folder.MakeAccumulator());
                accumulatorOf.emplace(groupRow, &accumulators.back());
                groupRows.emplace_back(GroupKey(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(k + 1)),
                                       groupRow);
                levels.push_back(groupRow);
            }
            previousKey = &key;
            Row* groupRow = levels.empty() ? root.get() : levels.back();
            chain.clear();
            for (Row* up = groupRow; up != nullptr; up = up->parent) {
                chain.emplace_back(up, accumulatorOf.at(up));
            }
            for (Row* row : rows) {
                if (!onlySummaries() && row->parent != groupRow) {
                    // Detached from the old tree in one pass when the block ends: one search per row would
                    // make large reports quadratic.
                    if (row->parent != nullptr) {
                        formerParents.insert(row->parent);
                    }
                    row->parent = groupRow;
                    groupRow->children.push_back(row);
                }
                folder.BeginRow(*row);
                for (const auto& [accumulating, accumulator] : chain) {
                    folder.Add(*accumulating, *accumulator, *row);
                }
            }
        }
    }
    for (const auto& [prefix, groupRow] : groupRows) {
        for (std::size_t k = 0; k < prefix.size() && k < levelColumns.size(); ++k) {
            groupRow->values[levelColumns[k]] = prefix[k];
        }
    }
    // The grand total is no group: a group value common to all rows would name it.
    for (const std::size_t column : levelColumns) {
        root->values[column] = domain::Variant();
    }
    if (!useHierarchy()) {
        root->MergeEqualChild();
    }
    return root;
}

std::unique_ptr<Report::Row> Report::GroupCrosstab(const GroupRowMap& groups) const
{
    const auto itAggregate = aggregates().find(columns().at(2));
    ASSERT(itAggregate != aggregates().end());
    const Function f = itAggregate->second;

    std::vector<domain::Variant> rowValues;
    std::vector<domain::Variant> columnValues;
    for (const auto& v : groups) {
        ASSERT(!v.first.empty());
        rowValues.push_back(v.first.at(0));
        if (v.first.size() >= 2) {
            columnValues.push_back(v.first.at(1));
        }
    }
    const Less less;
    for (auto* values : {&rowValues, &columnValues}) {
        std::stable_sort(values->begin(), values->end(), less);
        values->erase(std::unique(values->begin(), values->end(), AreEqual), values->end());
    }
    const std::size_t k = rowValues.size();
    const std::size_t m = columnValues.size();

    auto root = std::make_unique<Row>();
    std::vector<FoldState> cellStates(k * m);
    std::vector<domain::Variant> rowTotals(k);
    std::vector<FoldState> rowTotalStates(k);
    std::vector<domain::Variant> columnTotals(m);
    std::vector<FoldState> columnTotalStates(m);
    const std::size_t valueColumn = m_columnIndexes.at(columns()[2]);

    for (const auto& v : groups) {
        if (v.first.size() != 2) {
            continue;
        }
        const auto rowIndex = static_cast<std::size_t>(
            std::lower_bound(rowValues.begin(), rowValues.end(), v.first.at(0), less) - rowValues.begin());
        ASSERT(rowIndex < k);
        ASSERT(rowValues[rowIndex] == v.first.at(0));
        const auto columnIndex = static_cast<std::size_t>(
            std::lower_bound(columnValues.begin(), columnValues.end(), v.first.at(1), less) - columnValues.begin());
        ASSERT(columnIndex < m);
        ASSERT(columnValues[columnIndex] == v.first.at(1));
        for (const Row* row : v.second) {
            const domain::Variant incoming =
                valueColumn < row->values.size() ? row->values[valueColumn] : domain::Variant();
            domain::Variant cell;
            if (rowIndex < root->children.size() && columnIndex + 1 < root->children[rowIndex]->values.size()) {
                cell = root->children[rowIndex]->values[columnIndex + 1];
            }
            Fold(cell, cellStates[rowIndex * m + columnIndex], incoming, f);
            root->SetCell(rowIndex, columnIndex + 1, cell);
            if (grandTotals()) {
                Fold(rowTotals[rowIndex], rowTotalStates[rowIndex], incoming, f);
                Fold(columnTotals[columnIndex], columnTotalStates[columnIndex], incoming, f);
            }
        }
    }
    for (std::size_t i = 0; i < k; ++i) {
        root->SetCell(i, 0, rowValues[i]);
        if (grandTotals()) {
            root->SetCell(i, m + 1, rowTotals[i]);
        }
    }
    root->values.resize(m + 1 + (grandTotals() ? 1 : 0));
    for (std::size_t j = 0; j < m; ++j) {
        root->values[j + 1] = columnValues[j];
        if (grandTotals()) {
            root->SetCell(k, j + 1, columnTotals[j]);
        }
    }
    return root;
}

}  // namespace mw::presentation
