#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/describe/enum.hpp>

#include "date/Date.h"
#include "serialization/HistoryManager.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/PersistentClass.h"
#include "serialization/Property.h"
#include "serialization/StateManager.h"
#include "serialization/StateObject.h"
#include "serialization/Transaction.h"

// Small persistent classes for the tests of the object model, before any domain class.

namespace mw::test {

using namespace mw::serialization;

enum class Shade : int { Light = 1, Dark = 2, Black = 4 };
BOOST_DESCRIBE_ENUM(Shade, Light, Dark, Black)

/// Registers the test classes once (the factory refuses a class id twice).
void RegisterTestClasses();

/// A persistent class with the value kinds the model must handle.
class Item : public StateObject {
public:
    MW_PERSISTENT_CLASS(Item, StateObject, "mw::test::Item", "5e4d7e57-0000-4000-8000-000000000001", 2)
    /// The class id under the short name the tests use.
    static const ClassIdType kClassId;

    Item(StateManager& manager, const ObjectIdType& id) : StateObject(manager, id) { password.SetSensitive(true); }

    /// Stored side by side with other items; nodes are not.
    bool IsReadConcurrently() const override { return true; }

    void ManageState(Memento& memento) override
    {
        if (memento.IsStoring() && failStore) {
            throw std::runtime_error("store refused");
        }
        StateObject::ManageState(memento);
        if (memento.GetOperation() == Memento::VALIDATE) {
            ++validations;
        }
    }

    /// Stores negative numbers as 0: the change log must still show what was asked for.
    void SetClamped(int value) { clamped.Assign(value < 0 ? 0 : value); }
    int GetDoubled() const { return count.Get() * 2; }
    void SetDoubled(int value) { count.Set(value / 2); }
    bool IsRatioEditable() const { return count.Get() > 0; }

    StaticValueProperty<int, "count"> count{this};
    StaticValueProperty<double, "ratio", DefaultGet, DefaultSet,
                        CustomEditable<bool (Item::*)() const, &Item::IsRatioEditable>>
        ratio{this};
    StaticValueProperty<std::string, "name"> name{this, "item"};
    StaticValueProperty<date::Date, "due"> due{this};
    StaticValueProperty<Item*, "link"> link{this};
    StaticValueProperty<std::vector<Item*>, "links"> links{this};
    StaticValueProperty<Shade, "shade"> shade{this, Shade::Light};
    StaticValueProperty<std::string, "password"> password{this};
    StaticValueProperty<int, "clamped", DefaultGet, CustomSet<void (Item::*)(int), &Item::SetClamped>> clamped{this};
    StaticProxyProperty<int, "doubled", CustomGet<int (Item::*)() const, &Item::GetDoubled>,
                        CustomSet<void (Item::*)(int), &Item::SetDoubled>>
        doubled{this};
    StaticReadValueProperty<int, "serial"> serial{this, 7};

    /// The policy bookkeeping, which only derived classes reach.
    std::size_t PolicyCountFor(const StateObject& other) const { return GetPolicyCount(other); }
    void StopFollowingOnly(const StateObject& other) { StopFollowing(other); }

    /// Not persistent: makes the next store fail.
    bool failStore = false;
    int validations = 0;

protected:
    void RestoreSubjects() override
    {
        StateObject::RestoreSubjects();
        WhenDestroyedNullify(link);
        WhenDestroyedRemoveFromContainer(links.GetMutable());
    }
};

/// A node of a tree: validated before its parent, protected or taken along by others.
class Node : public StateObject {
public:
    MW_PERSISTENT_CLASS(Node, StateObject, "mw::test::Node", "5e4d7e57-0000-4000-8000-000000000002", 1)
    /// The class id under the short name the tests use.
    static const ClassIdType kClassId;

    Node(StateManager& manager, const ObjectIdType& id) : StateObject(manager, id) {}

    void Initialize() override
    {
        if (initializeLog != nullptr) {
            initializeLog->push_back(GetObjectId());
        }
    }

