// Rows of a report run: building them from the object tree (split into time buckets in a
// time-split report), placing values into buckets, the value orders and sorting.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <typeinfo>

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "domain/scheduling/Calendar.h"
#include "presentation/Exception.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/reports/Report.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::presentation {

namespace {

// Marks a list of edges as open: FindNumericBucket stops reading the entry at this text and
// repeats the last step beyond the final edge.
const std::string kEllipsis = "...";

bool IsEllipsis(const domain::Variant& value)
{
    const auto* text = std::get_if<std::string>(&value);
    return text != nullptr && *text == kEllipsis;
}

/// Buckets of a value that is neither a number nor a quantity against a single entry.
struct BucketFinder {
    // Matters only where an interval is given by name; the overloads that take a duration count
    // their steps from zero and ignore it.
    date::WeekDay weekStart;

    Report::OptionalVariantPair operator()(const date::Date& value, const std::string& name) const
    {
        if (!value.IsValid()) {
            return std::nullopt;
        }
        const date::Interval interval = Report::GetIntervalFromName(name);
        if (interval == date::Interval::Invalid) {
            ASSERT(false);
        }
        // The upper limit comes from the same rounding call that MakeTimeBuckets uses to step from
        // one edge to the next, so a bucket found here spans one such step.
        return std::make_pair(domain::Variant(date::RoundDown(value, interval, weekStart)),
                              domain::Variant(date::RoundUp(value, interval, weekStart, false)));
    }

    // Buckets are counted from time zero of time_t, not from the first value in the report, so two
    // rows with the same step share the same limits. With a step of 3600 s, a date at 7500 s gives
    // k = 2 and the bucket 7200 to 10800.
    Report::OptionalVariantPair operator()(const date::Date& value, const date::TimeDuration& step) const
    {
        if (!value.IsValid()) {
            return std::nullopt;
        }
        const long long seconds = step.GetTotalSeconds();
        // The step is the divisor below, so a step of zero whole seconds leaves the value without
        // a bucket.
        if (seconds == 0) {
            return std::nullopt;
        }
        const auto k = static_cast<std::int32_t>(static_cast<long long>(value.ToTimeT()) / seconds);
        const date::Date lower(static_cast<std::time_t>(static_cast<long long>(k) * seconds));
        return std::make_pair(domain::Variant(lower), domain::Variant(lower + step));
    }

    // Same scheme as for dates, counted from a zero duration: 5400 s with a step of 3600 s gives k
    // = 1 and the bucket 3600 s to 7200 s.
    Report::OptionalVariantPair operator()(const date::TimeDuration& value, const date::TimeDuration& step) const
    {
        if (!value.IsValid()) {
            return std::nullopt;
        }
        const long long seconds = step.GetTotalSeconds();
        if (seconds == 0) {
            return std::nullopt;
        }
        const auto k = static_cast<std::int32_t>(value.GetTotalSeconds() / seconds);
        const date::TimeDuration lower = date::Seconds(static_cast<long long>(k) * seconds);
        return std::make_pair(domain::Variant(lower), domain::Variant(lower + step));
    }

