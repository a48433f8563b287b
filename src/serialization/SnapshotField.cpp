#include "serialization/SnapshotField.h"

#include <array>
#include <atomic>
#include <charconv>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "utils/Exception.h"

namespace mw::serialization {

static_assert(sizeof(SnapshotField) == 16, "records hold many fields: keep them small");

namespace {

struct TypeInfo {
    SnapshotField::Type type;
    const char* name;
    SnapshotField::SizeType size;
};

constexpr std::array<TypeInfo, 19> kTypes{{
    {SnapshotField::FT_NULL, "null", 0},
    {SnapshotField::FT_BOOL, "bool", 1},
    {SnapshotField::FT_UINT8, "uint8", 1},
    {SnapshotField::FT_INT8, "int8", 1},
    {SnapshotField::FT_UINT16, "uint16", 2},
    {SnapshotField::FT_INT16, "int16", 2},
    {SnapshotField::FT_UINT32, "uint32", 4},
    {SnapshotField::FT_INT32, "int32", 4},
    {SnapshotField::FT_UINT64, "uint64", 8},
    {SnapshotField::FT_INT64, "int64", 8},
    {SnapshotField::FT_FLOAT, "float", 4},
    {SnapshotField::FT_DOUBLE, "double", 8},
    {SnapshotField::FT_STRING, "string", 0},
    {SnapshotField::FT_BINARY, "binary", 0},
    {SnapshotField::FT_CONTAINER, "container", 0},
    {SnapshotField::FT_UUID, "uuid", 16},
    {SnapshotField::FT_DATE, "date", 8},
    {SnapshotField::FT_DURATION, "duration", 8},
    {SnapshotField::FT_COLOR, "color", 4},
}};

/// Index into kTypes by code, -1 for codes that are no type.
constexpr std::array<std::int8_t, 30> kIndexByCode = [] {
    std::array<std::int8_t, 30> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        index[std::size_t(kTypes[i].type)] = std::int8_t(i);
    }
    return index;
}();

const TypeInfo* FindType(SnapshotField::Type type) noexcept
{
    if (type < 0 || std::size_t(type) >= kIndexByCode.size()) {
        return nullptr;
    }
    const int index = kIndexByCode[std::size_t(type)];
    return index < 0 ? nullptr : &kTypes[std::size_t(index)];
}

const TypeInfo& GetTypeInfo(SnapshotField::Type type)
{
    const TypeInfo* info = FindType(type);
    if (info == nullptr) {
        ASSERT(false);
    }
    return *info;
}

/// The empty id is refused before it is interned.
const detail::InternedFieldId* InternNonEmpty(const std::string& id)
{
    ASSERT_MSG(!id.empty(), "field id cannot be empty");
    return detail::InternFieldId(id);
}

}  // namespace

namespace detail {

/// The process's ids: the table by index, a map by text and the indexes released for reuse,
/// under one lock. Readers of the table by index take no lock: an entry is filled in before
/// its index is handed out, and only entries that nothing refers to are released.
struct FieldIdPool {
    std::mutex mutex;
    std::unordered_map<std::string_view, InternedFieldId*> byText;
    std::vector<std::uint32_t> released;
    std::uint32_t next = 0;

    static FieldIdPool& Get()
    {
        // Never destroyed: fields of static objects may refer to ids until the very end.
        static auto* pool = new FieldIdPool();
        return *pool;
    }

