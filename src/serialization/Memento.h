#pragma once

#include <algorithm>
#include <any>
#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/icl/interval_set.hpp>
#include <boost/icl/split_interval_map.hpp>
#include <boost/mp11/algorithm.hpp>
#include <boost/uuid/uuid.hpp>

#include "date/Date.h"
#include "geometry/Point.h"
#include "serialization/Exception.h"
#include "serialization/SnapshotField.h"
#include "serialization/TypeTraits.h"
#include "serialization/Types.h"
#include "utils/Exception.h"

namespace mw::serialization {

class ObjectManager;
class Snapshot;
class SnapshotObject;
class StateObject;

/// Orders object pointers by object id, null first; defined with StateObject.
struct ObjectIdLess {
    bool operator()(const StateObject* a, const StateObject* b) const;
};

/// The object's id, nil for null; defined with StateObject.
ObjectIdType ObjectIdOf(const StateObject* object);

/// Equality of the values held by two std::any (see Memento for the kinds).
bool AreEqual(const std::any& a, const std::any& b);

namespace detail {

template <class T>
struct IsReference : std::false_type {};
template <class T>
struct IsReference<T*> : std::bool_constant<std::is_base_of_v<StateObject, std::remove_const_t<T>>> {};

template <class T>
inline constexpr bool kIsReference = IsReference<T>::value;

template <class T>
inline constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                                   !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> &&
                                   !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

template <class T>
inline constexpr bool kIsNumber = std::is_same_v<T, bool> || kIsInteger<T> || std::is_floating_point_v<T>;

/// The integer type an enumeration is stored as: int32 for all but weekdays and months.
template <class E>
struct EnumStorage {
    using type = std::int32_t;
};
template <>
struct EnumStorage<date::WeekDay> {
    using type = std::uint8_t;
};
template <>
struct EnumStorage<date::Month> {
    using type = std::uint8_t;
};

/// True when the number is that of an enumerator of the described enumeration.
template <class E, class N>
bool IsEnumerator(N number)
{
    bool found = false;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto descriptor) {
        found = found || static_cast<long long>(descriptor.value) == static_cast<long long>(number);
    });
    return found;
}

/// The field type of a number type, by width and signedness (so int64_t and long long agree).
template <class T>
constexpr SnapshotField::Type NumberFieldType()
{
    if constexpr (std::is_same_v<T, bool>) {
        return SnapshotField::FT_BOOL;
    } else if constexpr (std::is_same_v<T, float>) {
        return SnapshotField::FT_FLOAT;
    } else if constexpr (std::is_same_v<T, double>) {
        return SnapshotField::FT_DOUBLE;
    } else if constexpr (sizeof(T) == 1) {
        return std::is_signed_v<T> ? SnapshotField::FT_INT8 : SnapshotField::FT_UINT8;
    } else if constexpr (sizeof(T) == 2) {
        return std::is_signed_v<T> ? SnapshotField::FT_INT16 : SnapshotField::FT_UINT16;
    } else if constexpr (sizeof(T) == 4) {
        return std::is_signed_v<T> ? SnapshotField::FT_INT32 : SnapshotField::FT_UINT32;
    } else {
        static_assert(sizeof(T) == 8);
        return std::is_signed_v<T> ? SnapshotField::FT_INT64 : SnapshotField::FT_UINT64;
    }
}

/// The order in which keys of unordered containers are stored: objects by id, pairs and
/// tuples member by member, everything else by its own <.
template <class K>
bool KeyLess(const K& a, const K& b)
{
    if constexpr (kIsReference<K>) {
        return ObjectIdLess{}(a, b);
    } else if constexpr (IsTuple<K>::value) {
        return std::apply(
            [&b](const auto&... left) {
                return std::apply(
                    [&left...](const auto&... right) {
                        bool result = false;
                        bool decided = false;
                        auto step = [&](const auto& l, const auto& r) {
                            if (decided) {
                                return;
                            }
                            if (KeyLess(l, r)) {
                                result = true;
                                decided = true;
                            } else if (KeyLess(r, l)) {
                                decided = true;
                            }
                        };
                        (step(left, right), ...);
                        return result;
                    },
                    b);
            },
            a);
    } else {
        return a < b;
    }
}

