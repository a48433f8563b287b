#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "utils/Exception.h"

namespace mw::utils {

/// A cache that keeps at most `capacity` entries and drops the least recently used.
/// Not thread-safe.
template <class K, class V, class Hash = std::hash<K>>
class LruCache {
public:
    using Entry = std::pair<K, V>;
    using List = std::list<Entry>;
    using const_iterator = typename List::const_iterator;

    explicit LruCache(std::size_t capacity) : m_capacity(capacity) {}

    /// The value of `key`, which becomes the most recently used entry.
    const V& Get(const K& key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            MW_THROW(std::range_error("key not in cache"));
        }
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return it->second->second;
    }

    bool Contains(const K& key) const { return m_index.find(key) != m_index.end(); }

    /// Inserts the entry as the most recently used, replacing one of the same key.
    void Put(const K& key, const V& value)
    {
        if (auto it = m_index.find(key); it != m_index.end()) {
            m_entries.erase(it->second);
            m_index.erase(it);
        }
        m_entries.emplace_front(key, value);
        m_index.emplace(key, m_entries.begin());
        while (m_entries.size() > m_capacity) {
            m_index.erase(m_entries.back().first);
            m_entries.pop_back();
        }
    }

    std::size_t GetSize() const { return m_entries.size(); }
    std::size_t GetCapacity() const { return m_capacity; }

    /// Entries from the most to the least recently used.
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

private:
    std::size_t m_capacity;
    List m_entries;
    std::unordered_map<K, typename List::iterator, Hash> m_index;
};

}  // namespace mw::utils
