#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

namespace mw::utils {

/// The values met so far in a run, to tell a first sighting from a repeat: a short run is
/// scanned (no hashing for the usual handful), a long one hashed, so that a run of n values
/// costs O(n) whatever its length.
template <class T>
class SeenSet {
public:
    /// `expected` is the length of the run, which decides between scanning and hashing.
    explicit SeenSet(std::size_t expected) : m_hashed(expected > kShortRun)
    {
        if (m_hashed) {
            m_hash.reserve(expected);
        } else {
            m_scan.reserve(expected);
        }
    }

    /// True when `value` was not met before; it counts as met from now on.
    bool Insert(const T& value)
    {
        if (m_hashed) {
            return m_hash.insert(value).second;
        }
        if (std::find(m_scan.begin(), m_scan.end(), value) != m_scan.end()) {
            return false;
        }
        m_scan.push_back(value);
        return true;
    }

private:
    static constexpr std::size_t kShortRun = 16;

    bool m_hashed;
    std::vector<T> m_scan;
    std::unordered_set<T> m_hash;
};

}  // namespace mw::utils
