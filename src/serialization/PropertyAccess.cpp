#include "serialization/PropertyAccess.h"

#include <algorithm>
#include <regex>

#include "serialization/DynamicProperty.h"
#include "serialization/Exception.h"
#include "serialization/ObjectFactory.h"
#include "serialization/ObjectManager.h"
#include "serialization/Property.h"
#include "serialization/StateManager.h"
#include "serialization/StateObject.h"
#include "utils/Exception.h"

namespace mw::serialization {

namespace {

PropertyInfo Describe(const Property& property, const std::string& name)
{
    return PropertyInfo{name, &property.GetType(), property.GetClassId(), property.IsEnum(), property.IsReadOnly()};
}

void CollectPaths(const ClassIdType& classId, const StateManager* manager, int depth, const std::string& prefix,
                  std::vector<PropertyInfo>& paths)
{
    if (depth <= 0) {
        return;
    }
    const StateObject* prototype = ObjectFactory::Instance().GetPrototype(classId);
    if (prototype == nullptr) {
        return;
    }
    for (const auto& [name, property] : prototype->GetStaticProperties()) {
        PropertyInfo info = Describe(*property, prefix + name);
        const ClassIdType referenced = info.classId;
        paths.push_back(std::move(info));
        if (!referenced.is_nil()) {
            CollectPaths(referenced, manager, depth - 1, prefix + name + ".", paths);
        }
    }
    if (manager == nullptr) {
        return;
    }
    for (const auto& entry : manager->GetObjectManager().GetObjects()) {
        const StateObject* object = entry.second;
        if (object->GetClassId() != classId) {
            continue;
        }
        for (const auto& [name, property] : object->GetDynamicProperties()) {
            paths.push_back(Describe(*property, prefix + name));
        }
    }
}

}  // namespace

void StateObject::AddStaticProperty(Property& property, const char* name)
{
    std::string key(name);
    if (!IsValidPropertyName(key)) {
        MW_THROW(Exception(ExceptionCode::InvalidFieldId));
    }
    m_properties.emplace(std::move(key), &property);
}

const Property* StateObject::FindProperty(const std::string& name) const
{
    const StateObject* object = this;
    std::string_view rest(name);
    for (;;) {
        // An exact key wins over a path, on every object along the way.
        const auto exact = object->m_properties.find(std::string(rest));
        if (exact != object->m_properties.end()) {
            return exact->second;
        }
        const std::size_t dot = rest.find('.');
        if (rest.empty() || dot == std::string_view::npos) {
            return nullptr;
        }
        const auto head = object->m_properties.find(std::string(rest.substr(0, dot)));
        if (head == object->m_properties.end()) {
            return nullptr;
        }
        const std::any value = head->second->GetValue();
        const auto* next = std::any_cast<StateObject*>(&value);
        if (next == nullptr || *next == nullptr) {
            return nullptr;
        }
        object = *next;
        rest = rest.substr(dot + 1);
    }
}

Property* StateObject::FindProperty(const std::string& name)
{
    return const_cast<Property*>(std::as_const(*this).FindProperty(name));
}

StateObject::PropertyMap StateObject::GetStaticProperties() const
{
    PropertyMap result;
    result.reserve(m_properties.size() - m_dynamicProperties.size());
    for (const auto& entry : m_properties) {
        if (m_dynamicProperties.count(entry.first) == 0) {
            result.insert(entry);
        }
    }
    return result;
}

StateObject::PropertyMap StateObject::GetDynamicProperties() const
{
    PropertyMap result;
    result.reserve(m_dynamicProperties.size());
    for (const auto& [name, property] : m_dynamicProperties) {
        result.emplace(name, property.get());
    }
    return result;
}

std::any StateObject::GetPropertyValue(const std::string& name) const
{
    const Property* property = FindProperty(name);
    return property != nullptr ? property->GetValue() : std::any();
}

bool StateObject::SetPropertyFromAny(const std::string& name, const std::any& value)
{
    if (!IsValidPropertyName(name)) {
        MW_THROW(Exception(ExceptionCode::InvalidFieldId));
    }
    if (Property* property = FindProperty(name)) {
        return property->SetValue(value);
    }
    return SetDynamicProperty(name, value);
}

bool StateObject::SetDynamicProperty(const std::string& name, const std::any& value)
{
    Property* property = FindProperty(name);
    if (property == nullptr) {
        // Refused before the notice, so that nothing is created for a value that could
        // not be stored.
        if (!IsStorableValue(value)) {
            return false;
        }
        NotifyChange();
        auto created = std::make_unique<DynamicProperty>(this, name);
        property = created.get();
        m_properties.emplace(name, property);
        m_dynamicProperties.emplace(name, std::move(created));
    }
    Property* p = property;
    ASSERT(p->IsDynamic());
    return p->SetValue(value);
}

bool StateObject::RemoveDynamicProperty(const std::string& name)
{
    NotifyChange();
    const auto entry = m_properties.find(name);
    if (entry == m_properties.end()) {
        return true;
    }
    const auto owned = m_dynamicProperties.find(name);
    if (owned == m_dynamicProperties.end()) {
        return false;
    }
    m_properties.erase(entry);
    m_dynamicProperties.erase(owned);
    return true;
}

void StateObject::RemoveDynamicProperties()
{
    for (const auto& entry : m_dynamicProperties) {
        m_properties.erase(entry.first);
    }
    m_dynamicProperties.clear();
}

bool StateObject::IsValidPropertyName(const std::string& name)
{
    return name.find_first_of("[]") == std::string::npos;
}

std::vector<PropertyInfo> StateObject::GetPropertyPaths(const ClassIdType& classId, const StateManager* manager,
                                                        int depth)
{
    std::vector<PropertyInfo> paths;
    CollectPaths(classId, manager, depth, {}, paths);
    // Stable, so that a static property wins over a dynamic one of the same path.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const PropertyInfo& a, const PropertyInfo& b) { return a.name < b.name; });
    paths.erase(std::unique(paths.begin(), paths.end(),
                            [](const PropertyInfo& a, const PropertyInfo& b) { return a.name == b.name; }),
                paths.end());
    return paths;
}

std::optional<PropertyInfo> StateObject::GetPropertyInfo(const ClassIdType& classId, const std::string& path,
                                                         const StateManager* manager)
{
    const std::size_t dot = path.find('.');
    if (dot != std::string::npos) {
        const std::optional<PropertyInfo> head = GetPropertyInfo(classId, path.substr(0, dot), manager);
        if (!head || head->classId.is_nil()) {
            return std::nullopt;
        }
        return GetPropertyInfo(head->classId, path.substr(dot + 1), manager);
    }
    const StateObject* prototype = ObjectFactory::Instance().GetPrototype(classId);
    if (prototype == nullptr) {
        return std::nullopt;
    }
    if (const auto it = prototype->m_properties.find(path); it != prototype->m_properties.end()) {
        return Describe(*it->second, path);
    }
    if (manager != nullptr) {
        for (const auto& entry : manager->GetObjectManager().GetObjects()) {
            const StateObject* object = entry.second;
            if (object->GetClassId() != classId) {
                continue;
            }
            if (const auto it = object->m_properties.find(path); it != object->m_properties.end()) {
                return Describe(*it->second, path);
            }
        }
    }
    return std::nullopt;
}

std::string ReplacePathComponents(const std::string& path, const std::string& pattern,
                                  const std::string& replacement)
{
    const std::regex expression(pattern, std::regex::ECMAScript);
    std::string result;
    result.reserve(path.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        const std::string component = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        result += std::regex_replace(component, expression, replacement);
        if (dot == std::string::npos) {
            break;
        }
        result += '.';
        start = dot + 1;
    }
    return result;
}

}  // namespace mw::serialization
