/*
 * Hands a reader's building steps on to the snapshot that it fills, so that derived readers need
 * no access of their own. A reader makes an empty snapshot, then adds records to it directly and
 * gives them fields, or builds records apart in a queue and moves them in afterwards. Nothing is
 * kept here between calls: each works on the snapshot, record or field it is given. Records that
 * got their fields through another snapshot need that snapshot's storage adopted as well.
 */
#include "serialization/InputArchive.h"

#include "serialization/Snapshot.h"
#include "utils/Exception.h"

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

// A duplicate id ends the loop before its pop_front, so that record's entry and those behind it
// are still in the queue, while the ones before it are gone from there.
void InputArchive::AddObjects(Snapshot& snapshot, std::deque<SnapshotObject>& records)
{
    // Counts what is stored already: with 100 records in and 50 queued, room for 150 is made.
    snapshot.m_objects.reserve(snapshot.m_objects.size() + records.size());
    // The places of the records a few ahead are fetched while this one moves: a large
    // table meets a cache miss at almost every insert.
    constexpr std::size_t kAhead = 8;
    // The loop below fetches only the record eight places ahead, so the first eight need their own
    // start. With ten records, this fetches 0 to 7 and the loop fetches 8 and 9.
    for (std::size_t i = 0; i < kAhead && i < records.size(); ++i) {
        snapshot.m_objects.Prefetch(records[i].GetObjectId());
    }
    // Each record leaves the queue as soon as it has moved, while it is still in the cache.
    for (; !records.empty(); records.pop_front()) {
        if (records.size() > kAhead) {
            snapshot.m_objects.Prefetch(records[kAhead].GetObjectId());
        }
        SnapshotObject& record = records.front();
        // A copy, so that the key doesn't depend on the record that is moved from in the same
        // call.
        const ObjectIdType id = record.GetObjectId();
        const bool inserted = snapshot.m_objects.try_emplace(id, std::move(record)).second;
        ASSERT_MSG(inserted, "object already exists");
    }
}

void InputArchive::ReserveObjects(Snapshot& snapshot, std::size_t count)
{
    snapshot.m_objects.reserve(count);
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

void InputArchive::AdoptStorage(Snapshot& snapshot, Snapshot& part)
{
    snapshot.AdoptStorage(part);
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
