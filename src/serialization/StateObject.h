#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "serialization/PropertyAccess.h"
#include "serialization/Types.h"
#include "signals/Signal.h"

namespace mw::serialization {

class DynamicProperty;
class Memento;
class ObjectFactory;
class Property;
class PropertyLayout;
class Snapshot;
class StateManager;

/// A property name that is looked up on many objects, made once: FindProperty with it finds
/// what it finds with the name, without working out the name's hash on every call.
class PropertyKey {
public:
    explicit PropertyKey(std::string name);
    /// A copy finds what the original finds; the layout it remembers is not copied.
    PropertyKey(const PropertyKey& other);
    PropertyKey& operator=(const PropertyKey& other);
    const std::string& GetName() const noexcept { return m_name; }

private:
    friend class StateObject;
    std::string m_name;
    std::size_t m_hash;
    /// Whether the name could be a path through object references.
    bool m_path;
    /// The last layout searched for the name and what it held, in one word so that threads
    /// that search side by side never see one layout with another's answer: the layout's
    /// address above the low 16 bits, below them the offset, or kAbsent. Zero: none yet.
    mutable std::atomic<std::uint64_t> m_lastLayout{0};
};

/// The base of every persistent object: identity, membership in a state manager, the
/// store/restore/reset/validate protocol, the links to referenced objects and the map of
/// named properties.
///
/// A persistent class derives from it, declares its properties as members, and states
/// its name, id, version and base once with MW_PERSISTENT_CLASS (in PersistentClass.h);
/// it registers with the ObjectFactory (see there) and has a constructor from
/// (StateManager&, const ObjectIdType&). A created object ends only through Destroy.
class StateObject : public signals::Observer {
public:
    using PropertyMap = std::unordered_map<std::string, Property*>;
    using ObjectSet = std::unordered_set<const StateObject*>;
    using DestroyedSignal = signals::Signal<void()>;
    using DependentsSignal = signals::Signal<void(ObjectSet&)>;

    /// Registers with the object manager and the history. Fails with "no active
    /// transaction during NotifyChange" when the manager requires a transaction and none
    /// is open; a nil id is accepted here (CheckObject refuses it).
    StateObject(StateManager& manager, const ObjectIdType& objectId);
    /// Same manager, a new random id and copies of the dynamic properties; derived
    /// classes copy their static properties themselves.
    StateObject(const StateObject& other);
    StateObject& operator=(const StateObject&) = delete;

    /// Never throws: broken rules (a created object deleted without Destroy, no open
    /// transaction) are logged as errors.
    virtual ~StateObject();

    virtual const char* GetClassName() const = 0;
    virtual ClassIdType GetClassId() const = 0;
    virtual VersionType GetClassVersion() const = 0;
    virtual void CheckObject() const;
    /// True where CheckObject and the storing of the state only read, this object and
    /// others, and fill no cache on the way, so that the checks and stores of such objects
    /// may run on several threads at once.
    virtual bool IsReadConcurrently() const { return false; }
    virtual void Initialize();
    virtual bool IsKindOf(const ClassIdType& classId) const;
    /// Derived classes call the base first, then handle their own fields.
    virtual void ManageState(Memento& memento);

    /// The passes of ReconcileRestored, in the order in which they run.
    enum class ReconcilePass { Detach, Attach };
    /// Called once per pass for every restored object, after all objects of a restore are
    /// read and before any is validated. Links that two objects state apart (a parent and
    /// its children list) are made to agree here, before validation can destroy anything;
    /// the first pass only takes links apart, the second only makes them. `wholeDocument`
    /// is true when the restore builds a document from a file, false for an undo or redo.
    virtual void ReconcileRestored(ReconcilePass pass, bool wholeDocument);
    /// Called once for every object of a restore that is still alive after validation, in
    /// the reverse of the validation order (a domain object before its parent);
    /// `wholeDocument` as for ReconcileRestored. Repairs that need the whole validated
    /// model (lists that name many objects, a graph over many objects) belong here.
    virtual void FinishRestore(bool wholeDocument);
    /// Records a change in the history (not while the document is torn down); fails outside
    /// a transaction when one is required.
    virtual void NotifyChange() const;

protected:
    /// Drops every connection this object holds as observer; derived classes call it first
    /// and then reconnect to what they refer to (mostly through the WhenDestroyed policies).
    virtual void RestoreSubjects();

public:
    /// Announces a new, fully built object (once): Initialize, RestoreSubjects, the
    /// change-log line and the object manager's created signal.
    virtual void NotifyCreated();
    /// "<Class id>", with "StateObject" in place of the class name until created.
    virtual void Print(std::ostream& stream) const;
    virtual ObjectSet GetDependents() const;
    /// Objects validated after this one on restore (a domain object names its parent).
    virtual ObjectSet GetDependencies() const;

