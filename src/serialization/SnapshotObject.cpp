#include "serialization/SnapshotObject.h"

#include <algorithm>
#include <array>
#include <map>
#include <charconv>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <stdexcept>
#include <utility>

#include "serialization/Exception.h"
#include "utils/Exception.h"

namespace mw::serialization {

namespace {

/// Index slots for a number of fields: the probes stay short up to four fifths full.
std::size_t SlotsFor(std::size_t fields)
{
    return fields + fields / 4 + 1;
}

/// Fields up to this count are found by a scan.
constexpr std::size_t kScanLimit = 8;

/// Equal texts. Field ids are mostly short: two overlapping word loads compare them
/// without a call.
bool SameText(std::string_view a, std::string_view b) noexcept
{
    const std::size_t size = a.size();
    if (size != b.size()) {
        return false;
    }
    const auto differ = [&]<class Word>(std::type_identity<Word>) {
        Word a0;
        Word a1;
        Word b0;
        Word b1;
        std::memcpy(&a0, a.data(), sizeof(Word));
        std::memcpy(&a1, a.data() + size - sizeof(Word), sizeof(Word));
        std::memcpy(&b0, b.data(), sizeof(Word));
        std::memcpy(&b1, b.data() + size - sizeof(Word), sizeof(Word));
        return ((a0 ^ b0) | (a1 ^ b1)) != 0;
    };
    if (size >= 8 && size <= 16) {
        return !differ(std::type_identity<std::uint64_t>{});
    }
    if (size >= 4 && size < 8) {
        return !differ(std::type_identity<std::uint32_t>{});
    }
    return size == 0 || std::memcmp(a.data(), b.data(), size) == 0;
}

/// The field that a thread found last by its text: the storage and the field's ordinal.
/// Only a guess, checked against the storage's size and the field's id before it is used,
/// so a storage freed since (and another one made at its address) finds nothing wrong.
struct FindHint {
    const void* storage = nullptr;
    std::uint32_t ordinal = 0;
};

thread_local FindHint t_findHint;

/// A text looked up before, by the address of its characters: the id interned for it and
/// the ordinal of the field found last. The text is compared before the entry is used,
/// since another text may take the place of one that is gone.
struct KnownText {
    const char* text = nullptr;
    const detail::InternedFieldId* id = nullptr;
    std::uint32_t ordinal = 0;
};

constexpr std::size_t kKnownTexts = 512;

thread_local std::array<KnownText, kKnownTexts> t_knownTexts;

std::size_t KnownTextSlot(const char* text) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    return ((address >> 3) ^ (address >> 12)) % kKnownTexts;
}

}  // namespace

struct SnapshotFieldMap::Storage {
    using Blocks = std::vector<std::vector<SnapshotField>>;

    /// A storage with room for `capacity` fields in its own allocation, and with an index
    /// there too when that many fields need one.
    static Storage* Create(std::size_t capacity)
    {
        // The fields follow the header in place and are never destroyed one by one.
        static_assert(sizeof(Storage) % alignof(SnapshotField) == 0);
        static_assert(std::is_trivially_copyable_v<SnapshotField> && std::is_trivially_destructible_v<SnapshotField>);
        const std::size_t slots = capacity > kScanLimit ? SlotsFor(capacity) : 0;
        const std::size_t bytes = sizeof(Storage) + capacity * sizeof(SnapshotField) + slots * EntryWidthFor(slots);
        auto* storage = new (::operator new(bytes)) Storage(static_cast<std::uint32_t>(capacity));
        if (slots != 0) {
            storage->slots = static_cast<std::uint32_t>(slots);
            storage->index = storage->InlineIndex();
            std::memset(storage->index, 0, slots * EntryWidthFor(slots));
        }
        return storage;
    }

    /// A copy with room for exactly the fields held.
    static Storage* CreateCopy(const Storage& other)
    {
        Storage* storage = Create(other.size);
        for (std::size_t ordinal = 0; ordinal < other.size; ++ordinal) {
            new (storage->First() + ordinal) SnapshotField(other.At(ordinal));
        }
        storage->size = other.size;
        for (std::size_t ordinal = 0; storage->slots != 0 && ordinal < storage->size; ++ordinal) {
            storage->Place(ordinal);
        }
        storage->indexed = storage->size;
        return storage;
    }

