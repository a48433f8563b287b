#include "serialization/Snapshot.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/pool/pool.hpp>

#include "serialization/Exception.h"
#include "utils/Exception.h"

namespace mw::serialization {

/// One-byte chunks taken as runs; the pool hands out runs from blocks that grow from 32
/// chunks by doubling and frees nothing before it is destroyed.
class Snapshot::Storage {
public:
    Storage() : m_pool(1, 32) {}

    SnapshotField::DataType* Copy(const SnapshotField::DataType* data, SnapshotField::SizeType size)
    {
        auto* bytes = static_cast<SnapshotField::DataType*>(m_pool.ordered_malloc(std::size_t(size)));
        if (bytes == nullptr) {
            throw std::bad_alloc();
        }
        std::memcpy(bytes, data, std::size_t(size));
        m_used = true;
        return bytes;
    }

    /// No bytes were copied in: every record's bytes belong to the snapshot it shares with.
    bool IsUnused() const noexcept { return !m_used; }

    /// Keeps the other storage's bytes for as long as this one.
    void Adopt(std::unique_ptr<Storage> other)
    {
        m_used = m_used || other->m_used || !other->m_adopted.empty();
        m_adopted.push_back(std::move(other));
    }

private:
    boost::pool<> m_pool;
    bool m_used = false;
    std::vector<std::unique_ptr<Storage>> m_adopted;
};

Snapshot::Snapshot(const Tag&, const std::string& message, Snapshot* parent, LibraryVersionType libraryVersion)
    : m_storage(std::make_unique<Storage>()), m_message(message), m_libraryVersion(libraryVersion)
{
    if (libraryVersion != 1) {
        MW_THROW(Exception(ExceptionCode::UnsupportedLibraryVersion));
    }
    if (parent != nullptr) {
        parent->AddChild(*this);
    }
}

Snapshot::Snapshot(const Snapshot& other)
    : m_storage(std::make_unique<Storage>()), m_message(other.m_message), m_libraryVersion(other.m_libraryVersion)
{
    m_objects.reserve(other.m_objects.size());
    CopyObjects(other);
}

Snapshot::~Snapshot()
{
    if (m_parent != nullptr) {
        m_parent->RemoveChild(*this);
    }
    ReleaseRecords();
    // Iterative, so that a long history chain does not recurse once per step: every
    // snapshot is emptied of its children before it is deleted.
    std::vector<Snapshot*> pending;
    pending.swap(m_children);
    while (!pending.empty()) {
        Snapshot* snapshot = pending.back();
        pending.pop_back();
        snapshot->m_parent = nullptr;
        pending.insert(pending.end(), snapshot->m_children.begin(), snapshot->m_children.end());
        snapshot->m_children.clear();
        delete snapshot;
    }
}

void Snapshot::ReleaseRecords() noexcept
{
    // A large snapshot's records lie all over the heap when taken in hash order; in the
    // order of their addresses each free lands next to the one before, where the allocator
    // merges it with its neighbours at little cost.
    // Each address is read once beside its map: a sort that read it through the maps would
    // miss the cache on both sides of every comparison.
    using Entry = std::pair<std::uintptr_t, SnapshotObject::FieldMap*>;
    std::vector<Entry> fields;
    try {
        fields.reserve(m_objects.size());
    } catch (const std::bad_alloc&) {
        return;  // the map frees them in its own order
    }
    for (auto& entry : m_objects) {
        SnapshotObject::FieldMap& map = entry.second.GetMutableFields();
        fields.emplace_back(reinterpret_cast<std::uintptr_t>(map.GetStorageAddress()), &map);
    }
    std::sort(fields.begin(), fields.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    for (const Entry& entry : fields) {
        entry.second->clear();
    }
}

void Snapshot::AddChild(Snapshot& child)
{
    ASSERT(std::find(m_children.begin(), m_children.end(), &child) == m_children.end());
    // A child belongs to one parent only; leaving the old one keeps its list truthful.
    if (child.m_parent != nullptr && child.m_parent != this) {
        child.m_parent->RemoveChild(child);
    }
    m_children.push_back(&child);
    child.m_parent = this;
}

void Snapshot::RemoveChild(Snapshot& child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), &child), m_children.end());
    child.m_parent = nullptr;
}

