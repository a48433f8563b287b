#include "serialization/SnapshotObject.h"

#include <algorithm>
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
        if (index.empty()) {
            for (std::vector<SnapshotField>& block : blocks) {
                for (SnapshotField& field : block) {
                    if (field.GetId() == id) {
                        return &field;
                    }
                }
            }
            return nullptr;
        }
        const std::size_t slots = index.size();
        for (std::size_t slot = std::hash<std::string_view>{}(id) % slots;; slot = slot + 1 == slots ? 0 : slot + 1) {
            const std::uint32_t entry = index[slot];
            if (entry == 0) {
                return nullptr;
            }
            SnapshotField& field = At(entry - 1);
            if (field.GetId() == id) {
                return &field;
            }
        }
    }

    /// Find for the interned id of a field: no text is hashed or compared.
    SnapshotField* FindInterned(const detail::InternedFieldId* id) noexcept
    {
        if (index.empty()) {
            for (std::vector<SnapshotField>& block : blocks) {
                for (SnapshotField& field : block) {
                    if (field.m_id == id) {
                        return &field;
                    }
                }
            }
            return nullptr;
        }
        const std::size_t slots = index.size();
        for (std::size_t slot = id->hash % slots;; slot = slot + 1 == slots ? 0 : slot + 1) {
            const std::uint32_t entry = index[slot];
            if (entry == 0) {
                return nullptr;
            }
            SnapshotField& field = At(entry - 1);
            if (field.m_id == id) {
                return &field;
            }
        }
    }

    SnapshotField& Append(const SnapshotField& field)
    {
        if (blocks.empty() || blocks.back().size() == blocks.back().capacity()) {
            // A new block rather than a larger one: the fields held keep their addresses.
            std::vector<SnapshotField> block;
            block.reserve(std::max(kScanLimit, size));
            blocks.push_back(std::move(block));
        }
        blocks.back().push_back(field);
        ++size;
        if (!index.empty() && SlotsFor(size) <= index.size()) {
            Place(size - 1);
        } else if (size > kScanLimit) {
            RebuildIndex(SlotsFor(2 * size));
        }
        return blocks.back().back();
    }

    void RebuildIndex(std::size_t slots)
    {
        index.assign(slots, 0);
        index.shrink_to_fit();
        for (std::size_t ordinal = 0; ordinal < size; ++ordinal) {
            Place(ordinal);
        }
    }

    void Place(std::size_t ordinal) noexcept
    {
        const std::size_t slots = index.size();
        std::size_t slot = At(ordinal).m_id->hash % slots;
        while (index[slot] != 0) {
            slot = slot + 1 == slots ? 0 : slot + 1;
        }
        index[slot] = static_cast<std::uint32_t>(ordinal + 1);
    }

    /// Every block but the last is full.
    Blocks blocks;
    /// Open addressing over ordinals plus one (0 is free); empty while a scan is cheaper.
    std::vector<std::uint32_t> index;
    std::size_t size = 0;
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
                       (m_storage->index.empty() || m_storage->index.size() == SlotsFor(m_storage->size)))) {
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
    if (m_storage && m_storage->FindInterned(field.m_id) != nullptr) {
        return {GetOwnStorage().FindInterned(field.m_id), false};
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