    static void Destroy(Storage* storage) noexcept
    {
        if (storage->index != storage->InlineIndex()) {
            delete[] storage->index;
        }
        delete storage->more;
        storage->~Storage();
        ::operator delete(storage);
    }

    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    SnapshotField* First() noexcept { return reinterpret_cast<SnapshotField*>(this + 1); }
    const SnapshotField* First() const noexcept { return reinterpret_cast<const SnapshotField*>(this + 1); }
    std::uint8_t* InlineIndex() noexcept { return reinterpret_cast<std::uint8_t*>(First() + capacity); }
    /// The fields in the storage's own allocation.
    std::size_t FirstCount() const noexcept { return std::min(size, capacity); }

    const SnapshotField& At(std::size_t ordinal) const noexcept
    {
        if (ordinal < capacity) {
            return First()[ordinal];
        }
        if (ordinal >= size) {
            return more->back().back();
        }
        // Each block holds at least as many fields as all before it, so an ordinal is mostly
        // in one of the last two: the walk starts at the end.
        std::size_t start = size;
        for (auto block = more->rbegin();; ++block) {
            start -= block->size();
            if (ordinal >= start) {
                return (*block)[ordinal - start];
            }
        }
    }
    SnapshotField& At(std::size_t ordinal) noexcept
    {
        return const_cast<SnapshotField&>(std::as_const(*this).At(ordinal));
    }

    /// Readers ask for a field mostly by a name that lives as long as the program (the one
    /// of a property): the id interned for that text is remembered by the text's address,
    /// together with where it was found last (records of a class hold their fields in the
    /// same order), so that most lookups compare one index and hash nothing. Other texts
    /// (element ids built per lookup) come mostly in the order they were stored and several
    /// times in a row: the field found last and the one after it are tried first.
    SnapshotField* Find(std::string_view id) noexcept
    {
        KnownText& known = t_knownTexts[KnownTextSlot(id.data())];
        if (known.text == id.data() && known.id != nullptr && SameText(known.id->text, id)) {
            std::uint32_t ordinal = known.ordinal;
            if (ordinal >= size || At(ordinal).GetIdIndex() != known.id->index) {
                ordinal = FindOrdinal(*known.id);
                if (ordinal == kNoOrdinal) {
                    return nullptr;
                }
                known.ordinal = ordinal;
            }
            t_findHint = {this, ordinal};
            return &At(ordinal);
        }
        FindHint& hint = t_findHint;
        std::uint32_t next = 0;
        if (hint.storage == this) {
            if (hint.ordinal < size) {
                SnapshotField& last = At(hint.ordinal);
                if (SameText(last.GetId(), id)) {
                    return &last;
                }
            }
            next = hint.ordinal + 1;
        }
        std::uint32_t ordinal = kNoOrdinal;
        if (next < size && SameText(At(next).GetId(), id)) {
            ordinal = next;
        } else {
            ordinal = FindOrdinal(id);
            if (ordinal == kNoOrdinal) {
                return nullptr;
            }
        }
        SnapshotField& found = At(ordinal);
        hint = {this, ordinal};
        // Only ids of fields that exist are remembered: a lookup interns nothing.
        known = {id.data(), found.GetInternedId(), ordinal};
        return &found;
    }

    static constexpr std::uint32_t kNoOrdinal = ~std::uint32_t(0);

    /// The ordinal of the field with this id by the index (or a scan of a few), kNoOrdinal
    /// when there is none.
    std::uint32_t FindOrdinal(std::string_view id) const noexcept
    {
        if (slots == 0) {
            for (std::uint32_t ordinal = 0; ordinal < size; ++ordinal) {
                if (SameText(At(ordinal).GetId(), id)) {
                    return ordinal;
                }
            }
            return kNoOrdinal;
        }
        for (std::size_t slot = SlotOf(std::hash<std::string_view>{}(id));; slot = slot + 1 == slots ? 0 : slot + 1) {
            const std::uint32_t entry = Entry(slot);
            if (entry == 0) {
                break;
            }
            if (SameText(At(entry - 1).GetId(), id)) {
                return entry - 1;
            }
        }
        for (std::uint32_t ordinal = indexed; ordinal < size; ++ordinal) {
            if (SameText(At(ordinal).GetId(), id)) {
                return ordinal;
            }
        }
        return kNoOrdinal;
    }

