#pragma once

#include <cstddef>

#include <boost/unordered/unordered_flat_set.hpp>

#include "domain/tasks/Dependency.h"

namespace mw::domain {

class Project;
class Task;

/// The (predecessor, successor, type) of dependencies, to tell a link that is there already
/// from a new one in constant time: two tasks are linked once per type.
class DependencyKeys {
public:
    /// The links out of `task` as they are now.
    void AddSuccessorsOf(const Task& task);
    /// The links between every two tasks of the project.
    void AddProject(const Project& project);
    bool Contains(const Task& predecessor, const Task& successor, DependencyType type) const;
    /// False when the link is known already; else it is known from now on.
    bool Insert(const Task& predecessor, const Task& successor, DependencyType type);

private:
    struct Key {
        const Task* predecessor;
        const Task* successor;
        DependencyType type;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };

    boost::unordered_flat_set<Key, KeyHash> m_keys;
};

}  // namespace mw::domain
