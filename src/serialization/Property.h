#pragma once

#include <algorithm>
#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>

#include <boost/describe/enum.hpp>
#include <boost/mp11/algorithm.hpp>

#include "serialization/Memento.h"
#include "serialization/ObjectFactory.h"
#include "serialization/StateObject.h"
#include "serialization/Types.h"
#include "serialization/ValuePrinter.h"
#include "signals/Signal.h"
#include "utils/Log.h"

namespace mw::serialization {

/// A named value of a state object that is stored, restored, reset, handed out and taken in
/// as std::any, and changed through one path (compare, notify, assign, log, re-wire, signal).
/// Static properties are members of their owner; dynamic ones belong to one object only.
class Property {
public:
    using IdType = Memento::IdType;
    using ChangedSignal = signals::Signal<void()>;

    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    virtual ~Property();

    virtual void Store(Memento& memento) const = 0;
    /// Reads the field `id`, or the field named like the property when `id` is empty.
    virtual bool Restore(const Memento& memento, const IdType& id) = 0;
    virtual void Reset(Memento& memento) = 0;
    virtual const char* GetName() const = 0;
    /// A copy of the value; object pointers as StateObject*.
    virtual std::any GetValue() const = 0;
    /// Whether the current value equals (==) the one `value` holds, when that is exactly of
    /// the property's type; empty for any other content. Compares without copying the
    /// value out, as GetValue would.
    virtual std::optional<bool> IsValueEqual(const std::any& value) const;
    virtual bool SetValue(const std::any& value) = 0;
    virtual const std::type_info& GetType() const = 0;
    virtual ClassIdType GetClassId() const = 0;
    virtual bool IsEnum() const = 0;
    /// The number of the current enumerator when the value is an enumeration (the inverse
    /// of SetValue with an int); empty for every other type.
    virtual std::optional<std::int64_t> GetEnumNumber() const { return std::nullopt; }
    virtual bool IsEditable() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual StateObject* GetOwner() const = 0;
    virtual bool IsDynamic() const = 0;

    /// Emitted after every completed change made through Set. Made on first use and kept
    /// by the owner: most properties are never watched.
    ChangedSignal& GetChangedSignal() const;

    /// A sensitive value (a password) shows as "***" in the change log and the printer.
    bool IsSensitive() const noexcept { return m_sensitive; }
    void SetSensitive(bool sensitive) noexcept { m_sensitive = sensitive; }

    /// The change-log form of the current value, followed by a line feed.
    void PrintValue(std::ostream& stream) const;

protected:
    virtual void PrintCurrentValue(std::ostream& stream) const = 0;

    /// Emits the changed signal when one was made.
    void EmitChanged() const;
    /// Ends the changed signal; derived destructors call it while they still know the owner.
    void DropChangedSignal(StateObject& owner) noexcept;

    static bool IsChangeLogOn(const StateObject& owner);
    static void RestoreOwnerSubjects(StateObject& owner);

    /// Writes "<owner>: name = value" at info level; call only when IsChangeLogOn.
    template <class V>
    void LogChange(const StateObject& owner, const V& value) const
    {
        if (!utils::IsLogEnabled(utils::Severity::Info)) {
            return;
        }
        utils::LogStream record(utils::Severity::Info);
        std::ostream& stream = record.Get();
        stream << owner << ": " << GetName() << " = ";
        if (m_sensitive) {
            stream << kHiddenValue << "\n";
        } else {
            mw::serialization::PrintValue(value, stream);
        }
    }

private:
    bool m_sensitive = false;
    mutable bool m_hasChangedSignal = false;
};

/// The compile-time name of a static property: StaticValueProperty<int, "count"> .
template <std::size_t N>
struct PropertyName {
    constexpr PropertyName(const char (&text)[N]) { std::copy_n(text, N, value); }
    char value[N];
};

// Policies.

/// Get returns a reference to the stored value.
struct DefaultGet {};
/// Get calls the owner's const member function.
template <class F, F Function>
struct CustomGet;
template <class R, class C, R (C::*Function)() const>
struct CustomGet<R (C::*)() const, Function> {
    using Result = R;
    static R Get(const StateObject& owner) { return (static_cast<const C&>(owner).*Function)(); }
};

/// Set assigns the stored value.
struct DefaultSet {};
/// Set calls the owner's member function (through its vtable when virtual); the function
/// stores the value itself (Assign of a value property).
template <class F, F Function>
struct CustomSet;
template <class C, class P, void (C::*Function)(P)>
struct CustomSet<void (C::*)(P), Function> {
    template <class T>
    static void Set(StateObject& owner, const T& value)
    {
        (static_cast<C&>(owner).*Function)(value);
    }
};
/// No setter: Set does nothing and returns false.
struct EmptySet {};

/// Editable exactly when there is a setter.
struct DefaultEditable {};
/// Editable as the owner's predicate says.
template <class F, F Function>
struct CustomEditable;
template <class C, bool (C::*Function)() const>
struct CustomEditable<bool (C::*)() const, Function> {
    static bool IsEditable(const StateObject& owner) { return (static_cast<const C&>(owner).*Function)(); }
};

namespace detail {

template <class T>
struct PointerTarget {
    using type = void;
};
template <class C>
struct PointerTarget<C*> {
    using type = std::remove_const_t<C>;
};

template <class T>
inline constexpr bool kIsObjectPointer =
    std::is_pointer_v<T> && std::is_base_of_v<StateObject, typename PointerTarget<T>::type>;

template <class T>
inline constexpr bool kResetsThroughMemento = kIsObjectPointer<T> || std::is_same_v<T, Color> ||
                                              std::is_same_v<T, DateType> || std::is_same_v<T, DurationType>;

/// The enumerator with this number: a described enumeration must have it, any other one
/// takes the numbers of a byte (-128..127), which covers every enumeration of the system.
template <class E>
std::optional<E> EnumFromInt(int number)
{
    if constexpr (boost::describe::has_describe_enumerators<E>::value) {
        if (!IsEnumerator<E>(number)) {
            return std::nullopt;
        }
        return static_cast<E>(number);
    } else {
        if (number < -128 || number > 127) {
            return std::nullopt;
        }
        return static_cast<E>(number);
    }
}

}  // namespace detail

/// What every static property has: the owner, the name, the slots that do not depend on
/// storage. Set (slot 14) is left to the storing and the forwarding families.
template <class T, PropertyName Name, class GetPolicy, class SetPolicy, class EditPolicy>
class StaticProperty : public Property {
public:
    using ValueType = T;

