/*
 * Prepares an empty project in an open transaction and gives the import tests their steps: write
 * workbooks to the temporary folder, open an importer over them, set up its sheets, then read back
 * the tasks and locations. Open has to come before Configure and Sheet, since it creates the
 * importer and notes the file that sheet indexes refer to.
 */
#include "excel/ExcelImportFixture.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "domain/locations/Location.h"
#include "domain/tasks/Task.h"

namespace mw::importexport::test {

ExcelImportTest::ExcelImportTest()
{
    m_manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
    // From here on changes need a transaction, so one is opened before the project is created.
    m_manager->SetTransactionRequired(true);
    m_transaction = std::make_unique<serialization::Transaction>(m_manager->GetTransactionManager());
    m_project = new domain::Project(*m_manager);
    m_project->NotifyCreated();
}

ExcelImportTest::~ExcelImportTest()
{
    // The importer goes first and the manager last, as the transaction works on the manager. Left
    // to themselves, the members would go in reverse order of declaration, with the importer
    // outliving the manager.
    m_importer.reset();
    m_transaction.reset();
    m_manager.reset();
}

std::string ExcelImportTest::Path(const std::string& name) const
{
    return m_dir.filePath(QString::fromStdString(name)).toStdString();
}

std::string ExcelImportTest::Write(const std::vector<SheetSpec>& sheets, const std::string& name,
                                   const std::string& title)
{
    const std::string path = Path(name);
    WriteWorkbook(path, sheets, title);
    return path;
}

ExcelQuantityImporter& ExcelImportTest::Open(const std::unordered_set<std::string>& files)
{
    m_importer = std::make_unique<Importer>(files);
    // First means first in the importer's own order, not in the unordered set passed in. A test
    // with several files should therefore name its sheets by path.
    m_firstFile = m_importer->GetSheets().empty() ? std::string() : m_importer->GetSheets().begin()->first.fileName;
    return *m_importer;
}

void ExcelImportTest::Configure(int materialRow, int unitRow, int nameRow, int firstAmountRow, int lastAmountRow,
                                const std::unordered_map<int, ColumnType>& types, std::size_t index)
{
    Importer::Settings& settings = m_importer->GetSettings(Sheet(index));
    settings.materialRow = materialRow;
    settings.unitRow = unitRow;
    settings.nameRow = nameRow;
    settings.firstAmountRow = firstAmountRow;
    settings.lastAmountRow = lastAmountRow;
    settings.columnTypes = types;
    // The settings are changed in place, so the status is worked out again only after the last
    // field is written. Columns missing from the given types lose the type that detection gave
    // them.
    m_importer->UpdateStatus(Sheet(index));
}

std::vector<domain::Task*> ExcelImportTest::GetQuantityTasks() const
{
    std::vector<domain::Task*> tasks;
    for (domain::Task* task : m_project->GetTasks(true)) {
        if (!task->IsSumTask()) {
            tasks.push_back(task);
        }
    }
    // Tasks of equal name come in no fixed order, because the sort is not stable.
    std::sort(tasks.begin(), tasks.end(), [](const domain::Task* a, const domain::Task* b) {
        return a->name.GetStored() < b->name.GetStored();
    });
    return tasks;
}

domain::Task& ExcelImportTest::GetTask(const std::string& name) const
{
    std::vector<domain::Task*> found;
    for (domain::Task* task : m_project->GetTasks(true)) {
        if (task->name.GetStored() == name) {
            found.push_back(task);
        }
    }
    // None and several are both errors. The exception ends the test, with the count in its
    // message.
    if (found.size() != 1) {
        throw std::runtime_error(std::to_string(found.size()) + " tasks named " + name);
    }
    return *found.front();
}

std::string ExcelImportTest::DescribeIntervals(const domain::Task& task)
{
    std::ostringstream text;
    // The tests compare this text literally, so 0.5 must keep its point whatever the global locale
    // is.
    text.imbue(std::locale::classic());
    for (const auto& [interval, density] : task.GetIntervals()) {
        if (text.tellp() > 0) {
            text << ' ';
        }
        text << '[' << interval.lower() << ", " << interval.upper() << ") " << density;
    }
    return text.str();
}

domain::Location* ExcelImportTest::FindLocation(const std::string& name) const
{
    for (domain::Location* location : m_project->GetLocations(true)) {
        if (location->name.GetStored() == name) {
            return location;
        }
    }
    return nullptr;
}

}  // namespace mw::importexport::test
