/*
 * Converts property values between the std::any form held by the domain objects and the QVariant
 * items that the GUI shows and edits. On the way out, a class id and path are resolved to a
 * PropertyInfo, the matching text record is looked up, and the declared type together with that
 * record picks the item to build. On the way back, the item's own meta type and its kind or mode
 * field decide which C++ type the std::any holds. The two directions therefore share the numeric
 * codes in NumberItem and OptionItem, and a change to a code has to be made on both sides. The
 * project, the preferences and the PropertyManager singleton are read here but not modified.
 */
#include "gui/foundation/PropertyConversion.h"

#include <cmath>
#include <string>

#include <boost/numeric/conversion/cast.hpp>

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QStringList>

#include "date/DateTypes.h"
#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "domain/core/Variant.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskStatus.h"
#include "domain/tasks/TaskTypes.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/ValueText.h"
#include "presentation/graphics/Line.h"
#include "presentation/reports/Report.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Color.h"
#include "serialization/Property.h"
#include "serialization/StateManager.h"
#include "serialization/StateObject.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

using serialization::PropertyInfo;
using serialization::StateObject;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;

/// Truncates toward zero; out of the int range (and not a number) fails with Boost's
/// overflow errors instead of wrapping.
int ToCheckedInt(double number)
{
    // NaN compares false against both limits, so a plain range check would let it through to an
    // undefined cast; it is rejected here first.
    if (std::isnan(number)) {
        throw boost::numeric::bad_numeric_cast();
    }
    return boost::numeric_cast<int>(number);
}

// The pointer form of any_cast matches the exact stored type only, so an enum is not found by
// asking for its underlying integer and has to be probed type by type. On a miss, number stays
// untouched, which lets calls be chained with ||.
template <class E>
bool TryEnum(const std::any& value, double& number)
{
    if (const E* enumerator = std::any_cast<E>(&value)) {
        number = static_cast<double>(static_cast<std::int64_t>(*enumerator));
        return true;
    }
    return false;
}

// Each pointer type needs its own probe because any_cast does not follow base classes or added
// const. A null result means either a stored null pointer or a value of some other type.
const StateObject* GetReferencedObject(const std::any& value)
{
    if (const auto* object = std::any_cast<StateObject*>(&value)) {
        return *object;
    }
    if (const auto* object = std::any_cast<const StateObject*>(&value)) {
        return *object;
    }
    if (const auto* object = std::any_cast<domain::Object*>(&value)) {
        return *object;
    }
    if (const auto* object = std::any_cast<const domain::Object*>(&value)) {
        return *object;
    }
    return nullptr;
}

// The flag is looked up on the owner, so a call without an owner, or with a name the owner does
// not know, gives false.
bool IsSensitiveProperty(const StateObject* owner, const std::string& name)
{
    if (!owner) {
        return false;
    }
    const serialization::Property* property = owner->FindProperty(name);
    return property && property->IsSensitive();
}

// Mode tells which field carries the value: 0 means the integer key, 1 means the text.
// QVariantToPropertyValue reads the item back by the same rule and accepts no other mode.
QVariant MakeOptionItem(int value, OptionItem::StringMap options, int mode, const QString& text)
{
    OptionItem item;
    item.value = value;
    item.options = std::move(options);
    item.mode = mode;
    item.text = text;
    return QVariant::fromValue(item);
}

// An empty number stands for "no value". The kind decides the type produced on the way back: 0 and
// 2 give a double, 4 an int, 6 a Quantity. The nullable flag matters there for kinds 0 and 4,
// where it yields an optional instead of the plain type.
QVariant MakeNumberItem(std::optional<double> number, int kind, int decimals, bool nullable, const QString& unit = {})
{
    NumberItem item;
    item.value = number;
    item.type = kind;
    item.decimals = decimals;
    item.optional = nullable;
    item.unit = unit;
    return QVariant::fromValue(item);
}

