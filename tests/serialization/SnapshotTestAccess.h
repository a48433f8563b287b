#pragma once

#include <memory>
#include <string>

#include "serialization/Snapshot.h"

namespace mw::serialization {

/// Builds snapshots in tests the way the archive readers and the history do.
struct SnapshotTestAccess {
    static std::unique_ptr<Snapshot> MakeRoot(const std::string& message = {}, LibraryVersionType version = 1)
    {
        return std::make_unique<Snapshot>(Snapshot::MakeTag(), message, nullptr, version);
    }

    static std::unique_ptr<Snapshot> Make(const std::string& message, Snapshot* parent, LibraryVersionType version)
    {
        return std::make_unique<Snapshot>(Snapshot::MakeTag(), message, parent, version);
    }

    /// The child belongs to `parent`, which destroys it.
    static Snapshot& MakeChild(Snapshot& parent, const std::string& message = {})
    {
        return *new Snapshot(Snapshot::MakeTag(), message, &parent, 1);
    }

    static SnapshotObject& AddObject(Snapshot& snapshot, const ClassIdType& classId, const ObjectIdType& objectId,
                                     VersionType version, const DateType& creationTime,
                                     const DateType& modificationTime)
    {
        return snapshot.AddObject(classId, objectId, version, creationTime, modificationTime);
    }

    static SnapshotField& AddField(Snapshot& snapshot, SnapshotObject& object, const SnapshotField::IdType& id,
                                   SnapshotField::Type type, SnapshotField::SizeType size,
                                   const SnapshotField::DataType* data)
    {
        return snapshot.AddField(object, id, type, size, data);
    }

    /// Adds a field whose id the record has not, as a reader adds the elements of a container.
    static SnapshotField& AddNewField(Snapshot& snapshot, SnapshotObject& object, const SnapshotField::IdType& id,
                                      SnapshotField::Type type, SnapshotField::SizeType size,
                                      const SnapshotField::DataType* data)
    {
        return snapshot.AddNewField(object, detail::InternFieldId(id), type, size, data);
    }

    static void ReserveFields(SnapshotObject& object, std::size_t count) { Snapshot::ReserveFields(object, count); }

    static void ShrinkFields(SnapshotObject& object) { Snapshot::ShrinkFields(object); }

    static void SetField(Snapshot& snapshot, SnapshotField& field, SnapshotField::Type type,
                         const SnapshotField::DataType* data, SnapshotField::SizeType size)
    {
        snapshot.SetField(field, type, data, size);
    }
};

}  // namespace mw::serialization
