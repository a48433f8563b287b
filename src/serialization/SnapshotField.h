#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "serialization/Types.h"

namespace mw::serialization {

class Snapshot;
class SnapshotFieldMap;

namespace detail {

/// A field id kept once for all fields that carry it (the same names recur in every object
/// of a class). Fields refer to it by its index, which is smaller than a pointer. Ids stay
/// for the process's life, except those that a failed read of a document interned for
/// itself alone (see FieldIdScope).
struct InternedFieldId {
    std::string text;
    std::size_t hash;
    std::uint32_t index;
    /// The serial of the read that interned it and may still release it, 0 once it stays;
    /// guarded by the interning lock.
    std::uint64_t owner = 0;
};

/// The most ids that can be interned (fields keep the index in 24 bits); interning one more
/// fails with "too many field ids".
inline constexpr std::uint32_t kMaxFieldIds = std::uint32_t(1) << 24;

const InternedFieldId* InternFieldId(std::string_view text);

/// How many ids are interned now.
std::size_t CountFieldIds();

/// The field ids that one read of a stored document interns. Ids new to the process count
/// against a bound, so that a file with endless distinct names fails early; and when the
/// read fails (the scope ends without Keep), its new ids are released again, so that a
/// refused file leaves neither memory nor used-up ids behind. An id that anything outside
/// the scope interned meanwhile stays. Nothing may refer to the released ids: the read's
/// snapshot and caches go before the scope. One thread at a time uses a scope.
class FieldIdScope {
public:
    /// Far above the distinct ids of any project (container elements have one each: a
    /// parent of 200,000 tasks has as many) and far below kMaxFieldIds.
    static constexpr std::size_t kDefaultMaxNewIds = std::size_t(1) << 20;

    explicit FieldIdScope(std::size_t maxNewIds = kDefaultMaxNewIds);
    FieldIdScope(const FieldIdScope&) = delete;
    FieldIdScope& operator=(const FieldIdScope&) = delete;
    /// Releases the ids the scope made, unless it was kept.
    ~FieldIdScope();

    /// The interned id of the text; null when it is new and the scope has made its bound of
    /// new ids already. Fails with "too many field ids" like InternFieldId.
    const InternedFieldId* Intern(std::string_view text);
    /// Intern for a text whose hash (std::hash of the text) the caller has already.
    const InternedFieldId* Intern(std::string_view text, std::size_t hash);
    /// The id that Intern would give for the text without making one or taking one from
    /// another read: a kept id or one of this scope's; null otherwise. May run beside Intern
    /// on other threads.
    const InternedFieldId* Find(std::string_view text) const;
    /// Fetches the place that a text with this hash has in the process's index of ids into
    /// the cache, for an Intern of it soon after. Changes nothing and takes no lock.
    static void Prefetch(std::size_t hash) noexcept;
    /// The read succeeded: its ids stay for the process's life.
    void Keep();

    std::size_t GetMaxNewIds() const noexcept { return m_maxNewIds; }

private:
    const std::uint64_t m_serial;
    const std::size_t m_maxNewIds;
    /// Indexes of the ids this scope made.
    std::vector<std::uint32_t> m_made;
};

/// Interned ids by index, in chunks that are allocated as ids are interned and never move.
/// A chunk entry is filled in before its index is handed out, so readers need no lock.
class FieldIdTable {
public:
    static const InternedFieldId& Get(std::uint32_t index) noexcept
    {
        return s_chunks[index >> kChunkBits][index & (kChunkSize - 1)];
    }

private:
    friend struct FieldIdPool;

    static constexpr unsigned kChunkBits = 12;
    static constexpr std::uint32_t kChunkSize = std::uint32_t(1) << kChunkBits;

    static inline InternedFieldId* s_chunks[kMaxFieldIds >> kChunkBits] = {};
};

}  // namespace detail

/// One typed value of a stored object. The field does not own its bytes: they live in the
/// storage of the snapshot that holds the field, so fields copy freely as values. A record
/// holds many of them, hence the packing into 16 bytes: the id's index and the type code
/// share one word, the size (up to kMaxDataSize for data, any count for a container without
/// data) and whether the bytes are kept inline share the other.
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

    /// Fails with "field id cannot be empty", and with "field data too large" for data of
    /// more than kMaxDataSize bytes. A type code outside -128..127 is kept as -128 (no type).
    SnapshotField(const IdType& id, const Type& type, const DataType* data, const SizeType& size);
    SnapshotField(IdType&& id, const Type& type, const DataType* data, const SizeType& size);
    /// With an id interned already (see detail::InternFieldId); fails like the others.
    SnapshotField(const detail::InternedFieldId* id, const Type& type, const DataType* data, const SizeType& size);

    const IdType& GetId() const noexcept { return GetInternedId()->text; }
    const detail::InternedFieldId* GetInternedId() const noexcept
    {
        return &detail::FieldIdTable::Get(m_key >> kTypeBits);
    }
    Type GetType() const noexcept { return static_cast<Type>(static_cast<std::int8_t>(m_key & kTypeMask)); }
    /// The number of data bytes; for a container, its element count.
    SizeType GetDataSize() const noexcept { return IsWide() ? m_wideSize : SizeType(m_size & kSizeMask); }
    const DataType* GetData() const noexcept
    {
        return (m_size & kInlineFlag) != 0 ? m_bytes : IsWide() ? nullptr : m_data;
    }

    /// The most data bytes a field can refer to.
    static constexpr SizeType kMaxDataSize = 0x7ffffffe;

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

    static constexpr unsigned kTypeBits = 8;
    static constexpr std::uint32_t kTypeMask = (std::uint32_t(1) << kTypeBits) - 1;
    static constexpr std::uint32_t kInlineFlag = std::uint32_t(1) << 31;
    static constexpr std::uint32_t kSizeMask = kInlineFlag - 1;
    /// The size word of a field without data whose size does not fit: it is kept in place of
    /// the data pointer.
    static constexpr std::uint32_t kWide = kSizeMask;

    bool IsWide() const noexcept { return m_size == kWide; }
    std::uint32_t GetIdIndex() const noexcept { return m_key >> kTypeBits; }
    void SetType(Type type) noexcept { m_key = (m_key & ~kTypeMask) | PackType(type); }
    static std::uint32_t PackType(Type type) noexcept;
    /// Sets size and data pointer; fails with "field data too large".
    void SetData(const DataType* data, SizeType size);

    /// Only the snapshot assigns, after it has copied the bytes into its storage.
    void Assign(const Type& type, const DataType* data, const SizeType& size)
    {
        SetType(type);
        SetData(data, size);
    }
    /// Keeps bytes that fit in the place of the pointer within the field itself.
    void AssignInline(const Type& type, const DataType* data, const SizeType& size) noexcept
    {
        SetType(type);
        std::memmove(m_bytes, data, std::size_t(size));
        m_size = kInlineFlag | std::uint32_t(size);
    }

    static constexpr SizeType kInlineSize = 8;

    /// The id's index above the type code's low byte.
    std::uint32_t m_key;
    /// The size (or kWide) and kInlineFlag.
    std::uint32_t m_size;
    union {
        const DataType* m_data;
        DataType m_bytes[kInlineSize];
        SizeType m_wideSize;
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