QVariant ConvertInt(const PropertyInfo& info, const std::any& value, bool usable,
                    const PropertyManager::PropertyData* data, const StateObject* owner)
{
    int number = 0;
    if (const int* held = std::any_cast<int>(&value); held && usable) {
        number = *held;
    } else if (const double* real = std::any_cast<double>(&value)) {
        number = ToCheckedInt(*real);
        usable = true;
    } else {
        usable = false;
    }
    (void)info;
    if (data && !data->options.empty()) {
        return MakeOptionItem(usable ? number : -1, data->options, 0, {});
    }
    if (data && data->optionsGetter) {
        return MakeOptionItem(usable ? number : -1, data->optionsGetter(owner, value), 0, {});
    }
    return MakeNumberItem(usable ? std::optional<double>(number) : std::nullopt, 4, -1, false);
}

// The declared type is double, but the value may also arrive as an optional or a Quantity; a
// Quantity's unit is dropped. An empty optional or an invalid Quantity leads to an empty item, not
// to 0. The custom flag is tested before the format kinds and so overrides them.
QVariant ConvertDouble(bool isCustom, const std::any& value, bool usable, const PropertyManager::PropertyData* data)
{
    double number = 0.0;
    if (const double* held = std::any_cast<double>(&value)) {
        number = *held;
    } else if (const auto* optional = std::any_cast<std::optional<double>>(&value)) {
        // Its twin type: shown by content rather than as a zero that was never stored.
        number = optional->value_or(0.0);
        usable = usable && optional->has_value();
    } else if (const auto* quantity = std::any_cast<domain::Quantity>(&value)) {
        if (quantity->IsValid()) {
            number = quantity->GetValue();
        } else {
            usable = false;
        }
    }
    const std::optional<double> shown = usable ? std::optional<double>(number) : std::nullopt;
    if (isCustom) {
        return MakeNumberItem(shown, 0, -128, false);
    }
    if (data && data->formatKind == 1) {
        // A share, such as completion or opacity: from none to all of it.
        QVariant share = MakeNumberItem(shown, 2, 0, false);
        // MakeNumberItem takes no limits, so the item is unpacked, bounded and wrapped again. The
        // value remains a fraction: one half is held as 0.5, not 50.
        NumberItem item = share.value<NumberItem>();
        item.minimum = 0.0;
        item.maximum = 1.0;
        return QVariant::fromValue(item);
    }
    if (data && data->formatKind == 2) {
        return MakeNumberItem(shown, 0, -128, false);
    }
    return MakeNumberItem(shown, 0, -1, false);
}

// The checks run from most to least specific: font, symbol, fixed options, option getter, plain
// text. A missing value becomes a null string in whichever form is chosen.
QVariant ConvertText(const std::any& value, bool usable, const PropertyManager::PropertyData* data,
                     const StateObject* owner)
{
    const std::string* held = std::any_cast<std::string>(&value);
    const QString text = usable && held ? QString::fromStdString(*held) : QString();
    if (!data) {
        return text;
    }
    if (data->formatKind == 3) {
        // Only the family name is stored, so size and weight are left at their defaults; the way
        // back reads nothing but the family.
        return QFont(text, -1, -1, false);
    }
    if (data->formatKind == 5) {
        return QVariant::fromValue(SymbolItem{text});
    }
    if (!data->options.empty()) {
        // The key is unused for text options, hence -1; mode 1 makes the text the value that is
        // read back.
        return MakeOptionItem(-1, data->options, 1, text);
    }
    if (data->optionsGetter) {
        return MakeOptionItem(-1, data->optionsGetter(owner, value), 1, text);
    }
    return text;
}

}  // namespace

