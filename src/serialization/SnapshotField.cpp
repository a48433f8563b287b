#include "serialization/SnapshotField.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "serialization/FieldIdLookup.h"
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

/// The interned ids by text: open addressing over the ids' indexes, probed linearly from a
/// home slot taken from the id's hash. A slot keeps the upper half of that hash beside the
/// index, so that a probe rarely reads an id it does not want and growing needs no id at
/// all. Erasing moves the later entries of the probe run back, so no marks of erased
/// entries are left to slow the probes down.
class FieldIdIndex {
public:
    /// The id with this text and hash (std::hash of the text), or null.
    InternedFieldId* Find(std::string_view text, std::size_t hash) const noexcept
    {
        if (m_slots.empty()) {
            return nullptr;
        }
        const std::uint32_t tag = TagOf(hash);
        for (std::size_t slot = tag & m_mask;; slot = (slot + 1) & m_mask) {
            const Slot& entry = m_slots[slot];
            if (entry.entry == 0) {
                return nullptr;
            }
            if (entry.tag == tag) {
                auto& id = const_cast<InternedFieldId&>(FieldIdTable::Get(entry.entry - 1));
                if (id.hash == hash && std::string_view(id.text) == text) {
                    return &id;
                }
            }
        }
    }

    /// Adds an id whose text is not in the index yet.
    void Insert(const InternedFieldId& id)
    {
        if (4 * (m_size + 1) > 3 * m_slots.size()) {
            Rebuild(std::max<std::size_t>(64, 2 * m_slots.size()), [](const Slot&) { return true; });
        }
        Place({id.index + 1, TagOf(id.hash)});
        ++m_size;
    }

    /// Removes an id that is in the index.
    void Erase(const InternedFieldId& id) noexcept
    {
        const std::uint32_t entry = id.index + 1;
        std::size_t hole = TagOf(id.hash) & m_mask;
        while (m_slots[hole].entry != entry) {
            hole = (hole + 1) & m_mask;
        }
        // Each later entry of the run that may sit in the hole without being probed past
        // its home slot moves into it, and its own slot becomes the hole.
        for (std::size_t slot = (hole + 1) & m_mask; m_slots[slot].entry != 0; slot = (slot + 1) & m_mask) {
            const std::size_t home = m_slots[slot].tag & m_mask;
            const bool reachesHole = ((slot - home) & m_mask) >= ((slot - hole) & m_mask);
            if (reachesHole) {
                m_slots[hole] = m_slots[slot];
                hole = slot;
            }
        }
        m_slots[hole] = {};
        --m_size;
    }

    /// Removes the `count` ids whose index `released` holds (all of them in the index), in
    /// one pass over the slots, and gives the room they took back.
    void EraseAll(const std::vector<bool>& released, std::size_t count)
    {
        const std::size_t kept = m_size - count;
        Rebuild(SlotsFor(kept), [&](const Slot& slot) {
            const std::size_t index = slot.entry - 1;
            return index >= released.size() || !released[index];
        });
        m_size = kept;
    }

    std::size_t size() const noexcept { return m_size; }

    /// Fetches the home slot of the hash into the cache. Without the lock: the slots may be
    /// moving meanwhile, and then the fetch is wasted, but it never faults.
    void Prefetch(std::size_t hash) const noexcept
    {
        const std::uintptr_t begin = m_begin.load(std::memory_order_relaxed);
        if (begin != 0) {
            const std::size_t slot = TagOf(hash) & m_prefetchMask.load(std::memory_order_relaxed);
            __builtin_prefetch(reinterpret_cast<const void*>(begin + slot * sizeof(Slot)));
        }
    }

private:
    struct Slot {
        /// The id's index plus one; 0 is a free slot.
        std::uint32_t entry = 0;
        /// The upper half of the id's hash, whose low bits are the home slot.
        std::uint32_t tag = 0;
    };

    static std::uint32_t TagOf(std::size_t hash) noexcept
    {
        static_assert(sizeof(std::size_t) == 8);
        return std::uint32_t(hash >> 32);
    }

    /// The fewest slots, a power of two, that hold `count` entries at most three quarters full.
    static std::size_t SlotsFor(std::size_t count) noexcept
    {
        std::size_t slots = 64;
        while (4 * count > 3 * slots) {
            slots *= 2;
        }
        return slots;
    }

    void Place(Slot entry) noexcept
    {
        std::size_t slot = entry.tag & m_mask;
        while (m_slots[slot].entry != 0) {
            slot = (slot + 1) & m_mask;
        }
        m_slots[slot] = entry;
    }

