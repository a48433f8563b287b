#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QMetaType>
#include <QString>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "serialization/Types.h"

class QDataStream;
class QVariant;

namespace mw::serialization {
class StateObject;
}
namespace mw::domain {
class Calendar;
class Object;
}

// The value records that item models carry in their QVariant cells beside Qt's own types.
// Their orderings are the sort orders of table columns (QVariant::compare uses them); where
// an ordering compares texts, it is the Collator's numeric, case-insensitive order. Their
// data-stream operators write and read nothing.

namespace mw::gui {

/// A reference to a domain object with the settings of its picker.
struct ObjectItem {
    serialization::ClassIdType classId{};
    serialization::ObjectIdType objectId{};
    /// Extra entries of the picker: 1 an empty choice, 2 the entries that create an object.
    qint32 flags = 3;
    /// Shown when the reference is empty or cannot be resolved.
    QString text;
    /// Which objects the picker offers; empty offers all. Not compared.
    std::function<bool(const domain::Object&)> filter;

    /// The filter is not compared.
    friend bool operator==(const ObjectItem& a, const ObjectItem& b);
    /// By the current names of the referenced objects in the current project; a missing
    /// object counts as the empty name.
    friend bool operator<(const ObjectItem& a, const ObjectItem& b);
};

/// A number with its kind (NumberEdit's kinds 0 to 7), decimals and unit.
struct NumberItem {
    /// A percentage is held as a fraction.
    std::optional<double> value;
    qint32 type = 0;
    /// -1: the project's decimal places.
    qint32 decimals = -1;
    /// The edited property holds an optional number.
    bool optional = false;
    QString unit;
    /// The values an edit may end with, in the value's terms (a fraction for a percentage);
    /// none: only the type's sign limits them.
    std::optional<double> minimum;
    std::optional<double> maximum;

    friend bool operator==(const NumberItem& a, const NumberItem& b);
    /// Lexicographic over the fields; an empty value before every number.
    friend bool operator<(const NumberItem& a, const NumberItem& b);
};

/// How a day typed or picked without a time of day is placed in the work time of a calendar.
enum WorkDateMode : qint32 { NoAdjustment = 0, BeginOfWork = 1, EndOfWork = 2 };

/// A point in time edited in work-time terms.
struct WorkDateItem {
    date::Date date;
    const domain::Calendar* calendar = nullptr;
    WorkDateMode mode = NoAdjustment;
    /// Empty: the locale's short format.
    QString format;
    /// The day the editor's pop-up selects when the text holds no valid date.
    date::Date defaultDate;
    /// The text shows local time; false shows UTC.
    bool localTime = false;

    /// Calendar and date only.
    friend bool operator==(const WorkDateItem& a, const WorkDateItem& b);
    friend bool operator<(const WorkDateItem& a, const WorkDateItem& b);
};

/// A duration counted in the work time of a calendar, or in calendar time when it is
/// `elapsed` (the span between two dates).
struct WorkTimeDurationItem {
    date::TimeDuration duration;
    const domain::Calendar* calendar = nullptr;
    bool elapsed = false;

    friend bool operator==(const WorkTimeDurationItem& a, const WorkTimeDurationItem& b);
    friend bool operator<(const WorkTimeDurationItem& a, const WorkTimeDurationItem& b);
};

/// A time of day, as the duration since midnight.
struct TimeItem {
    date::TimeDuration time;

    friend bool operator==(const TimeItem& a, const TimeItem& b);
    friend bool operator<(const TimeItem& a, const TimeItem& b);
};

/// One choice of an enumeration.
struct OptionItem {
    using StringMap = std::map<qint32, QString>;

    /// -1 when no option matched a typed text.
    qint32 value = 0;
    StringMap options;
    /// 0: the text of `value` in `options` is shown; 1: `text` is shown.
    qint32 mode = 0;
    QString text;

    /// The text that the cell shows.
    QString GetShownText() const;

