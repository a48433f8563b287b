/*
 * Checks how references to live objects are written into a snapshot record and turned back into
 * pointers. Each test stores values through a STORE memento and reads them back through a RESTORE
 * or VALIDATE memento over the same record, which the fixture sets up beforehand. Some tests also
 * inspect the raw record between the two steps, because a round trip alone would not reveal the
 * order in which container entries were stored. Reading needs an object manager to resolve ids,
 * whereas the stores here pass null for it.
 */
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <boost/container_hash/hash.hpp>
#include <gtest/gtest.h>

#include "SnapshotTestAccess.h"
#include "TestObjects.h"
#include "serialization/Exception.h"
#include "serialization/Snapshot.h"
#include "serialization/StringConversion.h"

using namespace mw::test;
using Access = SnapshotTestAccess;

namespace {

/// One stored record of a live object, with mementos over it.
class MementoReferenceTest : public ::testing::Test {
protected:
    MementoReferenceTest()
        : owner(doc.Create<Item>(Id("90000000-0000-4000-8000-000000000001"))), snapshot(Access::MakeRoot())
    {
        snapshot->StoreObject(owner);
        record = &snapshot->GetObject(owner.GetObjectId());
    }

    // Every call builds a fresh memento over the one shared record, so fields written by a STORE
    // memento are visible to a later RESTORE memento.
    Memento Make(Memento::Operation operation, ObjectManager* objects)
    {
        return Memento(*snapshot, *record, operation, objects);
    }

    ObjectManager* Objects() { return &doc.manager.GetObjectManager(); }

    // Gives the stored id as text. An absent field also records a test failure, while a field of
    // another type just yields "?", which then fails the caller's comparison.
    std::string Uuid(const std::string& field) const
    {
        // Constness of this method does not reach the object behind the pointer, so the cast is
        // what makes the lookup go through a const record.
        const SnapshotField* stored = static_cast<const SnapshotObject*>(record)->GetField(field);
        EXPECT_NE(stored, nullptr) << field;
        if (stored == nullptr || stored->GetType() != SnapshotField::FT_UUID) {
            return "?";
        }
        return ToText(*stored);
    }

    // Must stay declared before owner, which the constructor binds to an object created from it.
    Document doc;
    Item& owner;
    std::unique_ptr<Snapshot> snapshot;
    // Points into snapshot, so it is valid only as long as that snapshot keeps the object.
    SnapshotObject* record = nullptr;
};

// The standard library has no hash for std::pair. Hashing the addresses makes iteration order vary
// between runs, so it cannot serve as the stored order.
struct PairHash {
    std::size_t operator()(const std::pair<Item*, Item*>& key) const
    {
        std::size_t seed = 0;
        boost::hash_combine(seed, key.first);
        boost::hash_combine(seed, key.second);
        return seed;
    }
};

TEST_F(MementoReferenceTest, ReferencesReadAsLiveObjects)
{
    Item& target = doc.Create<Item>();
    // A typed variable is needed because a bare nullptr would not have the type Item*.
    Item* null = nullptr;
    Make(Memento::STORE, nullptr).Set("target", &target);
    Make(Memento::STORE, nullptr).Set("none", null);
    // Stores a bare id that belongs to no object created here, giving a reference that cannot be
    // resolved.
    Make(Memento::STORE, nullptr).Set("unknown", Id("9f000000-0000-4000-8000-000000000000"));

    for (const auto operation : {Memento::RESTORE, Memento::VALIDATE}) {
        const Memento memento = Make(operation, Objects());
        // Starts out non-null so that a null result proves Get wrote to it.
        StateObject* read = &owner;
        EXPECT_TRUE(memento.Get("target", read));
        EXPECT_EQ(read, &target);
        EXPECT_TRUE(memento.Get("none", read));
        EXPECT_EQ(read, nullptr);
        read = &owner;
        EXPECT_FALSE(memento.Get("unknown", read));
        EXPECT_EQ(read, nullptr);
        read = &owner;
        // An absent field leaves the output untouched, unlike the unresolved id above, which sets
        // it to null. Both return false.
        EXPECT_FALSE(memento.Get("missing", read));
        EXPECT_EQ(read, &owner);
    }
    StateObject* read = nullptr;
    try {
        Make(Memento::RESTORE, nullptr).Get("target", read);
        FAIL() << "a reference was read without an object manager";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "m_objectManager");
    }
}

TEST_F(MementoReferenceTest, AReferenceToAnotherClassIsRefused)
{
    Other& other = doc.Create<Other>();
    Make(Memento::STORE, nullptr).Set("link2", static_cast<const StateObject*>(&other));
    Item* typed = &owner;
    try {
        Make(Memento::RESTORE, Objects()).Get("link2", typed);
        FAIL() << "an Other was read as an Item";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetCode(), ExceptionCode::InvalidFieldFormat);
    }
    // The refused read must leave the caller's pointer as it was.
    EXPECT_EQ(typed, &owner);
}

