#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "serialization/Exception.h"
#include "serialization/Snapshot.h"
#include "serialization/StringConversion.h"
#include "SnapshotTestAccess.h"

namespace boost::uuids {
/// Readable ids in failure messages.
void PrintTo(const uuid& id, std::ostream* out)
{
    *out << mw::serialization::UuidToString(id);
}
}  // namespace boost::uuids

namespace mw::serialization {
namespace {

namespace pt = boost::posix_time;
using Access = SnapshotTestAccess;
using Ids = std::set<ObjectIdType>;

ObjectIdType Id(unsigned n)
{
    ObjectIdType id{};
    id.data[0] = 0xa0;
    id.data[15] = static_cast<std::uint8_t>(n);
    return id;
}

const ClassIdType kClass = [] {
    ClassIdType id{};
    id.data[0] = 0xc1;
    return id;
}();

pt::ptime Time(int seconds)
{
    return pt::ptime(boost::gregorian::date(2024, 1, 1), pt::seconds(seconds));
}

using mw::test::ErrorOf;

/// Stores object `n` with one int32 field "value".
SnapshotObject& Store(Snapshot& snapshot, unsigned n, std::int32_t value)
{
    SnapshotObject& object = Access::AddObject(snapshot, kClass, Id(n), 1, Time(0), Time(0));
    Access::AddField(snapshot, object, "value", SnapshotField::FT_INT32, 4,
                     reinterpret_cast<const char*>(&value));
    return object;
}

std::int32_t ValueOf(const Snapshot& snapshot, unsigned n)
{
    const SnapshotField* field = snapshot.GetObject(Id(n)).GetField("value");
    std::int32_t value = 0;
    std::memcpy(&value, field->GetData(), 4);
    return value;
}

Ids Sorted(const ObjectIdSet& ids)
{
    return Ids(ids.begin(), ids.end());
}

Ids Stored(const Snapshot& snapshot)
{
    Ids ids;
    for (const auto& entry : snapshot.GetObjects()) {
        ids.insert(entry.first);
    }
    return ids;
}

TEST(SnapshotTest, OnlyLibraryVersionOneIsSupported)
{
    EXPECT_NO_THROW(Access::MakeRoot("", 1));
    for (const int version : {0, 2, -1}) {
        try {
            Access::MakeRoot("", version);
            FAIL() << version;
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), ExceptionCode::UnsupportedLibraryVersion);
        }
    }
    // A refused child does not end up in its parent's list.
    auto root = Access::MakeRoot();
    EXPECT_THROW(Access::Make("", root.get(), 2), Exception);
    EXPECT_TRUE(root->GetChildren().empty());
}

TEST(SnapshotTest, ObjectRecordChecksIdsAndTimes)
{
    const pt::ptime nadt(pt::not_a_date_time);
    const struct {
        ClassIdType classId;
        ObjectIdType objectId;
        pt::ptime creation;
        pt::ptime modification;
        const char* error;
    } cases[] = {
        {kClass, Id(1), Time(5), Time(5), nullptr},
        {kClass, Id(1), Time(5), Time(6), nullptr},
        {kClass, Id(1), Time(5), nadt, nullptr},
        {kClass, Id(1), nadt, nadt, nullptr},
        {kClass, Id(1), pt::ptime(pt::neg_infin), Time(0), nullptr},
        {kClass, Id(1), Time(5), Time(4), "mtime is before ctime"},
        // Not-a-date-time counts above every real time.
        {kClass, Id(1), nadt, Time(4), "mtime is before ctime"},
        {kClass, Id(1), Time(5), pt::ptime(pt::neg_infin), "mtime is before ctime"},
        {ClassIdType{}, Id(1), Time(5), Time(5), "class id cannot be null"},
        {kClass, ObjectIdType{}, Time(5), Time(5), "object id cannot be null"},
        {ClassIdType{}, ObjectIdType{}, Time(5), Time(4), "class id cannot be null"},
        {kClass, ObjectIdType{}, Time(5), Time(4), "object id cannot be null"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string error =
            ErrorOf([&] { SnapshotObject(c.classId, c.objectId, 3, c.creation, c.modification); });
        EXPECT_EQ(error, c.error ? c.error : "no exception") << "case " << i;
    }
    const SnapshotObject object(kClass, Id(1), 3, Time(5), Time(6));
    EXPECT_EQ(object.GetClassId(), kClass);
    EXPECT_EQ(object.GetObjectId(), Id(1));
    EXPECT_EQ(object.GetVersion(), 3);
    EXPECT_EQ(object.GetCreationTime(), Time(5));
    EXPECT_EQ(object.GetModificationTime(), Time(6));
}

TEST(SnapshotTest, ObjectsAndFieldsAreUniqueById)
{
    auto snapshot = Access::MakeRoot();
    SnapshotObject& object = Store(*snapshot, 1, 7);
    EXPECT_EQ(ErrorOf([&] { Store(*snapshot, 1, 8); }), "object already exists");
    EXPECT_EQ(ErrorOf([&] { Access::AddField(*snapshot, object, "value", SnapshotField::FT_NULL, 0, nullptr); }),
              "field already exists");
    EXPECT_EQ(ErrorOf([&] { Access::AddField(*snapshot, object, "", SnapshotField::FT_NULL, 0, nullptr); }),
              "field id cannot be empty");
    EXPECT_EQ(ValueOf(*snapshot, 1), 7);
    EXPECT_EQ(snapshot->GetObject(Id(1)).GetFields().size(), 1u);

    EXPECT_EQ(ErrorOf([&] { snapshot->GetObject(Id(2)); }), "invalid unordered_map<K, T> key");
    EXPECT_THROW(std::as_const(*snapshot).GetObject(Id(2)), std::out_of_range);
    snapshot->RemoveObject(Id(2));
    snapshot->RemoveObject(Id(1));
    EXPECT_TRUE(snapshot->IsEmpty());
}

TEST(SnapshotTest, FieldLookupRefusesFieldsThatBreakTheValidityRule)
{
    auto snapshot = Access::MakeRoot();
    SnapshotObject& object = Store(*snapshot, 1, 7);
    const char eight[8] = {};
    Access::AddField(*snapshot, object, "wide", SnapshotField::FT_UINT32, 8, eight);
    EXPECT_EQ(object.GetField("missing"), nullptr);
    ASSERT_NE(object.GetField("value"), nullptr);
    try {
        std::as_const(object).GetField("wide");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), ExceptionCode::InvalidFieldFormat);
    }
    EXPECT_THROW(object.GetField("wide"), Exception);
}

