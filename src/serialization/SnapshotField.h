#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "serialization/Types.h"

namespace mw::serialization {

class Snapshot;
class SnapshotFieldMap;

namespace detail {

/// A field id kept once for all fields that carry it (the same names recur in every object
/// of a class); ids are never released.
struct InternedFieldId {
    std::string text;
    std::size_t hash;
};

const InternedFieldId* InternFieldId(std::string_view text);

}  // namespace detail

/// One typed value of a stored object. The field does not own its bytes: they live in the
/// storage of the snapshot that holds the field, so fields copy freely as values.
class SnapshotField {
public:
    using IdType = std::string;
    using SizeType = std::uint64_t;
    using DataType = char;

    /// Type codes; the gaps (8, 9, 14, 17-19, 21-25, 30 and up) are no types.
    enum Type : std::int32_t {
        FT_NULL = 0,
        FT_BOOL = 1,
        FT_UINT8 = 2,
        FT_INT8 = 3,
        FT_UINT16 = 4,
        FT_INT16 = 5,
        FT_UINT32 = 6,
        FT_INT32 = 7,
        FT_UINT64 = 10,
        FT_INT64 = 11,
        FT_FLOAT = 12,
        FT_DOUBLE = 13,
        FT_STRING = 15,
        FT_BINARY = 16,
        FT_CONTAINER = 20,
        FT_UUID = 26,
        FT_DATE = 27,
        FT_DURATION = 28,
        FT_COLOR = 29,
    };

    /// Fails with "field id cannot be empty".
    SnapshotField(const IdType& id, const Type& type, const DataType* data, const SizeType& size);
    SnapshotField(IdType&& id, const Type& type, const DataType* data, const SizeType& size);
    /// With an id interned already (see detail::InternFieldId); fails like the others.
    SnapshotField(const detail::InternedFieldId* id, const Type& type, const DataType* data, const SizeType& size);

    const IdType& GetId() const noexcept { return m_id->text; }
    const detail::InternedFieldId* GetInternedId() const noexcept { return m_id; }
    Type GetType() const noexcept { return m_type; }
    /// The number of data bytes; for a container, its element count.
    SizeType GetDataSize() const noexcept { return m_size; }
    const DataType* GetData() const noexcept { return m_inline ? m_bytes : m_data; }

    /// The bytes of a string or binary field; fails with "not a string" for other types.
    std::string_view GetString() const;

    /// Equal ids, types, sizes, and data both null or both non-null with equal bytes.
    bool operator==(const SnapshotField& other) const noexcept;

    /// Whether the size agrees with the type (the rule a stored field must meet).
    bool IsValid() const noexcept;

    /// Whether the code is one of the type codes above.
    static bool IsType(Type type) noexcept;
    /// The data bytes of a fixed-size type, 0 for null, string, binary and container.
    static SizeType GetSize(const Type& type);
    /// The type's name, the `type` attribute of the archive.
    static const char* ToString(const Type& type);
    /// The type whose name equals the text exactly (case-sensitive).
    static Type FromString(std::string_view name);

private:
    friend class Snapshot;
    friend class SnapshotFieldMap;
    /// Only the snapshot assigns, after it has copied the bytes into its storage.
    void Assign(const Type& type, const DataType* data, const SizeType& size) noexcept
    {
        m_type = type;
        m_inline = false;
        m_data = data;
        m_size = size;
    }
    /// Keeps bytes that fit in the place of the pointer within the field itself.
    void AssignInline(const Type& type, const DataType* data, const SizeType& size) noexcept
    {
        m_type = type;
        m_inline = true;
        std::memmove(m_bytes, data, std::size_t(size));
        m_size = size;
    }

    static constexpr SizeType kInlineSize = 8;

    const detail::InternedFieldId* m_id;
    Type m_type;
    bool m_inline = false;
    SizeType m_size;
    union {
        const DataType* m_data;
        DataType m_bytes[kInlineSize];
    };
};

/// The value of a fixed-size field read from its bytes. The caller makes sure the field
/// holds a T (a valid field of the matching type).
template <class T>
T ReadValue(const SnapshotField& field) noexcept
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, field.GetData(), sizeof(T));
    return value;
}

/// The id of element `index` of a container: "id[index]".
std::string MakeSubfieldId(const std::string& id, std::size_t index);

}  // namespace mw::serialization
