/*
 * Finds, reads, writes and lists the properties of state objects by name or dotted path. A static
 * property is known by its byte offset in the object, kept in a layout; a dynamic one sits in the
 * object's own map. Lookups try the object's own names first and then follow references along the
 * dots, and the get and set calls build on them. The class-level queries start from a factory
 * prototype and, given a manager, add the dynamic properties of its objects.
 */
#include "serialization/PropertyAccess.h"

#include <algorithm>
#include <regex>
#include <unordered_set>
#include <utility>

#include "serialization/DynamicProperty.h"
#include "serialization/Exception.h"
#include "serialization/ObjectFactory.h"
#include "serialization/ObjectManager.h"
#include "serialization/Property.h"
#include "serialization/PropertyLayout.h"
#include "serialization/StateManager.h"
#include "serialization/StateObject.h"
#include "utils/Exception.h"

namespace mw::serialization {

namespace {

PropertyInfo Describe(const Property& property, const std::string& name)
{
    return PropertyInfo{name, &property.GetType(), property.GetClassId(), property.IsEnum(), property.IsReadOnly()};
}

/// A class reached by the walk of the static paths, with the prefix of its paths there; the
/// dynamic paths of its objects go into `paths`.
struct ReachedClass {
    ClassIdType classId;
    std::string prefix;
    std::vector<PropertyInfo> paths;
    /// The dynamic names taken: the first object that has one gives its path, as the
    /// sorted list keeps the first of equal paths.
    std::unordered_set<std::string> names;
};

/// The static paths of the class and, `depth` levels down, of the classes it refers to. Each
/// class reached is listed after those it refers to, the order in which its dynamic paths
/// follow the static ones.
void CollectStaticPaths(const ClassIdType& classId, int depth, const std::string& prefix,
                        std::vector<PropertyInfo>& paths, std::vector<ReachedClass>& reached)
{
    // The depth also ends the walk when classes refer to each other. Depth 1 lists only the
    // class's own names; at depth 2 a reference "a" to a class with "b" adds "a.b".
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
            CollectStaticPaths(referenced, depth - 1, prefix + name + ".", paths, reached);
        }
    }
    reached.push_back(ReachedClass{classId, prefix, {}, {}});
}

}  // namespace

void StateObject::AddStaticProperty(Property& property, const char* name)
{
    // The property must be stored inside this object: only then does the same offset lead to the
    // matching member in other objects that share the layout. The StaticProperty constructor makes
    // this call, so the layout is extended member by member during construction.
    const auto offset = reinterpret_cast<const char*>(&property) - reinterpret_cast<const char*>(this);
    m_layout = PropertyLayout::Extend(m_layout, name, offset);
}

const Property* StateObject::FindStaticProperty(std::string_view name) const
{
    std::ptrdiff_t offset = 0;
    if (m_layout == nullptr || !m_layout->Find(name, offset)) {
        return nullptr;
    }
    return reinterpret_cast<const Property*>(reinterpret_cast<const char*>(this) + offset);
}

const Property* StateObject::FindOwnProperty(const std::string& name) const
{
    if (const Property* property = FindStaticProperty(name)) {
        return property;
    }
    const auto dynamic = m_dynamicProperties.find(name);
    return dynamic != m_dynamicProperties.end() ? dynamic->second.get() : nullptr;
}

const Property* StateObject::FindProperty(const std::string& name) const
{
    // For "a.b.c" the whole name is tried first. Then "a" must refer to an object, on which "b.c"
    // is tried whole, then "b", and at last "c" on the object behind "b". A trailing dot leaves an
    // empty rest, which ends the search.
    const StateObject* object = this;
    std::string_view rest(name);
    std::string key;
    for (;;) {
        // An exact key wins over a path, on every object along the way.
        key.assign(rest);
        if (const Property* exact = object->FindOwnProperty(key)) {
            return exact;
        }
        const std::size_t dot = rest.find('.');
        if (rest.empty() || dot == std::string_view::npos) {
            return nullptr;
        }
        key.assign(rest.substr(0, dot));
        const Property* head = object->FindOwnProperty(key);
        if (head == nullptr) {
            return nullptr;
        }
        // Static references come out of GetValue as StateObject* whatever their declared class, so
        // one cast recognises them. Any other content and a null reference end the path.
        const std::any value = head->GetValue();
        const auto* next = std::any_cast<StateObject*>(&value);
        if (next == nullptr || *next == nullptr) {
            return nullptr;
        }
        object = *next;
        rest = rest.substr(dot + 1);
    }
}

