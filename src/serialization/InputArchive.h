#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "serialization/SnapshotField.h"
#include "serialization/Types.h"

namespace mw::serialization {

class Snapshot;
class SnapshotObject;

/// Base of archive readers. Its protected operations are the only way for a reader to
/// build a snapshot: they pass through to the snapshot's restricted building operations.
class InputArchive {
public:
    InputArchive() = default;
    InputArchive(const InputArchive&) = delete;
    InputArchive& operator=(const InputArchive&) = delete;
    virtual ~InputArchive();

    /// Reads the whole archive. `totalBytes` is only the total of the progress report.
    /// Ownership of the snapshot is transferred to the caller.
    virtual std::unique_ptr<Snapshot> ReadSnapshot(std::size_t totalBytes) = 0;

protected:
    /// A parentless snapshot with an empty message; any version but 1 fails with
    /// UnsupportedLibraryVersion.
    static std::unique_ptr<Snapshot> MakeSnapshot(LibraryVersionType libraryVersion);
    static SnapshotObject& AddObject(Snapshot& snapshot, const ClassIdType& classId, const ObjectIdType& objectId,
                                     const VersionType& version, const DateType& creationTime,
                                     const DateType& modificationTime);
    /// Moves records into the snapshot in their order, with room for all of them made first;
    /// each was made on its own and got its fields through AddField on this snapshot. One
    /// whose id is stored fails with "object already exists", once those before it are in.
    static void AddObjects(Snapshot& snapshot, std::deque<SnapshotObject>& records);
    /// Room for `count` records in all, so that records added up to that count do not move.
    static void ReserveObjects(Snapshot& snapshot, std::size_t count);
    /// The data is copied into the snapshot.
    static SnapshotField& AddField(Snapshot& snapshot, SnapshotObject& object, const SnapshotField::IdType& id,
                                   const SnapshotField::Type& type, const SnapshotField::SizeType& size,
                                   const SnapshotField::DataType* data);
    /// AddField for an id interned already (the reader keeps the ids it has seen).
    static SnapshotField& AddField(Snapshot& snapshot, SnapshotObject& object, const detail::InternedFieldId* id,
                                   const SnapshotField::Type& type, const SnapshotField::SizeType& size,
                                   const SnapshotField::DataType* data);
    /// AddField for a field whose id no field of the object has, which the reader knows by
    /// the way it makes the id: the object is not searched for it.
    static SnapshotField& AddNewField(Snapshot& snapshot, SnapshotObject& object, const detail::InternedFieldId* id,
                                      const SnapshotField::Type& type, const SnapshotField::SizeType& size,
                                      const SnapshotField::DataType* data);
    /// Room for `count` fields in an object that has none yet; a hint only.
    static void ReserveFields(SnapshotObject& object, std::size_t count);
    /// Keeps the bytes that fields of `part` were given for as long as `snapshot`, so that its
    /// records may move into `snapshot` (through AddObjects).
    static void AdoptStorage(Snapshot& snapshot, Snapshot& part);
    /// Gives back room beyond the object's fields; none of its fields may be referred to.
    static void ShrinkFields(SnapshotObject& object);
    static void SetField(Snapshot& snapshot, SnapshotField& field, const SnapshotField::Type& type,
                         const SnapshotField::DataType* data, const SnapshotField::SizeType& size);
};

}  // namespace mw::serialization
