#include <algorithm>
#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "SnapshotTestAccess.h"
#include "TestObjects.h"
#include "serialization/Exception.h"
#include "serialization/Snapshot.h"
#include "utils/Log.h"

using namespace mw::test;
using mw::utils::LogCapture;
namespace pt = boost::posix_time;

namespace {

/// Destroys its victim from its own destruction, as a domain object ends what it owns: a
/// teardown then loses an object that it has not reached yet.
class Taker : public Item {
public:
    MW_PERSISTENT_CLASS(Taker, Item, "mw::test::Taker", "5e4d7e57-0000-4000-8000-0000000000a2", 1)
    using Item::Item;
    ~Taker() override
    {
        if (victim != nullptr) {
            victim->Destroy();
        }
    }
    /// Not persistent, so that a reset leaves it; cleared when the victim goes first.
    StateObject* victim = nullptr;
};

/// Counts the destructions of the objects it watches, the way a view does: no state object.
struct DestructionWatch : mw::signals::Observer {
    std::vector<const StateObject*> destroyed;
};

}  // namespace

TEST(StateManagerTest, ANewManagerIsEmptyAndTellsTheTimeInWholeSeconds)
{
    StateManager manager(0);
    EXPECT_TRUE(manager.GetObjectManager().GetObjects().empty());
    EXPECT_FALSE(manager.IsTransactionRequired());
    const pt::ptime before = pt::second_clock::universal_time();
    const pt::ptime now = manager.GetCurrentTime();
    EXPECT_LE(before, now);
    EXPECT_EQ(now.time_of_day().fractional_seconds(), 0);

    const pt::ptime fixed(boost::gregorian::date(2024, 7, 1), pt::seconds(1));
    manager.SetCurrentTime(fixed);
    RegisterTestClasses();
    auto* item = new Item(manager, Document::MakeId());
    EXPECT_EQ(item->GetCreationTime(), fixed);
    manager.SetCurrentTime(std::nullopt);
    EXPECT_NE(manager.GetCurrentTime(), fixed);
}

TEST(StateManagerTest, ObjectManagerTableOperations)
{
    Document doc;
    ObjectManager& objects = doc.manager.GetObjectManager();
    Item& first = doc.Create<Item>();
    Item& second = doc.Create<Item>();
    first.link.Set(&second);
    objects.Remove(Document::MakeId());
    EXPECT_EQ(objects.GetObjects().size(), 2u);
    EXPECT_EQ(std::string([&] {
                  try {
                      new Item(doc.manager, first.GetObjectId());
                  } catch (const std::runtime_error& error) {
                      return std::string(error.what());
                  }
                  return std::string();
              }()),
              "m_objects.find(object.GetObjectId()) == m_objects.end()");

    const ObjectIdType oldFirst = first.GetObjectId();
    const ObjectIdType oldSecond = second.GetObjectId();
    objects.RenewObjectIds();
    EXPECT_EQ(objects.GetObjects().size(), 2u);
    EXPECT_NE(first.GetObjectId(), oldFirst);
    EXPECT_NE(second.GetObjectId(), oldSecond);
    EXPECT_EQ(objects.GetObject(oldFirst), nullptr);
    EXPECT_EQ(objects.GetObject(first.GetObjectId()), &first);
    EXPECT_EQ(first.link.Get(), &second);
    EXPECT_NO_THROW(objects.CheckObjects());

    new Item(doc.manager, Document::MakeId());
    EXPECT_THROW(objects.CheckObjects(), std::runtime_error);
}

TEST(StateManagerTest, ACheckLooksAtTheObjectsRegisteredWhenItRuns)
{
    Document doc;
    ObjectManager& objects = doc.manager.GetObjectManager();
    doc.Create<Item>();
    Item& second = doc.Create<Item>();
    EXPECT_NO_THROW(objects.CheckObjects());
    // As many objects as at the check before, but not the same: the unannounced one fails.
    objects.Remove(second.GetObjectId());
    auto* unannounced = new Item(doc.manager, Document::MakeId());
    ASSERT_EQ(objects.GetObjects().size(), 2u);
    EXPECT_THROW(objects.CheckObjects(), std::runtime_error);
    unannounced->NotifyCreated();
    EXPECT_NO_THROW(objects.CheckObjects());
    objects.Add(second);
    EXPECT_NO_THROW(objects.CheckObjects());
}

TEST(StateManagerTest, DestructionClearsTheTransactionRequirementFirst)
{
    const int before = Other::live;
    mw::utils::LogCapture capture;
    {
        Document doc;
        doc.CreateCommitted<Other>();
        doc.CreateCommitted<Other>();
        doc.manager.SetTransactionRequired(true);
    }
    EXPECT_EQ(Other::live, before);
    for (const auto& record : capture.GetRecords()) {
        EXPECT_NE(record.severity, mw::utils::Severity::Error) << record.message;
    }
}