Snapshot& Snapshot::GetRoot() noexcept
{
    Snapshot* snapshot = this;
    while (snapshot->m_parent != nullptr) {
        snapshot = snapshot->m_parent;
    }
    return *snapshot;
}

const Snapshot& Snapshot::GetRoot() const noexcept
{
    return const_cast<Snapshot*>(this)->GetRoot();
}

SnapshotObject& Snapshot::GetObject(const ObjectIdType& id)
{
    const auto it = m_objects.find(id);
    if (it == m_objects.end()) {
        MW_THROW(std::out_of_range("invalid unordered_map<K, T> key"));
    }
    return it->second;
}

const SnapshotObject& Snapshot::GetObject(const ObjectIdType& id) const
{
    return const_cast<Snapshot*>(this)->GetObject(id);
}

void Snapshot::RemoveObject(const ObjectIdType& id)
{
    m_objects.erase(id);
}

void Snapshot::SetModificationTime(const ObjectIdType& id, const DateType& time)
{
    const auto it = m_objects.find(id);
    ASSERT(it != m_objects.end());
    it->second.SetModificationTime(time);
}

bool Snapshot::IsEmpty() const noexcept
{
    return m_objects.empty() && m_created.empty() && m_changed.empty() && m_destroyed.empty();
}

SnapshotObject& Snapshot::AddObject(const ClassIdType& classId, const ObjectIdType& objectId,
                                    const VersionType& version, const DateType& creationTime,
                                    const DateType& modificationTime)
{
    SnapshotObject object(classId, objectId, version, creationTime, modificationTime);
    auto [it, inserted] = m_objects.try_emplace(objectId, std::move(object));
    ASSERT_MSG(inserted, "object already exists");
    return it->second;
}

namespace {

/// The interned id of a text, remembered by the text's address: objects store their fields
/// under the names of their properties, the same strings for every object of a class, so
/// most ids are found without hashing. A text found at a remembered address is compared,
/// since a temporary may take the place of another one.
const detail::InternedFieldId* InternById(const std::string& text)
{
    struct Entry {
        const std::string* text = nullptr;
        const detail::InternedFieldId* id = nullptr;
    };
    thread_local std::array<Entry, 512> entries;
    Entry& entry = entries[(reinterpret_cast<std::uintptr_t>(&text) / alignof(std::string)) % entries.size()];
    if (entry.text == &text && entry.id->text == text) {
        return entry.id;
    }
    ASSERT_MSG(!text.empty(), "field id cannot be empty");
    entry = {&text, detail::InternFieldId(text)};
    return entry.id;
}

/// A field with the id, given its type and data by `set` (the snapshot's SetField, which
/// copies the bytes into the snapshot).
template <class Set>
SnapshotField MakeField(const detail::InternedFieldId* id, const Set& set)
{
    SnapshotField field(id, SnapshotField::FT_NULL, nullptr, 0);
    set(field);
    return field;
}

}  // namespace

SnapshotField& Snapshot::AddField(SnapshotObject& object, const SnapshotField::IdType& id,
                                  const SnapshotField::Type& type, const SnapshotField::SizeType& size,
                                  const SnapshotField::DataType* data)
{
    return AddField(object, InternById(id), type, size, data);
}

SnapshotField& Snapshot::AddField(SnapshotObject& object, const detail::InternedFieldId* id,
                                  const SnapshotField::Type& type, const SnapshotField::SizeType& size,
                                  const SnapshotField::DataType* data)
{
    return object.AddField(MakeField(id, [&](SnapshotField& field) { SetField(field, type, data, size); }));
}