TEST(SnapshotTest, SetFieldCopiesTheBytesIntoTheSnapshot)
{
    auto snapshot = Access::MakeRoot();
    SnapshotObject& object = Store(*snapshot, 1, 7);
    SnapshotField& field = Access::AddField(*snapshot, object, "f", SnapshotField::FT_NULL, 0, nullptr);
    EXPECT_EQ(field.GetData(), nullptr);

    char bytes[4] = {'a', 'b', 'c', 'd'};
    Access::SetField(*snapshot, field, SnapshotField::FT_STRING, bytes, 0);
    EXPECT_EQ(field.GetData(), nullptr);
    EXPECT_EQ(field.GetType(), SnapshotField::FT_STRING);

    Access::SetField(*snapshot, field, SnapshotField::FT_UINT32, bytes, 4);
    ASSERT_NE(field.GetData(), nullptr);
    EXPECT_NE(field.GetData(), bytes);
    bytes[0] = 'z';
    EXPECT_EQ(std::string(field.GetData(), 4), "abcd");
    EXPECT_EQ(field.GetDataSize(), 4u);

    // A container keeps its element count and no data.
    Access::SetField(*snapshot, field, SnapshotField::FT_CONTAINER, nullptr, 3);
    EXPECT_EQ(field.GetData(), nullptr);
    EXPECT_EQ(field.GetDataSize(), 3u);

    EXPECT_EQ(ErrorOf([&] { Access::SetField(*snapshot, field, SnapshotField::FT_NULL, bytes, 1); }),
              "type != SnapshotField::FT_NULL");
}

TEST(SnapshotTest, SetFieldKeepsExactlyTheBytesOfEverySize)
{
    // Short values are kept in the field, longer ones in the snapshot; a field set again
    // with fewer bytes holds just those.
    const std::string text = "0123456789abcdefghij";
    auto snapshot = Access::MakeRoot();
    SnapshotObject& object = Store(*snapshot, 1, 7);
    SnapshotField& field = Access::AddField(*snapshot, object, "f", SnapshotField::FT_NULL, 0, nullptr);
    for (const bool shrinking : {false, true}) {
        for (std::size_t i = 1; i <= text.size(); ++i) {
            const std::size_t size = shrinking ? text.size() + 1 - i : i;
            SCOPED_TRACE(testing::Message() << size << " bytes");
            std::string bytes = text.substr(0, size);
            Access::SetField(*snapshot, field, SnapshotField::FT_BINARY, bytes.data(), size);
            bytes.assign(size, '#');
            EXPECT_EQ(field.GetString(), text.substr(0, size));
            EXPECT_EQ(field.GetDataSize(), size);
        }
    }
}

TEST(SnapshotTest, FieldBytesStayValidWhileTheSnapshotGrows)
{
    auto snapshot = Access::MakeRoot();
    SnapshotObject& object = Access::AddObject(*snapshot, kClass, Id(1), 1, Time(0), Time(0));
    std::vector<const SnapshotField*> fields;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        // Sizes from 1 to 300 bytes, so runs cross block boundaries of the storage.
        const std::string text(std::size_t(1 + i * 37 % 300), char('a' + i % 26));
        fields.push_back(&Access::AddField(*snapshot, object, "f" + std::to_string(i), SnapshotField::FT_STRING,
                                           text.size(), text.data()));
        expected.push_back(text);
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        ASSERT_EQ(object.GetField("f" + std::to_string(i))->GetString(), expected[i]) << i;
    }
}

TEST(SnapshotTest, ObjectEqualityComparesEveryPart)
{
    auto a = Access::MakeRoot();
    auto b = Access::MakeRoot();
    SnapshotObject& x = Store(*a, 1, 7);
    Access::AddField(*a, x, "name", SnapshotField::FT_STRING, 3, "abc");
    // Same fields added in the other order, bytes in another snapshot's storage.
    SnapshotObject& y = Access::AddObject(*b, kClass, Id(1), 1, Time(0), Time(0));
    Access::AddField(*b, y, "name", SnapshotField::FT_STRING, 3, "abc");
    const std::int32_t seven = 7;
    Access::AddField(*b, y, "value", SnapshotField::FT_INT32, 4, reinterpret_cast<const char*>(&seven));
    EXPECT_TRUE(x == y);

    b->SetModificationTime(Id(1), Time(1));
    EXPECT_FALSE(x == y);
    b->SetModificationTime(Id(1), Time(0));
    Access::SetField(*b, *y.GetField("name"), SnapshotField::FT_STRING, "abd", 3);
    EXPECT_FALSE(x == y);
    Access::SetField(*b, *y.GetField("name"), SnapshotField::FT_STRING, "abc", 3);
    EXPECT_TRUE(x == y);
    Access::AddField(*b, y, "extra", SnapshotField::FT_NULL, 0, nullptr);
    EXPECT_FALSE(x == y);

    EXPECT_FALSE(SnapshotObject(kClass, Id(1), 1, Time(0), Time(0)) ==
                 SnapshotObject(kClass, Id(1), 2, Time(0), Time(0)));
    EXPECT_FALSE(SnapshotObject(kClass, Id(1), 1, Time(0), Time(0)) ==
                 SnapshotObject(kClass, Id(2), 1, Time(0), Time(0)));
    EXPECT_EQ(ErrorOf([&] { a->SetModificationTime(Id(9), Time(0)); }), "it != m_objects.end()");
}