TEST_F(MementoReferenceTest, UnorderedSetsOfObjectsAreStoredByObjectId)
{
    Item& high = doc.Create<Item>(Id("0f000000-0000-4000-8000-0000000000aa"));
    Item& low = doc.Create<Item>(Id("0a000000-0000-4000-8000-0000000000bb"));
    const std::unordered_set<Item*> set = {&high, nullptr, &low};
    Make(Memento::STORE, nullptr).Set("set", set);
    // Null is stored as the all-zero id and therefore comes first, followed by 0a and then 0f,
    // whatever order the set iterates in.
    EXPECT_EQ(Uuid("set[0]"), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Uuid("set[1]"), "0a000000-0000-4000-8000-0000000000bb");
    EXPECT_EQ(Uuid("set[2]"), "0f000000-0000-4000-8000-0000000000aa");

    std::unordered_set<Item*> read;
    EXPECT_TRUE(Make(Memento::RESTORE, Objects()).Get("set", read));
    EXPECT_EQ(read, set);
}

TEST_F(MementoReferenceTest, UnorderedMapsKeyedByObjectsAreStoredByObjectId)
{
    // Allocated high first, so that address order and id order disagree.
    Item& high = doc.Create<Item>(Id("0f000000-0000-4000-8000-0000000000aa"));
    Item& low = doc.Create<Item>(Id("0a000000-0000-4000-8000-0000000000bb"));
    const std::unordered_map<Item*, std::int32_t> map = {{&high, 1}, {nullptr, 2}, {&low, 3}};
    Make(Memento::STORE, nullptr).Set("map", map);
    // Sorted by key id, the values 1, 2, 3 given for high, null and low come out as 2, 3, 1.
    const struct {
        const char* key;
        std::int32_t value;
    } expected[] = {{"00000000-0000-0000-0000-000000000000", 2},
                    {"0a000000-0000-4000-8000-0000000000bb", 3},
                    {"0f000000-0000-4000-8000-0000000000aa", 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string entry = "map[" + std::to_string(i) + "]";
        EXPECT_EQ(Uuid(entry + "[0]"), expected[i].key) << i;
        const SnapshotField* value = record->GetField(entry + "[1]");
        // Stops the test here, since the next line dereferences the pointer.
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(ReadValue<std::int32_t>(*value), expected[i].value) << i;
    }
    std::unordered_map<Item*, std::int32_t> read;
    EXPECT_TRUE(Make(Memento::RESTORE, Objects()).Get("map", read));
    EXPECT_EQ(read, map);
}

TEST_F(MementoReferenceTest, MapsKeyedByObjectPairsAreStoredMemberWise)
{
    // Allocated high first, so that address order and id order disagree.
    Item& b = doc.Create<Item>(Id("b0000000-0000-4000-8000-000000000000"));
    Item& a = doc.Create<Item>(Id("a0000000-0000-4000-8000-000000000000"));
    const std::unordered_map<std::pair<Item*, Item*>, int, PairHash> map = {
        {{&b, &a}, 3}, {{&a, &b}, 2}, {{&a, &a}, 1}};
    Make(Memento::STORE, nullptr).Set("map", map);
    const char* const expected[][2] = {{"a0", "a0"}, {"a0", "b0"}, {"b0", "a0"}};
    for (std::size_t i = 0; i < 3; ++i) {
        // A pair key nests one level deeper: map[1][0][0] is the first member of the second
        // entry's key and map[1][0][1] is its second member.
        const std::string key = "map[" + std::to_string(i) + "][0]";
        EXPECT_EQ(Uuid(key + "[0]").substr(0, 2), expected[i][0]) << i;
        EXPECT_EQ(Uuid(key + "[1]").substr(0, 2), expected[i][1]) << i;
    }
    std::unordered_map<std::pair<Item*, Item*>, int, PairHash> read;
    EXPECT_TRUE(Make(Memento::RESTORE, Objects()).Get("map", read));
    EXPECT_EQ(read, map);
}

TEST_F(MementoReferenceTest, EntriesKeyedByAVanishedObjectAreSkipped)
{
    Item& kept = doc.Create<Item>();
    Item& gone = doc.Create<Item>();
    const std::map<Item*, int> map = {{&kept, 1}, {&gone, 2}};
    Make(Memento::STORE, nullptr).Set("map", map);
    // Destroyed only after storing, so the record still holds an entry whose key no longer
    // resolves.
    gone.Destroy();

    // The prefilled entry must disappear, showing that Get replaces the contents instead of
    // merging. Dropping the unresolved key still counts as success.
    std::map<Item*, int> read = {{&owner, 9}};
    EXPECT_TRUE(Make(Memento::RESTORE, Objects()).Get("map", read));
    EXPECT_EQ(read, (std::map<Item*, int>{{&kept, 1}}));
}

}  // namespace
