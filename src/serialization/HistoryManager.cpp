#include "serialization/HistoryManager.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateObject.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Progress.h"

namespace mw::serialization {

/// What a commit changes in one snapshot, so that a failed commit can put it back. Records
/// that the commit replaces anyway are moved here rather than copied, which keeps the cost
/// of the guarantee near zero on the common path.
class HistoryManager::CommitJournal {
public:
    explicit CommitJournal(Snapshot& snapshot) : m_snapshot(snapshot), m_wasEmpty(snapshot.IsEmpty()) {}

    /// Remembers the id's record and marks before the first change to them; with `take`
    /// the record also leaves the snapshot (the caller stores a new one). Returns the record
    /// saved for the id (null when it had none), valid until the next id is saved.
    const SnapshotObject* Save(const ObjectIdType& id, bool take)
    {
        if (m_wasEmpty) {
            // Nothing stored or marked to remember (the snapshots of a first commit).
            return nullptr;
        }
        auto record = m_snapshot.m_objects.find(id);
        if (m_fresh.count(id) != 0) {
            // Fresh ids have no entry.
            return nullptr;
        }
        if (record == m_snapshot.m_objects.end() && m_entries.count(id) == 0 && m_snapshot.m_created.count(id) == 0 &&
            m_snapshot.m_changed.count(id) == 0 && m_snapshot.m_destroyed.count(id) == 0) {
            // Neither stored nor marked (every object of a first commit): the id alone is
            // enough to undo what the commit adds.
            m_fresh.insert(id);
            return nullptr;
        }
        auto [it, inserted] = m_entries.try_emplace(id);
        if (inserted) {
            Entry& entry = it->second;
            entry.created = m_snapshot.m_created.count(id) != 0;
            entry.changed = m_snapshot.m_changed.count(id) != 0;
            entry.destroyed = m_snapshot.m_destroyed.count(id) != 0;
            if (record != m_snapshot.m_objects.end()) {
                if (take) {
                    entry.record.emplace(std::move(record->second));
                } else {
                    entry.record.emplace(record->second);
                }
            }
        }
        if (take && record != m_snapshot.m_objects.end()) {
            m_snapshot.m_objects.erase(record);
        }
        return it->second.record ? &*it->second.record : nullptr;
    }

    void Rollback()
    {
        if (m_wasEmpty) {
            m_snapshot.m_objects.clear();
            m_snapshot.m_created.clear();
            m_snapshot.m_changed.clear();
            m_snapshot.m_destroyed.clear();
            return;
        }
        for (const ObjectIdType& id : m_fresh) {
            m_snapshot.m_objects.erase(id);
            m_snapshot.m_created.erase(id);
            m_snapshot.m_changed.erase(id);
            m_snapshot.m_destroyed.erase(id);
        }
        for (auto& [id, entry] : m_entries) {
            if (entry.record) {
                m_snapshot.m_objects.insert_or_assign(id, std::move(*entry.record));
            } else {
                m_snapshot.m_objects.erase(id);
            }
            Restore(m_snapshot.m_created, id, entry.created);
            Restore(m_snapshot.m_changed, id, entry.changed);
            Restore(m_snapshot.m_destroyed, id, entry.destroyed);
        }
    }

private:
    struct Entry {
        std::optional<SnapshotObject> record;
        bool created = false;
        bool changed = false;
        bool destroyed = false;
    };

    static void Restore(ObjectIdSet& marks, const ObjectIdType& id, bool marked)
    {
        if (marked) {
            marks.insert(id);
        } else {
            marks.erase(id);
        }
    }