    std::uint32_t FindOrdinal(const detail::InternedFieldId& id) const noexcept
    {
        if (slots == 0) {
            for (std::uint32_t ordinal = 0; ordinal < size; ++ordinal) {
                if (At(ordinal).GetIdIndex() == id.index) {
                    return ordinal;
                }
            }
            return kNoOrdinal;
        }
        for (std::size_t slot = SlotOf(id.hash);; slot = slot + 1 == slots ? 0 : slot + 1) {
            const std::uint32_t entry = Entry(slot);
            if (entry == 0) {
                break;
            }
            if (At(entry - 1).GetIdIndex() == id.index) {
                return entry - 1;
            }
        }
        for (std::uint32_t ordinal = indexed; ordinal < size; ++ordinal) {
            if (At(ordinal).GetIdIndex() == id.index) {
                return ordinal;
            }
        }
        return kNoOrdinal;
    }

    /// Find for an interned id: ids are interned once per text, so equal indexes are
    /// equal texts and the stored hash saves hashing the text again.
    SnapshotField* Find(const detail::InternedFieldId* id) noexcept
    {
        const std::uint32_t ordinal = FindOrdinal(*id);
        return ordinal != kNoOrdinal ? &At(ordinal) : nullptr;
    }

    /// The field with the id of `field`, or `field` added under its id `id`, and whether
    /// it was added. One probe of the index finds the field or the slot for the new one.
    std::pair<SnapshotField*, bool> Insert(const SnapshotField& field, const detail::InternedFieldId& id)
    {
        IndexAppended();
        if (slots == 0) {
            if (SnapshotField* found = Find(&id)) {
                return {found, false};
            }
            SnapshotField& added = AppendField(field);
            if (size > kScanLimit) {
                RebuildIndex(SlotsFor(2 * size));
            }
            indexed = size;
            return {&added, true};
        }
        std::size_t slot = SlotOf(id.hash);
        for (std::uint32_t entry = Entry(slot); entry != 0; entry = Entry(slot)) {
            SnapshotField& existing = At(entry - 1);
            if (existing.GetIdIndex() == id.index) {
                return {&existing, false};
            }
            slot = slot + 1 == slots ? 0 : slot + 1;
        }
        SnapshotField& added = AppendField(field);
        if (SlotsFor(size) <= slots) {
            SetEntry(slot, size);
        } else {
            RebuildIndex(SlotsFor(2 * size));
        }
        indexed = size;
        return {&added, true};
    }

    /// Adds a field whose id no field here has, without looking for one. The index takes it
    /// only when it is next needed: a reader appends the elements of a large container one
    /// after another and has the index built once when the object is complete (see
    /// CreateCopy), not grown with every element.
    SnapshotField& Append(const SnapshotField& field) { return AppendField(field); }

    /// Puts the fields appended since the index was last complete into it.
    void IndexAppended()
    {
        if (indexed == size) {
            return;
        }
        if (slots == 0 ? size > kScanLimit : SlotsFor(size) > slots) {
            RebuildIndex(SlotsFor(2 * size));
        } else {
            for (std::size_t ordinal = indexed; slots != 0 && ordinal < size; ++ordinal) {
                Place(ordinal);
            }
        }
        indexed = size;
    }

    /// Adds the field after the others, leaving the index to the caller.
    SnapshotField& AppendField(const SnapshotField& field)
    {
        SnapshotField* added = nullptr;
        if (size < capacity) {
            added = new (First() + size) SnapshotField(field);
        } else {
            if (more == nullptr) {
                more = new Blocks();
            }
            if (more->empty() || more->back().size() == more->back().capacity()) {
                // A new block rather than a larger one: the fields held keep their addresses.
                std::vector<SnapshotField> block;
                block.reserve(std::max<std::size_t>(kScanLimit, size));
                more->push_back(std::move(block));
            }
            more->back().push_back(field);
            added = &more->back().back();
        }
        ++size;
        return *added;
    }

    void RebuildIndex(std::size_t count)
    {
        auto* rebuilt = new std::uint8_t[count * EntryWidthFor(count)]();
        if (index != InlineIndex()) {
            delete[] index;
        }
        index = rebuilt;
        slots = static_cast<std::uint32_t>(count);
        const std::size_t first = FirstCount();
        for (std::size_t ordinal = 0; ordinal < first; ++ordinal) {
            Place(First()[ordinal], ordinal);
        }
        if (more != nullptr) {
            std::size_t ordinal = first;
            for (const std::vector<SnapshotField>& block : *more) {
                for (const SnapshotField& field : block) {
                    Place(field, ordinal++);
                }
            }
        }
        indexed = size;
    }

