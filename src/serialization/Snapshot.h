#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "serialization/SnapshotField.h"
#include "serialization/SnapshotObject.h"
#include "serialization/Types.h"

namespace mw::serialization {

class HistoryManager;
class InputArchive;
class Memento;
class ObjectManager;
class StateManager;
class StateObject;
class Transaction;
class TransactionManager;
struct SnapshotTestAccess;

/// The stored form of a set of objects: a whole project, a step of the undo history
/// (with marks that say how to reach it from its neighbours) or a scratch area.
/// Snapshots form a tree in which the parent owns its children.
class Snapshot {
    /// Field bytes; released only as a whole, with the snapshot.
    class Storage;

public:
    /// Records move when the map grows or erases: no reference to one is held across an
    /// insert or an erase of this snapshot's records.
    using ObjectMap = ObjectIdMap<SnapshotObject>;

    /// The key that reserves construction to the classes of this module (passkey, so that
    /// they can still use std::make_unique).
    class Tag {
        Tag() = default;
        friend class Snapshot;
    };

    /// Adds itself to `parent` when given; fails with UnsupportedLibraryVersion for any
    /// library version but 1.
    Snapshot(const Tag& tag, const std::string& message, Snapshot* parent, LibraryVersionType libraryVersion);
    /// A parentless copy with the other's message, version, objects and marks.
    Snapshot(const Snapshot& other);
    Snapshot& operator=(const Snapshot&) = delete;
    /// Leaves the parent and destroys the whole subtree.
    ~Snapshot();

    // The tree.

    /// Appends `child` and makes this its parent; a child already listed fails.
    void AddChild(Snapshot& child);
    /// Takes `child` out of the list and clears its parent; does not destroy it.
    void RemoveChild(Snapshot& child);

    Snapshot* GetParent() noexcept { return m_parent; }
    const Snapshot* GetParent() const noexcept { return m_parent; }
    std::vector<Snapshot*>& GetChildren() noexcept { return m_children; }
    const std::vector<Snapshot*>& GetChildren() const noexcept { return m_children; }
    Snapshot& GetRoot() noexcept;
    const Snapshot& GetRoot() const noexcept;

    const std::string& GetMessage() const noexcept { return m_message; }
    void SetMessage(const std::string& message) { m_message = message; }
    LibraryVersionType GetLibraryVersion() const noexcept { return m_libraryVersion; }

    // Objects.

    ObjectMap& GetObjects() noexcept { return m_objects; }
    const ObjectMap& GetObjects() const noexcept { return m_objects; }
    /// Fails with std::out_of_range when the id is not stored.
    SnapshotObject& GetObject(const ObjectIdType& id);
    const SnapshotObject& GetObject(const ObjectIdType& id) const;
    /// Removes the stored object, if any; the marks stay.
    void RemoveObject(const ObjectIdType& id);
    void SetModificationTime(const ObjectIdType& id, const DateType& time);

    // Marks: how to turn the state at the parent into the state at this snapshot.

    const ObjectIdSet& GetCreated() const noexcept { return m_created; }
    const ObjectIdSet& GetChanged() const noexcept { return m_changed; }
    const ObjectIdSet& GetDestroyed() const noexcept { return m_destroyed; }

    /// No stored object and no mark.
    bool IsEmpty() const noexcept;

    void MarkCreated(const ObjectIdType& id, bool propagate);
    void MarkChanged(const ObjectIdType& id, bool propagate);
    void MarkDestroyed(const ObjectIdType& id, bool propagate);

    /// Copies the other's record of `id` into this snapshot, overwriting fields of the
    /// same id and keeping the others.
    void CopyObject(const Snapshot& other, const ObjectIdType& id);
    /// CopyObject for an id that is not stored here yet, except that the record shares the
    /// fields and their bytes with `owner`, which must outlive this snapshot's record (the
    /// full snapshot and the steps of its history).
    void ShareObject(const Snapshot& owner, const ObjectIdType& id);
    /// Copies every object of `other` and takes over its marks. A record here of another
    /// object with the same id is replaced by the other's.
    void CopyObjects(const Snapshot& other);
    /// Folds the child step into this snapshot, which then stands for the child's state;
    /// the child's children move here and the child is destroyed.
    void MergeChild(Snapshot& child);
    /// Drops objects marked destroyed and, with `changesOnly`, objects without a mark.
    void PurgeObjects(bool changesOnly);