    Snapshot& m_snapshot;
    /// Entries move as the map grows: Find's result is used before the next Save.
    ObjectIdMap<Entry> m_entries;
    /// Ids saved while neither stored nor marked.
    ObjectIdSet m_fresh;
    /// Nothing was stored or marked: a rollback empties the snapshot again.
    bool m_wasEmpty;
};

HistoryManager::HistoryManager(ObjectManager& objectManager, const ClassIdType& rootClassId, std::uint8_t logMode)
    : m_root(std::make_unique<Snapshot>(Snapshot::MakeTag(), "initial", nullptr, 1)),
      m_head(m_root.get()),
      m_objectManager(objectManager),
      m_fullSnapshot(std::make_unique<Snapshot>(Snapshot::MakeTag(), "full", nullptr, 1)),
      m_rootClassId(rootClassId),
      m_logMode(logMode)
{
}

HistoryManager::~HistoryManager()
{
    // The steps share bytes with the full snapshot: they go first.
    m_root.reset();
}

bool HistoryManager::BelongsToTree(const Snapshot& snapshot) const noexcept
{
    return &snapshot.GetRoot() == m_root.get();
}

void HistoryManager::LoadSnapshot(const Snapshot& initial)
{
    utils::ProgressScope progress(2);
    if (!BelongsToTree(initial)) {
        m_objectManager.DestroyObjects();
    }
    initial.RestoreAndValidateObjects(m_objectManager, m_rootClassId);
    progress.Advance();
    Commit("initial", AllowEmpty | Amend);
}

void HistoryManager::RestoreObjects(const Snapshot& snapshot)
{
    if (!BelongsToTree(snapshot)) {
        m_objectManager.DestroyObjects();
    }
    snapshot.RestoreAndValidateObjects(m_objectManager, m_rootClassId);
}

DiffStats HistoryManager::Commit(const std::string& message, unsigned flags)
{
    if (m_logMode != 0) {
        MW_LOG(utils::Severity::Info) << "Commit: \"" << message << "\" (" << m_createdSinceCommit.size()
                                      << " created, " << m_destroyedSinceCommit.size() << " destroyed, "
                                      << m_changedSinceCommit.size() << " changed)"
                                      << ((flags & AllowEmpty) != 0 ? " [AllowEmpty]" : "")
                                      << ((flags & Amend) != 0 ? " [Amend]" : "");
    }
    if ((flags & AllowEmpty) == 0 && !IsChangesPending()) {
        return {};
    }
    m_preCommitSignal.Emit();
    return CommitPending(message, flags);
}

DiffStats HistoryManager::CommitPending(const std::string& message, unsigned flags)
{
    utils::ProgressScope progress(5);
    // The new step hangs under the head at once, since its marks propagate there; on
    // failure the guard destroys it, which takes it out of the head's children again.
    std::unique_ptr<Snapshot> step(new Snapshot(Snapshot::MakeTag(), message, m_head, 1));
    Snapshot& full = *m_fullSnapshot;
    Snapshot& head = *m_head;
    CommitJournal fullJournal(full);
    CommitJournal headJournal(head);
    std::vector<std::pair<StateObject*, boost::posix_time::ptime>> times;
    DiffStats result;
    bool checked = false;
    bool withDestructions = false;
    try {
        // Broken invariants first, before anything changes; the objects found are kept in
        // the order of the sets, which nothing changes during the commit.
        std::vector<StateObject*> created;
        created.reserve(m_createdSinceCommit.size());
        for (const ObjectIdType& id : m_createdSinceCommit) {
            created.push_back(m_objectManager.GetObject(id));
            ASSERT_MSG(created.back(), "m_objectManager.GetObject(id)");
        }
        std::vector<StateObject*> changed;
        changed.reserve(m_changedSinceCommit.size());
        for (const ObjectIdType& id : m_changedSinceCommit) {
            StateObject* object = m_objectManager.GetObject(id);
            ASSERT(object);
            changed.push_back(object);
        }
        withDestructions = !full.IsEmpty();
        if (withDestructions) {
            for (const ObjectIdType& id : m_destroyedSinceCommit) {
                ASSERT_MSG(!m_objectManager.GetObject(id), "!m_objectManager.GetObject(id)");
            }
        }

        // Room for every new record and mark at once (a first commit stores every object):
        // the tables are not rehashed over and over as they grow.
        full.m_objects.reserve(full.m_objects.size() + m_createdSinceCommit.size());
        full.m_created.reserve(full.m_created.size() + m_createdSinceCommit.size());
        step->m_objects.reserve(m_createdSinceCommit.size() + m_changedSinceCommit.size());
        step->m_created.reserve(m_createdSinceCommit.size());
        // A step that is folded into the head at once marks the head when it is folded: its
        // creations need not be marked there as destroyed first and unmarked again.
        const bool folded = (flags & Amend) != 0;
        if (!folded) {
            head.m_destroyed.reserve(head.m_destroyed.size() + m_createdSinceCommit.size());
        }

        if (withDestructions) {
            // An id created again after its destruction replaces the old record.
            for (const ObjectIdType& id : m_createdSinceCommit) {
                fullJournal.Save(id, true);
            }
        }
        // None of the created objects is stored now: their states are read side by side
        // first, and the loop below finds each record stored.
        full.StoreNewObjects(std::vector<const StateObject*>(created.begin(), created.end()));
        // The step shares its records with the full snapshot, which outlives every step.
        {
            utils::ProgressScope scope(m_createdSinceCommit.size());
            auto next = created.begin();
            for (const ObjectIdType& id : m_createdSinceCommit) {
                StateObject& object = **next++;
                const SnapshotObject& record = full.StoreObject(object);
                full.MarkCreated(id, false);
                headJournal.Save(id, false);
                step->ShareRecord(record);
                step->MarkCreated(id, !folded);
                scope.Advance();
            }
        }
        progress.Advance();

        {
            utils::ProgressScope scope(m_changedSinceCommit.size());
            auto next = changed.begin();
            for (const ObjectIdType& id : m_changedSinceCommit) {
                StateObject& object = **next++;
                // The saved record lives in the journal, the stored one in the full
                // snapshot, which takes no other record before the next id.
                const SnapshotObject* committed = fullJournal.Save(id, true);
                const SnapshotObject& record = full.StoreObject(object);
                // A replaced object is another one even when its record reads the same.
                const bool replaced = !m_replacedSinceCommit.empty() && m_replacedSinceCommit.count(id) != 0;
                if (committed != nullptr && *committed == record && !replaced) {
                    // Reported, but the stored state is the same: not part of the step.
                    continue;
                }
                if (committed != nullptr && !replaced) {
                    result.changedProperties.try_emplace(id, FindChangedProperties(*committed, record));
                }
                times.emplace_back(&object, object.GetModificationTime());
                object.UpdateModificationTime();
                const auto& time = object.GetModificationTime();
                full.SetModificationTime(id, time.is_special() ? object.GetCreationTime() : time);
                full.MarkChanged(id, false);
                headJournal.Save(id, false);
                if (committed != nullptr) {
                    // The committed bytes stay in the full snapshot, which outlives the steps.
                    head.ShareRecord(*committed);
                }
                step->ShareRecord(record);
                step->MarkChanged(id, true);
                result.changed.insert(id);
                scope.Advance();
            }
        }
        progress.Advance();

        if (withDestructions) {
            utils::ProgressScope scope(m_destroyedSinceCommit.size());
            for (const ObjectIdType& id : m_destroyedSinceCommit) {
                headJournal.Save(id, false);
                if (const auto record = full.m_objects.find(id); record != full.m_objects.end()) {
                    result.destroyedClasses.try_emplace(id, record->second.GetClassId());
                    head.ShareObject(full, id);
                }
                fullJournal.Save(id, true);
                full.MarkDestroyed(id, false);
                step->MarkDestroyed(id, true);
                scope.Advance();
            }
        }
        progress.Advance();

        // A commit of nothing leaves the full snapshot as it was.
        checked = IsChangesPending();
        if (checked) {
            ASSERT_MSG(IsFullSnapshotComplete(), "m_fullSnapshot->IsComplete(m_objectManager)");
        }
    } catch (...) {
        // Strong guarantee: the snapshots, the tree, the pending sets and the objects'
        // times are as they were before the commit.
        for (auto it = times.rbegin(); it != times.rend(); ++it) {
            it->first->m_modificationTime = it->second;
        }
        headJournal.Rollback();
        fullJournal.Rollback();
        step.reset();
        throw;
    }

    if (checked) {
        MarkFullSnapshotChecked();
    }
    Snapshot& added = *step.release();
    SetHead(added);
    progress.Advance();
    // Every created id (and, with destructions, every destroyed one) is in the step: the
    // pending sets become the result instead of being copied.
    result.created = std::move(m_createdSinceCommit);
    if (withDestructions) {
        result.destroyed = std::move(m_destroyedSinceCommit);
    }
    AddReplaced(result);
    ClearPendingChanges();
    if ((flags & Amend) != 0) {
        MergeInto(*added.GetParent(), added);
        m_head->SetMessage(message);
    }
    m_changesSignal.Emit(result);
    return result;
}

DiffStats HistoryManager::Undo()
{
    // A step marks every object that it and the steps after it changed: restoring those
    // is enough, where the parent's own marks may name every object (an opened document's
    // first step does).
    return UndoMarkedObjects();
}

DiffStats HistoryManager::Redo()
{
    if (IsChangesPending() || m_head->GetChildren().empty()) {
        MW_THROW(std::runtime_error("can't redo"));
    }
    Snapshot& next = *m_head->GetChildren().back();
    if (m_logMode == 1) {
        MW_LOG(utils::Severity::Info) << "Redo: " << next.GetMessage();
    }
    SetHead(next);
    ObjectIdMap<DiffStats::PropertyNames> names = FindChangesFromFull(next.m_objects);
    ObjectIdMap<ClassIdType> classes = FindClassesInFull(next.m_destroyed);
    DiffStats result = RestoreHead(false);
    AddChangedProperties(result, std::move(names));
    AddDestroyedClasses(result, classes);
    m_changesSignal.Emit(DiffStats(result));
    return result;
}

bool HistoryManager::CanUndo() const
{
    return !IsChangesPending() && m_head->GetParent() != nullptr;
}

bool HistoryManager::CanRedo() const
{
    return !IsChangesPending() && !m_head->GetChildren().empty();
}

DiffStats HistoryManager::RestoreHead(bool useFullSnapshot)
{
    m_fullSnapshotChecked = false;
    m_fullSnapshot->CopyObjects(*m_head);
    m_fullSnapshot->PurgeObjects(false);
    const Snapshot& source = useFullSnapshot ? *m_fullSnapshot : *m_head;
    if (!BelongsToTree(source)) {
        m_objectManager.DestroyObjects();
    }
    source.RestoreAndValidateObjects(m_objectManager, m_rootClassId);
    ASSERT(m_fullSnapshot->IsComplete(m_objectManager));
    MarkFullSnapshotChecked();
    DiffStats result = MakePendingDiff();
    ClearPendingChanges();
    return result;
}

ObjectIdSet HistoryManager::PutBackPendingChanges()
{
    const std::vector<ObjectIdType> created(m_createdSinceCommit.begin(), m_createdSinceCommit.end());
    for (const ObjectIdType& id : created) {
        StateObject* object = m_objectManager.GetObject(id);
        ASSERT(object);
        m_objectManager.DestroyObject(*object);
    }
    // Destroying may change and destroy others: the sets are read afterwards.
    ObjectIdSet touched(created.begin(), created.end());
    touched.insert(m_changedSinceCommit.begin(), m_changedSinceCommit.end());
    touched.insert(m_destroyedSinceCommit.begin(), m_destroyedSinceCommit.end());
    if (!m_fullSnapshot->IsEmpty()) {
        const auto& stored = m_fullSnapshot->GetObjects();
        for (const ObjectIdType& id : m_changedSinceCommit) {
            if (stored.count(id) != 0) {
                m_head->CopyObject(*m_fullSnapshot, id);
                m_head->MarkChanged(id, false);
            }
        }
        for (const ObjectIdType& id : m_destroyedSinceCommit) {
            if (stored.count(id) != 0) {
                m_head->CopyObject(*m_fullSnapshot, id);
                m_head->MarkCreated(id, false);
            }
        }
    }
    return touched;
}

DiffStats HistoryManager::PutBackAndRestorePending()
{
    const ObjectIdSet created = m_createdSinceCommit;
    DiffStats changes = RestoreHeadAt(PutBackPendingChanges());
    // Whoever holds the objects made since the commit must hear that they are gone.
    changes.destroyed.insert(created.begin(), created.end());
    return changes;
}

DiffStats HistoryManager::ResetPendingChanges()
{
    const ObjectIdSet created = m_createdSinceCommit;
    PutBackPendingChanges();
    DiffStats changes = RestoreHead(false);
    changes.destroyed.insert(created.begin(), created.end());
    if (!changes.IsEmpty()) {
        m_changesSignal.Emit(DiffStats(changes));
    }
    return changes;
}

DiffStats HistoryManager::RollBack(const Snapshot& step)
{
    ASSERT(BelongsToTree(step) && step.GetParent() != nullptr);
    const DiffStats putBack = IsChangesPending() ? PutBackAndRestorePending() : DiffStats();
    DiffStats result = putBack;
    const Snapshot* parent = step.GetParent();
    while (m_head != parent) {
        result.Merge(UndoMarkedObjects());
    }
    // Told once every step is undone: a listener that fails leaves no step half taken back.
    if (!putBack.IsEmpty()) {
        m_changesSignal.Emit(DiffStats(putBack));
    }
    return result;
}

DiffStats HistoryManager::UndoMarkedObjects()
{
    if (IsChangesPending() || m_head->GetParent() == nullptr) {
        MW_THROW(std::runtime_error("can't undo"));
    }
    if (m_logMode == 1) {
        MW_LOG(utils::Severity::Info) << "Undo: " << m_head->GetMessage();
    }
    // The live objects are the step's state, which differs from its parent's where the
    // step's marks say only.
    const Snapshot& step = *m_head;
    ObjectIdSet ids(step.m_created.begin(), step.m_created.end());
    ids.insert(step.m_changed.begin(), step.m_changed.end());
    ids.insert(step.m_destroyed.begin(), step.m_destroyed.end());
    SetHead(*m_head->GetParent());
    DiffStats result = RestoreHeadAt(ids);
    m_changesSignal.Emit(DiffStats(result));
    return result;
}

DiffStats HistoryManager::RestoreHeadAt(const ObjectIdSet& ids)
{
    const bool checked = m_fullSnapshotChecked;
    // A restore that fails half way leaves the full snapshot to the whole check.
    m_fullSnapshotChecked = false;
    ObjectIdMap<ClassIdType> classes;
    ObjectIdMap<DiffStats::PropertyNames> names = FindChangesFromFull(m_head->m_objects, &ids, &classes);
    m_fullSnapshot->CopyObjectsAt(*m_head, ids);
    m_head->RestoreAndValidateObjectsAt(m_objectManager, ids);
    m_fullSnapshotChecked = checked;
    const bool complete = IsFullSnapshotComplete(&ids);
    if (!complete) {
        m_fullSnapshotChecked = false;
    }
    ASSERT_MSG(complete, "m_fullSnapshot->IsComplete(m_objectManager)");
    MarkFullSnapshotChecked();
    DiffStats result = MakePendingDiff();
    ClearPendingChanges();
    AddChangedProperties(result, std::move(names));
    AddDestroyedClasses(result, classes);
    return result;
}

ObjectIdMap<ClassIdType> HistoryManager::FindClassesInFull(const ObjectIdSet& ids) const
{
    ObjectIdMap<ClassIdType> classes;
    const auto& committed = m_fullSnapshot->m_objects;
    for (const ObjectIdType& id : ids) {
        if (const auto it = committed.find(id); it != committed.end()) {
            classes.try_emplace(id, it->second.GetClassId());
        }
    }
    return classes;
}

void HistoryManager::AddDestroyedClasses(DiffStats& changes, const ObjectIdMap<ClassIdType>& classes)
{
    for (const ObjectIdType& id : changes.destroyed) {
        if (const auto it = classes.find(id); it != classes.end()) {
            changes.destroyedClasses.insert_or_assign(id, it->second);
        }
    }
}

ObjectIdMap<DiffStats::PropertyNames> HistoryManager::FindChangesFromFull(const Snapshot::ObjectMap& records,
                                                                         const ObjectIdSet* ids,
                                                                         ObjectIdMap<ClassIdType>* classes) const
{
    // The live objects hold the full snapshot's state until the restore: what a record of
    // `records` differs in from the full one is what its restore changes.
    ObjectIdMap<DiffStats::PropertyNames> names;
    const auto& committed = m_fullSnapshot->m_objects;
    const auto add = [&](const ObjectIdType& id, const SnapshotObject& record) {
        if (const auto it = committed.find(id); it != committed.end()) {
            names.try_emplace(id, FindChangedProperties(it->second, record));
        }
    };
    if (ids == nullptr) {
        for (const auto& [id, record] : records) {
            add(id, record);
        }
    } else {
        for (const ObjectIdType& id : *ids) {
            if (const auto it = records.find(id); it != records.end()) {
                add(id, it->second);
            } else if (const auto gone = committed.find(id); classes != nullptr && gone != committed.end()) {
                // Without a record to restore, the restore destroys the object.
                classes->try_emplace(id, gone->second.GetClassId());
            }
        }
    }
    return names;
}

void HistoryManager::AddChangedProperties(DiffStats& changes, ObjectIdMap<DiffStats::PropertyNames>&& names) const
{
    // Those made again in place of another keep no names.
    std::vector<ObjectIdType> others;
    for (const ObjectIdType& id : changes.changed) {
        if (auto it = names.find(id); it != names.end()) {
            changes.changedProperties.insert_or_assign(id, std::move(it->second));
        } else {
            others.push_back(id);
        }
    }
    // A few objects that the restore changed through others (the project's timing flag):
    // their live state against the committed one. Many are left unnamed, as costly.
    constexpr std::size_t kMostCompared = 64;
    if (others.size() > kMostCompared) {
        return;
    }
    const auto& committed = m_fullSnapshot->m_objects;
    for (const ObjectIdType& id : others) {
        const auto it = committed.find(id);
        const StateObject* object = m_objectManager.GetObject(id);
        if (it == committed.end() || object == nullptr) {
            continue;
        }
        Snapshot live(Snapshot::MakeTag(), {}, nullptr, 1);
        changes.changedProperties.insert_or_assign(id, FindChangedProperties(it->second, live.StoreObject(*object)));
    }
}

DiffStats HistoryManager::MakePendingDiff() const
{
    DiffStats result(m_createdSinceCommit, m_destroyedSinceCommit, m_changedSinceCommit);
    AddReplaced(result);
    return result;
}

void HistoryManager::AddReplaced(DiffStats& changes) const
{
    for (const ObjectIdType& id : m_replacedSinceCommit) {
        changes.changed.erase(id);
        changes.created.insert(id);
        changes.destroyed.insert(id);
    }
}

void HistoryManager::NotifyCreate(const ObjectIdType& id)
{
    ASSERT(m_changedSinceCommit.find(id) == m_changedSinceCommit.end());
    if (m_destroyedSinceCommit.erase(id) != 0) {
        // The committed object with this id is gone and another takes its id: from the
        // committed state the id changes, so that undo brings the old object's state back.
        m_changedSinceCommit.insert(id);
        m_replacedSinceCommit.insert(id);
        return;
    }
    m_createdSinceCommit.insert(id);
}

void HistoryManager::NotifyDestroy(const ObjectIdType& id)
{
    ASSERT(m_destroyedSinceCommit.find(id) == m_destroyedSinceCommit.end());
    if (m_createdSinceCommit.erase(id) == 0) {
        m_destroyedSinceCommit.insert(id);
    }
    m_changedSinceCommit.erase(id);
    if (!m_replacedSinceCommit.empty()) {
        m_replacedSinceCommit.erase(id);
    }
}

void HistoryManager::NotifyChange(const ObjectIdType& id)
{
    if (m_createdSinceCommit.count(id) != 0 || m_destroyedSinceCommit.count(id) != 0) {
        return;
    }
    m_changedSinceCommit.insert(id);
}

bool HistoryManager::IsChangesPending() const noexcept
{
    return !m_createdSinceCommit.empty() || !m_destroyedSinceCommit.empty() || !m_changedSinceCommit.empty();
}

void HistoryManager::ClearPendingChanges() noexcept
{
    m_createdSinceCommit.clear();
    m_destroyedSinceCommit.clear();
    m_changedSinceCommit.clear();
    m_replacedSinceCommit.clear();
}

void HistoryManager::SetHead(Snapshot& snapshot)
{
    ASSERT(!m_head || &m_head->GetRoot() == &snapshot.GetRoot());
    m_head = &snapshot;
}

void HistoryManager::MergeInto(Snapshot& target, Snapshot& from)
{
    if (&target == &from || from.GetParent() == nullptr) {
        return;
    }
    const std::vector<Snapshot*> path = FindPath(target, from);
    if (std::find(path.begin(), path.end(), m_head) != path.end()) {
        SetHead(target);
    }
    for (std::size_t i = 1; i < path.size(); ++i) {
        target.MergeChild(*path[i]);
    }
}

bool HistoryManager::IsFullSnapshotComplete(const ObjectIdSet* alsoTouched) const
{
    const Snapshot& full = *m_fullSnapshot;
    if (!m_fullSnapshotChecked) {
        return full.IsComplete(m_objectManager);
    }
    // Complete at the last check, and changed since only at the pending ids: every other id
    // is stored, marked and live as it was then.
    const auto& live = m_objectManager.GetObjects();
    if (full.m_objects.size() != live.size()) {
        return false;
    }
    const std::size_t touched = m_objectManager.GetRegistrations().size() + m_createdSinceCommit.size() +
                                m_changedSinceCommit.size() + m_destroyedSinceCommit.size() +
                                (alsoTouched != nullptr ? alsoTouched->size() : 0);
    if (touched >= live.size()) {
        // As many ids to look at as objects (a first commit): the full check is cheaper.
        return full.IsComplete(m_objectManager);
    }
    const auto agrees = [&](const ObjectIdType& id) {
        if (live.count(id) != 0) {
            return full.m_objects.count(id) != 0 && full.m_destroyed.count(id) == 0;
        }
        return full.m_objects.count(id) == 0 && full.m_created.count(id) == 0 && full.m_changed.count(id) == 0;
    };
    const auto allAgree = [&](const auto& ids) { return std::all_of(ids.begin(), ids.end(), agrees); };
    return allAgree(m_objectManager.GetRegistrations()) && allAgree(m_createdSinceCommit) &&
           allAgree(m_changedSinceCommit) && allAgree(m_destroyedSinceCommit) &&
           (alsoTouched == nullptr || allAgree(*alsoTouched));
}

void HistoryManager::MarkFullSnapshotChecked() noexcept
{
    m_fullSnapshotChecked = true;
    m_objectManager.ClearRegistrations();
}

const Snapshot& HistoryManager::GetFullSnapshot() const
{
    // After a check that held, only the ids touched since are looked at: a save of a large
    // project does not look up every object again.
    ASSERT_MSG(IsFullSnapshotComplete(), "m_fullSnapshot->IsComplete(m_objectManager)");
    return *m_fullSnapshot;
}

}  // namespace mw::serialization
