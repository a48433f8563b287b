/*
 * Checks the cache's eviction order, replacement under the same key, the exception for a missing
 * key and a capacity of zero.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/LruCache.h"

using mw::utils::LruCache;

TEST(LruCacheTest, DropsLeastRecentlyUsed)
{
    LruCache<int, std::string> cache(2);
    cache.Put(1, "a");
    cache.Put(2, "b");
    EXPECT_EQ(cache.Get(1), "a");  // 1 is now the most recent
    cache.Put(3, "c");
    EXPECT_TRUE(cache.Contains(1));
    EXPECT_FALSE(cache.Contains(2));
    EXPECT_TRUE(cache.Contains(3));

    std::vector<int> order;
    for (const auto& entry : cache) {
        order.push_back(entry.first);
    }
    // Iteration runs from the most to the least recently used: 3 was put last, and Get(1) had
    // moved 1 ahead of 2.
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
}

TEST(LruCacheTest, PutReplacesSameKeyAndMissingKeyThrows)
{
    LruCache<int, std::string> cache(2);
    cache.Put(1, "a");
    cache.Put(1, "b");
    EXPECT_EQ(cache.GetSize(), 1u);
    EXPECT_EQ(cache.Get(1), "b");
    try {
        cache.Get(5);
        FAIL();
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "key not in cache");
    }
    // With no room at all, Put is accepted but keeps nothing.
    LruCache<int, int> none(0);
    none.Put(1, 1);
    EXPECT_FALSE(none.Contains(1));
}