    // Live objects.

    /// Stores the object's state (once: an id already stored is left as it is). Returns
    /// the id's record, valid until the next record is added.
    SnapshotObject& StoreObject(const StateObject& object);
    /// StoreObject for objects none of which is stored yet, the states of those that allow it
    /// (IsReadConcurrently) read on several threads when there are many; the others on this
    /// thread. The records are added in the
    /// order of `objects`; on failure none is, and the first failing object's error is thrown.
    void StoreNewObjects(const std::vector<const StateObject*>& objects);
    /// Runs the object's RESET through a scratch record that is not added.
    void ResetObject(StateObject& object);
    /// A RESTORE or VALIDATE memento over a stored record; other operations fail the
    /// internal check "operation == Memento::RESTORE || operation == Memento::VALIDATE".
    std::unique_ptr<Memento> MakeMemento(const SnapshotObject& object, int operation,
                                         ObjectManager* objectManager) const;
    /// A RESTORE memento without object manager (references cannot be read through it).
    std::unique_ptr<Memento> MakeMemento(const SnapshotObject& object) const;
    /// Holds exactly the live objects, and its marks agree with them.
    bool IsComplete(const ObjectManager& objectManager) const;

    /// The live object with the id or, when there is none and the id is stored, a new one
    /// of the stored class; queued for restore once. Null when neither exists. A stored
    /// version above the registered one fails with "class version too new".
    StateObject* QueueRestoreObject(const ObjectIdType& id, ObjectManager& objectManager) const;
    /// Makes the live objects equal to this snapshot: destroys, creates and restores by the
    /// marks (a parentless snapshot: the root object and what its references reach), then
    /// validates the restored objects, each before the objects it depends on.
    void RestoreAndValidateObjects(ObjectManager& objectManager, const ClassIdType& rootClassId) const;

private:
    /// Empties the records' fields in the order of their addresses.
    void ReleaseRecords() noexcept;
    friend class HistoryManager;
    friend class InputArchive;
    friend class Memento;
    friend class ObjectManager;
    friend class StateManager;
    friend class Transaction;
    friend class TransactionManager;
    friend struct SnapshotTestAccess;

    static Tag MakeTag() noexcept { return Tag(); }

    /// The marks part of CopyObjects, for records that are here already.
    void TakeMarks(const Snapshot& other);
    /// TakeMarks for one id that `other` marks destroyed.
    void TakeDestroyedMark(const ObjectIdType& id);
    /// CopyObjects and PurgeObjects(false) at `ids` only, for a snapshot without parent that
    /// agrees with `other` everywhere else.
    void CopyObjectsAt(const Snapshot& other, const ObjectIdSet& ids);
    /// RestoreAndValidateObjects for live objects that differ from this snapshot at `ids`
    /// only: what the marks say is done at those ids, and references are not followed
    /// beyond them. Never a whole-document restore.
    void RestoreAndValidateObjectsAt(ObjectManager& objectManager, const ObjectIdSet& ids) const;
    /// In a step, a live object of another class than the record of its id was made in
    /// place of the recorded one (destroyed and made again with the id): it is destroyed,
    /// so that the restore makes the recorded one again.
    void DestroyIfOtherClass(const ObjectIdType& id, ObjectManager& objectManager) const;
    void RestoreQueuedObjects(ObjectManager& objectManager) const;
    /// Restores the queued objects, reconciles them, validates them and destroys what the
    /// reconciliation or the validation dropped.
    void RestoreAndValidateQueued(ObjectManager& objectManager) const;
    /// An object of the current restore with its record (null when there is none), found
    /// once; the id finds the object again once objects were destroyed.
    struct RestoreEntry {
        StateObject* object;
        const SnapshotObject* record;
        ObjectIdType id;
    };
    /// The entries in validation order; `restored` gives the records of restored objects.
    std::vector<RestoreEntry> MakeValidationOrder(const ObjectManager& objectManager, const ObjectIdSet& ids,
                                                  const std::vector<RestoreEntry>& restored) const;
    void ValidateObject(StateObject& object, const SnapshotObject& record, ObjectManager& objectManager) const;
    /// The record with which `object` is stored (times as StoreObject chooses them).
    static SnapshotObject MakeRecord(const StateObject& object);
    /// Stores the object's state into its new record, the bytes into this snapshot's storage.
    void FillRecord(SnapshotObject& record, const StateObject& object);
    /// Takes over the storage of `part`, whose records' bytes are then this snapshot's.
    void AdoptStorage(Snapshot& part);
    /// MergeChild into a root without records or created and changed marks (the first step
    /// of a history): the child's records and their bytes move here instead of being copied.
    void TakeCreatedObjects(Snapshot& child);
    /// TakeMarks for a child with created marks only, into a snapshot without created and
    /// changed marks; the child's created marks are taken over.
    void TakeCreatedMarks(Snapshot& child);
    /// MergeChild's general case: the child's records are copied.
    void MergeChildRecords(Snapshot& child);
    /// CopyObject from a record that need not be in a snapshot (its bytes must outlive it).
    /// With `replaceAnother`, as between the states of a history, a record here of another
    /// class, version or creation time is another object's (one destroyed and another made
    /// with its id in one step): it is replaced whole instead of refused.
    void CopyRecord(const SnapshotObject& record, bool replaceAnother = false);
    /// ShareObject from a record that need not be in a snapshot (its bytes must outlive
    /// this snapshot's record).
    void ShareRecord(const SnapshotObject& record);
    /// MergeChildRecords for a child that copied no bytes into its own storage (a commit's
    /// step, whose records share the full snapshot's): records move here, each as CopyRecord
    /// would leave it.
    void TakeSharedObjects(Snapshot& child);