/// Makes the variant hold the value-initialised alternative of that index; an index at
/// or above the number of alternatives fails with InvalidFieldFormat.
template <class V, std::size_t I = 0>
void MakeVariant(V& variant, int which)
{
    if constexpr (I < std::variant_size_v<V>) {
        if (which == static_cast<int>(I)) {
            variant.template emplace<I>();
            return;
        }
        MakeVariant<V, I + 1>(variant, which);
    } else {
        MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
    }
}

/// The variant holding the content of the std::any when its type is exactly one of the
/// alternatives (tried in order); no conversion between kinds.
template <class V, std::size_t I = 0>
std::optional<V> VariantFromAny(const std::any& any)
{
    if constexpr (I < std::variant_size_v<V>) {
        using Alternative = std::variant_alternative_t<I, V>;
        if (const auto* held = std::any_cast<Alternative>(&any)) {
            return V(std::in_place_index<I>, *held);
        }
        return VariantFromAny<V, I + 1>(any);
    } else {
        return std::nullopt;
    }
}

}  // namespace detail

/// The adaptor through which a persistent object states its fields once for the four
/// operations: store into, restore from, reset through and validate against a snapshot.
class Memento {
public:
    enum Operation : std::int32_t { RESTORE = 0, STORE = 1, RESET = 2, VALIDATE = 3 };

    using IdType = std::string;
    using StringType = std::string;
    using BinaryType = std::vector<unsigned char>;
    using UuidType = boost::uuids::uuid;
    using DateType = boost::posix_time::ptime;
    using DurationType = boost::posix_time::time_duration;

    Memento(Snapshot& snapshot, SnapshotObject& object, Operation operation, ObjectManager* objectManager)
        : m_snapshot(&snapshot), m_object(&object), m_operation(operation), m_objectManager(objectManager)
    {
    }
    Memento(const Memento&) = delete;
    Memento& operator=(const Memento&) = delete;

    bool IsStoring() const { return m_operation == STORE; }
    Operation GetOperation() const { return m_operation; }
    int GetVersion() const;
    Snapshot& GetSnapshot() const { return *m_snapshot; }
    SnapshotObject& GetObject() const { return *m_object; }
    ObjectManager* GetObjectManager() const { return m_objectManager; }

    // Checked entry points.

    template <class T>
    void Set(const IdType& id, const T& value)
    {
        ASSERT(m_operation == STORE);
        StoreField(id, value);
    }

    template <class T>
    bool Get(const IdType& id, T& value) const
    {
        ASSERT(m_operation == RESTORE || m_operation == VALIDATE);
        return RestoreField(id, value);
    }

    template <class T>
    T Get(const IdType& id) const
    {
        T value{};
        if (!Get(id, value)) {
            ASSERT(false);
        }
        return value;
    }

    template <class T>
    std::optional<T> GetOptional(const IdType& id) const
    {
        T value{};
        if (!Get(id, value)) {
            return std::nullopt;
        }
        return value;
    }

    /// Store, restore or reset a value by the operation; validation does nothing.
    template <class T>
    bool ManageField(const IdType& id, T& value)
    {
        switch (m_operation) {
        case RESTORE:
            return RestoreField(id, value);
        case STORE:
            StoreField(id, value);
            return true;
        case RESET:
            value = T{};
            return true;
        case VALIDATE:
            return true;
        }
        return true;
    }

    // Store primitives.

    void StoreField(const IdType& id, SnapshotField::Type type, const SnapshotField::DataType* data,
                    SnapshotField::SizeType size);
    void StoreNull(const IdType& id);
    void StoreField(const IdType& id, const StringType& value);
    void StoreField(const IdType& id, const char* value) { StoreField(id, StringType(value)); }
    void StoreField(const IdType& id, const BinaryType& value);
    void StoreField(const IdType& id, const UuidType& value);
    void StoreField(const IdType& id, const StateObject* object);
    void StoreField(const IdType& id, const DateType& value);
    void StoreField(const IdType& id, const DurationType& value);
    void StoreField(const IdType& id, const Color& value);
    void StoreField(const IdType& id, const std::monostate& value);
    /// Only a std::any itself: other values must not slip in through its converting constructor.
    template <class T>
        requires std::is_same_v<T, std::any>
    void StoreField(const IdType& id, const T& value)
    {
        StoreAny(id, value);
    }
    void StoreAny(const IdType& id, const std::any& value);
    void StoreField(const IdType& id, const date::Date& value) { StoreField(id, value.GetTime()); }
    void StoreField(const IdType& id, const date::TimeDuration& value) { StoreField(id, value.GetDuration()); }
    void StoreField(const IdType& id, const geometry::Point& value) { StoreField(id, std::pair(value.x, value.y)); }