TEST(SnapshotTest, TreeLinksAndDestruction)
{
    auto root = Access::MakeRoot("initial");
    Snapshot& a = Access::MakeChild(*root, "a");
    Snapshot& b = Access::MakeChild(*root, "b");
    Snapshot& a1 = Access::MakeChild(a, "a1");
    EXPECT_EQ(root->GetChildren(), (std::vector<Snapshot*>{&a, &b}));
    EXPECT_EQ(a1.GetParent(), &a);
    EXPECT_EQ(&a1.GetRoot(), root.get());
    EXPECT_EQ(&root->GetRoot(), root.get());
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(a1.GetMessage(), "a1");

    EXPECT_EQ(ErrorOf([&] { root->AddChild(a); }),
              "std::find(m_children.begin(), m_children.end(), &child) == m_children.end()");

    // Moving a child to another parent takes it out of the old list.
    b.AddChild(a1);
    EXPECT_TRUE(a.GetChildren().empty());
    EXPECT_EQ(b.GetChildren(), (std::vector<Snapshot*>{&a1}));

    root->RemoveChild(b);
    EXPECT_EQ(b.GetParent(), nullptr);
    EXPECT_EQ(root->GetChildren(), (std::vector<Snapshot*>{&a}));
    std::unique_ptr<Snapshot> detached(&b);

    delete &a;  // a child leaves its parent's list when destroyed
    EXPECT_TRUE(root->GetChildren().empty());
}

TEST(SnapshotTest, DestroyingALongChainDoesNotRecurse)
{
    auto root = Access::MakeRoot();
    Snapshot* tip = root.get();
    for (int i = 0; i < 200000; ++i) {
        tip = &Access::MakeChild(*tip);
    }
    root.reset();
    SUCCEED();
}

TEST(SnapshotTest, CopyIsAParentlessSnapshotWithItsOwnBytes)
{
    auto root = Access::MakeRoot("full");
    Snapshot& step = Access::MakeChild(*root, "edit");
    Store(step, 1, 10);
    Store(step, 2, 20);
    Store(step, 3, 30);
    step.MarkCreated(Id(1), false);
    step.MarkChanged(Id(2), false);
    step.MarkDestroyed(Id(4), false);

    const Snapshot copy(step);
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_TRUE(copy.GetChildren().empty());
    EXPECT_EQ(copy.GetMessage(), "edit");
    EXPECT_EQ(copy.GetLibraryVersion(), 1);
    EXPECT_EQ(Stored(copy), (Ids{Id(1), Id(2), Id(3)}));
    for (const unsigned n : {1u, 2u, 3u}) {
        EXPECT_TRUE(copy.GetObject(Id(n)) == step.GetObject(Id(n)));
        EXPECT_NE(copy.GetObject(Id(n)).GetField("value")->GetData(),
                  step.GetObject(Id(n)).GetField("value")->GetData());
    }
    EXPECT_EQ(Sorted(copy.GetCreated()), Ids{Id(1)});
    EXPECT_EQ(Sorted(copy.GetChanged()), Ids{Id(2)});
    EXPECT_EQ(Sorted(copy.GetDestroyed()), Ids{Id(4)});
    // The original's parent is untouched by the copy.
    EXPECT_TRUE(root->IsEmpty());
}

TEST(SnapshotTest, MarksKeepEachIdInOneSet)
{
    auto parent = Access::MakeRoot();
    Snapshot& child = Access::MakeChild(*parent);
    Store(child, 1, 1);
    Store(child, 2, 2);
    Store(child, 3, 3);
    Store(*parent, 1, 0);  // earlier states of 1 and 2
    Store(*parent, 2, 0);

    EXPECT_EQ(ErrorOf([&] { child.MarkCreated(Id(9), false); }), "m_objects.find(id) != m_objects.end()");
    EXPECT_EQ(ErrorOf([&] { child.MarkChanged(Id(9), false); }), "m_objects.find(id) != m_objects.end()");

    // Created in the step: the parent, reached back from the child, destroys it.
    parent->MarkChanged(Id(2), false);
    child.MarkCreated(Id(2), true);
    EXPECT_EQ(Sorted(child.GetCreated()), Ids{Id(2)});
    EXPECT_EQ(Sorted(parent->GetDestroyed()), Ids{Id(2)});
    EXPECT_TRUE(parent->GetChanged().empty());

    // An object created in the step stays created.
    child.MarkChanged(Id(2), true);
    EXPECT_EQ(Sorted(child.GetCreated()), Ids{Id(2)});
    EXPECT_TRUE(child.GetChanged().empty());

    // Changed propagates only to a parent that stores the object.
    child.MarkChanged(Id(3), true);
    EXPECT_TRUE(parent->GetChanged().empty());
    child.MarkChanged(Id(1), true);
    EXPECT_EQ(Sorted(child.GetChanged()), (Ids{Id(1), Id(3)}));
    EXPECT_EQ(Sorted(parent->GetChanged()), Ids{Id(1)});

    // Destroyed: the parent, which stores it, re-creates it; the record stays stored.
    child.MarkDestroyed(Id(1), true);
    EXPECT_EQ(Sorted(child.GetChanged()), Ids{Id(3)});
    EXPECT_EQ(Sorted(child.GetDestroyed()), Ids{Id(1)});
    EXPECT_EQ(Sorted(parent->GetCreated()), Ids{Id(1)});
    EXPECT_TRUE(parent->GetChanged().empty());
    EXPECT_EQ(Stored(child), (Ids{Id(1), Id(2), Id(3)}));

    child.MarkChanged(Id(1), false);
    EXPECT_TRUE(child.GetDestroyed().empty());
    EXPECT_EQ(Sorted(child.GetChanged()), (Ids{Id(1), Id(3)}));

    // A parent that marked the object destroyed cannot take a change of it.
    parent->MarkDestroyed(Id(1), false);
    EXPECT_EQ(ErrorOf([&] { child.MarkChanged(Id(1), true); }),
              "m_parent->m_destroyed.find(id) == m_parent->m_destroyed.end()");

    // Destroying an id that is not stored anywhere only marks it.
    child.MarkDestroyed(Id(7), true);
    EXPECT_EQ(Sorted(child.GetDestroyed()), Ids{Id(7)});
    EXPECT_TRUE(parent->GetCreated().empty());
}

TEST(SnapshotTest, PurgeDropsDestroyedAndOptionallyUnmarkedObjects)
{
    for (const bool changesOnly : {false, true}) {
        auto snapshot = Access::MakeRoot();
        for (unsigned n = 1; n <= 4; ++n) {
            Store(*snapshot, n, int(n));
        }
        snapshot->MarkCreated(Id(1), false);
        snapshot->MarkChanged(Id(2), false);
        snapshot->MarkDestroyed(Id(3), false);
        snapshot->PurgeObjects(changesOnly);
        EXPECT_EQ(Stored(*snapshot), changesOnly ? (Ids{Id(1), Id(2)}) : (Ids{Id(1), Id(2), Id(4)}));
        EXPECT_EQ(Sorted(snapshot->GetDestroyed()), Ids{Id(3)});
    }
}

