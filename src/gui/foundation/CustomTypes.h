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

/// The text read as a value of `metaTypeId` (-1: the prototype's type); the prototype gives
/// the fields the text does not carry. Text that does not parse gives 0, an invalid date,
/// an empty optional and the like, never an error.
QVariant FromString(const QString& text, const QVariant& prototype, int metaTypeId = -1);
/// Whether FromString reads the text as a value of the type, rather than giving the 0 or
/// empty value it gives for text it cannot read. Blank text reads: it clears the cell.
bool IsReadableText(const QString& text, const QVariant& prototype, int metaTypeId = -1);
/// The refusal of text that a cell of the type cannot read: what such a cell takes, with an
/// example.
QString MakeUnreadableTextMessage(const QString& text, const QVariant& prototype, int metaTypeId = -1);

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