std::size_t StateObject::DynamicNameHash::operator()(std::string_view name) const
{
    // Must stay the same function that PropertyKey uses, since a HashedName lookup brings the
    // key's stored hash along.
    return PropertyLayout::Hash(name);
}

PropertyKey::PropertyKey(std::string name)
    : m_name(std::move(name)), m_hash(PropertyLayout::Hash(m_name)), m_path(m_name.find('.') != std::string::npos)
{
}

PropertyKey::PropertyKey(const PropertyKey& other) : m_name(other.m_name), m_hash(other.m_hash), m_path(other.m_path)
{
}

PropertyKey& PropertyKey::operator=(const PropertyKey& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_hash = other.m_hash;
        m_path = other.m_path;
        // The remembered offset belongs to the old name; if kept, the key would return the old
        // name's property. Zero stands for no layout, so the next lookup searches again.
        m_lastLayout.store(0, std::memory_order_relaxed);
    }
    return *this;
}

namespace {

// A key's remembered word holds the layout address above 16 low bits for the offset: a layout at
// 0x1000 and the offset 0x48 give 0x10000048. Offsets from 0 to 65534 fit, as 65535 is taken by
// kAbsent.
constexpr int kOffsetBits = 16;
constexpr std::uint64_t kOffsetMask = (std::uint64_t(1) << kOffsetBits) - 1;
/// The remembered layout has no property of the name.
constexpr std::uint64_t kAbsent = kOffsetMask;

/// The bit of a dynamic property's name among an object's name bits.
std::uint64_t DynamicNameBit(std::size_t hash) noexcept
{
    // High bits: the tables pick their buckets by the low ones.
    return std::uint64_t(1) << (std::uint64_t(hash) >> 58);
}

}  // namespace

const Property* StateObject::FindProperty(const PropertyKey& key) const
{
    // As FindProperty with the name: this object's own property of exactly that name first,
    // static before dynamic, and only then a path.
    if (m_layout != nullptr) {
        // Layouts never change once made, and the objects of a class share theirs: the key
        // remembers the last one it searched. Addresses fit in 48 bits.
        const auto layoutBits = std::uint64_t(reinterpret_cast<std::uintptr_t>(m_layout)) << kOffsetBits;
        // Layout and offset travel in one word, so threads that share a key cannot see a mixed
        // pair. Relaxed order is enough because the layout itself is reached through m_layout, not
        // through the key.
        std::uint64_t last = key.m_lastLayout.load(std::memory_order_relaxed);
        if ((last & ~kOffsetMask) != layoutBits) {
            std::ptrdiff_t offset = 0;
            const bool found = m_layout->Find(key.m_name, key.m_hash, offset);
            // An offset that does not fit the low bits is used at once and not remembered, so such
            // a property is searched for again at the next lookup.
            if (found && (offset < 0 || std::uint64_t(offset) >= kAbsent)) {
                return reinterpret_cast<const Property*>(reinterpret_cast<const char*>(this) + offset);
            }
            // Absence is remembered too, so the next object with this layout goes straight to its
            // dynamic names.
            last = layoutBits | (found ? std::uint64_t(offset) : kAbsent);
            if ((last >> kOffsetBits) == std::uint64_t(reinterpret_cast<std::uintptr_t>(m_layout))) {
                key.m_lastLayout.store(last, std::memory_order_relaxed);
            }
        }
        if ((last & kOffsetMask) != kAbsent) {
            return reinterpret_cast<const Property*>(reinterpret_cast<const char*>(this) + (last & kOffsetMask));
        }
    }
    // A clear bit proves that the name is not among the dynamic ones. A set bit proves nothing,
    // since names share the 64 bits, so the map still decides. A hash whose top six bits are
    // 000101 uses bit 5.
    if (!m_dynamicProperties.empty() && (m_dynamicNameBits & DynamicNameBit(key.m_hash)) != 0) {
        const auto dynamic = m_dynamicProperties.find(HashedName{key.m_name, key.m_hash});
        if (dynamic != m_dynamicProperties.end()) {
            return dynamic->second.get();
        }
    }
    return key.m_path ? FindProperty(key.m_name) : nullptr;
}

Property* StateObject::FindProperty(const std::string& name)
{
    // as_const picks the const overload; without it this method would call itself without end.
    return const_cast<Property*>(std::as_const(*this).FindProperty(name));
}

StateObject::PropertyMap StateObject::GetProperties() const
{
    PropertyMap result = GetStaticProperties();
    result.reserve(result.size() + m_dynamicProperties.size());
    for (const auto& [name, property] : m_dynamicProperties) {
        result.emplace(name, property.get());
    }
    return result;
}