    // std::visit needs a call that compiles for each pairing of value and entry types. The
    // overloads above win for the pairs they name because a non-template is preferred on an equal
    // match; the other pairs land here.
    template <class T, class U>
    Report::OptionalVariantPair operator()(const T&, const U&) const
    {
        ASSERT(false);
        return std::nullopt;
    }
};

// One number in the entry is a bucket width counted from 0; two or more are explicit edges. A
// bucket includes its lower limit and excludes its upper one. Both limits come back as plain
// doubles, so the unit and material of a quantity do not take part.
Report::OptionalVariantPair FindNumericBucket(double v, const Report::IntervalList& entry)
{
    std::vector<double> edges;
    bool open = false;
    for (const domain::Variant& value : entry) {
        if (IsEllipsis(value)) {
            // Anything listed after the ellipsis is ignored.
            open = true;
            break;
        }
        // std::get throws if an entry holds something other than a double, so an interval list for
        // numbers must contain numbers and the ellipsis only.
        edges.push_back(std::get<double>(value));
    }
    const auto bucket = [](double lower, double upper) {
        return std::make_pair(domain::Variant(lower), domain::Variant(upper));
    };
    if (edges.empty()) {
        return std::nullopt;
    }
    if (edges.size() == 1) {
        const double w = edges.front();
        // A width of practically zero cannot be divided by, so it gives no bucket.
        if (utils::AreEqual(w, 0.0, 1e-9, 1e-9)) {
            return std::nullopt;
        }
        // Rounding down rather than towards zero keeps negative values in the right bucket: with
        // width 5, -3 gives k = -1 and the bucket -5 to 0.
        const int k = utils::FloorToInt(v / w);
        return bucket(k * w, (k + 1) * w);
    }
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        // The binary search below needs rising edges, and the step of an open list must be above
        // zero. Writing the test as a negated "less" also turns away duplicates and NaN.
        if (!(edges[i] < edges[i + 1])) {
            return std::nullopt;
        }
    }
    // Finds the first edge greater than v, so a value equal to an edge belongs to the bucket that
    // starts there: with edges 0, 10, 20 the value 10 falls into 10 to 20.
    const auto above = std::upper_bound(edges.begin(), edges.end(), v);
    if (above == edges.begin()) {
        return std::nullopt;
    }
    if (above != edges.end()) {
        return bucket(*(above - 1), *above);
    }
    const double last = edges.back();
    // A closed list still takes values at or past its last edge, in one final bucket that reaches
    // up to the largest double. Values below the first edge were already refused.
    if (!open) {
        return bucket(last, std::numeric_limits<double>::max());
    }
    // An open list goes on with the distance between its last two edges. For 0, 10, 20, "..." and
    // v = 37 the step is 10 and k = 1, which gives 30 to 40. At least two edges exist here, as the
    // shorter lists returned earlier.
    const double step = last - edges[edges.size() - 2];
    const int k = utils::FloorToInt((v - last) / step);
    return bucket(last + k * step, last + (k + 1) * step);
}

// A property that holds anything but a date gives a default Date, so the caller has to test the
// result with IsValid, as SplitByTime does.
date::Date ReadDate(const domain::Object& object, const std::string& name)
{
    const domain::Variant value = domain::ToVariant(object.GetPropertyValue(name));
    const auto* held = std::get_if<date::Date>(&value);
    return held != nullptr ? *held : date::Date();
}

const domain::Calendar* ReadCalendar(const domain::Object& object, const std::string& name)
{
    const std::any value = object.GetPropertyValue(name);
    // any_cast matches the stored type exactly, so the property must hold a StateObject pointer;
    // the dynamic_cast then picks out calendars. In all other cases the result is null, which
    // SplitByTime takes as a sign to measure plain elapsed time.
    if (const auto* held = std::any_cast<serialization::StateObject*>(&value)) {
        return dynamic_cast<const domain::Calendar*>(*held);
    }
    return nullptr;
}

/// The object whose property a cell shows: a task of a real material is drawn and listed in its
/// material's colour, so its "color" cell is the material's; any other cell is the object's own.
const domain::Object& GetCellOwner(const domain::Object& object, const serialization::PropertyKey& key)
{
    if (key.GetName() != "color") {
        return object;
    }
    // An object that is not a task leaves both pointers null and so falls through to the object
    // itself.
    const auto* task = dynamic_cast<const domain::Task*>(&object);
    const domain::Material* material = task != nullptr ? task->GetMaterial() : nullptr;
    return material != nullptr && !material->IsInvisible() ? *material : object;
}

/// The object's value in a cell: as criteria compare it, but an unset number stays empty, as
/// the grids show it, where a criterion reads it as 0.
domain::Variant ReadCell(const domain::Object& object, const serialization::PropertyKey& key)
{
    const serialization::Property* property = GetCellOwner(object, key).FindProperty(key);
    if (property != nullptr) {
        const std::type_info& type = property->GetType();
        // The type is checked before the value is read, so that only the two optional number types
        // pay for the extra read. One of the two casts below then succeeds and the other gives
        // null.
        if (type == typeid(std::optional<double>) || type == typeid(std::optional<int>)) {
            const std::any value = property->GetValue();
            const auto* real = std::any_cast<std::optional<double>>(&value);
            const auto* whole = std::any_cast<std::optional<int>>(&value);
            if ((real != nullptr && !real->has_value()) || (whole != nullptr && !whole->has_value())) {
                return domain::Variant();
            }
        }
    }
    return ToComparable(property);
}