    void Place(std::size_t ordinal) noexcept { Place(At(ordinal), ordinal); }
    void Place(const SnapshotField& field, std::size_t ordinal) noexcept
    {
        std::size_t slot = SlotOf(field.GetInternedId()->hash);
        while (Entry(slot) != 0) {
            slot = slot + 1 == slots ? 0 : slot + 1;
        }
        SetEntry(slot, static_cast<std::uint32_t>(ordinal + 1));
    }

    /// The home slot of a hash: its high half scaled to the slot count, which spares the
    /// division of a remainder on every probe.
    std::size_t SlotOf(std::size_t hash) const noexcept
    {
        static_assert(sizeof(std::size_t) == 8);
        return std::size_t(((hash >> 32) * slots) >> 32);
    }

    /// Entries are below the slot count, so they take as few bytes as it needs.
    static std::size_t EntryWidthFor(std::size_t slots) noexcept { return slots <= 0xff ? 1 : slots <= 0xffff ? 2 : 4; }

    std::uint32_t Entry(std::size_t slot) const noexcept
    {
        switch (EntryWidthFor(slots)) {
        case 1:
            return index[slot];
        case 2: {
            std::uint16_t entry;
            std::memcpy(&entry, &index[2 * slot], 2);
            return entry;
        }
        default: {
            std::uint32_t entry;
            std::memcpy(&entry, &index[4 * slot], 4);
            return entry;
        }
        }
    }

    void SetEntry(std::size_t slot, std::uint32_t entry) noexcept
    {
        const std::size_t width = EntryWidthFor(slots);
        if (width == 1) {
            index[slot] = static_cast<std::uint8_t>(entry);
        } else if (width == 2) {
            const auto narrow = static_cast<std::uint16_t>(entry);
            std::memcpy(&index[2 * slot], &narrow, 2);
        } else {
            std::memcpy(&index[4 * slot], &entry, 4);
        }
    }

    std::atomic<std::uint32_t> references{1};
    std::uint32_t size = 0;
    /// Room for fields in the storage's own allocation, which holds the first fields.
    std::uint32_t capacity;
    /// Open addressing over ordinals plus one (0 is free), `slots` entries of
    /// EntryWidthFor(slots) bytes; no slots while a scan is cheaper. The index is in the
    /// storage's own allocation until it grows.
    std::uint32_t slots = 0;
    std::uint8_t* index = nullptr;
    /// The fields before this ordinal are in the index (or scanned, while there is none);
    /// those after it were appended since and are scanned until the index takes them.
    std::uint32_t indexed = 0;
    /// The fields beyond the capacity, in blocks of which every one but the last is full.
    Blocks* more = nullptr;

private:
    explicit Storage(std::uint32_t room) noexcept : capacity(room) {}
};

void SnapshotFieldMap::const_iterator::NextBlock() noexcept
{
    const Storage::Blocks* more = m_storage->more;
    if (more == nullptr || m_block >= more->size()) {
        *this = const_iterator();
        return;
    }
    const std::vector<SnapshotField>& block = (*more)[m_block++];
    m_field = block.data();
    m_blockEnd = block.data() + block.size();
}

SnapshotFieldMap::SnapshotFieldMap(const SnapshotFieldMap& other) noexcept : m_storage(other.m_storage)
{
    if (m_storage != nullptr) {
        m_storage->references.fetch_add(1, std::memory_order_relaxed);
    }
}

SnapshotFieldMap& SnapshotFieldMap::operator=(const SnapshotFieldMap& other) noexcept
{
    if (other.m_storage != nullptr) {
        other.m_storage->references.fetch_add(1, std::memory_order_relaxed);
    }
    Release();
    m_storage = other.m_storage;
    return *this;
}

SnapshotFieldMap& SnapshotFieldMap::operator=(SnapshotFieldMap&& other) noexcept
{
    if (this != &other) {
        Release();
        m_storage = other.m_storage;
        other.m_storage = nullptr;
    }
    return *this;
}

SnapshotFieldMap::~SnapshotFieldMap()
{
    Release();
}

void SnapshotFieldMap::Release() noexcept
{
    if (m_storage != nullptr && m_storage->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        Storage::Destroy(m_storage);
    }
    m_storage = nullptr;
}

std::size_t SnapshotFieldMap::size() const noexcept
{
    return m_storage != nullptr ? m_storage->size : 0;
}