// Returns the enumerator's number, so one equal to 2 gives 2.0, or -1 when the value has no
// number. The chain stops at the first type that matches. An enum type absent from it depends on
// ToVariant producing a double.
double GetEnumNumber(const std::any& value)
{
    double number = -1.0;
    if (TryEnum<domain::Task::Order>(value, number) || TryEnum<domain::TaskHaulConstraint>(value, number) ||
        TryEnum<domain::DependencyType>(value, number) || TryEnum<domain::MassUsage>(value, number) ||
        TryEnum<date::WeekDay>(value, number) || TryEnum<presentation::Line::HeadType>(value, number) ||
        TryEnum<presentation::CalendarAxisInterval>(value, number) ||
        TryEnum<presentation::ViewSettings::DisplayMode>(value, number) ||
        TryEnum<presentation::Report::Function>(value, number) ||
        TryEnum<presentation::Report::SortOrder>(value, number) ||
        TryEnum<domain::Location::Direction>(value, number) || TryEnum<date::Interval>(value, number) ||
        TryEnum<domain::Task::ConstraintType>(value, number) || TryEnum<domain::TaskStatus>(value, number) ||
        TryEnum<domain::DependencyCalendar>(value, number)) {
        return number;
    }
    const domain::Variant variant = domain::ToVariant(value);
    if (const double* held = std::get_if<double>(&variant)) {
        return *held;
    }
    return -1.0;
}

// The test is directional: (Quantity, double) is true but (double, Quantity) is false. A caller
// that accepts either order must ask twice, as PropertyValueToQVariant does. The relation is not
// transitive either, and int with double is not a pair.
bool IsCompatibleValueType(const std::type_index& a, const std::type_index& b)
{
    static const std::pair<std::type_index, std::type_index> kPairs[] = {
        {typeid(std::optional<double>), typeid(double)},
        {typeid(std::optional<int>), typeid(int)},
        {typeid(ptime), typeid(date::Date)},
        {typeid(time_duration), typeid(date::TimeDuration)},
        {typeid(domain::Quantity), typeid(double)},
        {typeid(domain::Quantity), typeid(std::optional<double>)},
    };
    if (a == b) {
        return true;
    }
    for (const auto& [first, second] : kPairs) {
        if (a == first && b == second) {
            return true;
        }
    }
    return false;
}

// The object's own properties take precedence; presentation records are searched only when that
// lookup finds nothing. The manager stays null if useProject is false or no project is available.
std::optional<PropertyInfo> ResolvePropertyPath(const serialization::ClassIdType& classId, const QString& path,
                                                bool useProject)
{
    const serialization::StateManager* manager = nullptr;
    if (useProject) {
        if (const domain::Project* project = GetProject()) {
            manager = &project->GetManager();
        }
    }
    if (std::optional<PropertyInfo> info = StateObject::GetPropertyInfo(classId, path.toStdString(), manager)) {
        return info;
    }
    if (const auto* records = PropertyManager::GetInstance().FindPresentationProperties(classId)) {
        const auto found = records->find(path);
        if (found != records->end()) {
            // The record is a larger type derived from PropertyInfo; the cast selects the base
            // part, which is copied into the result, so the caller holds no reference into the
            // map.
            return static_cast<const PropertyInfo&>(found->second);
        }
    }
    return std::nullopt;
}

// Class references and enums are recognised before info.type is read, since they are told apart by
// other fields. For the remaining properties info.type must be set. A type without a match gives
// 0, the id of an unknown meta type.
int GetMetaTypeId(const PropertyInfo& info)
{
    if (!info.classId.is_nil()) {
        return qMetaTypeId<ObjectItem>();
    }
    if (info.isEnum) {
        return qMetaTypeId<OptionItem>();
    }
    const std::type_index type(*info.type);
    if (type == typeid(bool)) {
        return QMetaType::Bool;
    }
    if (type == typeid(int) || type == typeid(double) || type == typeid(std::optional<double>) ||
        type == typeid(std::optional<int>) || type == typeid(domain::Quantity)) {
        return qMetaTypeId<NumberItem>();
    }
    if (type == typeid(std::string)) {
        // The declared type alone cannot tell a font or symbol from ordinary text; the format kind
        // in the text record does, with the same codes that ConvertText tests.
        const PropertyManager::PropertyData* data =
            PropertyManager::GetInstance().FindPropertyText(QString::fromStdString(info.name));
        if (data && data->formatKind == 3) {
            return QMetaType::QFont;
        }
        if (data && data->formatKind == 5) {
            return qMetaTypeId<SymbolItem>();
        }
        return QMetaType::QString;
    }
    if (type == typeid(ptime)) {
        return qMetaTypeId<ptime>();
    }
    if (type == typeid(date::Date)) {
        return qMetaTypeId<WorkDateItem>();
    }
    if (type == typeid(time_duration)) {
        return qMetaTypeId<time_duration>();
    }
    if (type == typeid(date::TimeDuration)) {
        return qMetaTypeId<WorkTimeDurationItem>();
    }
    if (type == typeid(serialization::Color)) {
        return QMetaType::QColor;
    }
    return 0;
}

