#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/uuid/uuid.hpp>
#include <gtest/gtest.h>

#include "serialization/Types.h"

using mw::serialization::FlatIdTable;
using mw::serialization::ObjectIdHash;
using mw::serialization::ObjectIdMap;
using mw::serialization::ObjectIdSet;
using mw::serialization::ObjectIdType;

namespace {

/// An id whose first eight bytes hold `high` and last eight `low`.
ObjectIdType MakeId(std::uint64_t high, std::uint64_t low)
{
    ObjectIdType id;
    std::memcpy(id.data, &high, 8);
    std::memcpy(id.data + 8, &low, 8);
    return id;
}

/// Every key in one probe chain: what a flooded table would look like.
struct ConstantHash {
    std::size_t operator()(const ObjectIdType&) const noexcept { return 42; }
};

/// Hashes that differ only in their top bits (no low bit set at all).
struct HighBitsHash {
    std::size_t operator()(const ObjectIdType& id) const noexcept { return std::size_t(id.data[15]) << 56; }
};

/// A few values that collide: a handful of home slots for many keys, so that chains
/// overlap and wrap around the end of the table, which is where backward shifts go wrong.
struct CoarseHash {
    std::size_t operator()(const ObjectIdType& id) const noexcept { return ObjectIdHash()(id) % 5; }
};

/// Checks `table` against `reference` entry by entry, by lookup and by iteration.
template <class Table>
void ExpectSameEntries(const Table& table, const std::unordered_map<ObjectIdType, int, ObjectIdHash>& reference)
{
    ASSERT_EQ(table.size(), reference.size());
    ASSERT_EQ(table.empty(), reference.empty());
    std::size_t visited = 0;
    for (const auto& [id, value] : table) {
        ++visited;
        const auto it = reference.find(id);
        ASSERT_NE(it, reference.end());
        EXPECT_EQ(value, it->second);
    }
    EXPECT_EQ(visited, reference.size());
    for (const auto& [id, value] : reference) {
        const auto it = table.find(id);
        ASSERT_NE(it, table.end());
        EXPECT_EQ(it->second, value);
    }
}

/// Random inserts, erases, lookups and clears on a small key space (so that erases hit
/// and chains form), checked against std::unordered_map after every few steps.
template <class Hash>
void RandomWalk(std::uint32_t seed, int steps, std::uint64_t keySpace)
{
    FlatIdTable<ObjectIdType, int, Hash> table;
    std::unordered_map<ObjectIdType, int, ObjectIdHash> reference;
    std::mt19937_64 random(seed);
    for (int step = 0; step < steps; ++step) {
        const ObjectIdType key = MakeId(random() % keySpace, 7);
        const int value = int(random() % 1000);
        switch (random() % 16) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: {
            const bool inserted = table.try_emplace(key, value).second;
            EXPECT_EQ(inserted, reference.try_emplace(key, value).second);
            break;
        }
        case 5:
            table.insert_or_assign(key, value);
            reference.insert_or_assign(key, value);
            break;
        case 6:
        case 7:
        case 8:
        case 9:
            ASSERT_EQ(table.erase(key), reference.erase(key)) << "step " << step;
            break;
        case 10: {
            const auto it = table.find(key);
            ASSERT_EQ(it == table.end(), reference.count(key) == 0) << "step " << step;
            if (it != table.end()) {
                table.erase(it);
                reference.erase(key);
            }
            break;
        }
        case 11:
            // Rarely: shrink back to nothing and grow again.
            if (random() % 200 == 0) {
                table.clear();
                reference.clear();
            }
            break;
        case 12:
            // Now and then: erase while walking, a residue class of the values at a time.
            if (random() % 20 == 0) {
                const int residue = value % 3;
                const auto pick = [residue](const auto& entry) { return entry.second % 3 == residue; };
                ASSERT_EQ(erase_if(table, pick), std::erase_if(reference, pick)) << "step " << step;
            }
            break;
        default:
            ASSERT_EQ(table.count(key), reference.count(key)) << "step " << step;
            if (const auto it = table.find(key); it != table.end()) {
                ASSERT_EQ(it->second, reference.at(key));
            }
            break;
        }
        if (step % 997 == 0) {
            ASSERT_NO_FATAL_FAILURE(ExpectSameEntries(table, reference)) << "step " << step;
        }
    }
    ExpectSameEntries(table, reference);
}

}  // namespace

