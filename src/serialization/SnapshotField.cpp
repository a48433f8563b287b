#include "serialization/SnapshotField.h"

#include <array>
#include <charconv>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "utils/Exception.h"

namespace mw::serialization {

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

}  // namespace

namespace detail {

const InternedFieldId* InternFieldId(std::string_view text)
{
    // Each thread finds the ids it has seen without the lock; the keys point into the pool.
    thread_local std::unordered_map<std::string_view, const InternedFieldId*> seen;
    if (const auto it = seen.find(text); it != seen.end()) {
        return it->second;
    }
    static std::mutex mutex;
    static auto* pool = new std::unordered_map<std::string_view, std::unique_ptr<InternedFieldId>>();
    const InternedFieldId* id = nullptr;
    {
        std::lock_guard lock(mutex);
        auto it = pool->find(text);
        if (it == pool->end()) {
            auto created = std::make_unique<InternedFieldId>(
                InternedFieldId{std::string(text), std::hash<std::string_view>{}(text)});
            const std::string_view key(created->text);
            it = pool->emplace(key, std::move(created)).first;
        }
        id = it->second.get();
    }
    seen.emplace(std::string_view(id->text), id);
    return id;
}

}  // namespace detail

SnapshotField::SnapshotField(const IdType& id, const Type& type, const DataType* data, const SizeType& size)
    : m_id(nullptr), m_type(type), m_size(size), m_data(data)
{
    ASSERT_MSG(!id.empty(), "field id cannot be empty");
    m_id = detail::InternFieldId(id);
}

SnapshotField::SnapshotField(const detail::InternedFieldId* id, const Type& type, const DataType* data,
                             const SizeType& size)
    : m_id(id), m_type(type), m_size(size), m_data(data)
{
    ASSERT_MSG(!id->text.empty(), "field id cannot be empty");
}

SnapshotField::SnapshotField(IdType&& id, const Type& type, const DataType* data, const SizeType& size)
    : SnapshotField(static_cast<const IdType&>(id), type, data, size)
{
}

std::string_view SnapshotField::GetString() const
{
    ASSERT_MSG(m_type == FT_STRING || m_type == FT_BINARY, "not a string");
    if (GetData() == nullptr) {
        return {};
    }
    return {GetData(), std::size_t(m_size)};
}

bool SnapshotField::operator==(const SnapshotField& other) const noexcept
{
    // Interned ids are equal exactly when they are the same.
    if (m_id != other.m_id || m_type != other.m_type || m_size != other.m_size) {
        return false;
    }
    const DataType* data = GetData();
    const DataType* otherData = other.GetData();
    if (data == nullptr || otherData == nullptr) {
        return data == otherData;
    }
    return std::memcmp(data, otherData, std::size_t(m_size)) == 0;
}

bool SnapshotField::IsValid() const noexcept
{
    switch (m_type) {
    case FT_NULL:
        return m_size == 0 && GetData() == nullptr;
    case FT_STRING:
    case FT_BINARY:
        return (m_size == 0) == (GetData() == nullptr);
    case FT_CONTAINER:
        return GetData() == nullptr;
    default: {
        const TypeInfo* info = FindType(m_type);
        return info != nullptr && GetData() != nullptr && m_size == info->size;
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