TEST(SnapshotTest, CopyObjectOverwritesSharedFieldsAndKeepsOthers)
{
    auto source = Access::MakeRoot();
    SnapshotObject& from = Store(*source, 1, 5);
    Access::AddField(*source, from, "name", SnapshotField::FT_STRING, 3, "new");
    source->SetModificationTime(Id(1), Time(9));

    auto target = Access::MakeRoot();
    SnapshotObject& to = Store(*target, 1, 4);
    Access::AddField(*target, to, "old", SnapshotField::FT_STRING, 3, "old");

    target->CopyObject(*source, Id(1));
    const SnapshotObject& copied = target->GetObject(Id(1));
    EXPECT_EQ(ValueOf(*target, 1), 5);
    EXPECT_EQ(copied.GetField("name")->GetString(), "new");
    EXPECT_EQ(copied.GetField("old")->GetString(), "old");
    EXPECT_EQ(copied.GetModificationTime(), Time(9));
    EXPECT_NE(copied.GetField("name")->GetData(), from.GetField("name")->GetData());

    // A new record copies everything.
    auto empty = Access::MakeRoot();
    empty->CopyObject(*source, Id(1));
    EXPECT_TRUE(empty->GetObject(Id(1)) == source->GetObject(Id(1)));

    EXPECT_EQ(ErrorOf([&] { target->CopyObject(*source, Id(2)); }), "invalid unordered_map<K, T> key");
}

TEST(SnapshotTest, CopyObjectRefusesARecordOfAnotherIdentity)
{
    ClassIdType otherClass = kClass;
    otherClass.data[1] = 1;
    const struct {
        ClassIdType classId;
        VersionType version;
        pt::ptime creation;
        const char* error;
    } cases[] = {
        {otherClass, 1, Time(0), "o.GetClassId() == otherObject.GetClassId()"},
        {kClass, 2, Time(0), "o.GetVersion() == otherObject.GetVersion()"},
        {kClass, 1, Time(-1), "o.GetCreationTime() == otherObject.GetCreationTime()"},
        {otherClass, 2, Time(-1), "o.GetClassId() == otherObject.GetClassId()"},
    };
    auto source = Access::MakeRoot();
    Store(*source, 1, 5);
    for (const auto& c : cases) {
        auto target = Access::MakeRoot();
        Access::AddObject(*target, c.classId, Id(1), c.version, c.creation, Time(0));
        EXPECT_EQ(ErrorOf([&] { target->CopyObject(*source, Id(1)); }), c.error);
    }
}

TEST(SnapshotTest, CopyObjectsCancelsAnObjectCreatedAndDestroyedAgain)
{
    auto parent = Access::MakeRoot();
    Snapshot& step = Access::MakeChild(*parent);
    Store(step, 1, 1);
    step.MarkCreated(Id(1), true);
    ASSERT_EQ(Sorted(parent->GetDestroyed()), Ids{Id(1)});

    auto other = Access::MakeRoot();
    other->MarkDestroyed(Id(1), false);
    step.CopyObjects(*other);
    EXPECT_TRUE(step.IsEmpty());
    EXPECT_TRUE(parent->IsEmpty());

    // With a grandparent that created the object the marks are inconsistent.
    auto grandparent = Access::MakeRoot();
    Snapshot& middle = Access::MakeChild(*grandparent);
    Snapshot& tip = Access::MakeChild(middle);
    Store(*grandparent, 1, 0);
    grandparent->MarkCreated(Id(1), false);
    Store(tip, 1, 1);
    tip.MarkCreated(Id(1), true);
    EXPECT_EQ(ErrorOf([&] { tip.CopyObjects(*other); }),
              "!m_parent->m_parent || !m_parent->m_parent->m_created.count(id)");
}

TEST(SnapshotTest, CopyObjectsTakesOverMarks)
{
    // Into a root: a destroyed id that the root created vanishes, others are marked.
    auto root = Access::MakeRoot();
    Store(*root, 1, 1);
    root->MarkCreated(Id(1), false);
    auto other = Access::MakeRoot();
    Store(*other, 2, 2);
    Store(*other, 3, 3);
    other->MarkCreated(Id(2), false);
    other->MarkChanged(Id(3), false);
    other->MarkDestroyed(Id(1), false);
    other->MarkDestroyed(Id(4), false);
    root->CopyObjects(*other);
    EXPECT_EQ(Stored(*root), (Ids{Id(2), Id(3)}));
    EXPECT_EQ(Sorted(root->GetCreated()), Ids{Id(2)});
    EXPECT_EQ(Sorted(root->GetChanged()), Ids{Id(3)});
    EXPECT_EQ(Sorted(root->GetDestroyed()), Ids{Id(4)});
    EXPECT_EQ(ValueOf(*root, 3), 3);

    // Into a child: the reverse marks reach the parent.
    auto parent = Access::MakeRoot();
    Snapshot& child = Access::MakeChild(*parent);
    Store(*parent, 1, 0);
    Store(*parent, 3, 0);
    child.CopyObjects(*other);
    EXPECT_EQ(Sorted(parent->GetDestroyed()), Ids{Id(2)});
    EXPECT_EQ(Sorted(parent->GetChanged()), Ids{Id(3)});
    EXPECT_EQ(Sorted(parent->GetCreated()), Ids{Id(1)});
    EXPECT_EQ(Sorted(child.GetDestroyed()), (Ids{Id(1), Id(4)}));
}

