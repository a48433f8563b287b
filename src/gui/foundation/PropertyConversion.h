#pragma once

#include <any>
#include <optional>
#include <typeindex>

#include <QString>
#include <QVariant>

#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/PropertyManager.h"
#include "serialization/PropertyAccess.h"
#include "serialization/Types.h"

namespace mw::serialization {
class StateObject;
}
namespace mw::domain {
class Calendar;
}

namespace mw::gui {

/// The description of a property or dotted path of a class: the declared properties (and,
/// with `useProject`, those the current project's live objects carry), else the class's
/// presentation records; empty when neither knows it.
std::optional<serialization::PropertyInfo> ResolvePropertyPath(const serialization::ClassIdType& classId,
                                                               const QString& path, bool useProject);
/// The metatype of the item value such a property produces, for choosing columns and
/// editors before a value exists; 0 when none applies.
int GetMetaTypeId(const serialization::PropertyInfo& info);
int GetPropertyMetaType(const serialization::ClassIdType& classId, const QString& path);
/// The number of an enumeration value, -1 for an empty one: properties hold their
/// enumerators as such, which the domain's cell conversion does not read.
double GetEnumNumber(const std::any& value);
/// The item value that the table delegates and editors show for a property value. A value
/// of another type than the property's shows as the property's absent value.
QVariant PropertyValueToQVariant(const serialization::PropertyInfo& info, const std::any& value,
                                 const domain::Calendar* calendar, const serialization::StateObject* owner);
/// What converting a value of a property reads besides the value itself, looked up once so
/// that a grid converting a column of values does not repeat the name lookups per cell.
struct PropertyTextEntry {
    const PropertyManager::PropertyData* data = nullptr;
    bool isCustom = false;
    /// For enumerations: the option texts of the type with the entry's fixed options over
    /// them; the options that depend on the owner are still asked per value.
    OptionItem::StringMap enumOptions;
    /// Set by a caller whose values were read through the owner's own property of the info's
    /// name (GetPropertyValue gives a sensitive one as empty): the conversion then does not
    /// look that property up again per value.
    bool screened = false;
};
PropertyTextEntry FindPropertyTextEntry(const serialization::PropertyInfo& info);
/// As above, with the entry that FindPropertyTextEntry gave for this same `info`.
QVariant PropertyValueToQVariant(const serialization::PropertyInfo& info, const PropertyTextEntry& entry,
                                 const std::any& value, const domain::Calendar* calendar,
                                 const serialization::StateObject* owner);
/// ResolvePropertyPath, then PropertyValueToQVariant; invalid when the path does not resolve.
QVariant GetPropertyVariant(const serialization::ClassIdType& classId, const QString& path, const std::any& value,
                            const domain::Calendar* calendar, const serialization::StateObject* owner,
                            bool useProject);
/// The property value for an edited item value; an unsupported item fails "false". Text
/// lists and multiple options go to the descriptor's setters instead.
std::any QVariantToPropertyValue(const QVariant& value);
/// Equal types, or one of the pairs in which one type stands for the other, in the table's
/// order (the first type is the optional, Boost or quantity one); callers test both ways.
bool IsCompatibleValueType(const std::type_index& a, const std::type_index& b);

}  // namespace mw::gui
