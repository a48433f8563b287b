#pragma once

#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/core/Exception.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/HistoryManager.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/SnapshotField.h"
#include "serialization/SnapshotObject.h"
#include "serialization/StateManager.h"
#include "DomainTestUtils.h"

namespace mw::domain::test {

/// The project fixture with helpers for the resource, calendar and scheduling tests.
class SchedulingTest : public DomainTest {
protected:
    /// A new object of class T under the project (the constructor's further arguments
    /// follow the project), created in its own committed transaction.
    template <class T, class... Args>
    T& Make(Args&&... args)
    {
        return *InTransaction([&] {
            auto* object = new T(GetProject(), std::forward<Args>(args)...);
            object->NotifyCreated();
            return object;
        });
    }

    /// A new task under `parent`, or a top-level task without one.
    Task& MakeTask(Task* parent = nullptr)
    {
        return *InTransaction([&] {
            Task* task = parent != nullptr ? new Task(*parent) : new Task(GetProject());
            task->NotifyCreated();
            return task;
        });
    }

    /// A top-level task (or one under `parent`) from `start` lasting `work` in its calendar,
    /// using `units` of each resource.
    Task& MakeTimedTask(const date::Date& start, const date::TimeDuration& work, const ResourceUnitsMap& units = {},
                        Task* parent = nullptr)
    {
        Task& task = MakeTask(parent);
        InTransaction([&] {
            for (const auto& [resource, count] : units) {
                task.SetResourceUnits(resource, count);
            }
            task.startTime.Set(start);
            task.duration.Set(work);
        });
        return task;
    }

    /// A dependency from `predecessor` to `successor` (hard dependencies have `min` set).
    Dependency& Link(Task& predecessor, Task& successor, DependencyType type = DependencyType::FinishStart,
                     const date::TimeDuration& delay = date::Seconds(0), bool hard = true)
    {
        return *InTransaction([&] {
            auto* dependency = new Dependency(predecessor, successor, type, delay, true, hard);
            dependency->NotifyCreated();
            return dependency;
        });
    }

    /// Runs `action` in a transaction and expects it to fail with the domain error `code`.
    template <class F>
    void ExpectError(ExceptionCode code, F&& action)
    {
        try {
            InTransaction(std::forward<F>(action));
            ADD_FAILURE() << "no error, expected " << Exception::MakeMessage(code);
        } catch (const Exception& error) {
            EXPECT_EQ(error.GetCode(), code);
        }
    }

    const serialization::SnapshotObject& Stored(const Object& object)
    {
        return History().GetFullSnapshot().GetObjects().at(object.GetObjectId());
    }

    /// Opens the committed document in a new manager after replacing the stored fields of
    /// `object` whose ids match `dropped` by what `write` stores; returns the manager.
    serialization::StateManager& ReloadWith(const Object& object, const std::regex& dropped,
                                            const std::function<void(serialization::Memento&)>& write)
    {
        serialization::Snapshot copy(History().GetFullSnapshot());
        const serialization::SnapshotObject& original = copy.GetObjects().at(object.GetObjectId());
        serialization::SnapshotObject replacement(original.GetClassId(), original.GetObjectId(), original.GetVersion(),
                                                  original.GetCreationTime(), original.GetModificationTime());
        for (const auto& [id, field] : original.GetFields()) {
            if (!std::regex_match(id, dropped)) {
                replacement.AddField(serialization::SnapshotField(field));
            }
        }
        {
            serialization::Memento memento(copy, replacement, serialization::Memento::STORE, nullptr);
            write(memento);
        }
        copy.GetObjects().erase(object.GetObjectId());
        copy.GetObjects().emplace(object.GetObjectId(), replacement);
        m_managers.push_back(MakeManager(&copy));
        return *m_managers.back();
    }

    /// The object of that id in a reloaded manager, as a T.
    template <class T>
    static T& Find(serialization::StateManager& manager, const Object& original)
    {
        auto* found = dynamic_cast<T*>(manager.GetObjectManager().GetObject(original.GetObjectId()));
        if (found == nullptr) {
            throw std::runtime_error("object not restored");
        }
        return *found;
    }

private:
    std::vector<std::unique_ptr<serialization::StateManager>> m_managers;
};

}  // namespace mw::domain::test