TEST(SnapshotTest, MergeChildFoldsTheStepAndKeepsTheParentsStates)
{
    // P -> S -> C. Object x: created in S, changed in C; y: created in C; w: changed in
    // P, S and C; v: changed in S and C only; z: changed in S, destroyed in C. The value
    // field holds 1, 2, 3 for the state stored in P, S, C.
    auto p = Access::MakeRoot();
    Snapshot& s = Access::MakeChild(*p, "s");
    Snapshot& c = Access::MakeChild(s, "c");
    Snapshot& c1 = Access::MakeChild(c, "c1");
    Snapshot& c2 = Access::MakeChild(c, "c2");
    enum : unsigned { x = 1, y, w, v, z };

    p->MarkDestroyed(Id(x), false);
    Store(*p, w, 1);
    p->MarkChanged(Id(w), false);

    Store(s, x, 2);
    s.MarkCreated(Id(x), false);
    for (const unsigned n : {w, v, z}) {
        Store(s, n, 2);
        s.MarkChanged(Id(n), false);
    }

    for (const unsigned n : {x, w, v}) {
        Store(c, n, 3);
        c.MarkChanged(Id(n), false);
    }
    Store(c, y, 3);
    c.MarkCreated(Id(y), false);
    c.MarkDestroyed(Id(z), false);

    EXPECT_EQ(ErrorOf([&] { p->MergeChild(c); }), "this == child.GetParent()");
    s.MergeChild(c);

    EXPECT_EQ(Sorted(s.GetCreated()), (Ids{Id(x), Id(y)}));
    EXPECT_EQ(Sorted(s.GetChanged()), (Ids{Id(w), Id(v)}));
    EXPECT_EQ(Sorted(s.GetDestroyed()), Ids{Id(z)});
    EXPECT_EQ(Stored(s), (Ids{Id(x), Id(y), Id(w), Id(v)}));
    for (const unsigned n : {x, y, w, v}) {
        EXPECT_EQ(ValueOf(s, n), 3) << n;
    }

    EXPECT_EQ(Sorted(p->GetCreated()), Ids{Id(z)});
    EXPECT_EQ(Sorted(p->GetChanged()), (Ids{Id(w), Id(v)}));
    EXPECT_EQ(Sorted(p->GetDestroyed()), (Ids{Id(x), Id(y)}));
    EXPECT_EQ(Stored(*p), (Ids{Id(w), Id(v), Id(z)}));
    EXPECT_EQ(ValueOf(*p, w), 1);  // P's own state is not overwritten
    EXPECT_EQ(ValueOf(*p, v), 2);
    EXPECT_EQ(ValueOf(*p, z), 2);

    EXPECT_EQ(s.GetChildren(), (std::vector<Snapshot*>{&c1, &c2}));
    EXPECT_EQ(c1.GetParent(), &s);
    EXPECT_EQ(c2.GetParent(), &s);
    EXPECT_EQ(p->GetChildren(), (std::vector<Snapshot*>{&s}));
}

TEST(SnapshotTest, MergeChildIntoAnEmptyStepTakesTheChildsRecords)
{
    // P -> S -> C with S holding nothing (a transaction's step before its first commit):
    // S ends with C's records and marks, and P is marked as by a copy.
    auto p = Access::MakeRoot();
    Snapshot& s = Access::MakeChild(*p, "s");
    Snapshot& c = Access::MakeChild(s, "c");
    enum : unsigned { x = 1, w, z };
    Store(*p, w, 1);
    Store(*p, z, 1);
    Store(c, x, 3);
    c.MarkCreated(Id(x), true);
    Store(c, w, 3);
    c.MarkChanged(Id(w), true);
    c.MarkDestroyed(Id(z), true);

    s.MergeChild(c);

    EXPECT_TRUE(s.GetChildren().empty());
    EXPECT_EQ(Sorted(s.GetCreated()), Ids{Id(x)});
    EXPECT_EQ(Sorted(s.GetChanged()), Ids{Id(w)});
    EXPECT_EQ(Sorted(s.GetDestroyed()), Ids{Id(z)});
    EXPECT_EQ(Stored(s), (Ids{Id(x), Id(w)}));
    EXPECT_EQ(ValueOf(s, x), 3);
    EXPECT_EQ(ValueOf(s, w), 3);
    EXPECT_EQ(Sorted(p->GetDestroyed()), Ids{Id(x)});
    EXPECT_EQ(Sorted(p->GetChanged()), Ids{Id(w)});
    EXPECT_EQ(Sorted(p->GetCreated()), Ids{Id(z)});
    EXPECT_EQ(ValueOf(*p, w), 1);

    // The bytes came along: new fields in S do not disturb them.
    for (unsigned n = 10; n < 200; ++n) {
        Store(s, n, static_cast<std::int32_t>(n));
    }
    EXPECT_EQ(ValueOf(s, x), 3);
    EXPECT_EQ(ValueOf(s, 150), 150);
}

TEST(SnapshotTest, FieldsKeepTheirAddressesAndAreFoundAmongMany)
{
    // A reader holds on to an open container while its elements are added.
    auto snapshot = Access::MakeRoot();
    SnapshotObject& object = Access::AddObject(*snapshot, kClass, Id(1), 1, Time(0), Time(0));
    const SnapshotField& first = Access::AddField(*snapshot, object, "list", SnapshotField::FT_CONTAINER, 0, nullptr);
    for (std::int32_t i = 0; i < 300; ++i) {
        Access::AddField(*snapshot, object, MakeSubfieldId("list", std::size_t(i)), SnapshotField::FT_INT32, 4,
                         reinterpret_cast<const char*>(&i));
    }
    EXPECT_EQ(object.GetField("list"), &first);
    EXPECT_EQ(object.GetFields().size(), 301u);
    EXPECT_EQ(object.GetField("list[300]"), nullptr);
    EXPECT_EQ(ErrorOf([&] { Access::AddField(*snapshot, object, "list[7]", SnapshotField::FT_NULL, 0, nullptr); }),
              "field already exists");
    std::set<std::string> seen;
    for (const auto& [id, field] : object.GetFields()) {
        EXPECT_EQ(object.GetField(id), &field);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 301u);
    for (const std::int32_t i : {0, 8, 9, 299}) {
        EXPECT_EQ(ReadValue<std::int32_t>(*object.GetField(MakeSubfieldId("list", std::size_t(i)))), i);
    }
    const SnapshotObject copy = object;
    EXPECT_TRUE(copy == object);
}

