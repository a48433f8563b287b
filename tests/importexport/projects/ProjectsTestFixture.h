#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "common/TransactionTestUtils.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "serialization/XmlInputArchive.h"
#include "serialization/XmlOutputArchive.h"

namespace mw::importexport::test {

/// A project in a state manager of its own that demands a transaction for every change, as
/// the program's documents do, with the presentation settings that a document gives it.
class TestDocument {
public:
    TestDocument() : m_manager(MakeManager(nullptr))
    {
        serialization::Transaction transaction(m_manager->GetTransactionManager());
        m_project = domain::AnnounceCreated(new domain::Project(*m_manager));
        domain::AnnounceCreated(new presentation::Settings(*m_project));
        transaction.Commit("new project");
    }
    /// The document that an archive text opens into.
    explicit TestDocument(const std::string& xml)
    {
        std::istringstream stream(xml);
        serialization::XmlInputArchive reader(stream);
        const std::unique_ptr<serialization::Snapshot> snapshot = reader.ReadSnapshot(xml.size());
        m_manager = MakeManager(snapshot.get());
        for (const auto& entry : m_manager->GetObjectManager().GetObjects()) {
            if (auto* project = dynamic_cast<domain::Project*>(entry.second)) {
                m_project = project;
            }
        }
        if (m_project == nullptr) {
            throw std::runtime_error("the archive holds no project");
        }
    }

    serialization::StateManager& Manager() { return *m_manager; }
    domain::Project& Project() { return *m_project; }
    domain::Task& RootTask() { return *m_project->rootTask(); }

    /// Runs `action` in a transaction and commits it; returns what the action returns.
    template <class F>
    decltype(auto) InTransaction(F&& action)
    {
        return mw::test::CommitInTransaction(*m_manager, std::forward<F>(action));
    }

    /// The committed state as the XML archive writes it.
    std::string SaveXml() const
    {
        std::ostringstream stream;
        serialization::XmlOutputArchive writer(stream, "Marlowen", "0.1.0");
        writer.WriteSnapshot(m_manager->GetHistoryManager().GetFullSnapshot());
        return stream.str();
    }

    /// The live object of the manager with that id, of class T, or null.
    template <class T>
    T* Find(const serialization::ObjectIdType& id)
    {
        return dynamic_cast<T*>(m_manager->GetObjectManager().GetObject(id));
    }

    /// The live objects of exactly class T.
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> found;
        for (const auto& entry : m_manager->GetObjectManager().GetObjects()) {
            auto* object = dynamic_cast<T*>(entry.second);
            if (object != nullptr && object->GetClassId() == T::GetStaticClassId()) {
                found.push_back(object);
            }
        }
        return found;
    }

private:
    static std::unique_ptr<serialization::StateManager> MakeManager(const serialization::Snapshot* initial)
    {
        auto manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
        manager->SetCurrentTime(
            boost::posix_time::ptime(boost::gregorian::date(2024, 3, 5), boost::posix_time::hours(7)));
        if (initial != nullptr) {
            manager->GetHistoryManager().LoadSnapshot(*initial);
        }
        manager->SetTransactionRequired(true);
        return manager;
    }

    std::unique_ptr<serialization::StateManager> m_manager;
    domain::Project* m_project = nullptr;
};

/// A named object of class T under `parent`, announced.
template <class T, class P>
T* MakeNamed(P& parent, const std::string& name)
{
    auto* object = domain::AnnounceCreated(new T(parent));
    object->name.Set(name);
    return object;
}

}  // namespace mw::importexport::test