StateObject::PropertyMap StateObject::GetStaticProperties() const
{
    PropertyMap result;
    if (m_layout == nullptr) {
        return result;
    }
    const auto& entries = m_layout->GetEntries();
    result.reserve(entries.size());
    for (const PropertyLayout::Entry& entry : entries) {
        const auto* property = reinterpret_cast<const Property*>(reinterpret_cast<const char*>(this) + entry.offset);
        result.emplace(std::string(entry.name), const_cast<Property*>(property));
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

std::any StateObject::GetPropertyValue(const PropertyKey& key) const
{
    const Property* property = FindProperty(key);
    return property != nullptr ? property->GetValue() : std::any();
}

bool StateObject::SetPropertyFromAny(const std::string& name, const std::any& value)
{
    if (!IsValidPropertyName(name)) {
        MW_THROW(Exception(ExceptionCode::InvalidFieldId));
    }
    // The property found may belong to another object along the path. A dotted name that leads
    // nowhere becomes, if the value is storable, a dynamic property of this object under the whole
    // name, which later lookups find as an exact key.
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
        m_dynamicProperties.emplace(name, std::move(created));
        // A property put into the map without its bit would be found by name but missed by a
        // PropertyKey.
        m_dynamicNameBits |= DynamicNameBit(PropertyLayout::Hash(name));
    }
    Property* p = property;
    ASSERT(p->IsDynamic());
    return p->SetValue(value);
}

bool StateObject::RemoveDynamicProperty(const std::string& name)
{
    NotifyChange();
    // The name's bit stays set, since another name may share it; a stale bit only costs a map
    // search.
    if (m_dynamicProperties.erase(name) != 0) {
        return true;
    }
    // With nothing erased, the answer is false only for the name of a static property; an unknown
    // name counts as removed.
    return FindStaticProperty(name) == nullptr;
}

void StateObject::RemoveDynamicProperties()
{
    m_dynamicProperties.clear();
    m_dynamicNameBits = 0;
}

void StateObject::AddDynamicNameBit(std::string_view name) noexcept
{
    m_dynamicNameBits |= DynamicNameBit(PropertyLayout::Hash(name));
}

bool StateObject::IsValidPropertyName(const std::string& name)
{
    // Square brackets are refused anywhere in the name, so "a[0]" fails; dots and the empty name
    // pass.
    return name.find_first_of("[]") == std::string::npos;
}

std::vector<PropertyInfo> StateObject::GetPropertyPaths(const ClassIdType& classId, const StateManager* manager,
                                                        int depth)
{
    std::vector<PropertyInfo> paths;
    std::vector<ReachedClass> reached;
    CollectStaticPaths(classId, depth, {}, paths, reached);
    if (manager != nullptr && !reached.empty()) {
        // One walk over the objects serves every class reached; many objects of a class
        // share the same few dynamic names.
        for (const auto& entry : manager->GetObjectManager().GetObjects()) {
            const StateObject& object = *entry.second;
            if (object.m_dynamicProperties.empty()) {
                continue;
            }
            // There is no early exit: a class reached through several references has an entry for
            // each prefix, and all of them need the object's names.
            for (ReachedClass& target : reached) {
                if (object.GetClassId() != target.classId) {
                    continue;
                }
                for (const auto& [name, property] : object.m_dynamicProperties) {
                    if (target.names.insert(name).second) {
                        target.paths.push_back(Describe(*property, target.prefix + name));
                    }
                }
            }
        }
        for (ReachedClass& target : reached) {
            paths.insert(paths.end(), std::make_move_iterator(target.paths.begin()),
                         std::make_move_iterator(target.paths.end()));
        }
    }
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
        // The head must have a class id, and the rest is then looked up in that class. The result
        // carries only the last part as its name, so "a.b" yields "b".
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
    if (const Property* property = prototype->FindOwnProperty(path)) {
        return Describe(*property, path);
    }
    if (manager != nullptr) {
        // Objects are searched only when the prototype lacks the name, and the first one of the
        // class that has it decides the type described.
        for (const auto& entry : manager->GetObjectManager().GetObjects()) {
            const StateObject* object = entry.second;
            if (object->GetClassId() != classId) {
                continue;
            }
            if (const Property* property = object->FindOwnProperty(path)) {
                return Describe(*property, path);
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
        // Components are matched one at a time, so ^ and $ mean the ends of a component and no
        // match crosses a dot. With the pattern "^a" and the replacement "x", "a.ab.b" becomes
        // "x.xb.b".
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