    StateManager& GetManager() const noexcept { return m_manager; }
    ObjectIdType GetObjectId() const noexcept { return m_objectId; }
    /// Fails with "object cannot have null uuid" or "object cannot have duplicate uuid".
    void SetObjectId(const ObjectIdType& id);
    void RenewObjectId();

    /// Ends a created object: logs, emits the destroyed signal while the object is whole
    /// and deletes it. A second call, or one from the object's own destruction, does
    /// nothing. When an observer throws, the object stays alive and may be destroyed again.
    void Destroy();

    void UpdateModificationTime();
    const boost::posix_time::ptime& GetCreationTime() const noexcept { return m_creationTime; }
    const boost::posix_time::ptime& GetModificationTime() const noexcept { return m_modificationTime; }
    bool IsCreated() const noexcept { return m_created; }
    bool IsDestroying() const noexcept { return m_destroying; }

    const DestroyedSignal& GetDestroyedSignal() const noexcept { return m_destroyedSignal; }
    DestroyedSignal& GetDestroyedSignal() noexcept { return m_destroyedSignal; }
    const DependentsSignal& GetDependentsSignal() const noexcept { return m_dependentsSignal; }

    /// The objects that destroy themselves together with this one (not transitively), and
    /// what the observers of the dependents signal add.
    ObjectSet GetDependentObjects() const;

    // Properties by name.

    /// Registers a static property (called by the owner's constructor); a name with '['
    /// or ']' fails with InvalidFieldId; a second registration under a name is ignored.
    void AddStaticProperty(Property& property, const char* name);
    /// By exact name first, else along a dotted path through object references; or null.
    Property* FindProperty(const std::string& name);
    const Property* FindProperty(const std::string& name) const;
    const Property* FindProperty(const PropertyKey& key) const;
    /// Static and dynamic properties by name (a copy: the static ones are kept per class).
    PropertyMap GetProperties() const;
    PropertyMap GetStaticProperties() const;
    PropertyMap GetDynamicProperties() const;

    /// The value of the named property; empty when there is none.
    std::any GetPropertyValue(const std::string& name) const;
    std::any GetPropertyValue(const PropertyKey& key) const;
    /// The value when it holds exactly a T, else the default.
    template <class T>
    T GetPropertyValue(const std::string& name, const T& defaultValue) const
    {
        return HeldOr(GetPropertyValue(name), defaultValue);
    }
    template <class T>
    T GetPropertyValue(const PropertyKey& key, const T& defaultValue) const
    {
        return HeldOr(GetPropertyValue(key), defaultValue);
    }

    /// Sets the named property (static or dynamic) from a value, or creates a dynamic
    /// property under the whole name. A name with '[' or ']' fails with InvalidFieldId.
    template <class T>
    bool SetProperty(const std::string& name, const T& value)
    {
        if constexpr (std::is_same_v<T, std::any>) {
            return SetPropertyFromAny(name, value);
        } else {
            return SetPropertyFromAny(name, std::any(value));
        }
    }

    /// Sets a dynamic property, creating it (after NotifyChange) when the name is new; the
    /// name of a static property fails the internal check "p->IsDynamic()". A value of a
    /// kind that cannot be stored is refused (false) before anything changes.
    bool SetDynamicProperty(const std::string& name, const std::any& value);
    /// NotifyChange, then removes the dynamic property of that exact name; false for the
    /// name of a static property, true otherwise.
    bool RemoveDynamicProperty(const std::string& name);
    /// Deletes every dynamic property without a change notice.
    void RemoveDynamicProperties();