// Gives a bucket row its part of an amount: 80 with a share of 0.25 becomes 20. Values that are
// neither numbers nor quantities come back unchanged and so repeat in each bucket row of the
// object.
domain::Variant Scale(const domain::Variant& value, double share)
{
    if (const auto* number = std::get_if<double>(&value)) {
        return *number * share;
    }
    if (const auto* quantity = std::get_if<domain::Quantity>(&value)) {
        domain::Quantity scaled = *quantity;
        scaled *= share;
        return scaled;
    }
    return value;
}

/// A number or quantity rounded to `decimals`, as its text shows it; other values and
/// numbers without decimals given stay as they are.
domain::Variant RoundAsShown(const domain::Variant& value, std::optional<int> decimals)
{
    if (!decimals || *decimals < 0 || *decimals > 15) {
        return value;
    }
    // With 2 decimals the scale is 100, so 3.141 and 3.144 both become 3.14 and end up in one
    // group, just as they look alike on screen.
    const double scale = std::pow(10.0, *decimals);
    const auto round = [scale](double number) {
        const double rounded = std::round(number * scale) / scale;
        // A number beyond the product's range stays; -0 groups with 0.
        return std::isfinite(rounded) ? rounded + 0.0 : number;
    };
    if (const auto* number = std::get_if<double>(&value)) {
        return round(*number);
    }
    if (const auto* quantity = std::get_if<domain::Quantity>(&value); quantity != nullptr && quantity->IsValid()) {
        return domain::Quantity(round(quantity->GetValue()), quantity->GetMaterial(), quantity->GetUnit());
    }
    return value;
}

}  // namespace

// ---- value orders ----

int Report::GroupKeyLess::Compare(const domain::Variant& a, const domain::Variant& b)
{
    // Values of different kinds are ordered by their position in the variant and their contents
    // are not looked at. Everything below can therefore rely on b holding the same kind as a.
    if (a.index() != b.index()) {
        return a.index() < b.index() ? -1 : 1;
    }
    // The usual group keys first, without the visit.
    if (const auto* object = std::get_if<domain::Object*>(&a)) {
        // std::less gives a total order even for unrelated pointers, which the plain < operator
        // does not promise. Objects are told apart by identity, so two with the same name stay in
        // separate groups.
        const std::less<const domain::Object*> less;
        const domain::Object* other = *std::get_if<domain::Object*>(&b);
        return less(*object, other) ? -1 : (less(other, *object) ? 1 : 0);
    }
    if (const auto* when = std::get_if<date::Date>(&a)) {
        const date::Date& other = *std::get_if<date::Date>(&b);
        return *when < other ? -1 : (other < *when ? 1 : 0);
    }
    // Quantities by their unit text and then their amount, whatever their materials: the
    // quantity order refuses two materials, and a column holds one unit per material (all of
    // them in m3, mostly), which groups and sorts as plain amounts.
    if (const auto* quantity = std::get_if<domain::Quantity>(&a)) {
        const domain::Quantity& other = *std::get_if<domain::Quantity>(&b);
        // Invalid quantities come before valid ones and tie with each other, so their unit and
        // value are never compared.
        if (quantity->IsValid() != other.IsValid()) {
            return quantity->IsValid() ? 1 : -1;
        }
        if (!quantity->IsValid()) {
            return 0;
        }
        if (const int unit = quantity->GetUnit().compare(other.GetUnit()); unit != 0) {
            return unit < 0 ? -1 : 1;
        }
        return quantity->GetValue() < other.GetValue() ? -1 : (other.GetValue() < quantity->GetValue() ? 1 : 0);
    }
    return std::visit(
        [&b](const auto& left) -> int {
            using T = std::decay_t<decltype(left)>;
            const T& right = std::get<T>(b);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0;
            } else if constexpr (std::is_same_v<T, std::string>) {
                const int result = left.compare(right);
                return result < 0 ? -1 : (result > 0 ? 1 : 0);
            } else if constexpr (std::is_same_v<T, serialization::Color>) {
                return left.GetValue() < right.GetValue() ? -1 : (right.GetValue() < left.GetValue() ? 1 : 0);
            } else if constexpr (std::is_same_v<T, domain::Object*>) {
                return std::less<const domain::Object*>{}(left, right)
                           ? -1
                           : (std::less<const domain::Object*>{}(right, left) ? 1 : 0);
            } else {
                return left < right ? -1 : (right < left ? 1 : 0);
            }
        },
        a.AsBase());
}

