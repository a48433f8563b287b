#pragma once

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mw::domain {

class Calendar;
class Location;
class Material;
class Object;
class Project;
class Resource;
class Task;

/// The objects in use, as MakeUsedObjectSet finds them, kept from one commit to the next:
/// it remembers what each task uses, so a commit that changed only tasks and left their
/// parents, materials, locations, calendars and resources as they were leaves the set as
/// it is instead of walking every task again.
class UsedObjectSet {
public:
    /// What each task used when the set was made.
    class TaskUses {
    public:
        void Reserve(std::size_t tasks);
        void Add(const Task& task, const Material* material);
        /// Whether the task still uses what it did; false for a task not seen.
        bool IsSame(const Task& task) const;

    private:
        struct Use {
            const Object* parent;
            const Material* material;
            const Location* location;
            const Calendar* calendar;
            std::size_t resourceBegin;
            std::size_t resourceEnd;
        };
        std::unordered_map<const Task*, Use> m_uses;
        /// The resources of every task, each task's in one run.
        std::vector<const Resource*> m_resources;
    };

    /// The set made again from the whole project.
    void Make(const Project& project);
    /// Brings the set up to date after a commit that changed the objects (null: one that is
    /// gone) and created or destroyed none; returns whether the set was made again.
    bool Update(const Project& project, const std::vector<const Object*>& changed);
    void Clear();
    const std::unordered_set<const Object*>& Get() const { return m_used; }

private:
    std::unordered_set<const Object*> m_used;
    TaskUses m_taskUses;
};

}  // namespace mw::domain