    ObjectSet GetDependencies() const override
    {
        if (parent.Get() == nullptr) {
            return {};
        }
        return {parent.Get()};
    }

    StaticValueProperty<Node*, "parent"> parent{this};
    /// Protected: destroying it while this node lives fails.
    StaticValueProperty<Node*, "keeper"> keeper{this};
    /// This node goes when its owner goes.
    StaticValueProperty<Node*, "owner"> owner{this};

    /// Where Initialize records the order of validation (not owned).
    static inline std::vector<ObjectIdType>* initializeLog = nullptr;

    /// The policy bookkeeping, which only derived classes reach.
    std::size_t PolicyCountFor(const StateObject& other) const { return GetPolicyCount(other); }
    void StopFollowingOnly(const StateObject& other) { StopFollowing(other); }

protected:
    void RestoreSubjects() override
    {
        StateObject::RestoreSubjects();
        WhenDestroyedThrow(keeper);
        if (owner.Get() != nullptr) {
            WhenDestroyedSelfDestruct(*owner.Get());
        }
    }
};

/// A class that no property of the others points to; as the root class of a document it
/// reaches items through its reference.
class Other : public StateObject {
public:
    MW_PERSISTENT_CLASS(Other, StateObject, "mw::test::Other", "5e4d7e57-0000-4000-8000-000000000003", 1)
    /// The class id under the short name the tests use.
    static const ClassIdType kClassId;

    Other(StateManager& manager, const ObjectIdType& id) : StateObject(manager, id) { ++live; }
    /// A copy as a clone is made: same manager, new id, the values copied.
    Other(const Other& other) : StateObject(other), value(this, other.value.Get()), item(this, other.item.Get())
    {
        ++live;
    }
    ~Other() override { --live; }

    StaticValueProperty<int, "value"> value{this};
    StaticValueProperty<Item*, "item"> item{this};

    /// The number of Other objects alive, in any manager.
    static inline int live = 0;
};

/// Destroys its victim when validated: the victim, validated after it, is gone before its
/// turn, as when a validation repair takes other restored objects with it.
class Pruner : public StateObject {
public:
    MW_PERSISTENT_CLASS(Pruner, StateObject, "mw::test::Pruner", "5e4d7e57-0000-4000-8000-000000000004", 1)
    /// The class id under the short name the tests use.
    static const ClassIdType kClassId;

    Pruner(StateManager& manager, const ObjectIdType& id) : StateObject(manager, id) {}

    void ManageState(Memento& memento) override
    {
        StateObject::ManageState(memento);
        if (memento.GetOperation() == Memento::VALIDATE && victim.Get() != nullptr) {
            StateObject* target = victim.Get();
            victim.Assign(nullptr);
            target->Destroy();
        }
    }

    /// Validated after this one.
    ObjectSet GetDependencies() const override
    {
        if (victim.Get() == nullptr) {
            return {};
        }
        return {victim.Get()};
    }

    StaticValueProperty<Node*, "victim"> victim{this};
};

/// A document: a state manager with a fixed clock, and helpers to make objects.
class Document {
public:
    explicit Document(std::uint8_t logMode = 0, const ClassIdType& rootClassId = {});

    template <class T>
    T& Create(const ObjectIdType& id = MakeId())
    {
        auto* object = new T(manager, id);
        object->NotifyCreated();
        return *object;
    }

    /// Creates inside a transaction and commits.
    template <class T>
    T& CreateCommitted(const ObjectIdType& id = MakeId())
    {
        Transaction transaction(manager.GetTransactionManager());
        T& object = Create<T>(id);
        transaction.Commit("create");
        return object;
    }

    template <class T>
    T* Find(const ObjectIdType& id)
    {
        return dynamic_cast<T*>(manager.GetObjectManager().GetObject(id));
    }

    HistoryManager& History() { return manager.GetHistoryManager(); }
    TransactionManager& Transactions() { return manager.GetTransactionManager(); }

    static ObjectIdType MakeId();

    StateManager manager;
};

/// The id whose text is the given one (any of Boost's forms).
ObjectIdType Id(const char* text);

}  // namespace mw::test
