/*
 * Implements comparison, streaming, sorting and creation of the value records held in model cells.
 * Text orderings share one collator per thread, and object references are ordered by names looked
 * up at the time of comparison. Column sorting uses the general QVariant comparison, except for
 * columns made up of object references, where it collects the names first and sorts those.
 * Equality and ordering often look at different fields, so two items can be unequal although
 * neither sorts before the other.
 */
#include "gui/foundation/ItemTypes.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include <QDataStream>
#include <QLocale>
#include <QVariant>

#include "domain/core/Object.h"
#include "domain/scheduling/Calendar.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ObjectValues.h"

namespace mw::gui {

namespace {

/// One collator for all item comparisons of a thread, remade when the default locale
/// changes: a sort compares items many times, and a QCollator is costly to build.
const Collator& GetItemCollator()
{
    thread_local std::optional<Collator> collator;
    const QLocale locale;
    if (!collator || collator->locale() != locale) {
        // The collator is replaced in place, so a reference obtained earlier refers to the new
        // one. Fetch it again for each sort instead of storing it.
        collator.emplace();
    }
    return *collator;
}

bool IsTextBefore(const QString& a, const QString& b)
{
    return GetItemCollator().Compare(a, b) < 0;
}

QString GetCurrentName(const ObjectItem& item)
{
    // The name is read from the live object at each call, so renaming an object changes the order
    // of items that refer to it. An id that resolves to nothing gives an empty name.
    const domain::Object* object = FindObject(item.objectId);
    return object ? QString::fromStdString(object->GetName()) : QString();
}

/// The empty item, for reading from a stream: the items carry nothing through streams.
template <class T>
QDataStream& ReadNothing(QDataStream& stream, T& item)
{
    // Resetting the item keeps an old value from surviving the read. No bytes are consumed, which
    // matches the writers below, so data that follows in the stream stays in step.
    item = T();
    return stream;
}

}  // namespace

bool operator==(const ObjectItem& a, const ObjectItem& b)
{
    return a.classId == b.classId && a.objectId == b.objectId && a.flags == b.flags && a.text == b.text;
}

bool operator<(const ObjectItem& a, const ObjectItem& b)
{
    // The shown fallback text plays no part here. Two different objects with the same name are
    // unequal, yet neither is less than the other.
    return IsTextBefore(GetCurrentName(a), GetCurrentName(b));
}

bool operator==(const NumberItem& a, const NumberItem& b)
{
    // The minimum and maximum are left out, so items that differ only in their limits are equal.
    return a.value == b.value && a.type == b.type && a.decimals == b.decimals && a.optional == b.optional &&
           a.unit == b.unit;
}

bool operator<(const NumberItem& a, const NumberItem& b)
{
    // The value decides first, whatever the kind: a percentage of 50, held as 0.5, sorts before a
    // plain 2. The unit comes last and is compared by character codes, not by the collator.
    return std::tie(a.value, a.type, a.decimals, a.optional, a.unit) <
           std::tie(b.value, b.type, b.decimals, b.optional, b.unit);
}

bool operator==(const WorkDateItem& a, const WorkDateItem& b)
{
    return a.calendar == b.calendar && a.date == b.date;
}

bool operator<(const WorkDateItem& a, const WorkDateItem& b)
{
    // The calendar is ignored here although equality includes it; equal dates in different
    // calendars tie.
    return a.date < b.date;
}

bool operator==(const WorkTimeDurationItem& a, const WorkTimeDurationItem& b)
{
    // Neither the calendar nor the elapsed flag counts, so a change to just one of these is not
    // seen as a different value.
    return a.duration == b.duration;
}

bool operator<(const WorkTimeDurationItem& a, const WorkTimeDurationItem& b)
{
    return a.duration < b.duration;
}

bool operator==(const TimeItem& a, const TimeItem& b)
{
    return a.time == b.time;
}

bool operator<(const TimeItem& a, const TimeItem& b)
{
    return a.time < b.time;
}

QString OptionItem::GetShownText() const
{
    if (mode != 0) {
        return text;
    }
    // A value without an entry, such as -1 for an unmatched text, gives an empty string.
    const auto it = options.find(value);
    return it != options.end() ? it->second : QString();
}

bool operator==(const OptionItem& a, const OptionItem& b)
{
    return a.value == b.value && a.options == b.options && a.mode == b.mode && a.text == b.text;
}

bool operator<(const OptionItem& a, const OptionItem& b)
{
    return IsTextBefore(a.GetShownText(), b.GetShownText());
}

bool operator==(const HierarchyItem& a, const HierarchyItem& b)
{
    // Level and expansion state count for equality, so a cell that is merely expanded differs from
    // its earlier value, while its sort position depends on the text alone.
    return a.text == b.text && a.level == b.level && a.hasChildren == b.hasChildren && a.expanded == b.expanded;
}

bool operator<(const HierarchyItem& a, const HierarchyItem& b)
{
    return IsTextBefore(a.text, b.text);
}

bool operator==(const SymbolItem& a, const SymbolItem& b)
{
    return a.symbol == b.symbol;
}

bool operator<(const SymbolItem& a, const SymbolItem& b)
{
    return IsTextBefore(a.symbol, b.symbol);
}

bool operator==(const MultiOptionItem& a, const MultiOptionItem& b)
{
    return a.classId == b.classId && a.options == b.options && a.selected == b.selected;
}

bool operator<(const MultiOptionItem& a, const MultiOptionItem& b)
{
    return std::tie(a.classId, a.options, a.selected) < std::tie(b.classId, b.options, b.selected);
}

QDataStream& operator<<(QDataStream& stream, const ObjectItem&) { return stream; }
QDataStream& operator>>(QDataStream& stream, ObjectItem& item) { return ReadNothing(stream, item); }
QDataStream& operator<<(QDataStream& stream, const NumberItem&) { return stream; }
QDataStream& operator>>(QDataStream& stream, NumberItem& item) { return ReadNothing(stream, item); }
QDataStream& operator<<(QDataStream& stream, const WorkDateItem&) { return stream; }
QDataStream& operator>>(QDataStream& stream, WorkDateItem& item) { return ReadNothing(stream, item); }
QDataStream& operator<<(QDataStream& stream, const WorkTimeDurationItem&) { return stream; }
QDataStream& operator>>(QDataStream& stream, WorkTimeDurationItem& item) { return ReadNothing(stream, item); }
QDataStream& operator<<(QDataStream& stream, const TimeItem&) { return stream; }
QDataStream& operator>>(QDataStream& stream, TimeItem& item) { return ReadNothing(stream, item); }
QDataStream& operator<<(QDataStream& stream, const OptionItem&) { return stream; }
QDataStream& operator>>(QDataStream& stream, OptionItem& item) { return ReadNothing(stream, item); }
QDataStream& operator<<(QDataStream& stream, const HierarchyItem&) { return stream; }
QDataStream& operator>>(QDataStream& stream, HierarchyItem& item) { return ReadNothing(stream, item); }
QDataStream& operator<<(QDataStream& stream, const SymbolItem&) { return stream; }
QDataStream& operator>>(QDataStream& stream, SymbolItem& item) { return ReadNothing(stream, item); }
QDataStream& operator<<(QDataStream& stream, const MultiOptionItem&) { return stream; }
QDataStream& operator>>(QDataStream& stream, MultiOptionItem& item) { return ReadNothing(stream, item); }

void SortColumnCells(std::vector<QVariant>& cells)
{
    const int objectItemType = qMetaTypeId<ObjectItem>();
    // An empty column also passes this test and goes harmlessly through the object branch. A
    // single cell of another type, even an invalid QVariant, sends the whole column to the general
    // comparison.
    const bool objectColumn = std::all_of(cells.begin(), cells.end(), [objectItemType](const QVariant& cell) {
        return cell.userType() == objectItemType;
    });
    if (!objectColumn) {
        std::stable_sort(cells.begin(), cells.end(), [](const QVariant& a, const QVariant& b) {
            // Only Less moves a cell forward. Equivalent and unordered pairs both count as ties
            // and keep their input order.
            return QVariant::compare(a, b) == QPartialOrdering::Less;
        });
        return;
    }
    // Equal items have equal names, so comparing the names alone keeps QVariant::compare's order.
    struct Key {
        QString name;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The cast is valid because every cell was checked to hold an ObjectItem. The index
        // remembers where the cell came from, since only the keys are sorted.
        keys.push_back({GetCurrentName(*static_cast<const ObjectItem*>(cells[i].constData())), i});
    }
    const Collator& collator = GetItemCollator();
    // Names "Pit 10", "Pit 2", "pit 2" at indices 0, 1, 2 end up in index order 1, 2, 0: digits
    // compare as numbers, and the two names that differ only in case keep their order.
    std::stable_sort(keys.begin(), keys.end(),
                     [&collator](const Key& a, const Key& b) { return collator.Compare(a.name, b.name) < 0; });
    std::vector<QVariant> sorted;
    sorted.reserve(cells.size());
    for (const Key& key : keys) {
        // Each index occurs in exactly one key, so no cell is moved from twice.
        sorted.push_back(std::move(cells[key.index]));
    }
    cells.swap(sorted);
}

QVariant MakeObjectItemVariant(const serialization::StateObject* object, int flags)
{
    ObjectItem item;
    if (object) {
        item.classId = object->GetClassId();
        item.objectId = object->GetObjectId();
    }
    // Only -1 is replaced; 0 is kept and means a picker without extra entries.
    item.flags = flags == -1 ? 3 : flags;
    return QVariant::fromValue(item);
}

QVariant MakeObjectItemVariant(const domain::Object* object, int flags)
{
    // The cast selects the other overload; without it this function would call itself endlessly.
    return MakeObjectItemVariant(static_cast<const serialization::StateObject*>(object), flags);
}

date::Date ApplyWorkDateMode(const date::Date& date, WorkDateMode mode, const domain::Calendar* calendar)
{
    if (mode == NoAdjustment || !date.IsValid()) {
        return date;
    }
    // The time of day is dropped for the search only. Each path that finds no suitable moment
    // returns the original date with its time intact.
    const date::Date dayStart = date::GetDayStart(date);
    date::Date nextDay = dayStart;
    // The end of work is searched backwards from the following midnight, so that the whole day
    // lies before the starting point.
    nextDay.AddDays(1);
    date::Date candidate;
    if (mode == BeginOfWork) {
        candidate = calendar ? calendar->GetNextBeginOfWorkIfHoliday(dayStart) : dayStart;
    } else if (mode == EndOfWork) {
        // Without a calendar the candidate is the following midnight, which belongs to the next
        // day, so the check below returns the date unchanged.
        candidate = calendar ? calendar->GetPreviousEndOfWorkIfHoliday(nextDay) : nextDay;
    } else {
        return date;
    }
    // For 14 May 10:30 with BeginOfWork, a calendar answer of 14 May 07:00 is accepted. An answer
    // of 15 May 07:00, as for a day off, is rejected and 14 May 10:30 stays, so the chosen day
    // never shifts.
    if (candidate.IsValid() && candidate.GetYear() == date.GetYear() && candidate.GetMonth() == date.GetMonth() &&
        candidate.GetDay() == date.GetDay()) {
        return candidate;
    }
    return date;
}

}  // namespace mw::gui
