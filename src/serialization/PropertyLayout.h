#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mw::serialization {

/// The static properties of a class as offsets from its objects, kept once for all of them.
/// Every object of a class registers the same names at the same offsets in the same order,
/// so an object needs only a pointer to the layout that its registrations led to. Layouts
/// form a tree by registration: a layout is its parent plus one property, and classes that
/// share a base share the layouts of the base's properties. Layouts live as long as the
/// program and may be read and extended from several threads.
class PropertyLayout {
public:
    struct Entry {
        std::string_view name;
        std::ptrdiff_t offset;
    };

    PropertyLayout(const PropertyLayout&) = delete;
    PropertyLayout& operator=(const PropertyLayout&) = delete;

    /// The layout of `base` (the empty layout when null) plus a property named `name` at
    /// `offset`; fails with InvalidFieldId for a name with '[' or ']'. `name` is static text
    /// (a property's name): a call with the address of a registered name skips comparing it.
    static const PropertyLayout* Extend(const PropertyLayout* base, const char* name, std::ptrdiff_t offset);

    /// The properties in registration order; a name registered again is left out.
    const std::vector<Entry>& GetEntries() const;
    /// Sets `offset` to that of the property with exactly this name; false when there is none.
    bool Find(std::string_view name, std::ptrdiff_t& offset) const;
    /// The same with the name's Hash, worked out beforehand.
    bool Find(std::string_view name, std::size_t hash, std::ptrdiff_t& offset) const;
    /// The hash by which the layouts find a name.
    static std::size_t Hash(std::string_view name) noexcept;

private:
    struct HashedName {
        std::string_view name;
        std::size_t hash;
        bool operator==(const HashedName& other) const noexcept { return name == other.name; }
    };
    struct HashedNameHash {
        std::size_t operator()(const HashedName& name) const noexcept { return name.hash; }
    };
    struct Table {
        std::vector<Entry> entries;
        std::unordered_map<HashedName, std::ptrdiff_t, HashedNameHash> offsets;
    };

    PropertyLayout(const PropertyLayout* parent, const char* registeredName, std::ptrdiff_t offset);
    const Table& GetTable() const;

    const PropertyLayout* const m_parent;
    const std::string m_name;
    /// The address that registered the name first.
    const char* const m_registeredName;
    const std::ptrdiff_t m_offset;
    /// The layouts that extend this one, newest first; published under the tree's mutex.
    mutable std::atomic<const PropertyLayout*> m_firstChild{nullptr};
    const PropertyLayout* m_nextSibling = nullptr;
    mutable std::once_flag m_tableBuilt;
    mutable std::unique_ptr<Table> m_table;
};

}  // namespace mw::serialization
