#pragma once

#include <unordered_map>

#include "serialization/SnapshotField.h"
#include "serialization/Types.h"

namespace mw::serialization {

/// The stored form of one persistent object: identity, class version, times and fields.
/// The record owns its fields; the bytes they point to belong to the snapshot.
class SnapshotObject {
public:
    using FieldMap = std::unordered_map<SnapshotField::IdType, SnapshotField>;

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
    void SetModificationTime(const DateType& time) { m_modificationTime = time; }

    ClassIdType m_classId;
    ObjectIdType m_objectId;
    FieldMap m_fields;
    VersionType m_version;
    DateType m_creationTime;
    DateType m_modificationTime;
};

}  // namespace mw::serialization