    static bool IsValidPropertyName(const std::string& name);
    /// The property paths of a class to the given depth, sorted and unique; with a manager
    /// also the dynamic properties of its live objects of exactly that class.
    static std::vector<PropertyInfo> GetPropertyPaths(const ClassIdType& classId, const StateManager* manager,
                                                      int depth);
    static std::optional<PropertyInfo> GetPropertyInfo(const ClassIdType& classId, const std::string& path,
                                                       const StateManager* manager);

protected:
    // Destroyed-reference policies, for RestoreSubjects. A null reference is skipped. One
    // object may follow another through several policies (two properties that refer to
    // the same object are both handled).

    /// When the referenced object is destroyed, the property is set to null (full Set).
    template <class P>
    void WhenDestroyedNullify(P& property)
    {
        if (const StateObject* target = property.Get()) {
            WhenDestroyed(*target, [&property] { property.Set(nullptr); });
        }
    }

    /// When the referenced object is destroyed while this object lives, the destruction
    /// fails with Indestructible.
    template <class P>
    void WhenDestroyedThrow(P& property)
    {
        if (const StateObject* target = property.Get()) {
            WhenDestroyed(*target, [this] {
                if (!m_destroying) {
                    ThrowIndestructible();
                }
            });
        }
    }

    /// NotifyChange once, then: when an element is destroyed, NotifyChange and the element
    /// leaves the container (every occurrence). No log line, no signal.
    template <class C>
    void WhenDestroyedRemoveFromContainer(C& container)
    {
        NotifyChange();
        for (const auto& element : container) {
            if (element != nullptr) {
                FollowContainerElement(container, element);
            }
        }
    }

    /// The policy above for one element just put into the container, while the others stay
    /// followed: what a RestoreSubjects would add for it, without connecting to every
    /// element again.
    template <class C>
    void WhenDestroyedRemoveFromContainer(C& container, const StateObject* element)
    {
        NotifyChange();
        if (element != nullptr) {
            FollowContainerElement(container, element);
        }
    }

    /// This object is destroyed together with `other` and shows in its GetDependentObjects.
    void WhenDestroyedSelfDestruct(const StateObject& other);

    /// A reaction of this object to the destruction of `other`, dropped by the next
    /// RestoreSubjects and by a RESET of `other`.
    void WhenDestroyed(const StateObject& other, std::function<void()> reaction);
    /// True while a policy of this object for the destruction of `other` is in force.
    bool IsFollowing(const StateObject& other) const;
    /// The policies in force for `other`: one per reaction, one for self-destruction.
    std::size_t GetPolicyCount(const StateObject& other) const;
    /// Ends every policy for `other` and the connections they made, leaving the others.
    void StopFollowing(const StateObject& other);

private:
    friend class HistoryManager;
    friend class ObjectFactory;
    friend class Property;
    friend class Snapshot;

    /// Marks the name among the dynamic properties' name bits.
    void AddDynamicNameBit(std::string_view name) noexcept;

    struct Followed {
        std::vector<std::function<void()>> reactions;
        unsigned generation = 0;
        bool selfDestruct = false;
    };
    /// The followed objects with their policies: a flat list, as most objects follow a
    /// handful; indexed once it grows long. Entries only come or all go at once.
    class FollowedList {
    public:
        Followed* Find(const StateObject* other);
        /// The entry of `other`, added empty when there is none (`inserted` tells).
        Followed& Insert(const StateObject* other, bool& inserted);
        /// Drops the entry of `other`, if any; the last entry takes its place.
        void Erase(const StateObject* other);
        void Clear() noexcept;

    private:
        std::vector<std::pair<const StateObject*, Followed>> m_entries;
        std::unique_ptr<std::unordered_map<const StateObject*, std::size_t>> m_index;
    };

    template <class C>
    void FollowContainerElement(C& container, const StateObject* target)
    {
        WhenDestroyed(*target, [this, &container, target] {
            NotifyChange();
            EraseFromContainer(container, target);
        });
    }

