#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/TransactionTestUtils.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace mw::domain {
class Project;
}

namespace mw::domain::test {

/// A document with a new, committed project: the state manager requires a transaction for
/// every change (as the program's does), its clock is fixed and every domain class is
/// registered.
class DomainTest : public ::testing::Test {
protected:
    DomainTest();
    ~DomainTest() override;

    serialization::StateManager& Manager() noexcept { return *m_manager; }
    serialization::HistoryManager& History() noexcept;
    serialization::TransactionManager& Transactions() noexcept;
    Project& GetProject() noexcept { return *m_project; }

    /// Runs `action` in a transaction and commits it; returns what the action returns. When
    /// the action throws, the transaction rolls back and the error passes on.
    template <class F>
    decltype(auto) InTransaction(F&& action, const std::string& message = "test")
    {
        return mw::test::CommitInTransaction(Manager(), std::forward<F>(action), message);
    }

    /// Undoes the last step. The restore repairs objects as a load does, so the transaction
    /// requirement is lifted while it runs.
    void Undo();

    /// The committed state of the document as the XML archive writes it.
    std::string SaveXml() const;
    /// Saves the committed state and opens it into a fresh state manager (kept alive by the
    /// fixture); returns the project read back.
    Project& RoundTrip();
    /// Opens an archive text into a fresh state manager kept by the fixture.
    Project& OpenXml(const std::string& xml);

    /// The XML archive text of the committed state of any state manager.
    static std::string SaveXml(const serialization::StateManager& manager);
    /// The project among the live objects of a manager, or null.
    static Project* FindProject(serialization::StateManager& manager);
    /// A new state manager set up as the fixture's (no objects yet).
    static std::unique_ptr<serialization::StateManager> MakeManager(const serialization::Snapshot* initial = nullptr);

    /// The archive text with `from` replaced by `to` inside the project's element; fails
    /// the test's expectations by throwing when `from` does not occur there.
    static std::string ReplaceInProjectElement(const std::string& xml, const std::string& from, const std::string& to);
    /// The archive text with the first `from` after the start of the element of object `id`
    /// replaced by `to`; throws when there is none before the element's first closing tag.
    static std::string ReplaceInObjectElement(const std::string& xml, const serialization::ObjectIdType& id,
                                              const std::string& from, const std::string& to);

private:
    std::unique_ptr<serialization::StateManager> m_manager;
    Project* m_project = nullptr;
    std::vector<std::unique_ptr<serialization::StateManager>> m_reopened;
};

}  // namespace mw::domain::test
