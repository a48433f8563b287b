#include "serialization/SnapshotObject.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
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

}  // namespace

struct SnapshotFieldMap::Storage {
    Storage() = default;
    /// A copy in one block of exactly the fields held.
    Storage(const Storage& other) : size(other.size)
    {
        if (size == 0) {
            return;
        }
        blocks.emplace_back();
        blocks.back().reserve(size);
        for (const std::vector<SnapshotField>& source : other.blocks) {
            blocks.back().insert(blocks.back().end(), source.begin(), source.end());
        }
        if (size > kScanLimit) {
            RebuildIndex(SlotsFor(size));
        }
    }
    Storage& operator=(const Storage&) = delete;

    SnapshotField& At(std::size_t ordinal) noexcept
    {
        for (std::vector<SnapshotField>& block : blocks) {
            if (ordinal < block.size()) {
                return block[ordinal];
            }
            ordinal -= block.size();
        }
        return blocks.back().back();
    }

    SnapshotField* Find(std::string_view id) noexcept
    {
        if (slots == 0) {
            for (std::vector<SnapshotField>& block : blocks) {
                for (SnapshotField& field : block) {
                    if (field.GetId() == id) {
                        return &field;
                    }
                }
            }
            return nullptr;
        }
        for (std::size_t slot = std::hash<std::string_view>{}(id) % slots;; slot = slot + 1 == slots ? 0 : slot + 1) {
            const std::uint32_t entry = Entry(slot);
            if (entry == 0) {
                return nullptr;
            }
            SnapshotField& field = At(entry - 1);
            if (field.GetId() == id) {
                return &field;
            }
        }
    }

    /// Find for an interned id: ids are interned once per text, so equal pointers are
    /// equal texts and the stored hash saves hashing the text again.
    SnapshotField* Find(const detail::InternedFieldId* id) noexcept
    {
        if (slots == 0) {
            for (std::vector<SnapshotField>& block : blocks) {
                for (SnapshotField& field : block) {
                    if (field.GetIdIndex() == id->index) {
                        return &field;
                    }
                }
            }
            return nullptr;
        }
        for (std::size_t slot = id->hash % slots;; slot = slot + 1 == slots ? 0 : slot + 1) {
            const std::uint32_t entry = Entry(slot);
            if (entry == 0) {
                return nullptr;
            }
            SnapshotField& field = At(entry - 1);
            if (field.GetIdIndex() == id->index) {
                return &field;
            }
        }
    }

    SnapshotField& Append(const SnapshotField& field)
    {
        if (blocks.empty() || blocks.back().size() == blocks.back().capacity()) {
            // A new block rather than a larger one: the fields held keep their addresses.
            std::vector<SnapshotField> block;
            block.reserve(std::max<std::size_t>(kScanLimit, size));
            blocks.push_back(std::move(block));
        }
        blocks.back().push_back(field);
        ++size;
        if (slots != 0 && SlotsFor(size) <= slots) {
            Place(size - 1);
        } else if (size > kScanLimit) {
            RebuildIndex(SlotsFor(2 * size));
        }
        return blocks.back().back();
    }

    void RebuildIndex(std::size_t count)
    {
        slots = static_cast<std::uint32_t>(count);
        index.assign(slots * EntryWidth(), 0);
        index.shrink_to_fit();
        for (std::size_t ordinal = 0; ordinal < size; ++ordinal) {
            Place(ordinal);
        }
    }

    void Place(std::size_t ordinal) noexcept
    {
        std::size_t slot = At(ordinal).GetInternedId()->hash % slots;
        while (Entry(slot) != 0) {
            slot = slot + 1 == slots ? 0 : slot + 1;
        }
        SetEntry(slot, static_cast<std::uint32_t>(ordinal + 1));
    }

    /// Entries are below the slot count, so they take as few bytes as it needs.
    std::size_t EntryWidth() const noexcept { return slots <= 0xff ? 1 : slots <= 0xffff ? 2 : 4; }

    std::uint32_t Entry(std::size_t slot) const noexcept
    {
        switch (EntryWidth()) {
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
        const std::size_t width = EntryWidth();
        if (width == 1) {
            index[slot] = static_cast<std::uint8_t>(entry);
        } else if (width == 2) {
            const auto narrow = static_cast<std::uint16_t>(entry);
            std::memcpy(&index[2 * slot], &narrow, 2);
        } else {
            std::memcpy(&index[4 * slot], &entry, 4);
        }
    }

    /// Every block but the last is full.
    Blocks blocks;
    /// Open addressing over ordinals plus one (0 is free), `slots` entries of EntryWidth()
    /// bytes; no slots while a scan is cheaper.
    std::vector<std::uint8_t> index;
    std::uint32_t size = 0;
    std::uint32_t slots = 0;
};

std::size_t SnapshotFieldMap::size() const noexcept
{
    return m_storage ? m_storage->size : 0;
}

SnapshotFieldMap::const_iterator SnapshotFieldMap::begin() const noexcept
{
    if (!m_storage || m_storage->size == 0) {
        return end();
    }
    return const_iterator(&m_storage->blocks, 0);
}

SnapshotFieldMap::const_iterator SnapshotFieldMap::end() const noexcept
{
    static const Blocks kNone;
    return m_storage ? const_iterator(&m_storage->blocks, m_storage->blocks.size()) : const_iterator(&kNone, 0);
}

SnapshotFieldMap::Storage& SnapshotFieldMap::GetOwnStorage()
{
    if (!m_storage) {
        m_storage = std::make_shared<Storage>();
    } else if (m_storage.use_count() > 1) {
        m_storage = std::make_shared<Storage>(*m_storage);
    }
    return *m_storage;
}

void SnapshotFieldMap::reserve(std::size_t count)
{
    if (size() != 0 || count == 0) {
        return;
    }
    Storage& storage = GetOwnStorage();
    if (!storage.blocks.empty()) {
        return;
    }
    storage.blocks.emplace_back();
    storage.blocks.back().reserve(count);
    if (count > kScanLimit) {
        storage.RebuildIndex(SlotsFor(count));
    }
}

void SnapshotFieldMap::shrink_to_fit()
{
    if (!m_storage || (m_storage->blocks.size() == 1 && m_storage->blocks.front().capacity() == m_storage->size &&
                       (m_storage->slots == 0 || m_storage->slots == SlotsFor(m_storage->size)))) {
        return;
    }
    m_storage = std::make_shared<Storage>(*m_storage);
}

const SnapshotField* SnapshotFieldMap::Find(std::string_view id) const noexcept
{
    return m_storage ? m_storage->Find(id) : nullptr;
}

SnapshotField* SnapshotFieldMap::Find(std::string_view id)
{
    if (!m_storage || m_storage->Find(id) == nullptr) {
        return nullptr;
    }
    return GetOwnStorage().Find(id);
}

std::pair<SnapshotField*, bool> SnapshotFieldMap::Insert(const SnapshotField& field)
{
    const detail::InternedFieldId* id = field.GetInternedId();
    if (m_storage && m_storage->Find(id) != nullptr) {
        return {GetOwnStorage().Find(id), false};
    }
    return {&GetOwnStorage().Append(field), true};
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

}  // namespace mw::serialization