    template <class Keep>
    void Rebuild(std::size_t count, const Keep& keep)
    {
        std::vector<Slot> old(count);
        old.swap(m_slots);
        m_mask = count - 1;
        for (const Slot& slot : old) {
            if (slot.entry != 0 && keep(slot)) {
                Place(slot);
            }
        }
        m_begin.store(reinterpret_cast<std::uintptr_t>(m_slots.data()), std::memory_order_relaxed);
        m_prefetchMask.store(m_mask, std::memory_order_relaxed);
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_size = 0;
    /// The slots and the mask for Prefetch, which reads them without the lock.
    std::atomic<std::uintptr_t> m_begin{0};
    std::atomic<std::size_t> m_prefetchMask{0};
};

/// The process's ids: the table by index, an index by text and the indexes released for
/// reuse, under one lock. Readers of the table by index take no lock: an entry is filled in
/// before its index is handed out, and only entries that nothing refers to are released.
struct FieldIdPool {
    std::mutex mutex;
    FieldIdIndex byText;
    std::vector<std::uint32_t> released;
    std::uint32_t next = 0;

    static FieldIdPool& Get()
    {
        // Never destroyed: fields of static objects may refer to ids until the very end.
        static auto* pool = new FieldIdPool();
        return *pool;
    }

    /// The entry of the text with that hash (std::hash of the text), made with that owner
    /// when there is none. The lock is held.
    InternedFieldId& Find(std::string_view text, std::size_t hash, std::uint64_t owner)
    {
        if (InternedFieldId* found = byText.Find(text, hash)) {
            return *found;
        }
        return Make(text, hash, owner);
    }

    /// A new entry for a text that has none. The lock is held.
    InternedFieldId& Make(std::string_view text, std::size_t hash, std::uint64_t owner)
    {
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
        created.hash = hash;
        created.index = index;
        created.owner = owner;
        try {
            byText.Insert(created);
        } catch (...) {
            std::string().swap(created.text);
            created.owner = 0;
            throw;
        }
        // Taken from the free list or the end only once nothing above can fail.
        if (!released.empty()) {
            released.pop_back();
        } else {
            ++next;
        }
        return created;
    }

    /// Forgets the entry, leaving the index by text to the caller; its index is handed out
    /// again. The lock is held.
    void Forget(InternedFieldId& id)
    {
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
        InternedFieldId& found = pool.Find(text, std::hash<std::string_view>{}(text), 0);
        // A read that made it cannot release it any more: it is used outside the read.
        found.owner = 0;
        id = &found;
    }
    seen.emplace(std::string_view(id->text), id);
    return id;
}

bool IsFieldIdInterned(std::string_view text, std::size_t hash)
{
    FieldIdPool& pool = FieldIdPool::Get();
    std::lock_guard lock(pool.mutex);
    return pool.byText.Find(text, hash) != nullptr;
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
    FieldIdPool& pool = FieldIdPool::Get();
    std::lock_guard lock(pool.mutex);
    // Only the ids that nothing outside the scope took meanwhile go.
    std::erase_if(m_made, [&](std::uint32_t index) { return FieldIdTable::Get(index).owner != m_serial; });
    try {
        // Everything that can fail comes first: when it does, the ids stay, as if kept.
        pool.released.reserve(pool.released.size() + m_made.size());
        if (8 * m_made.size() >= pool.byText.size()) {
            // A large release rebuilds the index without them, which gives its room back too.
            std::vector<bool> released(pool.next, false);
            for (const std::uint32_t index : m_made) {
                released[index] = true;
            }
            pool.byText.EraseAll(released, m_made.size());
        } else {
            for (const std::uint32_t index : m_made) {
                pool.byText.Erase(FieldIdTable::Get(index));
            }
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    for (const std::uint32_t index : m_made) {
        pool.Forget(const_cast<InternedFieldId&>(FieldIdTable::Get(index)));
    }
}

const InternedFieldId* FieldIdScope::Intern(std::string_view text)
{
    return Intern(text, std::hash<std::string_view>{}(text));
}

void FieldIdScope::Prefetch(std::size_t hash) noexcept
{
    FieldIdPool::Get().byText.Prefetch(hash);
}

const InternedFieldId* FieldIdScope::Intern(std::string_view text, std::size_t hash)
{
    FieldIdPool& pool = FieldIdPool::Get();
    std::lock_guard lock(pool.mutex);
    if (InternedFieldId* found = pool.byText.Find(text, hash)) {
        if (found->owner != m_serial) {
            // Made by another read or used outside any, which must not release it now.
            found->owner = 0;
        }
        return found;
    }
    if (m_made.size() >= m_maxNewIds) {
        return nullptr;
    }
    // Room for its index first, so that an id made is always one the scope knows.
    if (m_made.size() == m_made.capacity()) {
        m_made.reserve(2 * m_made.size() + 64);
    }
    InternedFieldId& created = pool.Make(text, hash, m_serial);
    m_made.push_back(created.index);
    return &created;
}

const InternedFieldId* FieldIdScope::Find(std::string_view text) const
{
    FieldIdPool& pool = FieldIdPool::Get();
    std::lock_guard lock(pool.mutex);
    InternedFieldId* found = pool.byText.Find(text, std::hash<std::string_view>{}(text));
    return found != nullptr && (found->owner == 0 || found->owner == m_serial) ? found : nullptr;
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