    template <class T>
        requires detail::kIsNumber<T>
    void StoreField(const IdType& id, const T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            const unsigned char byte = value ? 1 : 0;
            StoreField(id, SnapshotField::FT_BOOL, reinterpret_cast<const SnapshotField::DataType*>(&byte), 1);
        } else {
            StoreField(id, detail::NumberFieldType<T>(), reinterpret_cast<const SnapshotField::DataType*>(&value),
                       sizeof(T));
        }
    }

    template <class E>
        requires std::is_enum_v<E>
    void StoreField(const IdType& id, const E& value)
    {
        StoreField(id, static_cast<typename detail::EnumStorage<E>::type>(value));
    }

    template <class T>
        requires(detail::kIsReference<T*> && !std::is_same_v<std::remove_const_t<T>, StateObject>)
    void StoreField(const IdType& id, T* const& object)
    {
        StoreField(id, static_cast<const StateObject*>(object));
    }

    template <class T>
    void StoreField(const IdType& id, const std::optional<T>& value)
    {
        if (value) {
            StoreField(id, *value);
        } else {
            StoreNull(id);
        }
    }

    template <class C>
        requires(detail::IsSequence<C>::value || detail::IsSet<C>::value || detail::IsMap<C>::value)
    void StoreField(const IdType& id, const C& container)
    {
        StoreContainer(id, container.size());
        if constexpr (detail::IsUnordered<C>::value) {
            if constexpr (detail::kIsReference<typename C::key_type>) {
                // Stored sorted by key as below; each key's id is read once, where a sort by
                // pointer would visit every object many times.
                struct Keyed {
                    bool present;
                    ObjectIdType objectId;
                    const typename C::value_type* element;
                };
                std::vector<Keyed> sorted;
                sorted.reserve(container.size());
                for (const auto& element : container) {
                    const StateObject* key = nullptr;
                    if constexpr (detail::IsMap<C>::value) {
                        key = element.first;
                    } else {
                        key = element;
                    }
                    sorted.push_back({key != nullptr, ObjectIdOf(key), &element});
                }
                // The order of ObjectIdLess: null first, then by id.
                std::stable_sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) {
                    return a.present != b.present ? b.present : a.present && a.objectId < b.objectId;
                });
                std::size_t index = 0;
                for (const Keyed& keyed : sorted) {
                    if constexpr (detail::IsMap<C>::value) {
                        StoreField(MakeSubfieldId(id, index++), *keyed.element);
                    } else {
                        // What storing the pointer stores.
                        StoreField(MakeSubfieldId(id, index++), static_cast<const UuidType&>(keyed.objectId));
                    }
                }
            } else {
                // Stored sorted by key so that the stored form does not depend on hashing.
                std::vector<const typename C::value_type*> sorted;
                sorted.reserve(container.size());
                for (const auto& element : container) {
                    sorted.push_back(&element);
                }
                std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
                    if constexpr (detail::IsMap<C>::value) {
                        return detail::KeyLess(a->first, b->first);
                    } else {
                        return detail::KeyLess(*a, *b);
                    }
                });
                std::size_t index = 0;
                for (const auto* element : sorted) {
                    StoreField(MakeSubfieldId(id, index++), *element);
                }
            }
        } else {
            StoreElements(id, container);
        }
    }

    template <class T, std::size_t N>
    void StoreField(const IdType& id, const std::array<T, N>& values)
    {
        StoreContainer(id, N);
        StoreElements(id, values);
    }

    template <class A, class B>
    void StoreField(const IdType& id, const std::pair<A, B>& value)
    {
        StoreContainer(id, 2);
        StoreField(MakeSubfieldId(id, 0), value.first);
        StoreField(MakeSubfieldId(id, 1), value.second);
    }

    template <class... T>
    void StoreField(const IdType& id, const std::tuple<T...>& value)
    {
        StoreContainer(id, sizeof...(T));
        std::size_t index = 0;
        std::apply([&](const auto&... element) { (StoreField(MakeSubfieldId(id, index++), element), ...); }, value);
    }

    /// A container of two: the alternative's index as uint64, then the held value.
    template <class... A>
    void StoreField(const IdType& id, const std::variant<A...>& value)
    {
        StoreContainer(id, 2);
        StoreField(MakeSubfieldId(id, 0), static_cast<std::uint64_t>(value.index()));
        std::visit([&](const auto& held) { StoreField(MakeSubfieldId(id, 1), held); }, value);
    }

    void StoreField(const IdType& id, const boost::icl::interval_set<int>& intervals);
    void StoreField(const IdType& id,
                    const boost::icl::split_interval_map<double, double, boost::icl::partial_enricher>& intervals);

    // Restore primitives: true when the field exists (and, for references, the object was found).

    bool RestoreField(const IdType& id, StringType& value) const;
    bool RestoreField(const IdType& id, BinaryType& value) const;
    bool RestoreField(const IdType& id, UuidType& value) const;
    bool RestoreField(const IdType& id, StateObject*& object) const;
    bool RestoreField(const IdType& id, DateType& value) const;
    bool RestoreField(const IdType& id, DurationType& value) const;
    bool RestoreField(const IdType& id, Color& value) const;
    bool RestoreField(const IdType& id, std::monostate& value) const;
    bool RestoreField(const IdType& id, std::any& value) const;
    /// Clamped into the range of Date; infinities become the maximum and minimum.
    bool RestoreField(const IdType& id, date::Date& value) const;
    bool RestoreField(const IdType& id, date::TimeDuration& value) const;
    bool RestoreField(const IdType& id, geometry::Point& value) const;

    template <class T>
        requires detail::kIsNumber<T>
    bool RestoreField(const IdType& id, T& value) const
    {
        return RestoreNumberField(id, value);
    }

    /// Every stored enumeration is described, so that a number outside it (a damaged or
    /// crafted file) is refused here for all of them: the member keeps its value, the repair
    /// is noted, and the field counts as missing (false), so that a container skips the element.
    template <class E>
        requires std::is_enum_v<E>
    bool RestoreField(const IdType& id, E& value) const
    {
        static_assert(boost::describe::has_describe_enumerators<E>::value,
                      "a stored enumeration needs BOOST_DESCRIBE_ENUM, so that a restore knows its values");
        typename detail::EnumStorage<E>::type number{};
        if (!RestoreNumberField(id, number)) {
            return false;
        }
        if (!detail::IsEnumerator<E>(number)) {
            NoteUnknownEnumerator(id, static_cast<long long>(number));
            return false;
        }
        value = static_cast<E>(number);
        return true;
    }

    /// A reference to an object of a persistent class; an object of another class fails
    /// with InvalidFieldFormat (a crafted file must not make a member point elsewhere).
    template <class T>
        requires(detail::kIsReference<T*> && !std::is_same_v<std::remove_const_t<T>, StateObject>)
    bool RestoreField(const IdType& id, T*& object) const
    {
        StateObject* found = nullptr;
        if (!HasField(id)) {
            return false;
        }
        const bool result = RestoreField(id, found);
        if (found == nullptr) {
            object = nullptr;
            return result;
        }
        auto* typed = dynamic_cast<T*>(found);
        if (typed == nullptr) {
            MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
        }
        object = typed;
        return result;
    }

    template <class T>
    bool RestoreField(const IdType& id, std::optional<T>& value) const
    {
        const SnapshotField* field = FindField(id);
        if (field == nullptr) {
            return false;
        }
        if (field->GetType() == SnapshotField::FT_NULL) {
            value.reset();
            return true;
        }
        T read = MakeEmpty<T>();
        if (!RestoreField(id, read)) {
            return false;
        }
        value = std::move(read);
        return true;
    }

    template <class C>
        requires(detail::IsSequence<C>::value || detail::IsSet<C>::value)
    bool RestoreField(const IdType& id, C& container) const
    {
        const auto count = RestoreContainerSize(id);
        if (!count) {
            return false;
        }
        container.clear();
        for (std::size_t i = 0; i < *count; ++i) {
            const IdType childId = MakeSubfieldId(id, i);
            if (!HasField(childId)) {
                continue;
            }
            auto element = MakeEmpty<typename C::value_type>();
            if (RestoreField(childId, element)) {
                if constexpr (detail::IsSet<C>::value) {
                    container.insert(std::move(element));
                } else {
                    container.push_back(std::move(element));
                }
            }
        }
        return true;
    }

    /// Map entries are read as (key, value) pairs; an entry whose key is missing or refers
    /// to an object that no longer exists is skipped.
    template <class C>
        requires detail::IsMap<C>::value
    bool RestoreField(const IdType& id, C& container) const
    {
        const auto count = RestoreContainerSize(id);
        if (!count) {
            return false;
        }
        container.clear();
        for (std::size_t i = 0; i < *count; ++i) {
            const IdType childId = MakeSubfieldId(id, i);
            const auto entrySize = RestoreContainerSize(childId);
            if (!entrySize) {
                continue;
            }
            if (*entrySize > 2) {
                MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
            }
            auto key = MakeEmpty<typename C::key_type>();
            if (!RestoreKey(MakeSubfieldId(childId, 0), key)) {
                continue;
            }
            auto value = MakeEmpty<typename C::mapped_type>();
            RestoreField(MakeSubfieldId(childId, 1), value);
            container.insert(container.end(), typename C::value_type(std::move(key), std::move(value)));
        }
        return true;
    }

    template <class T, std::size_t N>
    bool RestoreField(const IdType& id, std::array<T, N>& values) const
    {
        const auto count = RestoreContainerSize(id);
        if (!count) {
            return false;
        }
        for (std::size_t i = 0; i < *count && i < N; ++i) {
            RestoreField(MakeSubfieldId(id, i), values[i]);
        }
        return true;
    }

    template <class A, class B>
    bool RestoreField(const IdType& id, std::pair<A, B>& value) const
    {
        auto references = std::tie(value.first, value.second);
        return RestoreTuple(id, references);
    }

    template <class... T>
    bool RestoreField(const IdType& id, std::tuple<T...>& value) const
    {
        auto references = std::apply([](auto&... element) { return std::tie(element...); }, value);
        return RestoreTuple(id, references);
    }

    /// The container of index and value; a plain field of one of the alternatives' kinds
    /// is accepted too, its kind taken from the field type.
    template <class... A>
    bool RestoreField(const IdType& id, std::variant<A...>& value) const
    {
        if (!HasField(id)) {
            return false;
        }
        try {
            const auto count = RestoreContainerSize(id);
            if (!count || *count != 2) {
                MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
            }
            int which = -1;
            if (!RestoreNumberField(MakeSubfieldId(id, 0), which) || which < 0) {
                MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
            }
            detail::MakeVariant(value, which);
            ASSERT(value.index() == static_cast<std::size_t>(which));
            const IdType valueId = MakeSubfieldId(id, 1);
            if (!std::visit([&](auto& held) { return RestoreField(valueId, held); }, value)) {
                MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
            }
            return true;
        } catch (const Exception& exception) {
            if (exception.GetCode() != ExceptionCode::InvalidFieldFormat) {
                throw;
            }
            std::any plain;
            if (!RestoreField(id, plain)) {
                throw;
            }
            auto converted = detail::VariantFromAny<std::variant<A...>>(plain);
            if (!converted) {
                throw;
            }
            value = std::move(*converted);
            return true;
        }
    }

    bool RestoreField(const IdType& id, boost::icl::interval_set<int>& intervals) const;
    bool RestoreField(const IdType& id,
                      boost::icl::split_interval_map<double, double, boost::icl::partial_enricher>& intervals) const;

    /// Reads a number of any stored number type, or text, with range checks.
    template <class T>
        requires detail::kIsNumber<T>
    bool RestoreNumberField(const IdType& id, T& value) const;

    /// The element count of a container field, or a plain number written by older versions.
    std::optional<std::size_t> RestoreContainerSize(const IdType& id) const;

    // Reset primitives.

    void ResetField(const IdType& id, StateObject*& object);
    template <class T>
        requires detail::kIsReference<T*>
    void ResetField(const IdType&, T*& object)
    {
        object = nullptr;
    }
    void ResetField(const IdType& id, Color& value);
    void ResetField(const IdType& id, DateType& value);
    void ResetField(const IdType& id, DurationType& value);
    void ResetField(const IdType& id, std::any& value);
    void ResetField(const IdType& id, std::monostate& value);

    bool HasField(const IdType& id) const { return FindField(id) != nullptr; }
    const SnapshotField* FindField(const IdType& id) const;