// Resolves against the current project, if there is one, and returns 0 both for an unknown path
// and for a type without a meta type.
int GetPropertyMetaType(const serialization::ClassIdType& classId, const QString& path)
{
    const std::optional<PropertyInfo> info = ResolvePropertyPath(classId, path, true);
    return info ? GetMetaTypeId(*info) : 0;
}

// Gathers everything that depends on the property but not on a particular value, so one entry can
// serve many conversions through the longer overload of PropertyValueToQVariant.
PropertyTextEntry FindPropertyTextEntry(const PropertyInfo& info)
{
    const PropertyManager& manager = PropertyManager::GetInstance();
    const QString name = QString::fromStdString(info.name);
    PropertyTextEntry entry;
    entry.data = manager.FindPropertyText(name);
    entry.isCustom = IsCustomPropertyName(name);
    if (info.isEnum) {
        entry.enumOptions = manager.GetOptionStrings(*info.type);
        if (entry.data) {
            // Texts of the property override the general texts of the enum key by key: {0: A, 1:
            // B} with {1: C} gives {0: A, 1: C}.
            for (const auto& [key, text] : entry.data->options) {
                entry.enumOptions[key] = text;
            }
        }
    }
    return entry;
}

// Looks up the text entry on every call; a loop over many values of one property can fetch it once
// and use the other overload.
QVariant PropertyValueToQVariant(const PropertyInfo& info, const std::any& given, const domain::Calendar* calendar,
                                 const StateObject* owner)
{
    return PropertyValueToQVariant(info, FindPropertyTextEntry(info), given, calendar, owner);
}