    /// Fails with "object already exists".
    SnapshotObject& AddObject(const ClassIdType& classId, const ObjectIdType& objectId, const VersionType& version,
                              const DateType& creationTime, const DateType& modificationTime);
    /// Adds a field with a copy of the data; fails with "field already exists".
    SnapshotField& AddField(SnapshotObject& object, const SnapshotField::IdType& id, const SnapshotField::Type& type,
                            const SnapshotField::SizeType& size, const SnapshotField::DataType* data);
    /// AddField for an id interned already.
    SnapshotField& AddField(SnapshotObject& object, const detail::InternedFieldId* id, const SnapshotField::Type& type,
                            const SnapshotField::SizeType& size, const SnapshotField::DataType* data);
    /// AddField for a field whose id no field of the record has (not looked for).
    SnapshotField& AddNewField(SnapshotObject& object, const detail::InternedFieldId* id,
                               const SnapshotField::Type& type, const SnapshotField::SizeType& size,
                               const SnapshotField::DataType* data);
    /// Room for `count` fields in a record that has none yet.
    static void ReserveFields(SnapshotObject& object, std::size_t count);
    /// No room beyond the fields that the record holds (none of them may be referred to).
    static void ShrinkFields(SnapshotObject& object);
    /// Gives the field a type and a copy of the data (null data keeps a null pointer).
    void SetField(SnapshotField& field, const SnapshotField::Type& type, const SnapshotField::DataType* data,
                  const SnapshotField::SizeType& size);

    ObjectMap m_objects;
    std::unique_ptr<Storage> m_storage;
    Snapshot* m_parent = nullptr;
    std::vector<Snapshot*> m_children;
    /// Restore state (ids queued or validated during the current restore).
    mutable ObjectIdSet m_queued;
    std::string m_message;
    ObjectIdSet m_created;
    ObjectIdSet m_changed;
    ObjectIdSet m_destroyed;
    /// Restore state (objects waiting for their restore, first in, first out).
    mutable std::deque<RestoreEntry> m_restoreQueue;
    /// Restore state (the restored objects in the order of their restore).
    mutable std::vector<RestoreEntry> m_restored;
    /// Restore state (the only ids restored, when not all are; not owned).
    mutable const ObjectIdSet* m_restoreOnly = nullptr;
    LibraryVersionType m_libraryVersion;
};

/// The snapshots from `from` to `to`, both included, where one is an ancestor of (or
/// equal to) the other; both must be in one tree.
std::vector<const Snapshot*> FindAncestorPath(const Snapshot& from, const Snapshot& to);

/// The deepest snapshot that is an ancestor of (or equal to) both.
const Snapshot& FindCommonAncestor(const Snapshot& a, const Snapshot& b);
Snapshot& FindCommonAncestor(Snapshot& a, Snapshot& b);

/// From `from` up to the common ancestor and down to `to`, each snapshot once.
std::vector<const Snapshot*> FindPath(const Snapshot& from, const Snapshot& to);
std::vector<Snapshot*> FindPath(Snapshot& from, Snapshot& to);

}  // namespace mw::serialization
