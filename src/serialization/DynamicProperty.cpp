/*
 * Keeps one object's named value in a std::any and accepts through SetValue only what a memento
 * can store. SetValue tests the value, tells the owner, assigns, then logs and signals, while
 * Restore and Reset pass m_value straight to the memento without those steps. ToDynamicValue turns
 * a legacy variant into the form held here.
 */
#include "serialization/DynamicProperty.h"

#include <typeindex>
#include <unordered_set>

#include "serialization/StateObject.h"

namespace mw::serialization {

namespace {

/// The kinds that Memento::StoreField of a std::any writes, lists aside.
bool IsStorableScalar(const std::type_info& type)
{
    // Matched by exact type, with no conversion: an int passes, but a plain long or a const char*
    // does not.
    static const std::unordered_set<std::type_index> kinds = {
        typeid(bool),
        typeid(signed char),
        typeid(unsigned char),
        typeid(short),
        typeid(unsigned short),
        typeid(int),
        typeid(unsigned int),
        typeid(long long),
        typeid(unsigned long long),
        typeid(float),
        typeid(double),
        typeid(std::string),
        typeid(std::vector<unsigned char>),
        typeid(boost::uuids::uuid),
        typeid(boost::posix_time::ptime),
        typeid(boost::posix_time::time_duration),
        typeid(Color),
    };
    return kinds.count(type) != 0;
}

}  // namespace

bool IsStorableValue(const std::any& value)
{
    if (!value.has_value()) {
        return true;
    }
    // The pointer form of any_cast gives null for another type instead of throwing. Lists may
    // nest; one bad element at any depth refuses the whole, and an empty list passes.
    if (const auto* list = std::any_cast<std::vector<std::any>>(&value)) {
        for (const std::any& element : *list) {
            if (!IsStorableValue(element)) {
                return false;
            }
        }
        return true;
    }
    return IsStorableScalar(value.type());
}

std::any ToDynamicValue(const DynamicValueVariant& value)
{
    // The bytes {1, 2} become a list of two std::any, each holding an unsigned char.
    if (const auto* bytes = std::get_if<std::vector<unsigned char>>(&value)) {
        std::vector<std::any> list;
        list.reserve(bytes->size());
        for (unsigned char byte : *bytes) {
            list.emplace_back(byte);
        }
        return list;
    }
    return std::visit([](const auto& held) { return std::any(held); }, value);
}

DynamicProperty::DynamicProperty(StateObject* owner, const std::string& name) : m_owner(owner), m_name(name) {}

DynamicProperty::~DynamicProperty()
{
    // Dereferences the owner, which must therefore still be alive here.
    DropChangedSignal(*m_owner);
}

void DynamicProperty::Store(Memento& memento) const
{
    memento.Set(m_name, m_value);
}

bool DynamicProperty::Restore(const Memento& memento, const IdType& id)
{
    // A non-empty id replaces the name as the lookup key.
    return memento.Get(id.empty() ? m_name : id, m_value);
}

void DynamicProperty::Reset(Memento& memento)
{
    memento.ResetField(m_name, m_value);
}

bool DynamicProperty::SetValue(const std::any& value)
{
    // Refused before anything happens: a value that cannot be stored would make every
    // later store of the owner fail.
    if (!IsStorableValue(value)) {
        return false;
    }
    if (AreEqual(value, m_value)) {
        return true;
    }
    // Comes before the assignment: if it throws, the old value is still in place.
    m_owner->NotifyChange();
    m_value = value;
    // Logged only once the change has been made.
    if (IsChangeLogOn(*m_owner)) {
        LogChange(*m_owner, value);
    }
    EmitChanged();
    return true;
}

void DynamicProperty::PrintCurrentValue(std::ostream& stream) const
{
    mw::serialization::PrintValue(m_value, stream);
}

}  // namespace mw::serialization