SnapshotFieldMap::const_iterator SnapshotFieldMap::begin() const noexcept
{
    if (m_storage == nullptr || m_storage->size == 0) {
        return end();
    }
    const_iterator it;
    it.m_storage = m_storage;
    it.m_field = m_storage->First();
    it.m_blockEnd = m_storage->First() + m_storage->FirstCount();
    if (it.m_field == it.m_blockEnd) {
        it.NextBlock();
    }
    return it;
}

SnapshotFieldMap::Storage& SnapshotFieldMap::GetOwnStorage()
{
    if (m_storage == nullptr) {
        m_storage = Storage::Create(kScanLimit);
    } else if (m_storage->references.load(std::memory_order_acquire) > 1) {
        Storage* copy = Storage::CreateCopy(*m_storage);
        Release();
        m_storage = copy;
    }
    return *m_storage;
}

void SnapshotFieldMap::reserve(std::size_t count)
{
    if (size() != 0 || count == 0 || (m_storage != nullptr && m_storage->capacity >= count)) {
        return;
    }
    Storage* storage = Storage::Create(count);
    Release();
    m_storage = storage;
}

void SnapshotFieldMap::shrink_to_fit()
{
    if (m_storage == nullptr || (m_storage->more == nullptr && m_storage->capacity == m_storage->size &&
                                 (m_storage->slots == 0 || (m_storage->slots == SlotsFor(m_storage->size) &&
                                                            m_storage->indexed == m_storage->size)))) {
        return;
    }
    Storage* copy = Storage::CreateCopy(*m_storage);
    Release();
    m_storage = copy;
}

const SnapshotField* SnapshotFieldMap::Find(std::string_view id) const noexcept
{
    return m_storage != nullptr ? m_storage->Find(id) : nullptr;
}

SnapshotField* SnapshotFieldMap::Find(std::string_view id)
{
    if (m_storage == nullptr || m_storage->Find(id) == nullptr) {
        return nullptr;
    }
    return GetOwnStorage().Find(id);
}

std::pair<SnapshotField*, bool> SnapshotFieldMap::Insert(const SnapshotField& field)
{
    return GetOwnStorage().Insert(field, *field.GetInternedId());
}

SnapshotField& SnapshotFieldMap::Append(const SnapshotField& field)
{
    return GetOwnStorage().Append(field);
}

SnapshotObject::SnapshotObject(const ClassIdType& classId, const ObjectIdType& objectId, const VersionType& version,
                               const DateType& creationTime, const DateType& modificationTime)
    : m_classId(classId),
      m_objectId(objectId),
      m_version(version),
      m_creationTime(creationTime),
      m_modificationTime(modificationTime)
{
    ASSERT_MSG(!classId.is_nil(), "class id cannot be null");
    ASSERT_MSG(!objectId.is_nil(), "object id cannot be null");
    // Compared as tick counts, so not-a-date-time sorts above every real time.
    ASSERT_MSG(ToTicks(modificationTime) >= ToTicks(creationTime), "mtime is before ctime");
}

SnapshotField& SnapshotObject::AddField(SnapshotField&& field)
{
    auto [added, inserted] = m_fields.Insert(field);
    ASSERT_MSG(inserted, "field already exists");
    return *added;
}

SnapshotField& SnapshotObject::AppendField(SnapshotField&& field)
{
    return m_fields.Append(field);
}

const SnapshotField* SnapshotObject::GetField(const SnapshotField::IdType& id) const
{
    const SnapshotField* field = m_fields.Find(id);
    if (field == nullptr) {
        return nullptr;
    }
    if (!field->IsValid()) {
        MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
    }
    return field;
}

SnapshotField* SnapshotObject::GetField(const SnapshotField::IdType& id)
{
    // Checked through the const lookup; the writable one parts a shared storage first.
    if (std::as_const(*this).GetField(id) == nullptr) {
        return nullptr;
    }
    return m_fields.Find(id);
}

bool SnapshotObject::operator==(const SnapshotObject& other) const
{
    if (m_classId != other.m_classId || m_objectId != other.m_objectId || m_version != other.m_version ||
        ToTicks(m_creationTime) != ToTicks(other.m_creationTime) ||
        ToTicks(m_modificationTime) != ToTicks(other.m_modificationTime) ||
        m_fields.size() != other.m_fields.size()) {
        return false;
    }
    for (const auto& [id, field] : m_fields) {
        const SnapshotField* found = other.m_fields.Find(id);
        if (found == nullptr || !(*found == field)) {
            return false;
        }
    }
    return true;
}

