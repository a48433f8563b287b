#pragma once

#include <any>
#include <string>
#include <variant>
#include <vector>

#include <boost/uuid/uuid.hpp>

#include "serialization/Property.h"

namespace mw::serialization {

/// The 17 value kinds of the legacy stored form "dynamicProperties"; the index is stored.
using DynamicValueVariant =
    std::variant<bool, signed char, unsigned char, short, unsigned short, int, unsigned int, long long,
                 unsigned long long, float, double, std::string, std::vector<unsigned char>, Color,
                 boost::uuids::uuid, boost::posix_time::ptime, boost::posix_time::time_duration>;

/// True when the value is empty or of a kind that a std::any field stores (the numbers,
/// text, bytes, uuid, date, duration, colour, and lists of these).
bool IsStorableValue(const std::any& value);

/// The legacy alternative as a dynamic property holds it: bytes become a list of
/// unsigned char, every other kind stays as it is.
std::any ToDynamicValue(const DynamicValueVariant& value);

/// A property of one object only, created by name, holding a std::any. Only the owner
/// creates and destroys it.
class DynamicProperty : public Property {
public:
    using ValueType = std::any;

    DynamicProperty(StateObject* owner, const std::string& name);
    ~DynamicProperty() override;

    void Store(Memento& memento) const override;
    bool Restore(const Memento& memento, const IdType& id) override;
    void Reset(Memento& memento) override;
    const char* GetName() const override { return m_name.c_str(); }
    std::any GetValue() const override { return m_value; }
    /// An equal value changes nothing; a value that could not be stored is refused (false)
    /// before anything changes. Otherwise NotifyChange, assign, log and signal.
    bool SetValue(const std::any& value) override;
    const std::type_info& GetType() const override { return m_value.type(); }
    ClassIdType GetClassId() const override { return ClassIdType{}; }
    bool IsEnum() const override { return false; }
    bool IsEditable() const override { return true; }
    bool IsReadOnly() const override { return false; }
    StateObject* GetOwner() const override { return m_owner; }
    bool IsDynamic() const override { return true; }

    /// Writes the value directly: no notice, no log line, no signal (restore).
    void Assign(ValueType value) { m_value = std::move(value); }

protected:
    void PrintCurrentValue(std::ostream& stream) const override;

private:
    StateObject* m_owner;
    std::string m_name;
    ValueType m_value;
};

}  // namespace mw::serialization
