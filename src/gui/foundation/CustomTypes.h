#pragma once

#include <optional>

#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "gui/foundation/ItemTypes.h"

namespace mw::domain {
class Project;
}

// The text form and parse of any cell value, and the registration of the value types
// with their converters (QVariant::toString, toDateTime and toDouble work on them).
// GUI thread only.

namespace mw::gui {

/// Registers the converters once; later calls return at once. The program's start and the
/// test main call it before any item model is built.
void RegisterMetaTypes();

/// The text a cell shows. `locale` and `options` serve plain integers, `project` resolves
/// object references (null: the current project), `noneText` stands for an unresolved one
/// without text of its own. A type without a text form fails "false".
QString ToString(const QVariant& value, const QLocale& locale = QLocale(),
                 const OptionItem::StringMap& options = {}, const domain::Project* project = nullptr,
                 const QString& noneText = QString());

/// Why typed text cannot stand as a value of a type.
enum class TextRefusal {
    None,
    /// No value of the kind: "12OO" for a number, "abc" for a duration, "2.5" for a whole number.
    NotOfKind,
    /// A quantity in a unit of another kind than the cell's: "12 OO" for a length.
    UnitOfAnotherKind,
    /// A value of the kind that the type cannot hold: a negative number where only numbers
    /// of 0 or more go, a whole number beyond 32 bits.
    OutOfRange,
};

/// Typed text read as a value of a type: the value, and why the text cannot be read as one.
/// Where it cannot, the value is the 0, invalid date, 0 duration or empty optional that
/// reading files and imports keep taking.
struct TextReading {
    QVariant value;
    TextRefusal refusal = TextRefusal::None;
};

/// The text read as a value of `metaTypeId` (-1: the prototype's type); the prototype gives
/// the fields the text does not carry, and a number item's unit the kind of unit it takes.
/// Blank text reads: it clears the cell. Never an error for text of another kind.
TextReading ReadText(const QString& text, const QVariant& prototype, int metaTypeId = -1);
/// The value of ReadText, whether the text reads or not.
QVariant FromString(const QString& text, const QVariant& prototype, int metaTypeId = -1);
/// Whether ReadText reads the text as a value of the type.
bool IsReadableText(const QString& text, const QVariant& prototype, int metaTypeId = -1);
/// Where a refusal of typed text is met, for the way out it names.
enum class TextPlace { Cell, Field };
/// The refusal of text that a cell (or a dialog's field) of the type cannot read: what such a
/// cell takes, with an example.
QString MakeUnreadableTextMessage(const QString& text, const QVariant& prototype, int metaTypeId = -1,
                                  TextPlace place = TextPlace::Cell);
/// Whether the unit text names a unit of length the program knows ("m", "ft").
bool IsLengthUnit(const QString& unit);

/// "1", "true", "yes" or the translated "Yes", in any case.
bool IsTrueText(const QString& text);
/// "0", "false", "no" or the translated "No", in any case.
bool IsFalseText(const QString& text);
/// Types whose cells and editors are right-aligned.
bool IsNumericType(int metaTypeId);

}  // namespace mw::gui

Q_DECLARE_METATYPE(mw::date::Date)
Q_DECLARE_METATYPE(mw::date::TimeDuration)
Q_DECLARE_METATYPE(boost::posix_time::ptime)
Q_DECLARE_METATYPE(boost::posix_time::time_duration)
Q_DECLARE_METATYPE(std::optional<bool>)
