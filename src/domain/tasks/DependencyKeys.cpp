/*
 * Collects links as keys of two task pointers and a type in a hash set, filled from existing tasks
 * or singly through Insert. The keys are a snapshot: a link removed later stays known.
 */
#include "domain/tasks/DependencyKeys.h"

#include <boost/container_hash/hash.hpp>

#include "domain/project/Project.h"
#include "domain/tasks/Task.h"

namespace mw::domain {

std::size_t DependencyKeys::KeyHash::operator()(const Key& key) const noexcept
{
    std::size_t seed = boost::hash<const Task*>()(key.predecessor);
    boost::hash_combine(seed, key.successor);
    // FinishStart and StartStart between the same two tasks are different keys.
    boost::hash_combine(seed, static_cast<int>(key.type));
    return seed;
}

void DependencyKeys::AddSuccessorsOf(const Task& task)
{
    for (const Dependency* dependency : task.successors()) {
        if (const Task* successor = dependency->successor()) {
            m_keys.insert({&task, successor, dependency->type()});
        }
    }
}

void DependencyKeys::AddProject(const Project& project)
{
    for (const Task* task : project.GetTasks(true)) {
        // Successor lists are enough, as a link is listed there by its predecessor.
        AddSuccessorsOf(*task);
    }
}

bool DependencyKeys::Contains(const Task& predecessor, const Task& successor, DependencyType type) const
{
    return m_keys.contains({&predecessor, &successor, type});
}

bool DependencyKeys::Insert(const Task& predecessor, const Task& successor, DependencyType type)
{
    return m_keys.insert({&predecessor, &successor, type}).second;
}

}  // namespace mw::domain