TEST(SnapshotTest, FieldsBeyondTheReservedRoomKeepOrderAddressesAndLookups)
{
    // Reserved room holds the first fields; more go to further blocks, and shrinking puts
    // them all into one. Counts around the scan limit (8) and the index entry widths. The
    // last `appended` fields are added as new ones, without a search, as a reader adds the
    // elements of a container: they are found, and counted as existing, all the same.
    const struct {
        std::size_t reserved;
        std::size_t added;
        std::size_t appended = 0;
    } cases[] = {{0, 5},         {4, 4},         {4, 9},          {9, 9},         {12, 30},
                 {20, 3},        {300, 300},     {0, 70000},      {0, 5, 3},      {4, 9, 5},
                 {9, 9, 9},      {12, 30, 25},   {300, 300, 200}, {0, 300, 299},  {0, 70000, 69990}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reserved << " reserved, " << c.added << " added, " << c.appended
                                        << " appended");
        auto snapshot = Access::MakeRoot();
        SnapshotObject& object = Access::AddObject(*snapshot, kClass, Id(1), 1, Time(0), Time(0));
        Access::ReserveFields(object, c.reserved);
        std::vector<const SnapshotField*> added;
        for (std::size_t i = 0; i < c.added; ++i) {
            const auto value = static_cast<std::int32_t>(i);
            const auto add = i + c.appended < c.added ? &Access::AddField : &Access::AddNewField;
            added.push_back(&add(*snapshot, object, MakeSubfieldId("room", i), SnapshotField::FT_INT32, 4,
                                 reinterpret_cast<const char*>(&value)));
        }
        const auto expectFields = [&](const SnapshotObject& record, bool sameAddresses) {
            ASSERT_EQ(record.GetFields().size(), c.added);
            std::size_t i = 0;
            for (const auto& [id, field] : record.GetFields()) {
                ASSERT_EQ(id, MakeSubfieldId("room", i));
                ASSERT_EQ(ReadValue<std::int32_t>(field), static_cast<std::int32_t>(i));
                ASSERT_EQ(record.GetField(id), &field);
                if (sameAddresses) {
                    ASSERT_EQ(&field, added[i]);
                }
                ++i;
            }
            ASSERT_EQ(i, c.added);
            EXPECT_EQ(record.GetField(MakeSubfieldId("room", c.added)), nullptr);
        };
        expectFields(object, true);
        // Out of order, so that no lookup finds its field next to the one before.
        for (std::size_t i = c.added; i-- > 0;) {
            ASSERT_EQ(object.GetField(MakeSubfieldId("room", i)), added[i]) << i;
        }
        EXPECT_EQ(ErrorOf([&] {
                      Access::AddField(*snapshot, object, MakeSubfieldId("room", c.added - 1), SnapshotField::FT_NULL,
                                       0, nullptr);
                  }),
                  "field already exists");

        const SnapshotObject shared = object;
        Access::ShrinkFields(object);
        expectFields(object, false);
        expectFields(shared, true);
        EXPECT_TRUE(shared == object);
        // The shrunk record takes one more field like any other.
        Access::AddField(*snapshot, object, "after", SnapshotField::FT_NULL, 0, nullptr);
        EXPECT_NE(object.GetField("after"), nullptr);
        EXPECT_EQ(shared.GetField("after"), nullptr);
        EXPECT_EQ(object.GetFields().size(), c.added + 1);
    }
}

TEST(SnapshotTest, LookupsInAnyOrderFindWhatAFullSearchFinds)
{
    // Lookups that follow the stored order are the common case; every other order, ids
    // asked for again, ids that are missing and switches between records must find the
    // same fields. Sizes below and above the scan limit (8), and fields beyond the room.
    const struct {
        std::size_t reserved;
        std::size_t added;
    } sizes[] = {{0, 1}, {0, 3}, {8, 8}, {4, 12}, {40, 40}, {0, 300}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.reserved << " reserved, " << size.added << " added");
        auto snapshot = Access::MakeRoot();
        SnapshotObject& a = Access::AddObject(*snapshot, kClass, Id(1), 1, Time(0), Time(0));
        SnapshotObject& b = Access::AddObject(*snapshot, kClass, Id(2), 1, Time(0), Time(0));
        Access::ReserveFields(a, size.reserved);
        Access::ReserveFields(b, size.reserved);
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < size.added; ++i) {
            // Ids of many lengths, as the comparison of texts takes several ways by length.
            ids.push_back(i % 3 == 0   ? MakeSubfieldId("order", i)
                          : i % 3 == 1 ? "field" + std::to_string(i)
                                       : std::string(i % 24, 'k') + std::to_string(i));
            const auto value = static_cast<std::int32_t>(i);
            Access::AddField(*snapshot, a, ids.back(), SnapshotField::FT_INT32, 4,
                             reinterpret_cast<const char*>(&value));
            // b holds other ids, so that a lookup there must not settle for a's fields.
            Access::AddField(*snapshot, b, ids.back() + "b", SnapshotField::FT_NULL, 0, nullptr);
        }
        // c holds a's ids in reverse order, with values that tell the records apart.
        SnapshotObject& c = Access::AddObject(*snapshot, kClass, Id(3), 1, Time(0), Time(0));
        for (std::size_t i = size.added; i-- > 0;) {
            const auto value = static_cast<std::int32_t>(1000 + i);
            Access::AddField(*snapshot, c, ids[i], SnapshotField::FT_INT32, 4, reinterpret_cast<const char*>(&value));
        }
        const auto expectValue = [&](const SnapshotObject& record, std::size_t i, std::int32_t offset) {
            const SnapshotField* field = record.GetField(ids[i]);
            ASSERT_NE(field, nullptr) << ids[i];
            EXPECT_EQ(field->GetId(), ids[i]);
            EXPECT_EQ(ReadValue<std::int32_t>(*field), static_cast<std::int32_t>(i) + offset);
        };

        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < size.added; ++i) {
            order.push_back(i);
        }
        std::vector<std::vector<std::size_t>> orders{order, {order.rbegin(), order.rend()}};
        std::vector<std::size_t> strided;
        for (std::size_t start = 0; start < 5; ++start) {
            for (std::size_t i = start; i < size.added; i += 5) {
                strided.push_back(i);
            }
        }
        orders.push_back(strided);
        for (const auto& lookups : orders) {
            for (const std::size_t i : lookups) {
                expectValue(a, i, 0);
                expectValue(a, i, 0);
                // Ids the record does not hold, between those it does.
                EXPECT_EQ(a.GetField(ids[i] + "b"), nullptr);
                EXPECT_EQ(a.GetField(MakeSubfieldId(ids[i], 0)), nullptr);
                expectValue(c, i, 1000);
                EXPECT_EQ(b.GetField(ids[i]), nullptr);
                EXPECT_NE(b.GetField(ids[i] + "b"), nullptr);
            }
        }
        EXPECT_EQ(a.GetField("missing"), nullptr);
        EXPECT_TRUE(a == a);
        EXPECT_FALSE(a == c);

        // A record freed after a lookup, and another made in its place: nothing stale is found.
        SnapshotObject& d = Access::AddObject(*snapshot, kClass, Id(4), 1, Time(0), Time(0));
        Access::AddField(*snapshot, d, ids[0], SnapshotField::FT_NULL, 0, nullptr);
        Access::AddField(*snapshot, d, "only", SnapshotField::FT_NULL, 0, nullptr);
        EXPECT_NE(d.GetField("only"), nullptr);
        Access::ShrinkFields(a);
        expectValue(a, size.added - 1, 0);
        Access::ShrinkFields(c);
        for (const std::size_t i : order) {
            expectValue(c, i, 1000);
            expectValue(a, i, 0);
        }
        EXPECT_EQ(d.GetField(ids.back()), size.added == 1 ? d.GetField(ids[0]) : nullptr);
    }
}

