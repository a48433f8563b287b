#include "serialization/InputArchive.h"

#include "serialization/Snapshot.h"

namespace mw::serialization {

InputArchive::~InputArchive() = default;

std::unique_ptr<Snapshot> InputArchive::MakeSnapshot(LibraryVersionType libraryVersion)
{
    return std::make_unique<Snapshot>(Snapshot::MakeTag(), std::string(), nullptr, libraryVersion);
}

SnapshotObject& InputArchive::AddObject(Snapshot& snapshot, const ClassIdType& classId, const ObjectIdType& objectId,
                                        const VersionType& version, const DateType& creationTime,
                                        const DateType& modificationTime)
{
    return snapshot.AddObject(classId, objectId, version, creationTime, modificationTime);
}

SnapshotField& InputArchive::AddField(Snapshot& snapshot, SnapshotObject& object, const SnapshotField::IdType& id,
                                      const SnapshotField::Type& type, const SnapshotField::SizeType& size,
                                      const SnapshotField::DataType* data)
{
    return snapshot.AddField(object, id, type, size, data);
}

SnapshotField& InputArchive::AddField(Snapshot& snapshot, SnapshotObject& object, const detail::InternedFieldId* id,
                                      const SnapshotField::Type& type, const SnapshotField::SizeType& size,
                                      const SnapshotField::DataType* data)
{
    return snapshot.AddField(object, id, type, size, data);
}

SnapshotField& InputArchive::AddNewField(Snapshot& snapshot, SnapshotObject& object,
                                         const detail::InternedFieldId* id, const SnapshotField::Type& type,
                                         const SnapshotField::SizeType& size, const SnapshotField::DataType* data)
{
    return snapshot.AddNewField(object, id, type, size, data);
}

void InputArchive::ReserveFields(SnapshotObject& object, std::size_t count)
{
    Snapshot::ReserveFields(object, count);
}

void InputArchive::ShrinkFields(SnapshotObject& object)
{
    Snapshot::ShrinkFields(object);
}

void InputArchive::SetField(Snapshot& snapshot, SnapshotField& field, const SnapshotField::Type& type,
                            const SnapshotField::DataType* data, const SnapshotField::SizeType& size)
{
    snapshot.SetField(field, type, data, size);
}

}  // namespace mw::serialization
