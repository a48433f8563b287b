#include "serialization/SnapshotField.h"

#include <array>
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

const InternedFieldId* InternFieldId(std::string_view text)
{
    // Each thread finds the ids it has seen without the lock; the keys point into the table.
    thread_local std::unordered_map<std::string_view, const InternedFieldId*> seen;
    if (const auto it = seen.find(text); it != seen.end()) {
        return it->second;
    }
    static std::mutex mutex;
    static auto* pool = new std::unordered_map<std::string_view, const InternedFieldId*>();
    const InternedFieldId* id = nullptr;
    {
        std::lock_guard lock(mutex);
        auto it = pool->find(text);
        if (it == pool->end()) {
            const auto index = static_cast<std::uint32_t>(pool->size());
            ASSERT_MSG(index < kMaxFieldIds, "too many field ids");
            InternedFieldId*& chunk = FieldIdTable::s_chunks[index >> FieldIdTable::kChunkBits];
            if (chunk == nullptr) {
                chunk = new InternedFieldId[FieldIdTable::kChunkSize];
            }
            InternedFieldId& created = chunk[index & (FieldIdTable::kChunkSize - 1)];
            created = InternedFieldId{std::string(text), std::hash<std::string_view>{}(text), index};
            it = pool->emplace(std::string_view(created.text), &created).first;
        }
        id = it->second;
    }
    seen.emplace(std::string_view(id->text), id);
    return id;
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