SnapshotField& Snapshot::AddNewField(SnapshotObject& object, const detail::InternedFieldId* id,
                                     const SnapshotField::Type& type, const SnapshotField::SizeType& size,
                                     const SnapshotField::DataType* data)
{
    // Made complete before it is added, so that a failure adds nothing.
    SnapshotField field = MakeField(id, [&](SnapshotField& made) { SetField(made, type, data, size); });
    return object.AppendField(std::move(field));
}

void Snapshot::ReserveFields(SnapshotObject& object, std::size_t count)
{
    object.GetMutableFields().reserve(count);
}

void Snapshot::ShrinkFields(SnapshotObject& object)
{
    object.GetMutableFields().shrink_to_fit();
}

void Snapshot::SetField(SnapshotField& field, const SnapshotField::Type& type, const SnapshotField::DataType* data,
                        const SnapshotField::SizeType& size)
{
    const SnapshotField::DataType* copied = nullptr;
    if (size != 0 && data != nullptr) {
        ASSERT(type != SnapshotField::FT_NULL);
        if (size <= SnapshotField::kInlineSize) {
            // Most values are numbers, dates and short texts: they need no storage. The sizes
            // of numbers are copied as one word each.
            switch (size) {
            case 1:
                field.AssignInline(type, data, 1);
                break;
            case 4:
                field.AssignInline(type, data, 4);
                break;
            case 8:
                field.AssignInline(type, data, 8);
                break;
            default:
                field.AssignInline(type, data, size);
                break;
            }
            return;
        }
        copied = m_storage->Copy(data, size);
    }
    field.Assign(type, copied, size);
}

namespace {

/// Erases without hashing when there is nothing to erase (most mark sets of a first commit).
void EraseMark(ObjectIdSet& marks, const ObjectIdType& id)
{
    if (!marks.empty()) {
        marks.erase(id);
    }
}

}  // namespace

void Snapshot::MarkCreated(const ObjectIdType& id, bool propagate)
{
    ASSERT(m_objects.find(id) != m_objects.end());
    m_created.insert(id);
    EraseMark(m_changed, id);
    EraseMark(m_destroyed, id);
    if (propagate && m_parent != nullptr) {
        EraseMark(m_parent->m_created, id);
        EraseMark(m_parent->m_changed, id);
        m_parent->m_destroyed.insert(id);
    }
}

void Snapshot::MarkChanged(const ObjectIdType& id, bool propagate)
{
    ASSERT(m_objects.find(id) != m_objects.end());
    if (m_created.count(id) != 0) {
        return;
    }
    m_changed.insert(id);
    m_destroyed.erase(id);
    if (propagate && m_parent != nullptr && m_parent->m_objects.count(id) != 0) {
        ASSERT(m_parent->m_destroyed.find(id) == m_parent->m_destroyed.end());
        m_parent->MarkChanged(id, false);
    }
}

void Snapshot::MarkDestroyed(const ObjectIdType& id, bool propagate)
{
    m_created.erase(id);
    m_changed.erase(id);
    m_destroyed.insert(id);
    if (propagate && m_parent != nullptr && m_parent->m_objects.count(id) != 0) {
        m_parent->MarkCreated(id, false);
    }
}

void Snapshot::CopyObject(const Snapshot& other, const ObjectIdType& id)
{
    CopyRecord(other.GetObject(id));
}

void Snapshot::ShareObject(const Snapshot& owner, const ObjectIdType& id)
{
    ShareRecord(owner.GetObject(id));
}

void Snapshot::ShareRecord(const SnapshotObject& record)
{
    if (!m_objects.try_emplace(record.GetObjectId(), record).second) {
        CopyRecord(record);
    }
}