TEST(StateManagerTest, AFailedInitialSnapshotLeavesNoObject)
{
    RegisterTestClasses();
    auto file = SnapshotTestAccess::MakeRoot("file");
    const pt::ptime stored(boost::gregorian::date(2023, 1, 1));
    const ObjectIdType root = Id("a1000000-0000-4000-8000-000000000001");
    const ObjectIdType wrong = Id("a1000000-0000-4000-8000-000000000002");
    SnapshotObject& record = SnapshotTestAccess::AddObject(*file, Other::kClassId, root, 1, stored, stored);
    // "item" must refer to an Item; the file names another Other.
    SnapshotTestAccess::AddField(*file, record, "item", SnapshotField::FT_UUID, 16,
                                 reinterpret_cast<const char*>(wrong.data));
    SnapshotTestAccess::AddObject(*file, Other::kClassId, wrong, 1, stored, stored);

    const int before = Other::live;
    try {
        StateManager manager(file.get(), 0);
        FAIL() << "the file was loaded";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetCode(), ExceptionCode::InvalidFieldFormat);
    }
    EXPECT_EQ(Other::live, before);
}

TEST(StateManagerTest, ACopyHasANewIdAndTheDynamicProperties)
{
    Document doc;
    Other& original = doc.Create<Other>();
    original.value.Set(4);
    original.SetProperty("custom/note", std::string("kept"));
    auto* copy = new Other(original);
    copy->NotifyCreated();
    EXPECT_NE(copy->GetObjectId(), original.GetObjectId());
    EXPECT_EQ(copy->GetObjectId().version(), boost::uuids::uuid::version_random_number_based);
    EXPECT_EQ(&copy->GetManager(), &doc.manager);
    EXPECT_EQ(copy->value.Get(), 4);
    EXPECT_EQ(std::any_cast<std::string>(copy->GetPropertyValue("custom/note")), "kept");
    EXPECT_NE(copy->FindProperty("custom/note"), original.FindProperty("custom/note"));
}

TEST(StateManagerTest, TeardownDestroysEveryObjectOnceInAddressOrderWithItsDestroyLine)
{
    LogCapture capture;
    std::vector<std::string> expected;
    std::size_t watched = 0;
    DestructionWatch watch;
    DestructionWatch victims;
    {
        Document doc(1);
        std::vector<StateObject*> objects;
        std::vector<Taker*> takers;
        for (int i = 0; i < 24; ++i) {
            if (i % 3 == 0) {
                takers.push_back(&doc.Create<Taker>());
                objects.push_back(takers.back());
            } else {
                objects.push_back(&doc.Create<Item>());
            }
        }
        // Each taker takes an object far from it, some later in address order, some earlier;
        // links, a protection and an ownership cross between the others.
        for (std::size_t t = 0; t < takers.size(); ++t) {
            Taker* taker = takers[t];
            StateObject* victim = objects[(t * 7 + 5) % objects.size()];
            if (victim == taker || dynamic_cast<Taker*>(victim) != nullptr) {
                continue;
            }
            taker->victim = victim;
            victim->GetDestroyedSignal().Connect(victims, [taker] { taker->victim = nullptr; });
        }
        // A reaction to a victim would run on objects already reset: no object refers to one.
        std::vector<Item*> referable;
        for (StateObject* object : objects) {
            if (std::none_of(takers.begin(), takers.end(), [object](const Taker* t) { return t->victim == object; })) {
                referable.push_back(static_cast<Item*>(object));
            }
        }
        for (std::size_t i = 0; i < objects.size(); ++i) {
            auto* item = static_cast<Item*>(objects[i]);
            item->link.Set(referable[(i + 5) % referable.size()]);
            item->links.Set({referable[(i + 11) % referable.size()]});
        }
        Node& keeper = doc.Create<Node>();
        Node& kept = doc.Create<Node>();
        Node& owned = doc.Create<Node>();
        keeper.keeper.Set(&kept);
        owned.owner.Set(&kept);
        objects.insert(objects.end(), {&keeper, &kept, &owned});
        for (StateObject* object : objects) {
            object->GetDestroyedSignal().Connect(watch, [&watch, object] { watch.destroyed.push_back(object); });
        }
        watched = objects.size();

        // The plain order: by address, each object in its turn unless an earlier one took
        // it along, and a victim right after its taker.
        std::vector<StateObject*> order = objects;
        std::sort(order.begin(), order.end(), std::less<StateObject*>());
        std::vector<const StateObject*> gone;
        const auto line = [](const StateObject* object) {
            return "<" + std::string(object->GetClassName()) + " " + UuidToString(object->GetObjectId()) +
                   ">: Destroy";
        };
        for (StateObject* object : order) {
            if (std::find(gone.begin(), gone.end(), object) != gone.end()) {
                continue;
            }
            expected.push_back(line(object));
            gone.push_back(object);
            const auto* taker = dynamic_cast<const Taker*>(object);
            if (taker != nullptr && taker->victim != nullptr &&
                std::find(gone.begin(), gone.end(), taker->victim) == gone.end()) {
                expected.push_back(line(taker->victim));
                gone.push_back(taker->victim);
            }
        }
        capture.Clear();
    }
    std::vector<std::string> lines;
    for (const auto& record : capture.GetRecords()) {
        if (record.message.ends_with(": Destroy")) {
            lines.push_back(record.message);
        }
        EXPECT_LT(record.severity, mw::utils::Severity::Warning) << record.message;
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(watch.destroyed.size(), watched);
    std::sort(watch.destroyed.begin(), watch.destroyed.end());
    EXPECT_EQ(std::adjacent_find(watch.destroyed.begin(), watch.destroyed.end()), watch.destroyed.end());
}