TEST(ObjectIdMapTest, RandomWalkAgreesWithStandardMap)
{
    struct Case {
        const char* name;
        void (*run)(std::uint32_t, int, std::uint64_t);
        int steps;
        std::uint64_t keySpace;
    };
    const Case cases[] = {
        {"keyed hash, dense keys", &RandomWalk<ObjectIdHash>, 400000, 3000},
        {"keyed hash, large key space", &RandomWalk<ObjectIdHash>, 200000, 100000},
        {"few home slots", &RandomWalk<CoarseHash>, 60000, 400},
        {"hash bits only at the top", &RandomWalk<HighBitsHash>, 60000, 256},
        {"one probe chain", &RandomWalk<ConstantHash>, 20000, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(seed);
            c.run(seed, c.steps, c.keySpace);
        }
    }
}

TEST(ObjectIdMapTest, KeysEqualInTheirLowBytesStayApart)
{
    // Ids of one file often share all bytes but a counter; here only the first two differ.
    ObjectIdSet ids;
    std::vector<ObjectIdType> keys;
    for (std::uint64_t i = 0; i < 5000; ++i) {
        keys.push_back(MakeId(0x0102030405060000ULL | i, 0x1122334455667788ULL));
        EXPECT_TRUE(ids.insert(keys.back()).second);
    }
    EXPECT_EQ(ids.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); i += 2) {
        EXPECT_EQ(ids.erase(keys[i]), 1u);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(ids.count(keys[i]), i % 2) << i;
    }
}

TEST(ObjectIdMapTest, FloodedTableStaysCorrectThroughGrowthAndErase)
{
    FlatIdTable<ObjectIdType, void, ConstantHash> ids;
    for (std::uint64_t i = 1; i <= 2000; ++i) {
        ASSERT_TRUE(ids.insert(MakeId(i, i)).second);
        ASSERT_FALSE(ids.insert(MakeId(i, i)).second);
    }
    // Erase from the front of the chain: every erase shifts the rest of it.
    for (std::uint64_t i = 1; i <= 2000; i += 3) {
        ASSERT_EQ(ids.erase(MakeId(i, i)), 1u);
    }
    for (std::uint64_t i = 1; i <= 2000; ++i) {
        ASSERT_EQ(ids.contains(MakeId(i, i)), (i - 1) % 3 != 0) << i;
    }
    EXPECT_FALSE(ids.contains(MakeId(0, 0)));
}

namespace {

/// Counts live instances; moved-from instances hold nothing and release nothing.
struct Tracked {
    static inline int live = 0;
    static inline int released = 0;

    explicit Tracked(int v) : value(std::make_unique<int>(v)) { ++live; }
    Tracked(const Tracked& other) : value(std::make_unique<int>(*other.value)) { ++live; }
    Tracked(Tracked&& other) noexcept : value(std::move(other.value)) {}
    Tracked& operator=(Tracked&& other) noexcept
    {
        Release();
        value = std::move(other.value);
        return *this;
    }
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { Release(); }
    void Release() noexcept
    {
        if (value) {
            --live;
            ++released;
            value.reset();
        }
    }
    bool operator==(const Tracked& other) const { return *value == *other.value; }

    std::unique_ptr<int> value;
};

}  // namespace

