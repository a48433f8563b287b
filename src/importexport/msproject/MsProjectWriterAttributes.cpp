/*
 * Turns property values into the custom fields of a task and lists the fields that came into use.
 * A value is first converted to an ElementValue, then its alias is given a field id, and only then
 * is the entry written. The ids come from m_freeFieldIds and are remembered in m_fieldIds, which
 * all tasks of one export share. WriteExtendedAttributes lists just what m_fieldIds holds when it
 * is called, so values written after it would use ids that the list does not declare.
 */
#include <cmath>
#include <optional>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "domain/core/Object.h"
#include "importexport/msproject/MsProjectWriter.h"
#include "serialization/StateObject.h"

namespace mw::importexport {

namespace {

constexpr const char* kAliasPrefix = "TAVRIK/";

std::optional<ElementValue> ConvertNumber(double value)
{
    // Zero passes, but NaN, the infinities and subnormal numbers such as 1e-310 count as having no
    // value.
    const int kind = std::fpclassify(value);
    if (kind != FP_ZERO && kind != FP_NORMAL) {
        return std::nullopt;
    }
    return ElementValue(value);
}

/// The custom-field value of a property value; empty for what has no written form.
std::optional<ElementValue> ConvertAttributeValue(const std::any& value)
{
    // The pointer form of any_cast matches the exact stored type and gives null otherwise, without
    // throwing. A type that is not tried here, such as float or long, falls through to the end and
    // is not exported.
    if (const auto* flag = std::any_cast<bool>(&value)) {
        return ElementValue(*flag);
    }
    if (const auto* number = std::any_cast<int>(&value)) {
        // Integers are widened so that they share the variant index, and so the id pool, of real
        // numbers: 5 and 5.5 under one alias get the same field.
        return ElementValue(static_cast<double>(*number));
    }
    if (const auto* number = std::any_cast<double>(&value)) {
        return ConvertNumber(*number);
    }
    if (const auto* text = std::any_cast<std::string>(&value)) {
        return ElementValue(*text);
    }
    if (const auto* time = std::any_cast<date::Date>(&value)) {
        return time->IsValid() ? std::optional<ElementValue>(*time) : std::nullopt;
    }
    if (const auto* duration = std::any_cast<date::TimeDuration>(&value)) {
        return duration->IsValid() ? std::optional<ElementValue>(*duration) : std::nullopt;
    }
    if (const auto* time = std::any_cast<boost::posix_time::ptime>(&value)) {
        return ElementValue(date::Date(*time));
    }
    if (const auto* duration = std::any_cast<boost::posix_time::time_duration>(&value)) {
        return ElementValue(date::TimeDuration(*duration));
    }
    if (const auto* number = std::any_cast<std::optional<double>>(&value)) {
        return *number ? ConvertNumber(**number) : std::nullopt;
    }
    if (const auto* number = std::any_cast<std::optional<int>>(&value)) {
        return *number ? std::optional<ElementValue>(static_cast<double>(**number)) : std::nullopt;
    }
    if (const auto* object = std::any_cast<serialization::StateObject*>(&value)) {
        // The invisible objects (the null material, the root location) stand for none.
        const auto* domainObject = dynamic_cast<const domain::Object*>(*object);
        // A null pointer also ends here, because dynamic_cast of null gives null.
        if (domainObject == nullptr || domainObject->IsInvisible()) {
            return std::nullopt;
        }
        return ElementValue(domainObject->GetName());
    }
    return std::nullopt;
}

}  // namespace

void MsProjectWriter::WriteExtendedAttribute(const std::string& name, const std::any& value)
{
    const std::optional<ElementValue> converted = ConvertAttributeValue(value);
    if (!converted) {
        return;
    }
    // The conversion comes first so that a value without a written form uses up no field id.
    const std::optional<int> fieldId = GetFieldId(kAliasPrefix + name, *converted);
    if (!fieldId) {
        return;
    }
    ElementScope scope(*this, "ExtendedAttribute");
    WriteElement("FieldID", *fieldId);
    WriteElement("Value", *converted);
}

std::optional<int> MsProjectWriter::GetFieldId(const std::string& alias, const ElementValue& value)
{
    // The kind of value is part of the key: an alias that holds text on one task and a number on
    // another gets two ids and is listed twice.
    FieldKey key(alias, value.index());
    if (const auto found = m_fieldIds.find(key); found != m_fieldIds.end()) {
        return found->second;
    }
    // When the pool is empty nothing is stored and the value is left out, while aliases that
    // already have an id keep working.
    const std::optional<int> id = TakeFreeFieldId(value.index());
    if (id) {
        m_fieldIds.emplace(std::move(key), *id);
    }
    return id;
}

std::optional<int> MsProjectWriter::TakeFreeFieldId(std::size_t kind)
{
    const auto pool = m_freeFieldIds.find(kind);
    if (pool == m_freeFieldIds.end() || pool->second.empty()) {
        return std::nullopt;
    }
    // The set is ordered, so the lowest free id goes first, and an id that is taken does not
    // return to the pool.
    const int id = *pool->second.begin();
    pool->second.erase(pool->second.begin());
    return id;
}

void MsProjectWriter::WriteExtendedAttributes()
{
    ElementScope attributes(*this, "ExtendedAttributes");
    // The map sorts by alias and then by kind, so the list does not follow the order in which ids
    // were given out.
    for (const auto& [key, fieldId] : m_fieldIds) {
        ElementScope scope(*this, "ExtendedAttribute");
        WriteElement("FieldID", fieldId);
        WriteElement("Alias", key.first);
    }
}

}  // namespace mw::importexport
