/*
 * Exercises the tree of domain objects: parent links, the order and numbering of children, the
 * consistency checks, undo and redo, and the comparators. Tests build small trees inside
 * transactions, change them through the setters or by writing fields directly, and then read back
 * the lists, the indexes and the result of CheckObject. Two helpers turn a thrown error into a
 * value, an error code or the text of the failed check, so a test can compare it like other
 * results. Check texts are compared literally, so rewording a checked condition in the domain code
 * breaks the matching expectation here.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "CoreTestObjects.h"
#include "DomainTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Transaction.h"

namespace mw::domain::test {
namespace {

// Gives the code of the domain exception that `action` throws, or nullopt when it returns
// normally, so an expected refusal that does not happen shows up as a mismatch. Other exception
// types are not caught and leave the helper.
std::optional<ExceptionCode> DomainErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& exception) {
        return exception.GetCode();
    }
    return std::nullopt;
}

/// The text of the internal check that `action` fails, or "" when it passes.
std::string CheckFailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception&) {
        // A fixed text keeps a domain refusal apart from a failed internal check: a test expecting
        // a condition such as "a && b" cannot pass because of the wrong kind of error.
        return "domain exception";
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

class ObjectTreeTest : public DomainTest {
protected:
    // The fixture's constructor runs before the test body, so the test classes are registered
    // before the first MakeObject call.
    ObjectTreeTest() { RegisterCoreTestClasses(); }

    /// A parent with the children a, b, c.
    struct Family {
        Object* parent;
        std::vector<Object*> children;
    };

    // Builds the family in a transaction of its own and returns plain pointers. With `numbering`
    // the parent is a NumberingNode, which keeps childIndex of its children equal to their
    // position; otherwise it is a plain Object, which leaves childIndex alone.
    Family MakeFamily(bool numbering)
    {
        return InTransaction([&] {
            Object* parentObject = numbering ? static_cast<Object*>(&MakeObject<NumberingNode>(GetProject()))
                                             : &MakeObject<Object>(GetProject());
            Family family{parentObject, {}};
            for (int i = 0; i < 3; ++i) {
                family.children.push_back(&MakeObject<Object>(*parentObject));
            }
            return family;
        });
    }

    /// The children of the family's parent as letters a, b, c by their creation order.
    static std::string Order(const Family& family)
    {
        // A letter stands for the place in `children`, which never changes, while the walk follows
        // the parent's current list. Moving the third child to the front therefore reads "cab", an
        // unlinked child is simply absent, and a child from elsewhere shows as '?'.
        std::string letters;
        for (const Object* child : family.parent->children()) {
            const auto found = std::find(family.children.begin(), family.children.end(), child);
            letters += found == family.children.end() ? '?' : char('a' + (found - family.children.begin()));
        }
        return letters;
    }
};

TEST_F(ObjectTreeTest, SetParentRefusesAndLeavesTheTreeUnchanged)
{
    Object* root = nullptr;
    Object* child = nullptr;
    Object* grandchild = nullptr;
    FlagNode* keeper = nullptr;
    Object* kept = nullptr;
    InTransaction([&] {
        root = &MakeObject<Object>(GetProject());
        child = &MakeObject<Object>(*root);
        grandchild = &MakeObject<Object>(*child);
        keeper = &MakeObject<FlagNode>(GetProject());
        kept = &MakeObject<Object>(*keeper);
        // The flag is set after `kept` has been added; from then on moving `kept` away is expected
        // to fail with FIXED_PARENT.
        keeper->keepsChildren = true;
    });
    struct Case {
        Object* object;
        Object* newParent;
        ExceptionCode code;
    };
    // The cases also fix the order of the checks: for `kept` a null parent yields IS_NULL,
    // although its present parent would refuse the move as well. An object counts as part of its
    // own subtree, so making `root` its own parent is an invalid hierarchy just like moving it
    // below its grandchild.
    const Case cases[] = {
        {root, nullptr, ExceptionCode::IS_NULL},
        {root, root, ExceptionCode::INVALID_HIERARCHY},
        {root, child, ExceptionCode::INVALID_HIERARCHY},
        {root, grandchild, ExceptionCode::INVALID_HIERARCHY},
        {kept, &GetProject(), ExceptionCode::FIXED_PARENT},
        {kept, nullptr, ExceptionCode::IS_NULL},
    };
    // The project and both subtrees are compared before and after, so a refused move that altered
    // a list on either side would be noticed.
    const Object* all[] = {&GetProject(), root, child, grandchild, keeper, kept};
    for (const Case& c : cases) {
        std::vector<std::vector<const Object*>> before;
        for (const Object* object : all) {
            before.push_back(ChildrenOf(*object));
        }
        Object* const formerParent = c.object->parent();
        // With a transaction open, a change made before the refusal would be recorded as pending.
        // Without one it would fail for lack of a transaction, and the expected code would not be
        // reached.
        serialization::Transaction transaction(Transactions());
        EXPECT_EQ(DomainErrorOf([&] { c.object->SetParent(c.newParent); }), c.code);
        EXPECT_FALSE(History().IsChangesPending());
        EXPECT_EQ(c.object->parent(), formerParent);
        for (std::size_t i = 0; i < std::size(all); ++i) {
            EXPECT_EQ(ChildrenOf(*all[i]), before[i]);
        }
    }
}

TEST_F(ObjectTreeTest, SetParentToTheCurrentParentDoesNothing)
{
    const Family family = MakeFamily(true);
    serialization::Transaction transaction(Transactions());
    // The first child is used on purpose: treating this as a real move would append it and give
    // "bca". The property's Set still reports success for the unchanged value.
    family.children[0]->SetParent(family.parent);
    EXPECT_TRUE(family.children[0]->parent.Set(family.parent));
    EXPECT_FALSE(History().IsChangesPending());
    EXPECT_EQ(Order(family), "abc");
}

TEST_F(ObjectTreeTest, ReparentedObjectIsLastAndSiblingsAreRenumbered)
{
    const Family from = MakeFamily(true);
    const Family to = MakeFamily(true);
    Object* plain = nullptr;
    InTransaction([&] {
        // The order of the two moves matters: b is appended to the three children already in `to`
        // and gets index 3, then a follows with index 4. What remains in `from` is c, which drops
        // from index 2 to 0.
        from.children[1]->SetParent(to.parent);
        // The property's Set goes through the same setter.
        EXPECT_TRUE(from.children[0]->parent.Set(to.parent));
        plain = &MakeObject<Object>(GetProject());
    });
    EXPECT_EQ(ChildrenOf(*from.parent), (std::vector<const Object*>{from.children[2]}));
    EXPECT_EQ(from.children[2]->childIndex(), 0);
    EXPECT_EQ(ChildrenOf(*to.parent), (std::vector<const Object*>{to.children[0], to.children[1], to.children[2],
                                                                  from.children[1], from.children[0]}));
    EXPECT_EQ(from.children[1]->childIndex(), 3);
    EXPECT_EQ(from.children[0]->childIndex(), 4);

    // A parent that does not number its children leaves the last index in place.
    InTransaction([&] { from.children[1]->SetParent(plain); });
    // b leaves position 3 of `to`, so a closes the gap and goes from 4 to 3, while c before it
    // stays at 2. b itself is now the sole child of `plain` but still carries 3.
    EXPECT_EQ(from.children[1]->childIndex(), 3);
    EXPECT_EQ(from.children[0]->childIndex(), 3);
    EXPECT_EQ(to.children[2]->childIndex(), 2);
    // CheckObject has to accept b's leftover index, since the index is compared with the position
    // only under a parent that numbers its children.
    for (const Object* object : {from.parent, to.parent, plain, from.children[0], from.children[1]}) {
        EXPECT_NO_THROW(object->CheckObject());
    }
}

TEST_F(ObjectTreeTest, MoveChildReordersAndRenumbers)
{
    struct Case {
        int child;
        int position;  // -1: to the end
        const char* expected;
    };
    // The position names the sibling to insert before, as seen before the move: a before c turns
    // "abc" into "bac", not "bca". Some cases must change nothing: c to the end, a before b, and b
    // before itself.
    const Case cases[] = {
        {2, -1, "abc"}, {0, -1, "bca"}, {2, 0, "cab"}, {0, 2, "bac"}, {0, 1, "abc"},
        {1, 1, "abc"},  {1, 0, "bac"},  {2, 1, "acb"}, {1, -1, "acb"},
    };
    for (const bool numbering : {true, false}) {
        for (const Case& c : cases) {
            // A new family per case keeps the expected orders independent, since each of them
            // starts from "abc".
            const Family family = MakeFamily(numbering);
            InTransaction([&] {
                family.parent->MoveChild(*family.children[c.child],
                                         c.position < 0 ? nullptr : family.children[c.position]);
            });
            const std::string context = std::string(numbering ? "numbering" : "plain") + " move " +
                                        char('a' + c.child) + " before " +
                                        (c.position < 0 ? std::string("end") : std::string(1, char('a' + c.position)));
            EXPECT_EQ(Order(family), c.expected) << context;
            int index = 0;
            for (const Object* child : family.parent->children()) {
                // Under a plain parent the index stays at -1, the value of a child that has not
                // been numbered so far.
                EXPECT_EQ(child->childIndex(), numbering ? index : -1) << context;
                EXPECT_NO_THROW(child->CheckObject()) << context;
                ++index;
            }
            EXPECT_NO_THROW(family.parent->CheckObject()) << context;
        }
    }
}

TEST_F(ObjectTreeTest, MoveChildChecksItsArguments)
{
    const Family family = MakeFamily(false);
    const Family other = MakeFamily(false);
    Object* single = nullptr;
    Object* only = nullptr;
    InTransaction([&] {
        single = &MakeObject<Object>(GetProject());
        only = &MakeObject<Object>(*single);
    });
    serialization::Transaction transaction(Transactions());
    // An only child is already last, so moving it to the end must not record a change.
    single->MoveChild(*only, nullptr);
    EXPECT_FALSE(History().IsChangesPending());
    // Both arguments must be children of the object the call is made on. The first call passes a
    // foreign child, the second a foreign position with a valid child; neither may disturb the
    // order checked at the end.
    EXPECT_EQ(CheckFailureOf([&] { family.parent->MoveChild(*other.children[0], nullptr); }),
              "child.parent() == this");
    EXPECT_EQ(CheckFailureOf([&] { family.parent->MoveChild(*family.children[0], other.children[1]); }),
              "!position || position->parent() == this");
    EXPECT_EQ(Order(family), "abc");
}

TEST_F(ObjectTreeTest, RemoveChildUnlinksWithoutTouchingTheParentPointer)
{
    const Family family = MakeFamily(true);
    // RemoveChild and AddChild are the two halves of a move. Between them b names a parent that
    // does not list it, a state CheckObject rejects, so both halves stay inside one transaction.
    InTransaction([&] {
        // The end iterator refers to no child and is refused with a domain error rather than
        // erased.
        EXPECT_EQ(DomainErrorOf([&] { family.parent->RemoveChild(family.parent->children.GetMutable().end()); }),
                  ExceptionCode::INVALID_HIERARCHY);
        Object* b = family.children[1];
        family.parent->RemoveChild(b->GetIterator());
        // GetIterator looks for the object among its parent's children, so an unlinked object gets
        // the end iterator even though its parent pointer is still set.
        EXPECT_TRUE(b->GetIterator() == family.parent->children.GetMutable().end());
        EXPECT_EQ(b->parent(), family.parent);
        EXPECT_EQ(Order(family), "ac");
        EXPECT_EQ(family.children[2]->childIndex(), 1);
        // AddChild appends: c has moved up to index 1, so b returns behind it with index 2 and the
        // order becomes "acb" instead of the former "abc".
        family.parent->AddChild(b);
        EXPECT_EQ(b->childIndex(), 2);
    });
    EXPECT_EQ(Order(family), "acb");
    EXPECT_NO_THROW(family.parent->CheckObject());
}

TEST_F(ObjectTreeTest, CheckObjectFindsBrokenTrees)
{
    const Family numbered = MakeFamily(true);
    const Family plain = MakeFamily(false);
    EXPECT_EQ(CheckFailureOf([&] { numbered.parent->CheckObject(); }), "");

    Object* a = numbered.children[0];
    // Assign stores the value directly, here with no transaction open, which lets the test create
    // a state the setters would not leave behind. The parent's check finds the wrong index, as it
    // compares position 0 with the stored 5.
    a->childIndex.Assign(5);
    EXPECT_EQ(CheckFailureOf([&] { numbered.parent->CheckObject(); }),
              "!ManageChildIndexes() || (*it)->childIndex() == index");
    a->childIndex.Assign(0);

    const int id = a->id();
    a->id.Assign(0);
    EXPECT_EQ(CheckFailureOf([&] { a->CheckObject(); }), "id() > 0 || IsInvisible()");
    // Each damage is undone before the next one, so that a later check fails for its own reason
    // and not for an earlier one.
    a->id.Assign(id);

    Object* b = plain.children[1];
    // Erasing from the list directly skips RemoveChild and its notification. The parent's
    // remaining list is consistent in itself, so it is b's own check that finds the broken link.
    plain.parent->children.GetMutable().erase(b->GetIterator());
    EXPECT_EQ(CheckFailureOf([&] { b->CheckObject(); }),
              "std::find(parent()->children().begin(), parent()->children().end(), this) != "
              "parent()->children().end()");
    InTransaction([&] { plain.parent->AddChild(b); });
    EXPECT_EQ(CheckFailureOf([&] { b->CheckObject(); }), "");
    EXPECT_EQ(CheckFailureOf([&] { plain.parent->CheckObject(); }), "");
}

TEST_F(ObjectTreeTest, CheckOfAllObjectsFindsAnObjectItsParentDoesNotList)
{
    serialization::ObjectManager& objects = Manager().GetObjectManager();
    // CheckObjects covers the objects of earlier rounds too, as they stay in the project. Each
    // round must therefore repair its tree, or the next one would fail at its first check.
    const auto checkAll = [&] { return CheckFailureOf([&] { objects.CheckObjects(); }); };
    // A short list and a long one, the object missing at the front, inside and at the end.
    for (const int count : {3, 40}) {
        // For 3 children the missing places are 0, 1 and 2, for 40 they are 0, 20 and 39.
        for (const int missing : {0, count / 2, count - 1}) {
            SCOPED_TRACE(std::to_string(count) + " children, missing " + std::to_string(missing));
            std::vector<Object*> children;
            Object* parentObject = InTransaction([&] {
                Object* made = &MakeObject<Object>(GetProject());
                for (int i = 0; i < count; ++i) {
                    children.push_back(&MakeObject<Object>(*made));
                }
                return made;
            });
            EXPECT_EQ(checkAll(), "");
            Object* left = children[missing];
            parentObject->children.GetMutable().erase(left->GetIterator());
            EXPECT_EQ(checkAll(),
                      "std::find(parent()->children().begin(), parent()->children().end(), this) != "
                      "parent()->children().end()");
            // AddChild finds the parent pointer still set and only has to list the object again.
            // It lands at the end, which does no harm because the next round builds a new parent.
            InTransaction([&] { parentObject->AddChild(left); });
            EXPECT_EQ(checkAll(), "");
        }
    }
}

TEST_F(ObjectTreeTest, CheckOfAllObjectsRunsTheCheckOfEveryObject)
{
    serialization::ObjectManager& objects = Manager().GetObjectManager();
    std::vector<Object*> children;
    InTransaction([&] {
        Object* made = &MakeObject<Object>(GetProject());
        for (int i = 0; i < 40; ++i) {
            children.push_back(&MakeObject<Object>(*made));
        }
    });
    // The objects are walked in some order of their own: the broken one sits at either end
    // of their memory and inside it.
    std::sort(children.begin(), children.end(), std::less<Object*>());
    for (const std::size_t broken : {std::size_t{0}, children.size() / 2, children.size() - 1}) {
        SCOPED_TRACE("broken object " + std::to_string(broken));
        Object* object = children[broken];
        const int id = object->id();
        // An id of 0 breaks just this object's own check and leaves the links intact, so the error
        // appears only if the walk really visits this object.
        object->id.Assign(0);
        EXPECT_EQ(CheckFailureOf([&] { objects.CheckObjects(); }), "id() > 0 || IsInvisible()");
        object->id.Assign(id);
        EXPECT_EQ(CheckFailureOf([&] { objects.CheckObjects(); }), "");
    }
}

TEST_F(ObjectTreeTest, CheckOnSeveralThreadsFailsWithTheFirstBrokenObjectInAddressOrder)
{
    serialization::ObjectManager& objects = Manager().GetObjectManager();
    // Objects checked concurrently among others that are not, in several chunks.
    std::vector<CheckedNode*> all;
    InTransaction([&] {
        Object* folder = &MakeObject<Object>(GetProject());
        for (int i = 0; i < 400; ++i) {
            // Every third node, starting with the first, is created with `concurrently` false: 134
            // of the 400, mixed in with the 266 others.
            all.push_back(&MakeObject<CheckedNode>(*folder, i % 3 != 0));
        }
    });
    std::sort(all.begin(), all.end(), std::less<CheckedNode*>());
    // The first object at or after a place of the order that is checked as asked.
    const auto nearest = [&](std::size_t place, bool concurrently) {
        while (all[place]->concurrently != concurrently) {
            ++place;
        }
        return place;
    };
    const std::size_t last = all.size() - 1;
    // Each case lists the nodes to break as a place in address order and the wanted kind. The
    // mixed cases put the first broken node once among the concurrent nodes and once among the
    // others; the pair 350 and 100 is given in both orders, since the order of breaking must not
    // matter.
    const std::vector<std::vector<std::pair<std::size_t, bool>>> cases = {
        {{0, true}},
        {{0, false}},
        {{last / 2, false}},
        {{nearest(last - 3, true), true}},
        {{10, false}, {300, true}},
        {{10, true}, {300, false}},
        {{100, true}, {350, true}},
        {{350, true}, {100, true}},
        {{200, false}, {120, false}, {330, true}},
    };
    for (const auto& broken : cases) {
        // Starts above each valid index so that the first std::min takes over the index of the
        // first broken node.
        std::size_t first = all.size();
        for (const auto& [place, concurrently] : broken) {
            const std::size_t index = nearest(place, concurrently);
            // The text carries the node's index, so the error that comes out tells which of
            // several broken nodes was reported.
            all[index]->failure = "broken at " + std::to_string(index);
            first = std::min(first, index);
        }
        // The reported failure must be the same for each number of threads, even when a later
        // broken node happens to be reached earlier in time.
        for (const unsigned threads : {1U, 2U, 8U}) {
            SCOPED_TRACE("first broken at " + std::to_string(first) + ", " + std::to_string(threads) + " threads");
            EXPECT_EQ(CheckFailureOf([&] { objects.CheckObjects(threads); }), all[first]->failure);
        }
        // Failures left in place would leak into the following case and could come first there.
        for (CheckedNode* node : all) {
            node->failure.clear();
        }
        EXPECT_EQ(CheckFailureOf([&] { objects.CheckObjects(8); }), "");
    }
}

TEST_F(ObjectTreeTest, ChangesOutsideATransactionFailBeforeTouchingTheTree)
{
    const Family family = MakeFamily(true);
    const Family other = MakeFamily(true);
    Object* a = family.children[0];
    // The cases share both families and run one after another without any repair, so each also
    // depends on the previous ones having left nothing behind.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"SetParent", [&] { a->SetParent(other.parent); }},
        {"parent property", [&] { a->parent.Set(other.parent); }},
        {"MoveChild", [&] { family.parent->MoveChild(*a, nullptr); }},
        {"AddChild", [&] { other.parent->AddChild(a); }},
        {"RemoveChild", [&] { family.parent->RemoveChild(a->GetIterator()); }},
        {"SetName", [&] { a->SetName("renamed"); }},
        {"SetAutoname", [&] { a->SetAutoname(false); }},
    };
    for (const auto& c : cases) {
        // The error comes from the change notification. That it must precede the write is what the
        // following lines verify: a SetParent that wrote first, for example, would leave `other`
        // with four children.
        EXPECT_EQ(CheckFailureOf(c.change), "no active transaction during NotifyChange") << c.what;
        EXPECT_EQ(Order(family), "abc") << c.what;
        EXPECT_EQ(a->parent(), family.parent) << c.what;
        EXPECT_EQ(other.parent->children().size(), 3u) << c.what;
        EXPECT_TRUE(a->autoname()) << c.what;
        EXPECT_EQ(a->name.GetStored(), "") << c.what;
        EXPECT_NO_THROW(family.parent->CheckObject()) << c.what;
    }
}

TEST_F(ObjectTreeTest, UndoAndRedoRestoreOrderAndIndexes)
{
    const Family family = MakeFamily(true);
    // Taken while b exists, because the last expectation asks for b after it has been destroyed
    // and its pointer can no longer be used.
    const Object::ObjectIdType bId = family.children[1]->GetObjectId();
    InTransaction([&] {
        const char* letters[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            family.children[i]->name.Set(letters[i]);
        }
        MakeObject<Object>(*family.children[1]).name.Set("b1");
    });
    // The move and the destruction are separate transactions, so each of them is one step for Undo
    // and Redo.
    InTransaction([&] { family.parent->MoveChild(*family.children[2], family.children[0]); });
    InTransaction([&] { family.children[1]->Destroy(); });

    // Describes the tree as text with grandchildren in brackets and checks it on the way. It walks
    // the parent's current list instead of `family.children`, whose pointer to b must not be used
    // after Destroy.
    const auto state = [&] {
        std::string text;
        int index = 0;
        for (const Object* child : family.parent->children()) {
            EXPECT_EQ(child->childIndex(), index++) << child->GetName();
            EXPECT_EQ(child->parent(), family.parent) << child->GetName();
            EXPECT_NO_THROW(child->CheckObject()) << child->GetName();
            text += child->GetName();
            for (const Object* grandchild : child->children()) {
                text += "(" + grandchild->GetName() + ")";
                EXPECT_NO_THROW(grandchild->CheckObject());
            }
        }
        EXPECT_NO_THROW(family.parent->CheckObject());
        return text;
    };
    // Redo runs here without an open transaction, so the requirement for one is lifted during the
    // call and set again right after it, before further changes are made.
    const auto redo = [&] {
        Manager().SetTransactionRequired(false);
        History().Redo();
        Manager().SetTransactionRequired(true);
    };
    // The names trace the history: "ab(b1)c" becomes "cab(b1)" by moving c before a, then "ca" by
    // destroying b together with b1. Undo and redo must pass through the same three states, with
    // indexes counting from 0 in each.
    EXPECT_EQ(state(), "ca");
    Undo();
    EXPECT_EQ(state(), "cab(b1)");
    Undo();
    EXPECT_EQ(state(), "ab(b1)c");
    redo();
    EXPECT_EQ(state(), "cab(b1)");
    redo();
    EXPECT_EQ(state(), "ca");
    EXPECT_EQ(Manager().GetObjectManager().GetObject(bId), nullptr);
}

TEST_F(ObjectTreeTest, AncestorTest)
{
    const Family family = MakeFamily(false);
    Object* grandchild = InTransaction([&] { return &MakeObject<Object>(*family.children[0]); });
    EXPECT_TRUE(family.parent->IsAncestorOf(*grandchild));
    EXPECT_TRUE(GetProject().IsAncestorOf(*grandchild));
    // An object counts as its own ancestor, so callers that need a strict ancestor have to exclude
    // that case themselves.
    EXPECT_TRUE(grandchild->IsAncestorOf(*grandchild));
    EXPECT_FALSE(grandchild->IsAncestorOf(*family.parent));
    EXPECT_FALSE(family.children[1]->IsAncestorOf(*grandchild));
}

TEST_F(ObjectTreeTest, DestroyingAParentDestroysItsSubtree)
{
    const Family family = MakeFamily(false);
    Object* grandchild = InTransaction([&] { return &MakeObject<Object>(*family.children[1]); });
    // The ids are collected beforehand, as destroyed objects cannot be asked for them.
    std::vector<Object::ObjectIdType> ids{family.parent->GetObjectId(), grandchild->GetObjectId()};
    for (const Object* child : family.children) {
        ids.push_back(child->GetObjectId());
    }
    // Kept for its address only: after Destroy the pointer is compared with the project's children
    // but not followed.
    const Object* parentObject = family.parent;
    InTransaction([&] { family.parent->Destroy(); });
    auto& objects = Manager().GetObjectManager();
    for (const auto& id : ids) {
        EXPECT_EQ(objects.GetObject(id), nullptr) << id;
    }
    const auto projectChildren = ChildrenOf(GetProject());
    EXPECT_EQ(std::count(projectChildren.begin(), projectChildren.end(), parentObject), 0);
}

TEST_F(ObjectTreeTest, LessOrdersByClassIdThenIdThenObjectId)
{
    Object* first = nullptr;
    Object* second = nullptr;
    Object* third = nullptr;
    NumberingNode* node = nullptr;
    InTransaction([&] {
        first = &MakeObject<Object>(GetProject());
        second = &MakeObject<Object>(GetProject());
        third = &MakeObject<Object>(GetProject());
        node = &MakeObject<NumberingNode>(GetProject());
    });
    const Object::Less less;
    EXPECT_TRUE(less(first, second));
    EXPECT_FALSE(less(second, first));
    EXPECT_FALSE(less(first, first));
    // "06c205e9-..." (Object) sorts before "7d1e4f0a-..." (the test node), whatever the ids.
    ASSERT_GT(third->id(), node->id());
    EXPECT_TRUE(less(third, node));
    EXPECT_FALSE(less(node, third));

    // With the same class and id the object ids decide, in the order of their texts.
    second->id.Assign(first->id());
    // The object ids are not known in advance, so the expected order is worked out from their
    // texts. They differ, hence exactly one of the two directions must be true.
    const bool textOrder = boost::uuids::to_string(first->GetObjectId()) < boost::uuids::to_string(second->GetObjectId());
    EXPECT_EQ(less(first, second), textOrder);
    EXPECT_EQ(less(second, first), !textOrder);
    EXPECT_EQ(Object::Less::Compare(first, second), textOrder);
    second->id.Assign(first->id() + 1);

    // A null argument has to fail the check before it is followed. The result is discarded because
    // only the failure matters.
    EXPECT_EQ(CheckFailureOf([&] { static_cast<void>(less(first, nullptr)); }), "a && b");
}

TEST_F(ObjectTreeTest, NameLessOrdersNamesNaturally)
{
    struct Case {
        const char* a;
        const char* b;
        bool aLess;
        bool bLess;
    };
    // Digits compare as numbers and case is ignored at first: by bytes "Task 10" would precede
    // "Task 2", and "TASK 10" would precede "task 2". In the last pair the blank is ignored at
    // first as well; the bytes then differ at the second place, where ' ' (0x20) is below 'b'
    // (0x62), so "a b" comes first.
    const Case cases[] = {
        {"Task 2", "Task 10", true, false},
        {"task 2", "TASK 10", true, false},
        {"x", "y", true, false},
        {"007", "7", true, false},
        // Equal in natural order: the bytes decide ('A' is 0x41, 'a' 0x61, ' ' 0x20).
        {"abc", "ABC", false, true},
        {"ab", "a b", false, true},
    };
    for (const Case& c : cases) {
        Object* a = nullptr;
        Object* b = nullptr;
        InTransaction([&] {
            a = &MakeObject<Object>(GetProject());
            b = &MakeObject<Object>(GetProject());
            a->name.Set(c.a);
            b->name.Set(c.b);
        });
        const Object::NameLess less;
        EXPECT_EQ(less(a, b), c.aLess) << c.a << " < " << c.b;
        EXPECT_EQ(less(b, a), c.bLess) << c.b << " < " << c.a;
    }

    Object* first = nullptr;
    Object* second = nullptr;
    InTransaction([&] {
        first = &MakeObject<Object>(GetProject());
        second = &MakeObject<Object>(GetProject());
        first->name.Set("same");
        second->name.Set("same");
    });
    const Object::NameLess less;
    // Identical names still give a definite order, here the object created first, so the
    // comparison does not stop at the name.
    EXPECT_TRUE(less(first, second));
    EXPECT_FALSE(less(second, first));
    EXPECT_FALSE(less(first, first));
    EXPECT_EQ(CheckFailureOf([&] { static_cast<void>(less(nullptr, first)); }), "a && b");
}

// Sorting algorithms and ordered containers of the standard library need these properties; a
// comparator that breaks them leads to undefined behavior. Rules that ignore something first and
// use it later as a tie-break can easily violate transitivity.
TEST_F(ObjectTreeTest, NameLessIsAStrictWeakOrdering)
{
    // Mixes case, a leading blank, leading zeros and exact duplicates, so that ties at different
    // stages of the comparison meet in the same triple.
    const char* names[] = {"a", "A", "a", " a", "b", "B", "b", "a1", "A01"};
    std::vector<Object*> objects;
    InTransaction([&] {
        for (const char* text : names) {
            Object& object = MakeObject<Object>(GetProject());
            object.name.Set(text);
            objects.push_back(&object);
        }
    });
    const Object::NameLess less;
    const auto equivalent = [&](const Object* x, const Object* y) { return !less(x, y) && !less(y, x); };
    // Goes through all 9 * 9 * 9 = 729 triples, including those that use the same object more than
    // once.
    for (const Object* x : objects) {
        EXPECT_FALSE(less(x, x));
        for (const Object* y : objects) {
            EXPECT_FALSE(less(x, y) && less(y, x)) << x->GetName() << " / " << y->GetName();
            for (const Object* z : objects) {
                if (less(x, y) && less(y, z)) {
                    EXPECT_TRUE(less(x, z)) << x->GetName() << " < " << y->GetName() << " < " << z->GetName();
                }
                if (equivalent(x, y) && equivalent(y, z)) {
                    EXPECT_TRUE(equivalent(x, z)) << x->GetName() << " ~ " << y->GetName() << " ~ " << z->GetName();
                }
            }
        }
    }
}

}  // namespace
}  // namespace mw::domain::test