void Snapshot::CopyRecord(const SnapshotObject& otherObject, bool replaceAnother)
{
    const ObjectIdType& id = otherObject.GetObjectId();
    auto it = m_objects.find(id);
    if (replaceAnother && it != m_objects.end() &&
        (it->second.GetClassId() != otherObject.GetClassId() || it->second.GetVersion() != otherObject.GetVersion() ||
         it->second.GetCreationTime() != otherObject.GetCreationTime())) {
        m_objects.erase(it);
        it = m_objects.end();
    }
    SnapshotObject& o = it != m_objects.end()
                            ? it->second
                            : AddObject(otherObject.GetClassId(), otherObject.GetObjectId(),
                                        otherObject.GetVersion(), otherObject.GetCreationTime(),
                                        otherObject.GetModificationTime());
    o.SetModificationTime(otherObject.GetModificationTime());
    ASSERT(o.GetClassId() == otherObject.GetClassId());
    ASSERT(o.GetObjectId() == otherObject.GetObjectId());
    ASSERT(o.GetVersion() == otherObject.GetVersion());
    ASSERT(o.GetCreationTime() == otherObject.GetCreationTime());

    o.GetMutableFields().reserve(otherObject.GetFields().size());
    for (const auto& [fieldId, otherField] : otherObject.GetFields()) {
        if (SnapshotField* existing = o.GetMutableField(fieldId)) {
            SetField(*existing, otherField.GetType(), otherField.GetData(), otherField.GetDataSize());
        } else {
            // A copy keeps the interned id; only the bytes move into this snapshot.
            SnapshotField field(otherField);
            SetField(field, otherField.GetType(), otherField.GetData(), otherField.GetDataSize());
            o.AddField(std::move(field));
        }
    }
}

void Snapshot::CopyObjects(const Snapshot& other)
{
    for (const auto& entry : other.m_objects) {
        CopyRecord(entry.second, true);
    }
    TakeMarks(other);
}

void Snapshot::TakeMarks(const Snapshot& other)
{
    for (const ObjectIdType& id : other.m_created) {
        MarkCreated(id, true);
    }
    for (const ObjectIdType& id : other.m_changed) {
        MarkChanged(id, true);
    }
    for (const ObjectIdType& id : other.m_destroyed) {
        TakeDestroyedMark(id);
    }
}

void Snapshot::TakeDestroyedMark(const ObjectIdType& id)
{
    if (m_parent != nullptr) {
        if (m_parent->m_destroyed.count(id) != 0 && m_created.count(id) != 0) {
            // Created in the step to this snapshot and destroyed again in `other`:
            // the two steps cancel out.
            ASSERT(!m_parent->m_parent || !m_parent->m_parent->m_created.count(id));
            m_parent->m_destroyed.erase(id);
            m_created.erase(id);
            m_objects.erase(id);
        } else {
            MarkDestroyed(id, true);
        }
    } else if (m_created.count(id) != 0) {
        m_created.erase(id);
        m_objects.erase(id);
    } else {
        MarkDestroyed(id, true);
    }
}

void Snapshot::CopyObjectsAt(const Snapshot& other, const ObjectIdSet& ids)
{
    ASSERT(m_parent == nullptr);
    // As CopyObjects: every record first, then the marks by kind. Each id's marks depend on
    // that id alone in a snapshot without parent, so taking them id by id is the same.
    for (const ObjectIdType& id : ids) {
        if (const auto it = other.m_objects.find(id); it != other.m_objects.end()) {
            CopyRecord(it->second, true);
        }
    }
    for (const ObjectIdType& id : ids) {
        if (other.m_created.count(id) != 0) {
            MarkCreated(id, true);
        }
    }
    for (const ObjectIdType& id : ids) {
        if (other.m_changed.count(id) != 0) {
            MarkChanged(id, true);
        }
    }
    for (const ObjectIdType& id : ids) {
        if (other.m_destroyed.count(id) != 0) {
            TakeDestroyedMark(id);
        }
    }
    for (const ObjectIdType& id : ids) {
        if (m_destroyed.count(id) != 0) {
            m_objects.erase(id);
        }
    }
}

void Snapshot::MergeChild(Snapshot& child)
{
    ASSERT(this == child.GetParent());
    // The root before the first step holds nothing but the destroyed marks that step
    // propagated to it.
    if (m_parent == nullptr && m_objects.empty() && m_created.empty() && m_changed.empty() &&
        child.m_changed.empty() && child.m_destroyed.empty()) {
        TakeCreatedObjects(child);
    } else {
        MergeChildRecords(child);
    }

    std::vector<Snapshot*> grandchildren = child.m_children;
    for (Snapshot* grandchild : grandchildren) {
        child.RemoveChild(*grandchild);
        AddChild(*grandchild);
    }
    delete &child;
}

