#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include <QCollator>

#include <boost/unordered/unordered_flat_map.hpp>

class QString;

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// The order of sorted lists: texts by the default locale's numeric, case-insensitive
/// collation (natural order in the C locale, which has no numeric collation); objects by name in natural order with fixed tie-breaks, so that a sort is
/// total and repeatable. Made for one sort: each object's name is fetched once and kept
/// for the collator's life. One thread at a time.
class Collator : public QCollator {
public:
    Collator();

    /// Negative when `a` sorts first. Names in natural order, then the numeric id within a
    /// class, then the object ids as bytes. Null pointers fail "a && b".
    int Compare(const domain::Object* a, const domain::Object* b) const;
    int Compare(const std::string& a, const std::string& b) const;
    int Compare(const QString& a, const QString& b) const;

    /// Sorts the objects into Compare's order. Names come from what this collator saw
    /// already or are fetched once and kept; the sort then runs over a flat list of them
    /// instead of looking names up at every comparison. Null pointers fail "object".
    void Sort(std::vector<const domain::Object*>& objects) const;
    /// The name by which the object sorts: what this collator fetched for it, else fetched
    /// now and kept. Valid until the collator fetches another name.
    const std::string& GetName(const domain::Object& object) const;

private:
    /// The object's place in m_labels; its name is fetched on first sight.
    std::size_t GetLabelIndex(const domain::Object& object) const;
    /// Compare's order of two distinct objects whose names are given.
    static int CompareNamed(const domain::Object& a, const char* nameA, const domain::Object& b, const char* nameB);

    /// Flat storage: a sort looks names up at every comparison, and node maps miss the cache.
    mutable boost::unordered_flat_map<const domain::Object*, std::size_t> m_labelIndex;
    mutable std::vector<std::string> m_labels;
    /// The locale is C, whose collation ignores numeric mode.
    bool m_plain;
};

/// The non-null keys of a map keyed by object pointers, in Compare's order by `collator`.
template <class Map>
std::vector<const domain::Object*> SortKeysByName(const Collator& collator, const Map& map)
{
    std::vector<const domain::Object*> keys;
    keys.reserve(map.size());
    for (const auto& entry : map) {
        if (entry.first != nullptr) {
            keys.push_back(entry.first);
        }
    }
    collator.Sort(keys);
    return keys;
}

/// The objects in Collator::Compare's order, by a fresh collator.
std::vector<const domain::Object*> SortObjectsByName(const std::unordered_set<const domain::Object*>& objects);

}  // namespace mw::gui
