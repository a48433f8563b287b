#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "date/Date.h"
#include "serialization/PersistentClass.h"
#include "serialization/Property.h"
#include "serialization/StateObject.h"
#include "serialization/Types.h"

namespace mw::serialization {
class Memento;
class ObjectManager;
class StateManager;
}  // namespace mw::serialization

namespace mw::domain {

class Object;
class Project;

/// The ordered children of an object.
using ObjectList = std::list<Object*>;

/// A random version-4 object id from the operating system's random source.
serialization::ObjectIdType MakeRandomObjectId();

/// Raised whenever a domain object is restored, reset, reconciled or validated (file, undo,
/// redo, rollback): those write values behind the setters, so a cache of derived values
/// kept up to date by the setters is stale once this differs from the value it was built at.
/// Never 0.
std::uint64_t GetRestoreGeneration() noexcept;

// The property families of the domain: the serialization families with a call operator
// that reads the value, so that `task.location()` reads the property `location`.

template <class T, serialization::PropertyName Name, class GetPolicy = serialization::DefaultGet,
          class SetPolicy = serialization::DefaultSet, class EditPolicy = serialization::DefaultEditable>
class ValueProperty : public serialization::StaticValueProperty<T, Name, GetPolicy, SetPolicy, EditPolicy> {
    using Base = serialization::StaticValueProperty<T, Name, GetPolicy, SetPolicy, EditPolicy>;

public:
    using Base::Base;
    decltype(auto) operator()() const { return this->Get(); }
};

template <class T, serialization::PropertyName Name, class GetPolicy = serialization::DefaultGet>
using ReadValueProperty = ValueProperty<T, Name, GetPolicy, serialization::EmptySet, serialization::DefaultEditable>;

template <class T, serialization::PropertyName Name, class GetPolicy, class SetPolicy = serialization::EmptySet,
          class EditPolicy = serialization::DefaultEditable>
class ProxyProperty : public serialization::StaticProxyProperty<T, Name, GetPolicy, SetPolicy, EditPolicy> {
    using Base = serialization::StaticProxyProperty<T, Name, GetPolicy, SetPolicy, EditPolicy>;

public:
    using Base::Base;
    T operator()() const { return this->Get(); }
};

template <class T, serialization::PropertyName Name, class GetPolicy>
using ReadProxyProperty = ProxyProperty<T, Name, GetPolicy, serialization::EmptySet, serialization::DefaultEditable>;

/// The base of every domain and presentation object: a place in the project's ordered
/// object tree, a typed or generated name, a running number per class, a comment, and the
/// class-level questions that subclasses answer.
///
/// Parents do not own their children in the memory sense (the object manager does), but
/// destroying a parent destroys its children, front to back.
class Object : public serialization::StateObject {
public:
    using ObjectList = domain::ObjectList;
    using ClassIdType = serialization::ClassIdType;
    using ObjectIdType = serialization::ObjectIdType;
    using VersionType = serialization::VersionType;
    using StateManager = serialization::StateManager;
    using Memento = serialization::Memento;

    /// Restore: no parent; the restore fills the fields.
    Object(StateManager& manager, const ObjectIdType& objectId);
    /// A new object with a random id, the last child of `parent` (Object's own SetParent).
    explicit Object(Object& parent);
    /// A copy under the source's parent with a fresh id of the same class; the name is the
    /// source's current name. Children are not copied. A source without a parent fails
    /// with IS_NULL.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    ~Object() override;

    MW_PERSISTENT_CLASS(Object, serialization::StateObject, "mw::domain::Object",
                        "06c205e9-236a-4405-900a-2e32131e8b1a", 1)
    void CheckObject() const override;
    void ManageState(Memento& memento) override;
    /// Marks the object created and draws its id when it has none.
    void NotifyCreated() override;
    /// The parent, so that a restore handles parents before their children.
    ObjectSet GetDependencies() const override;
    /// Makes a restored children list and the children's parents agree: the list keeps
    /// only objects that name this one as a parent it may have (once each); an object
    /// missing from its parent's list is appended to it. The project repairs or drops the
    /// objects left without a proper parent.
    void ReconcileRestored(ReconcilePass pass, bool wholeDocument) override;

