/*
 * Builds a shared tree of property layouts and answers name lookups on them. Extend walks a
 * parent's children without a lock and takes one mutex only to add a missing child. The first
 * lookup or listing on a layout flattens its path from the root into a table, which later calls
 * read unchanged.
 */
#include "serialization/PropertyLayout.h"

#include "serialization/Exception.h"
#include "utils/Exception.h"

namespace mw::serialization {

namespace {

std::mutex& GetTreeMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

PropertyLayout::PropertyLayout(const PropertyLayout* parent, const char* registeredName, std::ptrdiff_t offset)
    : m_parent(parent), m_name(registeredName), m_registeredName(registeredName), m_offset(offset)
{
}

const PropertyLayout* PropertyLayout::Extend(const PropertyLayout* base, const char* name, std::ptrdiff_t offset)
{
    // The parent of the first registration of every class; never freed, like the layouts.
    static PropertyLayout* const empty = new PropertyLayout(nullptr, "", 0);
    const PropertyLayout* parent = base != nullptr ? base : empty;
    // Both name and offset must match: "id" at 8 and "id" at 16 under one parent are two children.
    // The pointer comparison comes first and spares the text comparison on a hit.
    const auto matches = [name, offset](const PropertyLayout* child) {
        return child->m_offset == offset && (child->m_registeredName == name || child->m_name == name);
    };
    // Every object of a class after the first finds its layouts here, without the lock.
    for (const PropertyLayout* child = parent->m_firstChild.load(std::memory_order_acquire); child != nullptr;
         child = child->m_nextSibling) {
        if (matches(child)) {
            return child;
        }
    }
    // Checked only on a miss, since a rejected name never enters the tree and so cannot be found
    // above.
    if (std::string_view(name).find_first_of("[]") != std::string_view::npos) {
        MW_THROW(Exception(ExceptionCode::InvalidFieldId));
    }
    std::lock_guard lock(GetTreeMutex());
    // Searched again because another thread may have added the same child between the first walk
    // and the lock. Relaxed is enough here, as every store happens under this mutex.
    const PropertyLayout* first = parent->m_firstChild.load(std::memory_order_relaxed);
    for (const PropertyLayout* child = first; child != nullptr; child = child->m_nextSibling) {
        if (matches(child)) {
            return child;
        }
    }
    auto* created = new PropertyLayout(parent, name, offset);
    // The link is set before the release store, so a reader that acquires the new head sees a
    // complete node. Published nodes are not changed, which keeps walks in progress valid.
    created->m_nextSibling = first;
    parent->m_firstChild.store(created, std::memory_order_release);
    return created;
}

const PropertyLayout::Table& PropertyLayout::GetTable() const
{
    // If building throws, the flag stays unset and the next call tries again; m_table is assigned
    // last, so it is never half filled.
    std::call_once(m_tableBuilt, [this] {
        auto table = std::make_unique<Table>();
        std::vector<const PropertyLayout*> chain;
        // Runs from the newest property to the oldest and stops before the empty root, hence the
        // reverse loop below.
        for (const PropertyLayout* layout = this; layout->m_parent != nullptr; layout = layout->m_parent) {
            chain.push_back(layout);
        }
        table->entries.reserve(chain.size());
        table->offsets.reserve(chain.size());
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            // The table's views point into each layout's own m_name, which is never freed. With
            // "a" at 8 and then "a" at 16, the second emplace fails and Find gives 8.
            const PropertyLayout& layout = **it;
            // The first registration of a name wins.
            if (table->offsets.emplace(HashedName{layout.m_name, Hash(layout.m_name)}, layout.m_offset).second) {
                table->entries.push_back(Entry{layout.m_name, layout.m_offset});
            }
        }
        m_table = std::move(table);
    });
    return *m_table;
}

const std::vector<PropertyLayout::Entry>& PropertyLayout::GetEntries() const
{
    return GetTable().entries;
}

std::size_t PropertyLayout::Hash(std::string_view name) noexcept
{
    return std::hash<std::string_view>()(name);
}

bool PropertyLayout::Find(std::string_view name, std::ptrdiff_t& offset) const
{
    return Find(name, Hash(name), offset);
}

// The hash must come from Hash for this same name, as the map uses it unchecked; another value can
// miss a name that is present. On a miss, offset keeps its old value.
bool PropertyLayout::Find(std::string_view name, std::size_t hash, std::ptrdiff_t& offset) const
{
    const Table& table = GetTable();
    const auto it = table.offsets.find(HashedName{name, hash});
    if (it == table.offsets.end()) {
        return false;
    }
    offset = it->second;
    return true;
}

}  // namespace mw::serialization
