/*
 * Holds one project inside an open transaction and feeds it Microsoft Project XML texts by way of
 * files on disk. Renew, which the constructor also calls, builds the state manager, then a
 * transaction on it, then the project. Imports go into the current project, so two of them without
 * a Renew between them land in the same one. The lookups by name search that project's lists and
 * throw when they find nothing, which GoogleTest reports as a failed test.
 */
#include "msproject/MsProjectImportFixture.h"

#include <fstream>
#include <stdexcept>

#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "importexport/msproject/MsProjectReader.h"

namespace mw::importexport::test::reader {

MsProjectImportTest::MsProjectImportTest()
{
    Renew();
}

void MsProjectImportTest::Renew()
{
    // The transaction was built on the manager's transaction manager, so it goes first. Task,
    // calendar or project references taken before this call belong to the old project and must not
    // be used afterwards.
    m_transaction.reset();
    m_manager.reset();
    m_manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
    m_manager->SetTransactionRequired(true);
    m_transaction = std::make_unique<serialization::Transaction>(m_manager->GetTransactionManager());
    m_project = new domain::Project(*m_manager);
    m_project->NotifyCreated();
}

MsProjectImportTest::~MsProjectImportTest()
{
    m_transaction.reset();
    m_manager.reset();
}

std::string MsProjectImportTest::WriteFile(const std::string& text, const std::string& name) const
{
    const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream file(path, std::ios::binary);
    file << text;
    // A stream that could not be opened is in a failed state too, so this one check covers opening
    // and writing.
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

void MsProjectImportTest::Import(const std::string& text)
{
    MsProjectReader reader({WriteFile(text)}, *m_project);
    reader.Import();
}

std::string MsProjectImportTest::ImportError(const std::string& text)
{
    try {
        Import(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no exception";
}

std::vector<domain::Calendar*> MsProjectImportTest::GetCalendars() const
{
    std::vector<domain::Calendar*> calendars;
    for (domain::Calendar* calendar : m_project->GetCalendars()) {
        if (calendar != m_project->nullCalendar.Get()) {
            calendars.push_back(calendar);
        }
    }
    return calendars;
}

domain::Task& MsProjectImportTest::GetTask(const std::string& name) const
{
    domain::Task* found = nullptr;
    for (domain::Task* task : m_project->GetTasks(true)) {
        if (task->name.Get() == name) {
            // The loop runs on after the first match, since only a full pass can show that the
            // name is unique.
            if (found != nullptr) {
                throw std::runtime_error("two tasks named " + name);
            }
            found = task;
        }
    }
    if (found == nullptr) {
        throw std::runtime_error("no task named " + name);
    }
    return *found;
}

domain::Calendar& MsProjectImportTest::GetCalendar(const std::string& name) const
{
    for (domain::Calendar* calendar : GetCalendars()) {
        if (calendar->name.Get() == name) {
            return *calendar;
        }
    }
    throw std::runtime_error("no calendar named " + name);
}

}  // namespace mw::importexport::test::reader