    /// The entry of the text, made with that owner when there is none. The lock is held.
    InternedFieldId& Find(std::string_view text, std::uint64_t owner, bool& made)
    {
        made = false;
        if (const auto it = byText.find(text); it != byText.end()) {
            return *it->second;
        }
        std::uint32_t index = next;
        if (!released.empty()) {
            index = released.back();
        } else {
            ASSERT_MSG(index < kMaxFieldIds, "too many field ids");
        }
        InternedFieldId*& chunk = FieldIdTable::s_chunks[index >> FieldIdTable::kChunkBits];
        if (chunk == nullptr) {
            chunk = new InternedFieldId[FieldIdTable::kChunkSize];
        }
        InternedFieldId& created = chunk[index & (FieldIdTable::kChunkSize - 1)];
        created.text.assign(text);
        created.hash = std::hash<std::string_view>{}(text);
        created.index = index;
        created.owner = owner;
        byText.emplace(std::string_view(created.text), &created);
        // Taken from the free list or the end only once nothing above can fail.
        if (!released.empty()) {
            released.pop_back();
        } else {
            ++next;
        }
        made = true;
        return created;
    }

    /// Forgets the entry; its index is handed out again. The lock is held.
    void Release(InternedFieldId& id)
    {
        byText.erase(std::string_view(id.text));
        std::string().swap(id.text);
        id.owner = 0;
        released.push_back(id.index);
    }
};

const InternedFieldId* InternFieldId(std::string_view text)
{
    // Each thread finds the ids it has seen without the lock; the keys point into the table.
    // Only ids that stay get here, so a released id is in no thread's map.
    thread_local std::unordered_map<std::string_view, const InternedFieldId*> seen;
    if (const auto it = seen.find(text); it != seen.end()) {
        return it->second;
    }
    FieldIdPool& pool = FieldIdPool::Get();
    const InternedFieldId* id = nullptr;
    {
        std::lock_guard lock(pool.mutex);
        bool made = false;
        InternedFieldId& found = pool.Find(text, 0, made);
        // A read that made it cannot release it any more: it is used outside the read.
        found.owner = 0;
        id = &found;
    }
    seen.emplace(std::string_view(id->text), id);
    return id;
}

std::size_t CountFieldIds()
{
    FieldIdPool& pool = FieldIdPool::Get();
    std::lock_guard lock(pool.mutex);
    return pool.byText.size();
}

namespace {

std::uint64_t NextScopeSerial() noexcept
{
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

}  // namespace

FieldIdScope::FieldIdScope(std::size_t maxNewIds) : m_serial(NextScopeSerial()), m_maxNewIds(maxNewIds) {}

FieldIdScope::~FieldIdScope()
{
    if (m_made.empty()) {
        return;
    }
    m_seen.clear();
    FieldIdPool& pool = FieldIdPool::Get();
    std::lock_guard lock(pool.mutex);
    for (const std::uint32_t index : m_made) {
        InternedFieldId& id = const_cast<InternedFieldId&>(FieldIdTable::Get(index));
        if (id.owner == m_serial) {
            pool.Release(id);
        }
    }
    // A large release gives the map's buckets back too.
    pool.byText.rehash(0);
}

const InternedFieldId* FieldIdScope::Intern(std::string_view text)
{
    if (const auto it = m_seen.find(text); it != m_seen.end()) {
        return it->second;
    }
    FieldIdPool& pool = FieldIdPool::Get();
    const InternedFieldId* id = nullptr;
    {
        std::lock_guard lock(pool.mutex);
        if (m_made.size() >= m_maxNewIds) {
            const auto it = pool.byText.find(text);
            if (it == pool.byText.end()) {
                return nullptr;
            }
        }
        bool made = false;
        InternedFieldId& found = pool.Find(text, m_serial, made);
        if (made) {
            m_made.push_back(found.index);
        } else if (found.owner != m_serial) {
            // Made by another read, which must not release it now.
            found.owner = 0;
        }
        id = &found;
    }
    m_seen.emplace(std::string_view(id->text), id);
    return id;
}

void FieldIdScope::Keep()
{
    if (m_made.empty()) {
        return;
    }
    FieldIdPool& pool = FieldIdPool::Get();
    std::lock_guard lock(pool.mutex);
    for (const std::uint32_t index : m_made) {
        InternedFieldId& id = const_cast<InternedFieldId&>(FieldIdTable::Get(index));
        if (id.owner == m_serial) {
            id.owner = 0;
        }
    }
    m_made.clear();
}

}  // namespace detail

SnapshotField::SnapshotField(const IdType& id, const Type& type, const DataType* data, const SizeType& size)
    : SnapshotField(InternNonEmpty(id), type, data, size)
{
}

SnapshotField::SnapshotField(const detail::InternedFieldId* id, const Type& type, const DataType* data,
                             const SizeType& size)
    : m_key(id->index << kTypeBits | PackType(type)), m_size(0), m_data(nullptr)
{
    ASSERT_MSG(!id->text.empty(), "field id cannot be empty");
    SetData(data, size);
}

SnapshotField::SnapshotField(IdType&& id, const Type& type, const DataType* data, const SizeType& size)
    : SnapshotField(static_cast<const IdType&>(id), type, data, size)
{
}

std::uint32_t SnapshotField::PackType(Type type) noexcept
{
    const std::int32_t code = type >= -128 && type <= 127 ? std::int32_t(type) : -128;
    return std::uint32_t(std::uint8_t(std::int8_t(code)));
}

void SnapshotField::SetData(const DataType* data, SizeType size)
{
    if (data == nullptr && size > kMaxDataSize) {
        // Only a container's count can be that large; with no data, it takes the pointer's place.
        m_size = kWide;
        m_wideSize = size;
        return;
    }
    ASSERT_MSG(size <= kMaxDataSize, "field data too large");
    m_size = std::uint32_t(size);
    m_data = data;
}

std::string_view SnapshotField::GetString() const
{
    const Type type = GetType();
    ASSERT_MSG(type == FT_STRING || type == FT_BINARY, "not a string");
    if (GetData() == nullptr) {
        return {};
    }
    return {GetData(), std::size_t(GetDataSize())};
}

bool SnapshotField::operator==(const SnapshotField& other) const noexcept
{
    // Interned ids are equal exactly when they are the same.
    if (m_key != other.m_key || GetDataSize() != other.GetDataSize()) {
        return false;
    }
    const DataType* data = GetData();
    const DataType* otherData = other.GetData();
    if (data == nullptr || otherData == nullptr) {
        return data == otherData;
    }
    return std::memcmp(data, otherData, std::size_t(GetDataSize())) == 0;
}

bool SnapshotField::IsValid() const noexcept
{
    const SizeType size = GetDataSize();
    switch (GetType()) {
    case FT_NULL:
        return size == 0 && GetData() == nullptr;
    case FT_STRING:
    case FT_BINARY:
        return (size == 0) == (GetData() == nullptr);
    case FT_CONTAINER:
        return GetData() == nullptr;
    default: {
        const TypeInfo* info = FindType(GetType());
        return info != nullptr && GetData() != nullptr && size == info->size;
    }
    }
}

bool SnapshotField::IsType(Type type) noexcept
{
    return FindType(type) != nullptr;
}

SnapshotField::SizeType SnapshotField::GetSize(const Type& type)
{
    return GetTypeInfo(type).size;
}

const char* SnapshotField::ToString(const Type& type)
{
    return GetTypeInfo(type).name;
}

SnapshotField::Type SnapshotField::FromString(std::string_view name)
{
    // The names' lengths are known at compile time, so most candidates fail on the length.
    static constexpr auto kNames = [] {
        std::array<std::string_view, kTypes.size()> names{};
        for (std::size_t i = 0; i < kTypes.size(); ++i) {
            names[i] = kTypes[i].name;
        }
        return names;
    }();
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) {
            return kTypes[i].type;
        }
    }
    ASSERT(false);
}

std::string MakeSubfieldId(const std::string& id, std::size_t index)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), index).ptr;
    std::string result;
    result.reserve(id.size() + std::size_t(end - digits) + 2);
    result.append(id).append(1, '[').append(digits, end).append(1, ']');
    return result;
}

}  // namespace mw::serialization