void Snapshot::AdoptStorage(Snapshot& part)
{
    auto taken = std::exchange(part.m_storage, std::make_unique<Storage>());
    m_storage->Adopt(std::move(taken));
}

void Snapshot::TakeCreatedObjects(Snapshot& child)
{
    // The records move with the bytes they point to (this snapshot holds none); the child is
    // deleted next and needs neither.
    std::swap(m_storage, child.m_storage);
    m_objects.swap(child.m_objects);
    TakeCreatedMarks(child);
    PurgeObjects(true);
}

void Snapshot::TakeCreatedMarks(Snapshot& child)
{
    ASSERT(m_created.empty() && m_changed.empty() && child.m_changed.empty() && child.m_destroyed.empty());
    // MarkCreated for each of the child's ids, with the sets taken over whole instead of
    // filled id by id (a first commit marks every object).
    for (const ObjectIdType& id : child.m_created) {
        ASSERT(m_objects.find(id) != m_objects.end());
        EraseMark(m_destroyed, id);
    }
    if (m_destroyed.empty()) {
        // Released rather than left empty: a set that was filled once keeps its buckets.
        ObjectIdSet().swap(m_destroyed);
    }
    m_created.swap(child.m_created);
    if (m_parent == nullptr) {
        return;
    }
    ObjectIdSet& destroyed = m_parent->m_destroyed;
    if (m_parent->m_created.empty() && m_parent->m_changed.empty() && destroyed.empty()) {
        destroyed = m_created;
        return;
    }
    for (const ObjectIdType& id : m_created) {
        EraseMark(m_parent->m_created, id);
        EraseMark(m_parent->m_changed, id);
        destroyed.insert(id);
    }
}

void Snapshot::MergeChildRecords(Snapshot& child)
{
    if (m_parent != nullptr) {
        // The parent must hold the state at this snapshot of every object the child
        // changes or destroys, so that the propagation below can mark it there.
        auto copyIntoParent = [this](const ObjectIdSet& ids) {
            for (const ObjectIdType& id : ids) {
                if (m_parent->m_created.count(id) == 0 && m_parent->m_changed.count(id) == 0 &&
                    m_objects.count(id) != 0) {
                    m_parent->CopyObject(*this, id);
                }
            }
        };
        copyIntoParent(child.m_changed);
        copyIntoParent(child.m_destroyed);
    }
    if (m_objects.empty()) {
        // The child goes: its records and their bytes move here instead of being copied,
        // which is what a first commit into an empty step would otherwise double.
        m_objects.swap(child.m_objects);
        m_storage.swap(child.m_storage);
        if (m_created.empty() && m_changed.empty() && child.m_changed.empty() && child.m_destroyed.empty()) {
            TakeCreatedMarks(child);
        } else {
            TakeMarks(child);
        }
    } else if (child.m_storage->IsUnused()) {
        TakeSharedObjects(child);
        TakeMarks(child);
    } else {
        CopyObjects(child);
    }
    if (m_parent != nullptr) {
        m_parent->PurgeObjects(true);
    }
    PurgeObjects(true);
}

namespace {

/// The same identity, version, creation time and field ids in the same order: a copy of
/// `from` over `into` would leave exactly `from`.
bool HasSameLayout(const SnapshotObject& into, const SnapshotObject& from)
{
    if (into.GetClassId() != from.GetClassId() || into.GetObjectId() != from.GetObjectId() ||
        into.GetVersion() != from.GetVersion() || into.GetCreationTime() != from.GetCreationTime() ||
        into.GetFields().size() != from.GetFields().size()) {
        return false;
    }
    auto other = from.GetFields().begin();
    for (const auto& field : into.GetFields()) {
        // Field ids are interned: one text per id.
        if (&field.first != &(*other).first) {
            return false;
        }
        ++other;
    }
    return true;
}

}  // namespace

