#include <any>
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
namespace pt = boost::posix_time;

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