// Compares part by part, and the first difference decides. If one key is the beginning of the
// other, the shorter comes first, which puts the empty key before all others.
bool Report::GroupKeyLess::operator()(const GroupKey& a, const GroupKey& b) const
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int result = Compare(a[i], b[i]);
        if (result != 0) {
            return result < 0;
        }
    }
    return a.size() < b.size();
}

// The order in which rows are shown. Objects go by name, with null first, where the group keys
// would use their address. All other pairs, quantities included, follow GroupKeyLess.
bool Report::Less::operator()(const domain::Variant& a, const domain::Variant& b) const
{
    const auto* objectA = std::get_if<domain::Object*>(&a);
    const auto* objectB = std::get_if<domain::Object*>(&b);
    if (objectA != nullptr && objectB != nullptr) {
        if (*objectA == *objectB) {
            return false;
        }
        if (*objectA == nullptr || *objectB == nullptr) {
            return *objectA == nullptr && *objectB != nullptr;
        }
        const std::string nameA = (*objectA)->GetName();
        const std::string nameB = (*objectB)->GetName();
        if (nameA != nameB) {
            return nameA < nameB;
        }
        // Different objects may share a name; the object order then decides between them.
        return domain::Object::Less::Compare(*objectA, *objectB);
    }
    // Quantities by the quantity order; every other pair as the group keys order them.
    return GroupKeyLess::Compare(a, b) < 0;
}

bool Report::AreEqual(const domain::Variant& a, const domain::Variant& b)
{
    // The kinds are compared first, so IsDifferent is asked only about two values of the same
    // kind.
    return a.index() == b.index() && !domain::Variant::IsDifferent(a, b);
}

// ---- rows ----

Report::Row::Row(Row* parentRow) : parent(parentRow)
{
    // The new row registers itself with its parent, which owns it from then on. That is why
    // callers can write new Row(parent) without keeping or deleting the pointer.
    if (parent != nullptr) {
        parent->children.push_back(this);
    }
}

// Deletes the whole subtree but does not touch the parent's list. A row that still hangs in a tree
// must be detached with SetParent(nullptr) before it is deleted on its own.
Report::Row::~Row()
{
    for (Row* child : children) {
        delete child;
    }
}

void Report::Row::SetParent(Row* newParent)
{
    if (newParent == parent) {
        return;
    }
    if (parent != nullptr) {
        auto& siblings = parent->children;
        // The search runs from the back, which is quickest for rows added last. The base() of a
        // reverse iterator points one past its element, so it is advanced by one first to make
        // erase hit this very row.
        const auto found = std::find(siblings.rbegin(), siblings.rend(), this);
        if (found != siblings.rend()) {
            siblings.erase(std::next(found).base());
        }
    }
    parent = newParent;
    if (parent != nullptr) {
        parent->children.push_back(this);
    }
}

void Report::Row::Sort(std::size_t column, bool ascending)
{
    static const domain::Variant empty;
    const auto cell = [column](const Row* row) -> const domain::Variant& {
        // A row with fewer values than the column index sorts as if the cell were empty. The
        // shared empty value is static so that a reference to it can be returned.
        return column < row->values.size() ? row->values[column] : empty;
    };
    const Less less;
    // The sort must be stable, because SortRows builds an order over several columns out of
    // repeated calls.
    std::stable_sort(children.begin(), children.end(), [&](const Row* a, const Row* b) {
        ASSERT(a && b);
        // Descending order swaps the operands instead of negating the result: a negated "less"
        // would be true for equal cells, which std::stable_sort does not allow and which would
        // lose their earlier order.
        return ascending ? less(cell(a), cell(b)) : less(cell(b), cell(a));
    });
    for (Row* child : children) {
        child->Sort(column, ascending);
    }
}

// Writes into the child at index `row`, adding whatever children and cells are still lacking. On a
// childless row, SetCell(2, 1, v) creates three children, the third with an empty cell 0 and v in
// cell 1.
void Report::Row::SetCell(std::size_t row, std::size_t column, const domain::Variant& value)
{
    while (children.size() <= row) {
        // The constructor appends the new row to children, which is what ends this loop.
        new Row(this);
    }
    Row& child = *children[row];
    if (child.values.size() <= column) {
        child.values.resize(column + 1);
    }
    child.values[column] = value;
}