TEST(SnapshotTest, LookupsTellApartIdsThatDifferInOneCharacter)
{
    // Every length up to past two words, every position of the one differing character.
    for (std::size_t length = 1; length <= 20; ++length) {
        auto snapshot = Access::MakeRoot();
        SnapshotObject& object = Access::AddObject(*snapshot, kClass, Id(1), 1, Time(0), Time(0));
        const std::string stored(length, 'm');
        const SnapshotField& field = Access::AddField(*snapshot, object, stored, SnapshotField::FT_NULL, 0, nullptr);
        for (std::size_t position = 0; position < length; ++position) {
            std::string other = stored;
            other[position] = 'n';
            EXPECT_EQ(object.GetField(other), nullptr) << other;
            EXPECT_EQ(object.GetField(stored), &field) << stored;
            EXPECT_EQ(object.GetField(other), nullptr) << other;
        }
        EXPECT_EQ(object.GetField(stored + "m"), nullptr);
        EXPECT_EQ(object.GetField(stored.substr(1)), nullptr);
    }
}

TEST(SnapshotTest, SharedRecordsPartOnTheFirstChange)
{
    // A step shares its record with the full snapshot; a change on either side leaves the
    // other as it was.
    auto full = Access::MakeRoot("full");
    auto root = Access::MakeRoot();
    Snapshot& step = Access::MakeChild(*root, "step");
    Store(*full, 1, 1);
    step.ShareObject(*full, Id(1));
    EXPECT_TRUE(step.GetObject(Id(1)) == full->GetObject(Id(1)));

    const std::int32_t two = 2;
    Access::SetField(*full, *full->GetObject(Id(1)).GetField("value"), SnapshotField::FT_INT32,
                     reinterpret_cast<const char*>(&two), 4);
    EXPECT_EQ(ValueOf(*full, 1), 2);
    EXPECT_EQ(ValueOf(step, 1), 1);

    Access::AddField(step, step.GetObject(Id(1)), "extra", SnapshotField::FT_NULL, 0, nullptr);
    EXPECT_EQ(step.GetObject(Id(1)).GetFields().size(), 2u);
    EXPECT_EQ(full->GetObject(Id(1)).GetFields().size(), 1u);

    // A second share of a stored id overwrites like CopyObject.
    step.ShareObject(*full, Id(1));
    EXPECT_EQ(ValueOf(step, 1), 2);
    EXPECT_EQ(step.GetObject(Id(1)).GetFields().size(), 2u);
}

/// Adds a string field to a stored record; texts longer than a field holds inline go to
/// the snapshot's bytes.
void AddText(Snapshot& snapshot, unsigned n, const std::string& id, const std::string& text)
{
    Access::AddField(snapshot, snapshot.GetObject(Id(n)), id, SnapshotField::FT_STRING, text.size(), text.data());
}

std::vector<std::pair<std::string, std::string>> TextsOf(const Snapshot& snapshot, unsigned n)
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [id, field] : snapshot.GetObject(Id(n)).GetFields()) {
        if (field.GetType() == SnapshotField::FT_STRING) {
            texts.emplace_back(id, std::string(field.GetString()));
        }
    }
    return texts;
}

TEST(SnapshotTest, MergeChildOfACommitsStepLeavesWhatACopyLeaves)
{
    // P -> S -> C, where C shares its records with a full snapshot (a commit's step) and S
    // holds the states before. Each record of S ends as a copy of C's over it: with the
    // same fields exactly C's, otherwise S's fields in S's order with C's values and S's
    // others kept. C's own records (bytes in C) are read after C is gone.
    auto full = Access::MakeRoot("full");
    auto p = Access::MakeRoot();
    Snapshot& s = Access::MakeChild(*p, "s");
    Snapshot& c = Access::MakeChild(s, "c");
    enum : unsigned { same = 1, fewer, created };
    for (const unsigned n : {same, fewer}) {
        Store(*full, n, 3);
        AddText(*full, n, "text", "the state committed last");
        Store(s, n, 2);
        AddText(s, n, "text", "the state before the step");
        s.MarkChanged(Id(n), false);
    }
    AddText(s, fewer, "note", "a field the new state does not have");
    for (const unsigned n : {same, fewer}) {
        c.ShareObject(*full, Id(n));
        c.MarkChanged(Id(n), true);
    }

    s.MergeChild(c);

    EXPECT_TRUE(s.GetObject(Id(same)) == full->GetObject(Id(same)));
    EXPECT_EQ(ValueOf(s, fewer), 3);
    EXPECT_EQ(TextsOf(s, fewer), (std::vector<std::pair<std::string, std::string>>{
                                     {"text", "the state committed last"},
                                     {"note", "a field the new state does not have"}}));
    EXPECT_EQ(Sorted(s.GetChanged()), (Ids{Id(same), Id(fewer)}));

    Snapshot& d = Access::MakeChild(s, "d");
    Store(d, created, 4);
    AddText(d, created, "text", "bytes that belong to the child");
    d.MarkCreated(Id(created), true);
    d.ShareObject(*full, Id(same));
    d.MarkChanged(Id(same), true);
    s.MergeChild(d);
    EXPECT_EQ(TextsOf(s, created), (std::vector<std::pair<std::string, std::string>>{
                                       {"text", "bytes that belong to the child"}}));
    EXPECT_EQ(ValueOf(s, created), 4);
    EXPECT_TRUE(s.GetObject(Id(same)) == full->GetObject(Id(same)));
}