    /// Whether `candidate` may be this object's parent (any object by default); restored
    /// files are held to it.
    virtual bool IsValidParent(const Object& candidate) const;
    /// Where a restored object whose parent is missing, of the wrong kind or its own
    /// descendant goes instead; null (the default) drops it from the file.
    virtual Object* GetRepairParent(Project& project) const;
    /// Called when a restore drops this object, before anything is validated: lets go of
    /// the registrations that other restored objects hold of it, which no watch guards yet.
    virtual void ReleaseRestoredLinks();
    /// The live objects of class T among the ids that the container field `field` of the
    /// object's stored record lists, in stored order, less those queued to be dropped. At
    /// validation, restored pointers in registration lists may dangle (an object validated
    /// earlier can destroy others through its watches); their ids cannot.
    template <class T>
    std::vector<T*> GetStoredLiveObjects(const Memento& memento, const char* field) const
    {
        std::vector<serialization::ObjectIdType> ids;
        std::vector<T*> live;
        if (!ReadStoredIds(memento, field, ids)) {
            return live;
        }
        live.reserve(ids.size());
        for (const serialization::ObjectIdType& stored : ids) {
            if (auto* object = dynamic_cast<T*>(FindLiveObject(stored))) {
                live.push_back(object);
            }
        }
        return live;
    }

    /// How repair notes name the object (`Task "Cut 3"`, or the class and the object id),
    /// from stored values only, so that it is safe on a damaged tree.
    std::string DescribeStored() const;

    /// A copy by the copy constructor, announced as created; destroyed again when the
    /// announcement fails. Ownership stays with the object manager.
    virtual Object* Clone() const;
    virtual bool IsPresent(const Object& object) const;
    /// Invisible objects have no id and their names cannot be edited.
    virtual bool IsInvisible() const;
    virtual bool IsCopyable() const;
    /// Moves `child` before `position`, or to the end when `position` is null.
    virtual void MoveChild(Object& child, Object* position);
    virtual bool IsDefault() const;
    /// Appends `child` to the list; does not touch the child's parent.
    virtual void AddChild(Object* child);
    /// Unlinks the child at `position`; the end position fails with INVALID_HIERARCHY.
    virtual void RemoveChild(ObjectList::iterator position);
    virtual bool CanRemoveChild(ObjectList::iterator position) const;
    /// Re-parents this object as the last child of `parent`. Fails with IS_NULL for null,
    /// INVALID_HIERARCHY for itself or a descendant, FIXED_PARENT when the current parent
    /// refuses to let it go; a failure leaves the tree unchanged.
    virtual void SetParent(Object* parent);
    /// The typed name, or the project's generated name while `autoname` is on.
    virtual std::string GetName() const;
    /// An empty name switches generated names on, any other name switches them off.
    virtual void SetName(const std::string& name);
    virtual bool IsNameEditable() const;
    /// Switching off keeps the name shown so far as the typed name.
    virtual void SetAutoname(bool autoname);
    /// True makes the list operations keep the children's `childIndex` up to date.
    virtual bool ManageChildIndexes() const;

    /// The object itself when it is a project, else the nearest ancestor that is one. An
    /// object outside any project tree fails the internal check.
    Project& GetProject();
    const Project& GetProject() const;
    /// The object itself when it is a project, else the nearest ancestor that is one; null
    /// outside a project tree (a prototype, an object being restored or torn down).
    const Project* FindProject() const;
    /// This object when it is a project, else null: one virtual call where a cast would
    /// compare type names along the hierarchy.
    virtual const Project* AsProject() const;
    /// The children whose class id is exactly `classId` (no kind-of test), in list order.
    std::vector<Object*> GetChildrenOfClass(const ClassIdType& classId) const;
    /// True when `other` is this object or lies in its subtree.
    bool IsAncestorOf(const Object& other) const;
    /// The position of this object's node in its parent's children.
    ObjectList::iterator GetIterator() const noexcept { return m_iterator; }

