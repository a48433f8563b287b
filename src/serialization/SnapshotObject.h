#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serialization/SnapshotField.h"
#include "serialization/Types.h"

namespace mw::serialization {

/// The fields of one stored object by id, in the order of their insertion. Fields keep
/// their addresses while fields are added (a reader holds on to open containers); the
/// storage grows in blocks and an index by id is kept only above a handful of fields.
/// Copies share the storage until one of them is changed (a history step and the full
/// snapshot hold the same record). Elements read as (id, field) pairs of references.
///
/// A document holds one storage per stored object, so a storage is a single allocation
/// while the fields fit the room reserved for them: a reference count, the fields and the
/// index follow one another.
class SnapshotFieldMap {
    struct Storage;

public:
    using value_type = std::pair<const SnapshotField::IdType&, const SnapshotField&>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SnapshotFieldMap::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;
        struct pointer {
            value_type pair;
            const value_type* operator->() const noexcept { return &pair; }
        };

        const_iterator() = default;
        reference operator*() const { return {m_field->GetId(), *m_field}; }
        pointer operator->() const { return pointer{**this}; }
        const_iterator& operator++()
        {
            if (++m_field == m_blockEnd) {
                NextBlock();
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator previous = *this;
            ++*this;
            return previous;
        }
        bool operator==(const const_iterator& other) const noexcept { return m_field == other.m_field; }

    private:
        friend class SnapshotFieldMap;
        /// The first field of the block after the current one, or the end (null).
        void NextBlock() noexcept;

        const SnapshotField* m_field = nullptr;
        const SnapshotField* m_blockEnd = nullptr;
        const Storage* m_storage = nullptr;
        std::size_t m_block = 0;
    };
    using iterator = const_iterator;

    SnapshotFieldMap() = default;
    SnapshotFieldMap(const SnapshotFieldMap& other) noexcept;
    SnapshotFieldMap(SnapshotFieldMap&& other) noexcept : m_storage(other.m_storage) { other.m_storage = nullptr; }
    SnapshotFieldMap& operator=(const SnapshotFieldMap& other) noexcept;
    SnapshotFieldMap& operator=(SnapshotFieldMap&& other) noexcept;
    ~SnapshotFieldMap();

    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept { return {}; }
    /// Room for `count` fields in all; exact when the map is empty.
    void reserve(std::size_t count);
    /// One block of exactly the fields held (moves them: no field may be referred to).
    void shrink_to_fit();

    const SnapshotField* Find(std::string_view id) const noexcept;
    /// A field that may be changed: a shared storage is copied first.
    SnapshotField* Find(std::string_view id);
    /// Adds the field unless one with its id is there; the field with that id and whether
    /// it was added.
    std::pair<SnapshotField*, bool> Insert(const SnapshotField& field);
    /// Adds a field whose id no field of the map has, which the caller knows without a
    /// search (a search of a large map costs a cache miss per field it compares).
    SnapshotField& Append(const SnapshotField& field);
    /// Lets go of the fields; the map is empty after.
    void clear() noexcept { Release(); }
    /// Where the fields live, shared with the maps that share them. Freeing many maps in
    /// the order of these addresses frees their blocks in about the order they were made.
    const void* GetStorageAddress() const noexcept { return m_storage; }

private:
    /// The storage that this map alone holds.
    Storage& GetOwnStorage();
    void Release() noexcept;

    Storage* m_storage = nullptr;
};

/// The stored form of one persistent object: identity, class version, times and fields.
/// The record owns its fields; the bytes they point to belong to the snapshot.
class SnapshotObject {
public:
    using FieldMap = SnapshotFieldMap;

    /// Fails with "class id cannot be null", "object id cannot be null" or, when the
    /// modification time is before the creation time as tick counts, "mtime is before ctime".
    SnapshotObject(const ClassIdType& classId, const ObjectIdType& objectId, const VersionType& version,
                   const DateType& creationTime, const DateType& modificationTime);

    /// Inserts the field under its id; fails with "field already exists".
    SnapshotField& AddField(SnapshotField&& field);

    /// The field with this id, or null; a field that breaks the validity rule throws
    /// InvalidFieldFormat instead.
    const SnapshotField* GetField(const SnapshotField::IdType& id) const;
    SnapshotField* GetField(const SnapshotField::IdType& id);

    const ClassIdType& GetClassId() const noexcept { return m_classId; }
    const ObjectIdType& GetObjectId() const noexcept { return m_objectId; }
    const FieldMap& GetFields() const noexcept { return m_fields; }
    VersionType GetVersion() const noexcept { return m_version; }
    const DateType& GetCreationTime() const noexcept { return m_creationTime; }
    const DateType& GetModificationTime() const noexcept { return m_modificationTime; }

    bool operator==(const SnapshotObject& other) const;

private:
    friend class Snapshot;

    FieldMap& GetMutableFields() noexcept { return m_fields; }
    /// AddField for a field whose id no field of the record has: not looked for.
    SnapshotField& AppendField(SnapshotField&& field);
    SnapshotField* GetMutableField(const SnapshotField::IdType& id) noexcept { return m_fields.Find(id); }
    void SetModificationTime(const DateType& time) { m_modificationTime = time; }

    ClassIdType m_classId;
    ObjectIdType m_objectId;
    FieldMap m_fields;
    VersionType m_version;
    DateType m_creationTime;
    DateType m_modificationTime;
};

/// The names of the properties whose fields differ between two records of one object, sorted
/// and each once; a subfield ("tasks[3]") counts as its property ("tasks"), and a dynamic value
/// goes by its own name.
std::vector<std::string> FindChangedProperties(const SnapshotObject& before, const SnapshotObject& after);

}  // namespace mw::serialization