TEST(SnapshotTest, MergeChildOfARootPurgesOnlyItself)
{
    auto root = Access::MakeRoot();
    Snapshot& child = Access::MakeChild(*root);
    Store(*root, 1, 1);
    Store(*root, 2, 1);
    Store(child, 2, 2);
    child.MarkChanged(Id(2), false);
    root->MergeChild(child);
    EXPECT_EQ(Stored(*root), Ids{Id(2)});  // 1 carried no mark
    EXPECT_EQ(ValueOf(*root, 2), 2);
    EXPECT_EQ(Sorted(root->GetChanged()), Ids{Id(2)});
    EXPECT_TRUE(root->GetChildren().empty());
}

TEST(SnapshotTest, MergeChildOfARootWithoutRecordsTakesTheStepsRecords)
{
    // The first step of a history: the root holds only the destroyed marks the step
    // propagated to it, and one more of its own.
    auto root = Access::MakeRoot();
    Snapshot& child = Access::MakeChild(*root);
    Snapshot& grandchild = Access::MakeChild(child);
    for (const unsigned n : {1u, 2u}) {
        Store(child, n, std::int32_t(10 * n));
        child.MarkCreated(Id(n), true);
    }
    Store(child, 4, 40);  // without a mark
    root->MarkDestroyed(Id(3), false);
    ASSERT_EQ(Sorted(root->GetDestroyed()), (Ids{Id(1), Id(2), Id(3)}));

    root->MergeChild(child);

    // Read after the child is gone: the records must not point into its bytes.
    EXPECT_EQ(Stored(*root), (Ids{Id(1), Id(2)}));
    EXPECT_EQ(ValueOf(*root, 1), 10);
    EXPECT_EQ(ValueOf(*root, 2), 20);
    EXPECT_EQ(Sorted(root->GetCreated()), (Ids{Id(1), Id(2)}));
    EXPECT_TRUE(root->GetChanged().empty());
    EXPECT_EQ(Sorted(root->GetDestroyed()), Ids{Id(3)});
    EXPECT_EQ(root->GetChildren(), std::vector<Snapshot*>{&grandchild});
    EXPECT_EQ(grandchild.GetParent(), root.get());

    // Records added later go to the root's own bytes and leave the taken ones intact.
    Store(*root, 5, 50);
    EXPECT_EQ(ValueOf(*root, 5), 50);
    EXPECT_EQ(ValueOf(*root, 1), 10);
}

class SnapshotPathTest : public testing::Test {
protected:
    // root has the children a and b; a has the children a1 and a2.
    SnapshotPathTest()
        : root(Access::MakeRoot()),
          a(Access::MakeChild(*root)),
          b(Access::MakeChild(*root)),
          a1(Access::MakeChild(a)),
          a2(Access::MakeChild(a))
    {
    }

    using Path = std::vector<const Snapshot*>;

    std::unique_ptr<Snapshot> root;
    Snapshot& a;
    Snapshot& b;
    Snapshot& a1;
    Snapshot& a2;
};

TEST_F(SnapshotPathTest, AncestorPathsGoEitherWay)
{
    EXPECT_EQ(FindAncestorPath(a, a), Path{&a});
    EXPECT_EQ(FindAncestorPath(*root, a1), (Path{root.get(), &a, &a1}));
    EXPECT_EQ(FindAncestorPath(a1, *root), (Path{&a1, &a, root.get()}));
    EXPECT_EQ(FindAncestorPath(a, a2), (Path{&a, &a2}));

    auto other = Access::MakeRoot();
    EXPECT_EQ(ErrorOf([&] { FindAncestorPath(a, *other); }), "&from.GetRoot() == &to.GetRoot()");
    // Neither is an ancestor of the other: refused instead of looping.
    EXPECT_EQ(ErrorOf([&] { FindAncestorPath(a1, b); }), "toIsAncestor");
}

TEST_F(SnapshotPathTest, CommonAncestorIsTheDeepestSharedSnapshot)
{
    EXPECT_EQ(&FindCommonAncestor(a1, a2), &a);
    EXPECT_EQ(&FindCommonAncestor(a1, b), root.get());
    EXPECT_EQ(&FindCommonAncestor(a, a1), &a);
    EXPECT_EQ(&FindCommonAncestor(a1, a), &a);
    EXPECT_EQ(&FindCommonAncestor(a2, a2), &a2);
    EXPECT_EQ(&FindCommonAncestor(std::as_const(b), std::as_const(*root)), root.get());
    auto other = Access::MakeRoot();
    EXPECT_THROW(FindCommonAncestor(a, *other), std::runtime_error);
}

TEST_F(SnapshotPathTest, PathsGoUpToTheCommonAncestorAndDown)
{
    EXPECT_EQ(FindPath(std::as_const(a1), std::as_const(a2)), (Path{&a1, &a, &a2}));
    EXPECT_EQ(FindPath(std::as_const(a1), std::as_const(b)), (Path{&a1, &a, root.get(), &b}));
    EXPECT_EQ(FindPath(std::as_const(a), std::as_const(b)), (Path{&a, root.get(), &b}));
    EXPECT_EQ(FindPath(std::as_const(b), std::as_const(b)), Path{&b});
    EXPECT_EQ(FindPath(std::as_const(*root), std::as_const(a2)), (Path{root.get(), &a, &a2}));
    EXPECT_EQ(FindPath(a2, a1), (std::vector<Snapshot*>{&a2, &a, &a1}));
}

}  // namespace
}  // namespace mw::serialization
