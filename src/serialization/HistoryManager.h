#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "serialization/DiffStats.h"
#include "serialization/Types.h"
#include "signals/Signal.h"

namespace mw::serialization {

class ObjectManager;
class Snapshot;
class SnapshotObject;

/// The undo history of one state manager: a tree of steps (snapshots) with a head, the
/// changes pending since the last commit, and the full snapshot, which holds the committed
/// state of every live object and is what a document saves.
class HistoryManager {
public:
    enum CommitFlags : unsigned {
        None = 0,
        /// Commit even when nothing is pending.
        AllowEmpty = 1,
        /// Fold the new step into the head step, which takes the new message.
        Amend = 2,
    };

    using PreCommitSignal = signals::Signal<void()>;
    using ChangesSignal = signals::Signal<void(const DiffStats&)>;

    HistoryManager(ObjectManager& objectManager, const ClassIdType& rootClassId, std::uint8_t logMode);
    HistoryManager(const HistoryManager&) = delete;
    HistoryManager& operator=(const HistoryManager&) = delete;
    ~HistoryManager();

    /// Restores a snapshot and commits it into the root step ("initial").
    void LoadSnapshot(const Snapshot& initial);
    /// Makes the live objects equal to a snapshot; the history is not touched.
    void RestoreObjects(const Snapshot& snapshot);

    /// Turns the pending changes into one step under the head. On failure the full
    /// snapshot, the tree, the pending changes and the objects' times are as before.
    DiffStats Commit(const std::string& message, unsigned flags = None);
    /// Fail with "can't undo" / "can't redo" while changes are pending or at an end.
    DiffStats Undo();
    DiffStats Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    /// Makes the live objects equal to the head step.
    DiffStats RestoreHead(bool useFullSnapshot);
    /// Undoes the pending changes and announces them on the changes signal as an undo does:
    /// the objects made since the commit as destroyed, those it destroyed as made again.
    DiffStats ResetPendingChanges();
    /// Undoes the pending changes and every step from the head up to `step` (an ancestor of
    /// the head or the head itself, not the root), so that the head is `step`'s parent. Only
    /// the objects that these changed are restored, as Undo restores only what the step it
    /// leaves marks. The changes signal follows each step as it does Undo, and then, with the
    /// history whole again, the pending changes as ResetPendingChanges announces them; the
    /// result merges them all.
    DiffStats RollBack(const Snapshot& step);

    void NotifyCreate(const ObjectIdType& id);
    void NotifyDestroy(const ObjectIdType& id);
    void NotifyChange(const ObjectIdType& id);
    bool IsChangesPending() const noexcept;
    void ClearPendingChanges() noexcept;
    const ObjectIdSet& GetCreatedSinceCommit() const noexcept { return m_createdSinceCommit; }
    const ObjectIdSet& GetDestroyedSinceCommit() const noexcept { return m_destroyedSinceCommit; }
    const ObjectIdSet& GetChangedSinceCommit() const noexcept { return m_changedSinceCommit; }

    void SetHead(Snapshot& snapshot);
    /// Folds every step from `target` (an ancestor) down to `from` into `target`.
    void MergeInto(Snapshot& target, Snapshot& from);

    Snapshot& GetHead() noexcept { return *m_head; }
    const Snapshot& GetHead() const noexcept { return *m_head; }
    Snapshot& GetRoot() noexcept { return *m_root; }
    const Snapshot& GetRoot() const noexcept { return *m_root; }
    /// The committed state; fails "m_fullSnapshot->IsComplete(m_objectManager)" when it
    /// does not hold exactly the live objects.
    const Snapshot& GetFullSnapshot() const;

    /// At the start of every commit that is made; changes made here join the commit.
    PreCommitSignal& GetPreCommitSignal() const noexcept { return m_preCommitSignal; }
    /// After every commit that is made and after every undo and redo.
    ChangesSignal& GetChangesSignal() const noexcept { return m_changesSignal; }

private:
    class CommitJournal;

    bool BelongsToTree(const Snapshot& snapshot) const noexcept;
    /// The first half of ResetPendingChanges: destroys the objects created since the commit
    /// and puts the committed records of the others into the head step. Returns the ids
    /// that may differ from the head step now.
    ObjectIdSet PutBackPendingChanges();
    /// PutBackPendingChanges and the restore of what it touched; the ids made since the commit
    /// are named as destroyed, which their destruction took out of the pending sets.
    DiffStats PutBackAndRestorePending();
    /// Undo for a head step whose marks name every object that differs from its parent.
    DiffStats UndoMarkedObjects();
    /// RestoreHead(false) for live objects that differ from the head step at `ids` only.
    DiffStats RestoreHeadAt(const ObjectIdSet& ids);
    DiffStats CommitPending(const std::string& message, unsigned flags);
    /// The pending sets as the changes of a step: an id destroyed and made again is both
    /// destroyed and created, since its live object is another one.
    DiffStats MakePendingDiff() const;
    /// For the ids of `records` (of those among `ids`, when given) that the full snapshot
    /// stores too: the properties whose stored values differ from the full snapshot's. With
    /// `ids` and `classes`, the classes of the ids among them that the full snapshot stores and
    /// `records` lacks go into `classes`.
    ObjectIdMap<DiffStats::PropertyNames> FindChangesFromFull(const ObjectIdMap<SnapshotObject>& records,
                                                             const ObjectIdSet* ids = nullptr,
                                                             ObjectIdMap<ClassIdType>* classes = nullptr) const;
    /// Gives the changed ids of `changes` their names from `names`, and a few others theirs
    /// from their live state.
    void AddChangedProperties(DiffStats& changes, ObjectIdMap<DiffStats::PropertyNames>&& names) const;
    /// The classes of the ids that the full snapshot stores.
    ObjectIdMap<ClassIdType> FindClassesInFull(const ObjectIdSet& ids) const;
    /// Gives the destroyed ids of `changes` their classes from `classes`.
    static void AddDestroyedClasses(DiffStats& changes, const ObjectIdMap<ClassIdType>& classes);
    /// Moves the ids destroyed and made again since the commit from `changes.changed` into
    /// both `changes.created` and `changes.destroyed`.
    void AddReplaced(DiffStats& changes) const;
    /// Snapshot::IsComplete of the full snapshot; after a check that held, only the ids that
    /// were pending or registered or unregistered since (and `alsoTouched`) are looked at.
    bool IsFullSnapshotComplete(const ObjectIdSet* alsoTouched = nullptr) const;
    /// The full snapshot was found complete and has changed since only through commits.
    void MarkFullSnapshotChecked() noexcept;

    mutable PreCommitSignal m_preCommitSignal;
    mutable ChangesSignal m_changesSignal;
    std::unique_ptr<Snapshot> m_root;
    Snapshot* m_head;
    ObjectManager& m_objectManager;
    ObjectIdSet m_createdSinceCommit;
    ObjectIdSet m_destroyedSinceCommit;
    ObjectIdSet m_changedSinceCommit;
    /// The ids of m_changedSinceCommit whose committed object was destroyed and another one
    /// made with the same id: the step records them as changes from the old state to the new.
    ObjectIdSet m_replacedSinceCommit;
    std::unique_ptr<Snapshot> m_fullSnapshot;
    /// Whether IsFullSnapshotComplete may follow the changed ids (both start empty).
    bool m_fullSnapshotChecked = true;
    ClassIdType m_rootClassId;
    std::uint8_t m_logMode;
};

}  // namespace mw::serialization