namespace {

constexpr std::string_view kDynamicField = "_dynamic";

/// The dynamic values of a record by name: each entry's fields after "_dynamic[i][1]", by
/// what follows the entry's index ("[1]", "[1][0]", ...).
std::map<std::string_view, std::vector<std::pair<std::string_view, const SnapshotField*>>>
ReadDynamicEntries(const SnapshotFieldMap& fields)
{
    std::map<std::size_t, std::string_view> names;
    std::vector<std::pair<std::size_t, std::pair<std::string_view, const SnapshotField*>>> values;
    // A record may keep the fields of entries beyond the list's count, which no reader reads.
    const SnapshotField* list = fields.Find(kDynamicField);
    const std::size_t count =
        list != nullptr && list->GetType() == SnapshotField::FT_CONTAINER ? std::size_t(list->GetDataSize()) : 0;
    for (const auto& [id, field] : fields) {
        const std::string_view text(id);
        if (text.size() <= kDynamicField.size() || text.substr(0, kDynamicField.size()) != kDynamicField ||
            text[kDynamicField.size()] != '[') {
            continue;
        }
        const std::size_t close = text.find(']', kDynamicField.size());
        if (close == std::string_view::npos) {
            continue;
        }
        std::size_t index = 0;
        const char* first = text.data() + kDynamicField.size() + 1;
        if (std::from_chars(first, text.data() + close, index).ec != std::errc() || index >= count) {
            continue;
        }
        const std::string_view rest = text.substr(close + 1);
        if (rest == "[0]" && field.GetType() == SnapshotField::FT_STRING) {
            names.emplace(index, field.GetString());
        } else {
            values.push_back({index, {rest, &field}});
        }
    }
    std::map<std::string_view, std::vector<std::pair<std::string_view, const SnapshotField*>>> entries;
    for (const auto& [index, name] : names) {
        entries[name];
    }
    for (const auto& [index, value] : values) {
        if (const auto name = names.find(index); name != names.end()) {
            entries[name->second].push_back(value);
        }
    }
    for (auto& [name, fieldsOfName] : entries) {
        std::sort(fieldsOfName.begin(), fieldsOfName.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    return entries;
}

/// Whether two entries' fields agree in everything but their index.
bool AreSameEntry(const std::vector<std::pair<std::string_view, const SnapshotField*>>& a,
                  const std::vector<std::pair<std::string_view, const SnapshotField*>>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        const SnapshotField& p = *x.second;
        const SnapshotField& q = *y.second;
        return x.first == y.first && p.GetType() == q.GetType() && p.GetDataSize() == q.GetDataSize() &&
               (p.GetData() == nullptr) == (q.GetData() == nullptr) &&
               (p.GetData() == nullptr || std::memcmp(p.GetData(), q.GetData(), p.GetDataSize()) == 0);
    });
}

}  // namespace

std::vector<std::string> FindChangedProperties(const SnapshotObject& before, const SnapshotObject& after)
{
    std::vector<std::string> names;
    const SnapshotFieldMap& beforeFields = before.GetFields();
    const SnapshotFieldMap& afterFields = after.GetFields();
    if (beforeFields.GetStorageAddress() == afterFields.GetStorageAddress()) {
        return names;
    }
    bool dynamic = false;
    const auto add = [&names, &dynamic](const std::string& id) {
        const std::string_view name = std::string_view(id).substr(0, id.find('['));
        if (name == kDynamicField) {
            // Named below by the values that differ.
            dynamic = true;
            return;
        }
        // Subfields follow their container, so the name just added is the likely repeat.
        if (names.empty() || names.back() != name) {
            names.emplace_back(name);
        }
    };
    for (const auto& [id, field] : beforeFields) {
        const SnapshotField* other = afterFields.Find(id);
        if (other == nullptr || !(*other == field)) {
            add(id);
        }
    }
    for (const auto& [id, field] : afterFields) {
        if (beforeFields.Find(id) == nullptr) {
            add(id);
        }
    }
    if (dynamic) {
        // The dynamic values are one list in name order: one value added moves those after
        // it to other fields, so they are compared by their names.
        const auto was = ReadDynamicEntries(beforeFields);
        const auto now = ReadDynamicEntries(afterFields);
        for (const auto& [name, fields] : was) {
            const auto it = now.find(name);
            if (it == now.end() || !AreSameEntry(fields, it->second)) {
                names.emplace_back(name);
            }
        }
        for (const auto& [name, fields] : now) {
            if (was.count(name) == 0) {
                names.emplace_back(name);
            }
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace mw::serialization
