/*
 * Checks the process-wide factory that maps class ids to persistent classes: lookups of unknown
 * ids, creation and prototypes of registered classes, and registrations that must be refused. Each
 * test calls RegisterTestClasses first, so none depends on another having run. Registrations
 * outlive a test, because the factory is a single shared instance.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "TestObjects.h"
#include "serialization/ObjectFactory.h"

using namespace mw::test;

namespace {

// This id must not be registered by any test, since a registration would last for the rest of the
// run.
const ClassIdType kUnknown = Id("5e4d7e57-0000-4000-8000-0000000000fe");

/// A constructor that makes another persistent object breaks the factory's rule.
class Greedy : public Other {
public:
    Greedy(StateManager& manager, const ObjectIdType& id) : Other(manager, id) { new Other(manager, Document::MakeId()); }
};

using mw::test::ErrorOf;

}  // namespace

TEST(ObjectFactoryTest, UnknownClassIds)
{
    RegisterTestClasses();
    const ObjectFactory& factory = ObjectFactory::Instance();
    Document doc;
    // Creating an instance or asking for a prototype answers an unknown id with null, while asking
    // for its name or version raises an error.
    EXPECT_EQ(factory.CreateInstance(doc.manager, kUnknown, Document::MakeId()), nullptr);
    EXPECT_EQ(ErrorOf([&] { factory.GetClassName(kUnknown); }), "unknown class id");
    EXPECT_EQ(ErrorOf([&] { factory.GetClassVersion(kUnknown); }), "unknown class id");
    EXPECT_FALSE(factory.IsRegistered(kUnknown));
    EXPECT_FALSE(factory.IsRegistered(ClassIdType{}));
    EXPECT_EQ(factory.GetPrototype(kUnknown), nullptr);
    EXPECT_EQ(doc.manager.GetObjectManager().CreateObject(kUnknown, Document::MakeId()), nullptr);
}

TEST(ObjectFactoryTest, RegisteredClassesAreNamedCreatedAndPrototyped)
{
    RegisterTestClasses();
    mw::serialization::RegisterClasses();
    const ObjectFactory& factory = ObjectFactory::Instance();
    EXPECT_STREQ(factory.GetClassName(Item::kClassId), "mw::test::Item");
    EXPECT_EQ(factory.GetClassVersion(Item::kClassId), 2);
    EXPECT_EQ(factory.GetClassId(typeid(Node)), Node::kClassId);
    // The lookup by type gives a nil id, not an error, for types that were not registered,
    // including the base class.
    EXPECT_TRUE(factory.GetClassId(typeid(StateObject)).is_nil());
    EXPECT_TRUE(factory.GetClassId(typeid(std::vector<Item*>)).is_nil());
    const auto ids = factory.GetClassIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), Other::kClassId), ids.end());

    Document doc;
    const ObjectIdType id = Document::MakeId();
    StateObject* object = factory.CreateInstance(doc.manager, Item::kClassId, id);
    ASSERT_NE(dynamic_cast<Item*>(object), nullptr);
    EXPECT_EQ(object->GetObjectId(), id);
    // A plain instance is not yet marked as created. The prototype below is, and it carries the
    // initial values "item" and 7.
    EXPECT_FALSE(object->IsCreated());

    auto* prototype = dynamic_cast<Item*>(factory.GetPrototype(Item::kClassId));
    ASSERT_NE(prototype, nullptr);
    EXPECT_TRUE(prototype->IsCreated());
    EXPECT_EQ(prototype->name.Get(), "item");
    EXPECT_EQ(prototype->serial.Get(), 7);
    EXPECT_EQ(prototype->GetManager().GetLogMode(), 0);
    EXPECT_FALSE(prototype->GetManager().IsTransactionRequired());
    EXPECT_NE(prototype->GetObjectId(), factory.GetPrototype(Node::kClassId)->GetObjectId());
}

TEST(ObjectFactoryTest, AClassIdIsRegisteredOnce)
{
    RegisterTestClasses();
    ObjectFactory& factory = ObjectFactory::Instance();
    EXPECT_EQ(ErrorOf([&] { factory.Register<Other>(Item::kClassId); }),
              "class id already registered: 5e4d7e57-0000-4000-8000-000000000001");
    Document doc;
    // The refused registration must not have replaced Item under its id.
    EXPECT_NE(dynamic_cast<Item*>(factory.CreateInstance(doc.manager, Item::kClassId, Document::MakeId())), nullptr);

    const ClassIdType greedyId = Id("5e4d7e57-0000-4000-8000-0000000000fd");
    // Registering makes a trial instance and expects the manager to hold exactly one more object.
    // Greedy adds two, so registration fails and leaves no entry behind.
    EXPECT_EQ(ErrorOf([&] { factory.Register<Greedy>(greedyId); }),
              "manager.GetObjectManager().GetObjects().size() == objectCountBeforeCreate + 1");
    EXPECT_FALSE(factory.IsRegistered(greedyId));
}
