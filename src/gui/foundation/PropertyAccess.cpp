/*
 * Writes editor values into objects, lists the properties that an object class offers, and turns
 * property paths into display text. A write first picks its route: a task's colour goes to its
 * material, lists and multiple choices go to the setters registered with PropertyManager, and the
 * rest is converted and stored directly. The listing starts from the class's property paths and
 * adds or removes presentation names and "_u" names by flag. The catalogue in PropertyManager must
 * be filled before lists, choices or path texts can work.
 */
#include "gui/foundation/PropertyAccess.h"

#include <algorithm>
#include <unordered_set>

#include <QStringList>

#include "domain/core/Quantity.h"
#include "domain/locations/Material.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/PropertyManager.h"
#include "serialization/StateObject.h"

namespace mw::gui {

namespace {

using serialization::PropertyInfo;

// Null for other names, other classes, and tasks whose material is missing or invisible; the
// caller then treats "color" as an ordinary property of the object.
domain::Material* GetColorMaterial(serialization::StateObject& object, const QString& name)
{
    if (name != QLatin1String("color")) {
        return nullptr;
    }
    auto* task = dynamic_cast<domain::Task*>(&object);
    if (!task) {
        return nullptr;
    }
    // The material is the project's; the task only names it.
    auto* material = const_cast<domain::Material*>(task->GetMaterial());
    return material && !material->IsInvisible() ? material : nullptr;
}

/// Custom properties keep dates and durations in their raw Boost forms.
std::optional<std::any> ToRawCustomValue(const QVariant& value)
{
    // Only these four exact types have a raw form here; for others the empty result sends the
    // caller to the general conversion.
    const int type = value.metaType().id();
    if (type == qMetaTypeId<date::Date>()) {
        return std::any(value.value<date::Date>().GetTime());
    }
    if (type == qMetaTypeId<date::TimeDuration>()) {
        return std::any(value.value<date::TimeDuration>().GetDuration());
    }
    if (type == qMetaTypeId<WorkDateItem>()) {
        return std::any(value.value<WorkDateItem>().date.GetTime());
    }
    if (type == qMetaTypeId<WorkTimeDurationItem>()) {
        return std::any(value.value<WorkTimeDurationItem>().duration.GetDuration());
    }
    return std::nullopt;
}

}  // namespace

bool SetPropertyVariant(serialization::StateObject& object, const QString& name, const QVariant& value)
{
    if (!value.isValid()) {
        return false;
    }
    // Checked before all else. Recolouring one task therefore recolours its material, and with it
    // whatever else takes its colour from there.
    if (domain::Material* material = GetColorMaterial(object, name)) {
        return material->SetProperty("color", QVariantToPropertyValue(value));
    }
    const PropertyManager& manager = PropertyManager::GetInstance();
    if (value.metaType().id() == QMetaType::QStringList) {
        const PropertyManager::PropertyData* data = manager.FindPropertyText(name);
        if (!data || !data->textListSetter) {
            return false;
        }
        data->textListSetter(object, value.toStringList());
        return true;
    }
    if (value.metaType().id() == qMetaTypeId<MultiOptionItem>()) {
        const PropertyManager::PropertyData* data = manager.FindPropertyText(name);
        if (!data || !data->multiOptionSetter) {
            return false;
        }
        data->multiOptionSetter(object, value.value<MultiOptionItem>());
        return true;
    }
    const bool custom = IsCustomPropertyName(name);
    std::optional<std::any> converted;
    if (custom) {
        converted = ToRawCustomValue(value);
    }
    if (!converted) {
        converted = QVariantToPropertyValue(value);
    }
    const std::string key = name.toStdString();
    // A "_u" name stands for the quantity together with its unit, so the converted value is turned
    // into a quantity before it is stored.
    if (domain::IsUnitPropertyName(key)) {
        converted = domain::GetQuantity(*converted);
    }
    // A path that does not resolve (a typo, or a null reference on the way) must not leave a
    // dynamic property under the whole path behind.
    if (!custom && name.contains(QLatin1Char('.')) && !object.FindProperty(key)) {
        return false;
    }
    return object.SetProperty(key, *converted);
}

std::vector<PropertyInfo> GetObjectProperties(const serialization::ClassIdType& classId,
                                              serialization::StateManager* manager, unsigned flags)
{
    std::vector<PropertyInfo> list =
        serialization::StateObject::GetPropertyPaths(classId, manager, (flags & kListReferences) ? 2 : 1);
    if (const auto* records = PropertyManager::GetInstance().FindPresentationProperties(classId)) {
        if (flags & kListPresentation) {
            for (const auto& [name, record] : *records) {
                list.push_back(static_cast<const PropertyInfo&>(record));
            }
            // The presentation records were appended after the class's own entries. The stable
            // sort keeps that order among equal names, so the unique step below retains the
            // class's own entry and drops the presentation one.
            std::stable_sort(list.begin(), list.end(),
                             [](const PropertyInfo& a, const PropertyInfo& b) { return a.name < b.name; });
            list.erase(std::unique(list.begin(), list.end(),
                                   [](const PropertyInfo& a, const PropertyInfo& b) { return a.name == b.name; }),
                       list.end());
        } else {
            std::unordered_set<std::string> names;
            for (const auto& [name, record] : *records) {
                names.insert(record.name);
            }
            std::erase_if(list, [&](const PropertyInfo& info) { return names.count(info.name) != 0; });
        }
    }
    if (flags & kListUnitTwins) {
        // Collected before anything is erased, so the test sees the full list: with "quantity" and
        // "quantity_u" present, only "quantity_u" stays, while a name without a twin is kept.
        std::unordered_set<std::string> names;
        for (const PropertyInfo& info : list) {
            names.insert(info.name);
        }
        std::erase_if(list, [&](const PropertyInfo& info) {
            return !domain::IsUnitPropertyName(info.name) && names.count(info.name + "_u") != 0;
        });
    } else {
        std::erase_if(list, [](const PropertyInfo& info) { return domain::IsUnitPropertyName(info.name); });
    }
    return list;
}

QString GetPropertyPathText(const QString& path)
{
    const PropertyManager& manager = PropertyManager::GetInstance();
    QStringList texts;
    // Empty parts are kept, so a doubled dot is looked up as a step of its own instead of
    // vanishing. One step without a text empties the whole result: "location.name" gives "Location
    // > Name" in English.
    for (const QString& part : path.split(QLatin1Char('.'), Qt::KeepEmptyParts)) {
        if (const PropertyManager::PropertyData* data = manager.FindPropertyText(part)) {
            texts << data->text;
        } else if (IsCustomPropertyName(part)) {
            texts << GetCustomPropertyName(part);
        } else {
            return {};
        }
    }
    return texts.join(QStringLiteral(" > "));
}

}  // namespace mw::gui