// The order of the checks is the precedence: list getters first, then object references, enums,
// and finally the declared type. Calendar is used for dates and durations only. A declared type
// with no branch gives an invalid QVariant.
QVariant PropertyValueToQVariant(const PropertyInfo& info, const PropertyTextEntry& entry, const std::any& given,
                                 const domain::Calendar* calendar, const StateObject* owner)
{
    // A password shows as absent however it is reached: no text, tool tip or filter sees it.
    static const std::any kHidden;
    // Both operands are const lvalues, so the reference binds without copying the std::any, and
    // the static keeps the empty one alive. Code below must use value, not given, or the hiding is
    // bypassed.
    const std::any& value = !entry.screened && IsSensitiveProperty(owner, info.name) ? kHidden : given;
    const PropertyManager::PropertyData* data = entry.data;
    if (data && data->textListGetter) {
        return data->textListGetter(owner, value);
    }
    if (data && data->multiOptionGetter) {
        return QVariant::fromValue(data->multiOptionGetter(owner, value));
    }
    if (!info.classId.is_nil()) {
        const StateObject* object = GetReferencedObject(value);
        ObjectItem item;
        item.classId = info.classId;
        // A missing object still gives an item with the class id set, so the kind of reference
        // stays known while the object id is a default one.
        item.objectId = object ? object->GetObjectId() : serialization::ObjectIdType{};
        item.flags = 3;
        return QVariant::fromValue(item);
    }
    if (info.isEnum) {
        // Works on a copy because the getter's texts are merged in for this owner and value only;
        // the shared entry must stay as it was. Getter texts are applied last and win over both
        // earlier sources.
        OptionItem::StringMap options = entry.enumOptions;
        if (data && data->optionsGetter) {
            for (const auto& [key, text] : data->optionsGetter(owner, value)) {
                options[key] = text;
            }
        }
        return MakeOptionItem(ToCheckedInt(GetEnumNumber(value)), std::move(options), 0, {});
    }

    const std::type_index type(*info.type);
    // Asks in both directions because the pair table is ordered. With a declared double and a
    // Quantity given, the first call fails and the second succeeds. An empty value is never
    // usable.
    const bool usable = value.has_value() && (IsCompatibleValueType(type, value.type()) ||
                                              IsCompatibleValueType(value.type(), type));
    if (type == typeid(bool)) {
        const bool* flag = std::any_cast<bool>(&value);
        // A missing value becomes an empty optional<bool>, which keeps it distinct from a stored
        // false.
        return usable && flag ? QVariant(*flag) : QVariant::fromValue(std::optional<bool>());
    }
    if (type == typeid(int)) {
        return ConvertInt(info, value, usable, data, owner);
    }
    if (type == typeid(std::optional<int>)) {
        std::optional<double> number;
        if (const auto* held = std::any_cast<std::optional<int>>(&value)) {
            if (usable && *held) {
                number = **held;
            }
        } else if (const int* plain = std::any_cast<int>(&value)) {
            number = usable ? *plain : 0;
        } else if (const double* real = std::any_cast<double>(&value)) {
            // The double goes into the item uncut; truncation and the range check happen when the
            // item is converted back as kind 4.
            number = *real;
        }
        return MakeNumberItem(number, 4, -1, true);
    }
    if (type == typeid(std::optional<double>)) {
        std::optional<double> number;
        if (const auto* held = std::any_cast<std::optional<double>>(&value)) {
            if (usable && *held) {
                number = **held;
            }
        } else if (const double* real = std::any_cast<double>(&value)) {
            number = usable ? *real : 0.0;
        }
        return MakeNumberItem(number, 0, -1, true);
    }
    if (type == typeid(double)) {
        return ConvertDouble(entry.isCustom, value, usable, data);
    }
    if (type == typeid(std::string)) {
        return ConvertText(value, usable, data, owner);
    }
    if (type == typeid(date::Date) || type == typeid(ptime)) {
        WorkDateItem item;
        if (usable) {
            if (const auto* held = std::any_cast<date::Date>(&value)) {
                item.date = *held;
            } else if (const auto* time = std::any_cast<ptime>(&value)) {
                // A ptime is reduced to a date::Date here, so both declared types share one item.
                item.date = date::Date(*time);
            }
        }
        item.calendar = calendar;
        item.mode = static_cast<WorkDateMode>(data ? data->dateKind : 0);
        const bool withTime = data && data->formatKind == 4;
        item.format = withTime ? QLocale().dateTimeFormat(QLocale::ShortFormat) : GetPreferences().GetDateFormat();
        item.localTime = withTime;
        // The getter takes the owner by reference, so without an owner the default date is left
        // unset.
        if (data && data->dateGetter && owner) {
            item.defaultDate = data->dateGetter(*owner);
        }
        return QVariant::fromValue(item);
    }
    if (type == typeid(date::TimeDuration) || type == typeid(time_duration)) {
        WorkTimeDurationItem item;
        // Starts from not_a_date_time so that a missing duration can be told from a stored
        // duration of zero.
        item.duration = date::TimeDuration(time_duration(boost::posix_time::not_a_date_time));
        if (usable) {
            if (const auto* held = std::any_cast<date::TimeDuration>(&value)) {
                item.duration = *held;
            } else if (const auto* span = std::any_cast<time_duration>(&value)) {
                item.duration = date::TimeDuration(*span);
            }
        }
        // A span between two dates is not shortened to the work hours of the owner's calendar.
        item.elapsed = data != nullptr && data->formatKind == 6;
        item.calendar = item.elapsed ? nullptr : calendar;
        return QVariant::fromValue(item);
    }
    if (type == typeid(serialization::Color)) {
        const auto* color = std::any_cast<serialization::Color>(&value);
        return usable && color ? ToQColor(color->GetValue(), true) : QColor();
    }
    if (type == typeid(boost::uuids::uuid)) {
        const auto* id = std::any_cast<boost::uuids::uuid>(&value);
        return usable && id ? ToString(*id) : QString();
    }
    if (type == typeid(domain::Quantity)) {
        // A Quantity brings its unit along, whereas a plain double is accepted without one. An
        // invalid Quantity ends in the empty item below.
        if (const auto* quantity = std::any_cast<domain::Quantity>(&value); quantity && quantity->IsValid()) {
            return MakeNumberItem(usable ? std::optional<double>(quantity->GetValue()) : std::nullopt, 6, -1, false,
                                  QString::fromStdString(quantity->GetUnit()));
        }
        if (const double* real = std::any_cast<double>(&value)) {
            return MakeNumberItem(usable ? std::optional<double>(*real) : std::nullopt, 6, -1, false);
        }
        return MakeNumberItem(std::nullopt, 6, -1, false);
    }
    return {};
}