    explicit StaticProperty(StateObject* owner) : m_owner(owner) { owner->AddStaticProperty(*this, Name.value); }
    ~StaticProperty() override { this->DropChangedSignal(*m_owner); }

    virtual bool Set(const T& value) = 0;

    const char* GetName() const override { return Name.value; }

    bool SetValue(const std::any& any) override
    {
        if constexpr (detail::kIsObjectPointer<T>) {
            using Target = typename detail::PointerTarget<T>::type;
            if (const auto* object = std::any_cast<StateObject*>(&any)) {
                if (*object == nullptr) {
                    return Set(nullptr);
                }
                // The dynamic type decides, not a class id: a reference must never point
                // at an object of another class.
                auto* typed = dynamic_cast<Target*>(*object);
                return typed != nullptr && Set(typed);
            }
        }
        if constexpr (std::is_enum_v<T>) {
            if (const int* number = std::any_cast<int>(&any)) {
                const std::optional<T> enumerator = detail::EnumFromInt<T>(*number);
                return enumerator && Set(*enumerator);
            }
        }
        if (const auto* optional = std::any_cast<std::optional<T>>(&any)) {
            return optional->has_value() && Set(**optional);
        }
        if (const T* value = std::any_cast<T>(&any)) {
            return Set(*value);
        }
        return false;
    }

    const std::type_info& GetType() const override { return typeid(T); }

    ClassIdType GetClassId() const override
    {
        if constexpr (detail::kIsObjectPointer<T>) {
            return ObjectFactory::Instance().GetClassId(typeid(typename detail::PointerTarget<T>::type));
        } else {
            return ClassIdType{};
        }
    }

    bool IsEnum() const override { return std::is_enum_v<T>; }

    std::optional<std::int64_t> GetEnumNumber() const override
    {
        if constexpr (std::is_enum_v<T>) {
            const std::any value = GetValue();
            if (const T* enumerator = std::any_cast<T>(&value)) {
                return static_cast<std::int64_t>(*enumerator);
            }
        }
        return std::nullopt;
    }

    bool IsEditable() const override
    {
        if constexpr (std::is_same_v<EditPolicy, DefaultEditable>) {
            return !std::is_same_v<SetPolicy, EmptySet>;
        } else {
            return EditPolicy::IsEditable(*m_owner);
        }
    }

    bool IsReadOnly() const override { return std::is_same_v<SetPolicy, EmptySet>; }
    StateObject* GetOwner() const override { return m_owner; }
    bool IsDynamic() const override { return false; }

protected:
    /// Steps 2 to 7 of the change path, after the equality test.
    template <class Apply>
    bool Change(const T& value, Apply&& apply)
    {
        m_owner->NotifyChange();
        apply();
        if (IsChangeLogOn(*m_owner)) {
            LogChange(*m_owner, value);
        }
        RestoreOwnerSubjects(*m_owner);
        this->EmitChanged();
        return true;
    }

    static std::any ToAny(const T& value)
    {
        if constexpr (detail::kIsObjectPointer<T>) {
            // Generic code sees every reference as the base class.
            return std::any(const_cast<StateObject*>(static_cast<const StateObject*>(value)));
        } else {
            return std::any(value);
        }
    }