void Report::Row::MergeEqualChild()
{
    // The root is never merged, since it has no parent, but its children are still visited below.
    // A row takes over its child only if that child is the single one and all cells are equal.
    if (parent != nullptr && children.size() == 1) {
        Row* child = children.front();
        const bool equal = child->values.size() == values.size() &&
                           std::equal(values.begin(), values.end(), child->values.begin(), Report::AreEqual);
        if (equal) {
            // The row now stands for the child's object.
            object = child->object;
            // Taking over the grandchildren also drops the child from this list, so it has to be
            // deleted by hand below. Its own list must be empty by then, as its destructor would
            // otherwise delete the rows just taken over.
            children = std::move(child->children);
            child->children.clear();
            for (Row* grandChild : children) {
                grandChild->parent = this;
            }
            delete child;
        }
    }
    for (Row* child : children) {
        child->MergeEqualChild();
    }
}

// ---- building ----

void Report::CheckCrosstab() const
{
    ASSERT(crosstab());
    // A crosstab needs exactly three columns and two group names, and the third column must have
    // an aggregate.
    if (columns().size() != 3 || groupBy().size() != 2 || aggregates().count(columns()[2]) == 0) {
        MW_THROW(Exception(ExceptionCode::INVALID_CROSSTAB));
    }
}

bool Report::ListsObject(const domain::Object& object) const
{
    const Filter* activeFilter = GetFilter();
    // The filter is asked last, so it sees only visible objects of the report's class. Without a
    // filter, all of those are listed.
    return object.GetClassId() == classId() && !object.IsInvisible() &&
           (activeFilter == nullptr || activeFilter->IsPresent(object));
}

// Walks the whole object tree, including below objects that are not listed themselves. In a
// hierarchical report without grouping, a listed object's row becomes the parent for its
// descendants, so a task below an unlisted group hangs under the nearest listed ancestor.
// Otherwise the rows all go straight under parentRow.
void Report::BuildRows(domain::Object& object, date::Interval interval, Row* parentRow) const
{
    Row* childParent = parentRow;
    if (ListsObject(object)) {
        if (interval == date::Interval::Invalid) {
            auto* row = new Row(parentRow);
            row->object = &object;
            row->values.reserve(m_columnKeys.size());
            for (const serialization::PropertyKey& key : m_columnKeys) {
                row->values.push_back(ReadCell(object, key));
            }
            if (useHierarchy() && groupBy().empty()) {
                childParent = row;
            }
        } else {
            // An object may yield several rows here, so none of them can serve as parent;
            // descendants stay under parentRow.
            SplitByTime(object, interval, parentRow);
        }
    }
    for (domain::Object* child : object.children()) {
        BuildRows(*child, interval, childParent);
    }
}

void Report::SplitByTime(domain::Object& object, date::Interval interval, Row* parentRow) const
{
    const date::Date start = ReadDate(object, m_startTimeColumn);
    const date::Date finish = ReadDate(object, m_finishTimeColumn);
    // Without both dates there is nothing to divide, and the object gets no row. BuildRows still
    // goes on to its children.
    if (!start.IsValid() || !finish.IsValid()) {
        return;
    }
    const domain::Calendar* calendar = ReadCalendar(object, m_calendarColumn);
    const std::vector<date::Date> edges = MakeTimeBuckets(GetProject().firstDayOfWeek(), start, finish, interval);
    const auto workSeconds = [calendar](const date::Date& a, const date::Date& b) {
        // With a calendar only work time counts, without one all elapsed time. The whole and the
        // parts use the same measure, so that their ratio is a true share.
        return calendar != nullptr ? calendar->GetWorkDuration(a, b).GetTotalSeconds() : (b - a).GetTotalSeconds();
    };
    const double whole = static_cast<double>(workSeconds(start, finish));

    const std::vector<std::string>& names = columns();
    std::vector<domain::Variant> cells;
    cells.reserve(names.size());
    for (const serialization::PropertyKey& key : m_columnKeys) {
        // Cells are read once per object and scaled for each bucket. The start column stays empty
        // because every row puts its bucket's lower edge there.
        cells.push_back(key.GetName() == m_startTimeColumn ? domain::Variant() : ReadCell(object, key));
    }
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const date::Date& lo = edges[i];
        const date::Date& hi = edges[i + 1];
        double share = 0.0;
        if (whole != 0.0) {
            // The outer buckets usually reach beyond the object, so each is cut to the object's
            // own span. If 4 of 10 work hours fall into the first bucket, its share is 0.4 and a
            // cost of 100 shows as 40.
            const date::Date& from = lo < start ? start : lo;
            const date::Date& to = finish < hi ? finish : hi;
            share = static_cast<double>(workSeconds(from, to)) / whole;
        } else {
            // No work time at all (a milestone, or a span without work): the bucket that
            // holds the start takes the whole, so no cell becomes 0/0.
            share = (!(start < lo) && start < hi) ? 1.0 : 0.0;
        }
        auto* row = new Row(parentRow);
        row->object = &object;
        row->values.reserve(names.size());
        for (std::size_t c = 0; c < names.size(); ++c) {
            // names and cells are walked with one index, so columns() and m_columnKeys must have
            // the same length and order.
            row->values.push_back(names[c] == m_startTimeColumn ? domain::Variant(lo) : Scale(cells[c], share));
        }
    }
}

