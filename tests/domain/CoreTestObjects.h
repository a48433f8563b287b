#pragma once

#include <list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "domain/core/Object.h"
#include "domain/core/Variant.h"

// Small domain classes for the tests of the object base: a parent that numbers its
// children, and one whose answers to the class-level questions the test sets.

namespace mw::domain::test {

/// A persistent class whose objects number their children, as tasks do.
class NumberingNode : public Object {
public:
    MW_PERSISTENT_CLASS(NumberingNode, Object, "mw::domain::test::NumberingNode",
                        "7d1e4f0a-3c2b-4e59-9a61-0b8f2c3d4e51", 1)

    NumberingNode(StateManager& manager, const ObjectIdType& objectId) : Object(manager, objectId) {}
    explicit NumberingNode(Object& parentObject) : Object(parentObject) {}

    bool ManageChildIndexes() const override { return true; }
};

/// A persistent class that stores cell values, as reports do.
class CellNode : public Object {
public:
    MW_PERSISTENT_CLASS(CellNode, Object, "mw::domain::test::CellNode", "2a9b6c1d-5e4f-4a38-8b27-c6d5e4f3a2b1", 1)

    CellNode(StateManager& manager, const ObjectIdType& objectId) : Object(manager, objectId) {}
    explicit CellNode(Object& parentObject) : Object(parentObject) {}

    void ManageState(Memento& memento) override;

    /// Stored as the fields "cell0", "cell1", ...; the count as "cellCount".
    std::vector<Variant> cells;
};

/// Not persistent: answers as its flags say.
class FlagNode : public Object {
public:
    explicit FlagNode(Object& parentObject, bool invisibleNode = false)
        : Object(parentObject), invisible(invisibleNode)
    {
    }

    bool IsInvisible() const override { return invisible; }
    bool CanRemoveChild(ObjectList::iterator) const override { return !keepsChildren; }

    bool invisible = false;
    bool keepsChildren = false;
};

/// Not persistent: its check fails with `failure` when that is set, and may run on
/// several threads at once when `concurrently` says so.
class CheckedNode : public Object {
public:
    CheckedNode(Object& parentObject, bool concurrent) : Object(parentObject), concurrently(concurrent) {}

    void CheckObject() const override
    {
        Object::CheckObject();
        if (!failure.empty()) {
            throw std::runtime_error(failure);
        }
    }
    bool IsReadConcurrently() const override { return concurrently; }

    bool concurrently = false;
    std::string failure;
};

/// Registers the persistent test classes once.
void RegisterCoreTestClasses();

/// A new object of class T under `parent`, announced as created (inside a transaction).
template <class T, class... A>
T& MakeObject(Object& parentObject, A&&... arguments)
{
    auto* object = new T(parentObject, std::forward<A>(arguments)...);
    object->NotifyCreated();
    return *object;
}

/// The children of an object in list order.
inline std::vector<const Object*> ChildrenOf(const Object& object)
{
    return {object.children().begin(), object.children().end()};
}

}  // namespace mw::domain::test