    /// Class id, then `id`, then object id: a strict order in which distinct objects never
    /// tie.
    struct Less {
        bool operator()(const Object* a, const Object* b) const;
        /// The comparison alone, for two objects known to exist.
        static bool Compare(const Object* a, const Object* b);
    };

    /// Natural, case-folding order of the names (white space ignored, numbers by value).
    /// Names that tie in that order are ordered by their bytes, and byte-identical names by
    /// Less, so that the order is a strict weak ordering that sorting may rely on.
    struct NameLess {
        bool operator()(const Object* a, const Object* b) const;
    };

protected:
    /// The position of this object's node in its parent's children; the end of the
    /// former parent's list after removal, singular before the first attachment.
    ObjectList::iterator m_iterator;

private:
    ObjectIdType GetObjectIdImpl() const { return GetObjectId(); }
    date::Date GetCreationTimeImpl() const;
    date::Date GetModificationTimeImpl() const;
    void Renumber(ObjectList::iterator from);
    void DestroyChildren() noexcept;
    void PurgeRestoredChildren();
    /// The object is in its parent's children list (a search of the list).
    void CheckListedByParent() const;
    /// In a check of all objects: every object below a project is in its parent's list.
    static void CheckEveryObjectListed(const serialization::ObjectManager& objects);
    static bool ReadStoredIds(const Memento& memento, const char* field, std::vector<serialization::ObjectIdType>& ids);
    /// The live object with the id unless it is queued to be dropped; null otherwise.
    serialization::StateObject* FindLiveObject(const serialization::ObjectIdType& id) const;

    friend class Project;

public:
    ValueProperty<Object*, "parent", serialization::DefaultGet,
                  serialization::CustomSet<void (Object::*)(Object*), &Object::SetParent>>
        parent;
    ReadValueProperty<ObjectList, "children"> children;
    ValueProperty<std::string, "name", serialization::CustomGet<std::string (Object::*)() const, &Object::GetName>,
                  serialization::CustomSet<void (Object::*)(const std::string&), &Object::SetName>,
                  serialization::CustomEditable<bool (Object::*)() const, &Object::IsNameEditable>>
        name;
    ReadValueProperty<int, "id"> id;
    ValueProperty<bool, "autoname", serialization::DefaultGet,
                  serialization::CustomSet<void (Object::*)(bool), &Object::SetAutoname>,
                  serialization::CustomEditable<bool (Object::*)() const, &Object::IsNameEditable>>
        autoname;
    ReadProxyProperty<ObjectIdType, "uuid", serialization::CustomGet<ObjectIdType (Object::*)() const,
                                                                     &Object::GetObjectIdImpl>>
        uuid;
    ReadProxyProperty<date::Date, "creationTime",
                      serialization::CustomGet<date::Date (Object::*)() const, &Object::GetCreationTimeImpl>>
        creationTime;
    ReadValueProperty<int, "childIndex"> childIndex;
    ReadProxyProperty<bool, "isDefault", serialization::CustomGet<bool (Object::*)() const, &Object::IsDefault>>
        isDefault;
    ReadProxyProperty<date::Date, "modificationTime",
                      serialization::CustomGet<date::Date (Object::*)() const, &Object::GetModificationTimeImpl>>
        modificationTime;
    ValueProperty<std::string, "comment"> comment;
};

/// Announces a newly built object (NotifyCreated); when the announcement fails, the object
/// is destroyed again and the failure passes on. Ownership stays with the object manager.
template <class T>
T* AnnounceCreated(T* object)
{
    try {
        object->NotifyCreated();
    } catch (...) {
        object->Destroy();
        throw;
    }
    return object;
}

}  // namespace mw::domain

/// MW_PERSISTENT_CLASS for a domain object, with a Clone that copies it by its copy
/// constructor and announces the copy (AnnounceCreated).
#define MW_OBJECT_CLASS(ClassName, BaseName, classNameText, classIdText, classVersion)                               \
    MW_PERSISTENT_CLASS(ClassName, BaseName, classNameText, classIdText, classVersion)                               \
    ClassName* Clone() const override { return ::mw::domain::AnnounceCreated(new ClassName(*this)); }