// Returns edges, not buckets: n edges limit n - 1 buckets. By day, 1 May 10:00 to 3 May 09:00
// gives the midnights of 1, 2, 3 and 4 May, hence three buckets.
std::vector<date::Date> Report::MakeTimeBuckets(date::WeekDay firstDayOfWeek, const date::Date& start,
                                                const date::Date& finish, const date::Interval& interval)
{
    std::vector<date::Date> edges;
    date::Date e = date::RoundDown(start, interval, firstDayOfWeek);
    const date::Date last = date::RoundUp(finish, interval, firstDayOfWeek, true);
    while (!(last < e)) {
        edges.push_back(e);
        const date::Date next = date::RoundUp(e, interval, firstDayOfWeek, false);
        // The upper limit of the range maps onto itself; stop rather than repeat it.
        if (!(e < next)) {
            break;
        }
        e = next;
    }
    return edges;
}

Report::OptionalVariantPair Report::FindBucket(const std::string& column, const domain::Variant& value) const
{
    const auto found = m_groupIntervals.find(column);
    // An empty entry, as an Interval box left empty stores it, groups on the value itself.
    if (found == m_groupIntervals.end() || found->second.empty()) {
        const domain::Variant shown = RoundAsShown(value, m_shownDecimals);
        // Both limits are the same, so each distinct shown value forms a group of its own.
        return std::make_pair(shown, shown);
    }
    const IntervalList& entry = found->second;
    if (const auto* number = std::get_if<double>(&value)) {
        return FindNumericBucket(*number, entry);
    }
    if (const auto* quantity = std::get_if<domain::Quantity>(&value)) {
        // Only the amount is compared with the edges.
        return FindNumericBucket(quantity->GetValue(), entry);
    }
    if (entry.size() == 1) {
        const BucketFinder finder{GetProject().firstDayOfWeek()};
        return std::visit(finder, value.AsBase(), entry.front().AsBase());
    }
    // Finds the first edge greater than the value; the bucket runs from the edge before it. A
    // value below the first edge, or at or past the last, has no bucket, as these lists have no
    // open end.
    const auto above = std::find_if(entry.begin(), entry.end(), [&value](const domain::Variant& edge) {
        return GroupKeyLess::Compare(value, edge) < 0;
    });
    if (above == entry.begin() || above == entry.end()) {
        return std::nullopt;
    }
    return std::make_pair(*(above - 1), *above);
}

// Builds the key from the lower limit of each bucket, in the order of groupBy, so rows of one
// bucket get equal keys. Names that are not columns, or lie past the row's cells, are skipped and
// shorten the key.
Report::GroupKey Report::MakeGroupKey(const Row& row) const
{
    GroupKey key;
    for (const std::string& name : groupBy()) {
        const auto position = m_columnIndexes.find(name);
        if (position == m_columnIndexes.end() || position->second >= row.values.size()) {
            continue;
        }
        OptionalVariantPair bucket = FindBucket(name, row.values[position->second]);
        if (!bucket) {
            // One value without a bucket empties the whole key, so such a row does not keep the
            // parts already found.
            return GroupKey();
        }
        key.push_back(std::move(bucket->first));
    }
    return key;
}

void Report::SortRows(Row& root) const
{
    const ColumnList& names = sortBy();
    // Sorts by the least important column first. As each pass is stable, for sortBy A, B the pass
    // over B comes first and the pass over A keeps that order among equal A values.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const auto position = m_columnIndexes.find(*name);
        if (position == m_columnIndexes.end()) {
            continue;
        }
        root.Sort(position->second, GetSortOrder(*name) != DESCENDING);
    }
}

}  // namespace mw::presentation
