// libFuzzer target for the workbook reader and the Excel quantity import. The input is the
// file: a zip package. Whatever its bytes, the reader builds a workbook or refuses it with
// UNKNOWN_FORMAT, within the bounds of its size; what it read goes through the importer as
// the import page takes it (the layout guess and the trial status of every sheet, the
// sheet's texts, its preview and the roles of its cells, the status again once the amount
// rows reach the last row as "Automatic" sets them) and is imported into a project that
// passes its checks, or throws.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "domain/project/Project.h"
#include "importexport/excel/ExcelQuantityImporter.h"
#include "presentation/RegisterClasses.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Log.h"

namespace {

std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    mw::utils::SetLogLevel(int(mw::utils::Severity::Fatal));
    mw::presentation::RegisterClasses();
    const char* folder = std::getenv("TMPDIR");
    g_path = std::string(folder != nullptr ? folder : "/tmp") + "/fuzz_xlsx_reader." + std::to_string(getpid()) +
             ".xlsx";
    std::atexit([] { std::remove(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream file(g_path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        mw::importexport::ExcelQuantityImporter importer({g_path});
        for (const auto& [sheet, settings] : importer.GetSheets()) {
            importer.GetSheetData(sheet);
            importer.GetSheetPreview(sheet);
            importer.GetCellRoles(sheet);
        }
        std::vector<mw::importexport::ExcelQuantityImporter::SheetId> sheets;
        for (const auto& [sheet, settings] : importer.GetSheets()) {
            sheets.push_back(sheet);
        }
        for (const auto& sheet : sheets) {
            importer.GetSettings(sheet).lastAmountRow = importer.GetRowCount(sheet);
            importer.UpdateStatus(sheet);
            importer.GetCellRoles(sheet);
        }
        mw::serialization::StateManager manager(mw::domain::Project::GetStaticClassId(), 0);
        mw::serialization::Transaction transaction(manager.GetTransactionManager());
        auto* project = new mw::domain::Project(manager);
        project->NotifyCreated();
        importer.Import(*project);
        transaction.Commit("Import");
        manager.GetObjectManager().CheckObjects();
    } catch (const std::exception&) {
        return 0;  // refused: the message is the reader's business, not crashing is ours
    }
    return 0;
}