    template <class C>
    static void EraseFromContainer(C& container, const StateObject* target)
    {
        if constexpr (requires { container.find(nullptr); }) {
            for (auto it = container.begin(); it != container.end();) {
                it = (*it == target) ? container.erase(it) : std::next(it);
            }
        } else {
            std::erase_if(container, [target](const auto& element) { return element == target; });
        }
    }

    template <class T>
    static T HeldOr(const std::any& value, const T& defaultValue)
    {
        // An empty value is told apart before the cast, which would compare type names.
        if (value.has_value()) {
            if (const T* held = std::any_cast<T>(&value)) {
                return *held;
            }
        }
        return defaultValue;
    }

    [[noreturn]] static void ThrowIndestructible();
    void Follow(const StateObject& other, std::function<void()> reaction, bool selfDestruct);
    void OnFollowedDestroyed(const StateObject& other);
    /// DisconnectAll plus the bookkeeping of the policies.
    void StopFollowing();
    void DetachFollowers();
    void CheckTransaction() const;
    bool SetPropertyFromAny(const std::string& name, const std::any& value);
    /// The static or dynamic property with exactly this name, or null; no paths.
    const Property* FindOwnProperty(const std::string& name) const;
    const Property* FindStaticProperty(std::string_view name) const;
    void SetCreated() noexcept { m_created = true; }
    void RestoreDynamicProperties(Memento& memento);
    void StoreDynamicProperties(Memento& memento) const;

    StateManager& m_manager;
    ObjectIdType m_objectId;
    /// The static properties, shared by the objects of a class; null before the first.
    const PropertyLayout* m_layout = nullptr;
    bool m_created = false;
    bool m_destroying = false;
    bool m_restoringSubjects = false;
    /// Set by a RESET and cleared by the next follow of this object: while it is set, every
    /// policy for this object is of an older generation, and its destruction need not ask
    /// the followers (a document's teardown resets each object before it destroys it).
    mutable bool m_followersDetached = false;
    /// Raised by a RESET: reactions connected before it no longer fire.
    unsigned m_followGeneration = 0;
    DependentsSignal m_dependentsSignal;
    boost::posix_time::ptime m_creationTime;
    boost::posix_time::ptime m_modificationTime;
    DestroyedSignal m_destroyedSignal;
    /// Made on the first follow: many objects follow nothing.
    std::unique_ptr<FollowedList> m_followed;
    /// A flat list scanned for the property: an object has a handful at most. The signals
    /// stay where they are made, as their observers refer to them.
    using PropertySignals = std::vector<std::pair<const Property*, std::unique_ptr<signals::Signal<void()>>>>;
    /// The changed signals of the properties that were asked for one (few ever are).
    std::unique_ptr<PropertySignals> m_propertySignals;
    /// A name with its PropertyLayout::Hash, worked out beforehand (a PropertyKey's).
    struct HashedName {
        std::string_view name;
        std::size_t hash;
    };
    /// Hashes names as the layouts do, so that a kept hash finds a dynamic property too.
    /// The name's operator is not noexcept on purpose: the table then keeps each name's
    /// hash beside it and never hashes a stored name again while it searches.
    struct DynamicNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
        std::size_t operator()(const HashedName& name) const noexcept { return name.hash; }
    };
    struct DynamicNameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
        bool operator()(const HashedName& a, std::string_view b) const noexcept { return a.name == b; }
        bool operator()(std::string_view a, const HashedName& b) const noexcept { return a == b.name; }
    };
    /// One bit per dynamic property, chosen by its name's hash: a name whose bit is clear is
    /// not among them, found out without searching the table. Bits of removed names may stay.
    std::uint64_t m_dynamicNameBits = 0;
    /// The properties of this object alone.
    std::unordered_map<std::string, std::unique_ptr<DynamicProperty>, DynamicNameHash, DynamicNameEqual>
        m_dynamicProperties;
};

std::ostream& operator<<(std::ostream& stream, const StateObject& object);
/// "nullptr" for a null pointer.
std::ostream& operator<<(std::ostream& stream, const StateObject* object);

}  // namespace mw::serialization