void Snapshot::TakeSharedObjects(Snapshot& child)
{
    // The child's bytes are not its own, so its records stay valid here without a copy of
    // their bytes; the child is deleted next.
    for (auto& [id, record] : child.m_objects) {
        const auto it = m_objects.find(id);
        if (it == m_objects.end()) {
            m_objects.try_emplace(id, std::move(record));
        } else if (HasSameLayout(it->second, record)) {
            it->second = std::move(record);
        } else {
            CopyRecord(record, true);
        }
    }
}

void Snapshot::PurgeObjects(bool changesOnly)
{
    if (!changesOnly && m_destroyed.empty()) {
        return;
    }
    // One walk that erases as it goes, so no copy of the ids is needed.
    const auto isIn = [](const ObjectIdSet& marks, const ObjectIdType& id) {
        return !marks.empty() && marks.count(id) != 0;
    };
    erase_if(m_objects, [&](const auto& entry) {
        const ObjectIdType& id = entry.first;
        return isIn(m_destroyed, id) || (changesOnly && !isIn(m_created, id) && !isIn(m_changed, id));
    });
}

namespace {

/// Walks from `start` up through the parents until `target`, collecting each snapshot;
/// false (and `path` partly filled) when the root is passed without meeting it.
bool WalkUp(const Snapshot& start, const Snapshot& target, std::vector<const Snapshot*>& path)
{
    path.clear();
    for (const Snapshot* snapshot = &start; snapshot != nullptr; snapshot = snapshot->GetParent()) {
        path.push_back(snapshot);
        if (snapshot == &target) {
            return true;
        }
    }
    return false;
}

template <class Result, class Source>
std::vector<Result> ToNonConst(const std::vector<Source>& path)
{
    std::vector<Result> result;
    result.reserve(path.size());
    for (const Snapshot* snapshot : path) {
        result.push_back(const_cast<Snapshot*>(snapshot));
    }
    return result;
}

}  // namespace

std::vector<const Snapshot*> FindAncestorPath(const Snapshot& from, const Snapshot& to)
{
    ASSERT(&from.GetRoot() == &to.GetRoot());
    std::vector<const Snapshot*> path;
    if (WalkUp(to, from, path)) {
        std::reverse(path.begin(), path.end());
        return path;
    }
    // `to` is the ancestor: the walk up from `from` is already the path in order. Two
    // snapshots on different branches fail here rather than recurse without end.
    const bool toIsAncestor = WalkUp(from, to, path);
    ASSERT(toIsAncestor);
    return path;
}

const Snapshot& FindCommonAncestor(const Snapshot& a, const Snapshot& b)
{
    const std::vector<const Snapshot*> pathA = FindAncestorPath(a.GetRoot(), a);
    const std::vector<const Snapshot*> pathB = FindAncestorPath(a.GetRoot(), b);
    std::size_t common = 0;
    while (common < pathA.size() && common < pathB.size() && pathA[common] == pathB[common]) {
        ++common;
    }
    // Both paths start at the common root, so at least one entry agrees.
    return *pathA[common - 1];
}

Snapshot& FindCommonAncestor(Snapshot& a, Snapshot& b)
{
    return const_cast<Snapshot&>(FindCommonAncestor(std::as_const(a), std::as_const(b)));
}

std::vector<const Snapshot*> FindPath(const Snapshot& from, const Snapshot& to)
{
    const Snapshot& common = FindCommonAncestor(from, to);
    std::vector<const Snapshot*> path = FindAncestorPath(from, common);
    const std::vector<const Snapshot*> down = FindAncestorPath(common, to);
    path.insert(path.end(), down.begin() + 1, down.end());
    return path;
}

std::vector<Snapshot*> FindPath(Snapshot& from, Snapshot& to)
{
    return ToNonConst<Snapshot*>(FindPath(std::as_const(from), std::as_const(to)));
}

}  // namespace mw::serialization
