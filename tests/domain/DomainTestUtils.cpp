/*
 * Builds the document that the domain tests run against and moves it to and from XML archive text.
 * The constructor makes a state manager and commits one new project into it. Saving writes a full
 * snapshot taken from a manager's history, and opening loads such a snapshot into a further
 * manager that the fixture keeps. The replace helpers fit between the two, so a test can save,
 * alter one element and open the result.
 */
#include "DomainTestUtils.h"

#include <sstream>
#include <stdexcept>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "domain/RegisterClasses.h"
#include "domain/project/Project.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/XmlInputArchive.h"
#include "serialization/XmlOutputArchive.h"

namespace mw::domain::test {

std::unique_ptr<serialization::StateManager> DomainTest::MakeManager(const serialization::Snapshot* initial)
{
    RegisterClasses();
    auto manager = std::make_unique<serialization::StateManager>(Project::GetStaticClassId(), 0);
    manager->SetCurrentTime(boost::posix_time::ptime(boost::gregorian::date(2024, 3, 5), boost::posix_time::hours(7)));
    if (initial != nullptr) {
        manager->GetHistoryManager().LoadSnapshot(*initial);
    }
    // Switched on last, because LoadSnapshot above runs outside any transaction.
    manager->SetTransactionRequired(true);
    return manager;
}

DomainTest::DomainTest() : m_manager(MakeManager())
{
    // InTransaction goes through Manager(), so m_manager has to be set before this call; the
    // initializer list sees to that.
    m_project = InTransaction(
        [this] {
            auto* project = new Project(*m_manager);
            project->NotifyCreated();
            return project;
        },
        "new project");
}

DomainTest::~DomainTest() = default;

serialization::HistoryManager& DomainTest::History() noexcept
{
    return m_manager->GetHistoryManager();
}

serialization::TransactionManager& DomainTest::Transactions() noexcept
{
    return m_manager->GetTransactionManager();
}

void DomainTest::Undo()
{
    m_manager->SetTransactionRequired(false);
    try {
        m_manager->GetHistoryManager().Undo();
    } catch (...) {
        // The requirement returns before the rethrow too, so a test that expects a failing undo
        // still has a manager that demands transactions.
        m_manager->SetTransactionRequired(true);
        throw;
    }
    m_manager->SetTransactionRequired(true);
}

std::string DomainTest::SaveXml(const serialization::StateManager& manager)
{
    std::ostringstream stream;
    serialization::XmlOutputArchive writer(stream, "Marlowen", "0.1.0");
    writer.WriteSnapshot(manager.GetHistoryManager().GetFullSnapshot());
    return stream.str();
}

std::string DomainTest::SaveXml() const
{
    return SaveXml(*m_manager);
}

Project* DomainTest::FindProject(serialization::StateManager& manager)
{
    for (const auto& entry : manager.GetObjectManager().GetObjects()) {
        if (auto* project = dynamic_cast<Project*>(entry.second)) {
            return project;
        }
    }
    return nullptr;
}

Project& DomainTest::OpenXml(const std::string& xml)
{
    std::istringstream stream(xml);
    serialization::XmlInputArchive reader(stream);
    const std::unique_ptr<serialization::Snapshot> snapshot = reader.ReadSnapshot(xml.size());
    // Stored before the search, so the returned reference stays usable as long as the fixture
    // keeps this manager.
    m_reopened.push_back(MakeManager(snapshot.get()));
    Project* project = FindProject(*m_reopened.back());
    if (project == nullptr) {
        throw std::runtime_error("the archive holds no project");
    }
    return *project;
}

std::string DomainTest::ReplaceInProjectElement(const std::string& xml, const std::string& from, const std::string& to)
{
    // The trailing space keeps longer element names that begin with the same text from matching.
    const std::string open = "<mw__domain__Project ";
    const std::string close = "</mw__domain__Project>";
    const std::size_t begin = xml.find(open);
    const std::size_t end = xml.find(close, begin);
    if (begin == std::string::npos || end == std::string::npos) {
        throw std::runtime_error("the archive holds no project element");
    }
    const std::size_t at = xml.find(from, begin);
    // The whole match must lie before the closing tag: with the tag at 50, a text of 5 characters
    // is accepted at 45 and refused at 46. Only the first occurrence after the opening tag is
    // considered.
    if (at == std::string::npos || at + from.size() > end) {
        throw std::runtime_error("not in the project element: " + from);
    }
    std::string edited = xml;
    edited.replace(at, from.size(), to);
    return edited;
}

std::string DomainTest::ReplaceInObjectElement(const std::string& xml, const serialization::ObjectIdType& id,
                                               const std::string& from, const std::string& to)
{
    // The search starts at the id attribute, so text that precedes it in the opening tag is out of
    // reach.
    const std::size_t begin = xml.find("objectId=\"" + boost::uuids::to_string(id) + "\"");
    if (begin == std::string::npos) {
        throw std::runtime_error("the archive holds no object " + boost::uuids::to_string(id));
    }
    const std::size_t end = xml.find("</mw__", begin);
    const std::size_t at = xml.find(from, begin);
    if (at == std::string::npos || at > end) {
        throw std::runtime_error("not in the element of " + boost::uuids::to_string(id) + ": " + from);
    }
    std::string edited = xml;
    edited.replace(at, from.size(), to);
    return edited;
}

Project& DomainTest::RoundTrip()
{
    // The original document stays in m_manager beside the copy, so a test can compare the two.
    return OpenXml(SaveXml());
}

}  // namespace mw::domain::test