    friend bool operator==(const OptionItem& a, const OptionItem& b);
    /// By the shown text.
    friend bool operator<(const OptionItem& a, const OptionItem& b);
};

/// The cell of the tree column of a flat table.
struct HierarchyItem {
    QString text;
    qint32 level = 0;
    bool hasChildren = false;
    bool expanded = false;

    friend bool operator==(const HierarchyItem& a, const HierarchyItem& b);
    /// By text.
    friend bool operator<(const HierarchyItem& a, const HierarchyItem& b);
};

/// The text of a drawing symbol.
struct SymbolItem {
    QString symbol;

    friend bool operator==(const SymbolItem& a, const SymbolItem& b);
    friend bool operator<(const SymbolItem& a, const SymbolItem& b);
};

/// A set of choices.
struct MultiOptionItem {
    /// When not nil, the editor shows this class's icon beside every option.
    serialization::ClassIdType classId{};
    OptionItem::StringMap options;
    OptionItem::StringMap selected;

    friend bool operator==(const MultiOptionItem& a, const MultiOptionItem& b);
    /// Lexicographic over class id bytes, options and selection (texts ordinal).
    friend bool operator<(const MultiOptionItem& a, const MultiOptionItem& b);
};

QDataStream& operator<<(QDataStream& stream, const ObjectItem&);
QDataStream& operator>>(QDataStream& stream, ObjectItem& item);
QDataStream& operator<<(QDataStream& stream, const NumberItem&);
QDataStream& operator>>(QDataStream& stream, NumberItem& item);
QDataStream& operator<<(QDataStream& stream, const WorkDateItem&);
QDataStream& operator>>(QDataStream& stream, WorkDateItem& item);
QDataStream& operator<<(QDataStream& stream, const WorkTimeDurationItem&);
QDataStream& operator>>(QDataStream& stream, WorkTimeDurationItem& item);
QDataStream& operator<<(QDataStream& stream, const TimeItem&);
QDataStream& operator>>(QDataStream& stream, TimeItem& item);
QDataStream& operator<<(QDataStream& stream, const OptionItem&);
QDataStream& operator>>(QDataStream& stream, OptionItem& item);
QDataStream& operator<<(QDataStream& stream, const HierarchyItem&);
QDataStream& operator>>(QDataStream& stream, HierarchyItem& item);
QDataStream& operator<<(QDataStream& stream, const SymbolItem&);
QDataStream& operator>>(QDataStream& stream, SymbolItem& item);
QDataStream& operator<<(QDataStream& stream, const MultiOptionItem&);
QDataStream& operator>>(QDataStream& stream, MultiOptionItem& item);

/// Sorts cells as a table column does: stable, by QVariant::compare, Less first. A column of
/// object references resolves each object and its name once instead of at every comparison.
void SortColumnCells(std::vector<QVariant>& cells);

/// A cell value referring to the object (nil ids for null); flags -1 stands for 3.
QVariant MakeObjectItemVariant(const serialization::StateObject* object, int flags = -1);
QVariant MakeObjectItemVariant(const domain::Object* object, int flags = -1);

/// The date placed at the first (BeginOfWork) or last (EndOfWork) work moment of its day in
/// the calendar; unchanged when that moment does not fall on the same day.
date::Date ApplyWorkDateMode(const date::Date& date, WorkDateMode mode, const domain::Calendar* calendar);

}  // namespace mw::gui

Q_DECLARE_METATYPE(mw::gui::ObjectItem)
Q_DECLARE_METATYPE(mw::gui::NumberItem)
Q_DECLARE_METATYPE(mw::gui::WorkDateItem)
Q_DECLARE_METATYPE(mw::gui::WorkTimeDurationItem)
Q_DECLARE_METATYPE(mw::gui::TimeItem)
Q_DECLARE_METATYPE(mw::gui::OptionItem)
Q_DECLARE_METATYPE(mw::gui::HierarchyItem)
Q_DECLARE_METATYPE(mw::gui::SymbolItem)
Q_DECLARE_METATYPE(mw::gui::MultiOptionItem)