TEST(ObjectIdMapTest, ValuesAreReleasedExactlyOnce)
{
    Tracked::live = 0;
    Tracked::released = 0;
    {
        ObjectIdMap<Tracked> map;
        for (std::uint64_t i = 0; i < 3000; ++i) {
            map.try_emplace(MakeId(i, 1), int(i));
        }
        // A second emplace of a present key constructs nothing.
        EXPECT_FALSE(map.try_emplace(MakeId(5, 1), -1).second);
        EXPECT_EQ(*map.at(MakeId(5, 1)).value, 5);
        EXPECT_EQ(Tracked::live, 3000);
        for (std::uint64_t i = 0; i < 3000; i += 2) {
            map.erase(MakeId(i, 1));
        }
        EXPECT_EQ(Tracked::live, 1500);
        EXPECT_EQ(Tracked::released, 1500);
        // Moved entries keep their values through growth and shifts.
        for (std::uint64_t i = 1; i < 3000; i += 2) {
            ASSERT_EQ(*map.at(MakeId(i, 1)).value, int(i));
        }

        ObjectIdMap<Tracked> copy(map);
        EXPECT_EQ(Tracked::live, 3000);
        EXPECT_TRUE(copy == map);
        copy.insert_or_assign(MakeId(1, 1), Tracked(-1));
        EXPECT_FALSE(copy == map);
        EXPECT_EQ(Tracked::live, 3000);

        ObjectIdMap<Tracked> moved(std::move(copy));
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(Tracked::live, 3000);
        moved.clear();
        EXPECT_EQ(Tracked::live, 1500);
        EXPECT_TRUE(moved.empty());
        moved.try_emplace(MakeId(9, 9), 9);
        moved.swap(map);
        EXPECT_EQ(moved.size(), 1500u);
        EXPECT_EQ(map.size(), 1u);
        EXPECT_EQ(Tracked::live, 1501);
    }
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(Tracked::released, 1500 + 1500 + 1500 + 1 + 1);
}

TEST(ObjectIdMapTest, SetComparesAndCopiesByContent)
{
    const ObjectIdType a = MakeId(1, 2);
    const ObjectIdType b = MakeId(3, 4);
    const ObjectIdType c = MakeId(5, 6);
    ObjectIdSet ab{a, b};
    ObjectIdSet ba;
    ba.insert(b);
    ba.insert(c);
    ba.insert(a);
    EXPECT_NE(ab, ba);
    ba.erase(c);
    EXPECT_EQ(ab, ba);

    const std::vector<ObjectIdType> list{a, b, c, a};
    ObjectIdSet fromRange(list.begin(), list.end());
    EXPECT_EQ(fromRange.size(), 3u);
    fromRange.insert(ab.begin(), ab.end());
    EXPECT_EQ(fromRange.size(), 3u);

    ObjectIdSet assigned;
    assigned = fromRange;
    EXPECT_EQ(assigned, fromRange);
    assigned = std::move(fromRange);
    EXPECT_TRUE(fromRange.empty());
    EXPECT_EQ(fromRange.begin(), fromRange.end());
    EXPECT_FALSE(fromRange.contains(a));
    EXPECT_EQ(assigned.size(), 3u);
    fromRange.insert(c);
    EXPECT_EQ(fromRange, ObjectIdSet{c});
}

TEST(ObjectIdMapTest, ReserveMakesRoomWithoutMovingLaterInserts)
{
    ObjectIdMap<int> map;
    map.reserve(10000);
    const std::size_t capacity = map.capacity();
    EXPECT_GE(capacity, 10000u);
    for (std::uint64_t i = 0; i < 10000; ++i) {
        map.try_emplace(MakeId(i, i), int(i));
    }
    EXPECT_EQ(map.capacity(), capacity);
    const int* first = &map.at(MakeId(0, 0));
    map.try_emplace(MakeId(0, 0), 5);
    EXPECT_EQ(&map.at(MakeId(0, 0)), first);
    map.clear();
    EXPECT_EQ(map.capacity(), 0u);
    EXPECT_TRUE(map.empty());
}