// An unresolved path gives an invalid QVariant, the same result as a type that has no conversion.
QVariant GetPropertyVariant(const serialization::ClassIdType& classId, const QString& path, const std::any& value,
                            const domain::Calendar* calendar, const StateObject* owner, bool useProject)
{
    const std::optional<PropertyInfo> info = ResolvePropertyPath(classId, path, useProject);
    return info ? PropertyValueToQVariant(*info, value, calendar, owner) : QVariant();
}

// The result holds the type implied by the item, not the declared type of the property: an enum
// comes back as an int, and a font or symbol as a std::string. The caller has to know the property
// to interpret it.
std::any QVariantToPropertyValue(const QVariant& value)
{
    const int type = value.metaType().id();
    switch (type) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int: return value.toInt();
    case QMetaType::Double: return value.toDouble();
    case QMetaType::QString: return value.toString().toStdString();
    case QMetaType::QColor: return serialization::Color(value.value<QColor>().rgba());
    case QMetaType::QFont: return value.value<QFont>().family().toStdString();
    default: break;
    }
    // Ids of custom types are assigned at run time and cannot be case labels, so these types are
    // compared one after another.
    if (type == qMetaTypeId<WorkDateItem>()) {
        return value.value<WorkDateItem>().date;
    }
    if (type == qMetaTypeId<ptime>()) {
        return value.value<ptime>();
    }
    if (type == qMetaTypeId<WorkTimeDurationItem>()) {
        return value.value<WorkTimeDurationItem>().duration;
    }
    if (type == qMetaTypeId<time_duration>()) {
        return value.value<time_duration>();
    }
    if (type == qMetaTypeId<ObjectItem>()) {
        // The cast fixes the type stored in the std::any to StateObject*, which a later exact
        // any_cast relies on; it is the first type GetReferencedObject tries.
        return static_cast<StateObject*>(ToObject(value));
    }
    if (type == qMetaTypeId<OptionItem>()) {
        const OptionItem item = value.value<OptionItem>();
        if (item.mode == 1) {
            return item.text.toStdString();
        }
        ASSERT_MSG(item.mode == 0, "false");
        return static_cast<int>(item.value);
    }
    if (type == qMetaTypeId<HierarchyItem>()) {
        return value.value<HierarchyItem>().text.toStdString();
    }
    if (type == qMetaTypeId<SymbolItem>()) {
        return value.value<SymbolItem>().symbol.toStdString();
    }
    if (type == qMetaTypeId<NumberItem>()) {
        // The item's kind selects the result type, in pairs of codes. An empty item that is not
        // optional becomes 0 for the number kinds, while kinds 6 and 7 give a default Quantity. An
        // unknown kind falls through to the failing check at the end.
        const NumberItem item = value.value<NumberItem>();
        const bool valid = item.value.has_value();
        const double number = item.value.value_or(0.0);
        switch (item.type) {
        case 0:
        case 1:
            if (item.optional) {
                // Both arms are optionals, so an empty item gives a std::any that holds an empty
                // optional, not an empty std::any.
                return valid ? std::optional<double>(number) : std::optional<double>();
            }
            return number;
        case 2:
        case 3: return number;
        case 4:
        case 5:
            // The nullable form takes the same range check as the plain one.
            if (item.optional) {
                return valid ? std::optional<int>(ToCheckedInt(number)) : std::optional<int>();
            }
            return ToCheckedInt(number);
        case 6:
        case 7:
            return valid ? domain::Quantity(number, item.unit.toStdString()) : domain::Quantity();
        default: break;
        }
    }
    ASSERT_MSG(false, "false");
    // Not reached: the check above throws.
    return {};
}

}  // namespace mw::gui