private:
    template <class T>
    static T MakeEmpty()
    {
        if constexpr (std::is_pointer_v<T>) {
            return nullptr;
        } else {
            return T{};
        }
    }

    void StoreContainer(const IdType& id, std::size_t count);

    /// Notes through the object manager (logs only without one, as for a scratch snapshot)
    /// that field `id` held a number outside its enumeration.
    void NoteUnknownEnumerator(const IdType& id, long long number) const;

    /// Stores the elements as children "id[0]", "id[1]", ...; map entries become pairs.
    template <class C>
    void StoreElements(const IdType& id, const C& elements)
    {
        std::size_t index = 0;
        for (const auto& element : elements) {
            StoreField(MakeSubfieldId(id, index++), element);
        }
    }

    template <class Tuple>
    bool RestoreTuple(const IdType& id, Tuple& references) const
    {
        const auto count = RestoreContainerSize(id);
        if (!count) {
            return false;
        }
        if (*count > std::tuple_size_v<Tuple>) {
            MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
        }
        std::size_t index = 0;
        std::apply([&](auto&... element) { (RestoreElement(MakeSubfieldId(id, index++), element), ...); },
                   references);
        return true;
    }

    /// Reads one element of a tuple: a missing child leaves it unchanged, a reference to
    /// an object that cannot be found becomes null.
    template <class T>
    void RestoreElement(const IdType& id, T& element) const
    {
        if constexpr (detail::kIsReference<T>) {
            if (HasField(id) && !RestoreField(id, element)) {
                element = nullptr;
            }
        } else {
            RestoreField(id, element);
        }
    }

    /// Reads a map key; false when it is missing or refers (also inside a pair or tuple)
    /// to an object that cannot be found.
    template <class K>
    bool RestoreKey(const IdType& id, K& key) const
    {
        if constexpr (detail::IsTuple<K>::value) {
            const auto count = RestoreContainerSize(id);
            if (!count) {
                return false;
            }
            if (*count > std::tuple_size_v<K>) {
                MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
            }
            std::size_t index = 0;
            return std::apply(
                [&](auto&... element) { return (RestoreKey(MakeSubfieldId(id, index++), element) && ...); }, key);
        } else {
            return RestoreField(id, key);
        }
    }

    template <class A, class B>
    bool RestoreKey(const IdType& id, std::pair<A, B>& key) const
    {
        auto parts = std::make_tuple(MakeEmpty<A>(), MakeEmpty<B>());
        if (!RestoreKey(id, parts)) {
            return false;
        }
        key.first = std::get<0>(parts);
        key.second = std::get<1>(parts);
        return true;
    }

    Snapshot* m_snapshot;
    SnapshotObject* m_object;
    Operation m_operation;
    ObjectManager* m_objectManager;
};

extern template bool Memento::RestoreNumberField<bool>(const IdType&, bool&) const;
extern template bool Memento::RestoreNumberField<signed char>(const IdType&, signed char&) const;
extern template bool Memento::RestoreNumberField<unsigned char>(const IdType&, unsigned char&) const;
extern template bool Memento::RestoreNumberField<short>(const IdType&, short&) const;
extern template bool Memento::RestoreNumberField<unsigned short>(const IdType&, unsigned short&) const;
extern template bool Memento::RestoreNumberField<int>(const IdType&, int&) const;
extern template bool Memento::RestoreNumberField<unsigned int>(const IdType&, unsigned int&) const;
extern template bool Memento::RestoreNumberField<long>(const IdType&, long&) const;
extern template bool Memento::RestoreNumberField<unsigned long>(const IdType&, unsigned long&) const;
extern template bool Memento::RestoreNumberField<long long>(const IdType&, long long&) const;
extern template bool Memento::RestoreNumberField<unsigned long long>(const IdType&, unsigned long long&) const;
extern template bool Memento::RestoreNumberField<float>(const IdType&, float&) const;
extern template bool Memento::RestoreNumberField<double>(const IdType&, double&) const;

}  // namespace mw::serialization