    /// IsValueEqual for the current value `own`. References are held as StateObject* and
    /// have no T to compare with, nor has a type without ==.
    static std::optional<bool> CompareHeld(const std::any& value, const T& own)
    {
        if constexpr (detail::kIsObjectPointer<T> || !std::equality_comparable<T>) {
            return std::nullopt;
        } else {
            const T* held = std::any_cast<T>(&value);
            if (held == nullptr) {
                return std::nullopt;
            }
            return *held == own;
        }
    }

    /// The field id, built once per property type rather than at every store.
    static inline const IdType kFieldId{Name.value};

    StateObject* const m_owner;
};

/// A property that stores its value.
template <class T, PropertyName Name, class GetPolicy = DefaultGet, class SetPolicy = DefaultSet,
          class EditPolicy = DefaultEditable>
class StaticValueProperty : public StaticProperty<T, Name, GetPolicy, SetPolicy, EditPolicy> {
    using Base = StaticProperty<T, Name, GetPolicy, SetPolicy, EditPolicy>;

public:
    using GetResult = std::conditional_t<std::is_same_v<GetPolicy, DefaultGet>, const T&, T>;

    explicit StaticValueProperty(StateObject* owner, const T& initial = T{}) : Base(owner), m_value(initial) {}

    GetResult Get() const
    {
        if constexpr (std::is_same_v<GetPolicy, DefaultGet>) {
            return m_value;
        } else {
            return GetPolicy::Get(*this->m_owner);
        }
    }

    /// The stored value itself, whatever the get policy.
    const T& GetStored() const noexcept { return m_value; }

    /// Writes the stored value directly: no notice, no log, no signal. For custom setters
    /// and for owners of read-only values, which notify themselves.
    void Assign(const T& value) { m_value = value; }
    /// The stored value for the owner's own bookkeeping (a destroyed-reference policy that
    /// removes elements): no notice, no log, no signal.
    T& GetMutable() noexcept { return m_value; }

    bool Set(const T& value) override
    {
        if constexpr (std::is_same_v<SetPolicy, EmptySet>) {
            return false;
        } else {
            // The stored member decides, not a custom getter; exact equality.
            if (m_value == value) {
                return true;
            }
            return this->Change(value, [&] {
                if constexpr (std::is_same_v<SetPolicy, DefaultSet>) {
                    m_value = value;
                } else {
                    SetPolicy::Set(*this->m_owner, value);
                }
            });
        }
    }

    void Store(Memento& memento) const override { memento.Set(Base::kFieldId, m_value); }

    bool Restore(const Memento& memento, const Property::IdType& id) override
    {
        return memento.Get(id.empty() ? Base::kFieldId : id, m_value);
    }

    void Reset(Memento& memento) override
    {
        if constexpr (detail::kResetsThroughMemento<T>) {
            memento.ResetField(Base::kFieldId, m_value);
        } else {
            m_value = T{};
        }
    }

    std::any GetValue() const override { return Base::ToAny(Get()); }
    std::optional<bool> IsValueEqual(const std::any& value) const override { return Base::CompareHeld(value, Get()); }

protected:
    void PrintCurrentValue(std::ostream& stream) const override { mw::serialization::PrintValue(Get(), stream); }

private:
    T m_value;
};

/// A stored value that only its owner changes (through Assign).
template <class T, PropertyName Name, class GetPolicy = DefaultGet>
using StaticReadValueProperty = StaticValueProperty<T, Name, GetPolicy, EmptySet, DefaultEditable>;

/// A property without storage that forwards to its owner's getter (and setter).
template <class T, PropertyName Name, class GetPolicy, class SetPolicy = EmptySet, class EditPolicy = DefaultEditable>
class StaticProxyProperty : public StaticProperty<T, Name, GetPolicy, SetPolicy, EditPolicy> {
    using Base = StaticProperty<T, Name, GetPolicy, SetPolicy, EditPolicy>;
    static_assert(!std::is_same_v<GetPolicy, DefaultGet>, "a proxy reads through its owner's getter");

public:
    explicit StaticProxyProperty(StateObject* owner) : Base(owner) {}

    T Get() const { return GetPolicy::Get(*this->m_owner); }

    bool Set(const T& value) override
    {
        if constexpr (std::is_same_v<SetPolicy, EmptySet>) {
            return false;
        } else {
            if (Get() == value) {
                return true;
            }
            return this->Change(value, [&] { SetPolicy::Set(*this->m_owner, value); });
        }
    }

    void Store(Memento&) const override {}
    bool Restore(const Memento&, const Property::IdType&) override { return false; }
    void Reset(Memento&) override {}
    std::any GetValue() const override { return Base::ToAny(Get()); }
    std::optional<bool> IsValueEqual(const std::any& value) const override { return Base::CompareHeld(value, Get()); }

protected:
    void PrintCurrentValue(std::ostream& stream) const override { mw::serialization::PrintValue(Get(), stream); }
};

/// A computed, read-only value.
template <class T, PropertyName Name, class GetPolicy>
using StaticReadProxyProperty = StaticProxyProperty<T, Name, GetPolicy, EmptySet, DefaultEditable>;

}  // namespace mw::serialization
