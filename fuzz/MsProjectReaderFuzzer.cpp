// libFuzzer target for the Microsoft Project XML import: file -> reader -> the project it
// builds -> consistency checks -> writer -> the reader again. Whatever the bytes, the import
// either fails with an exception or gives a project that passes its checks and exports, and
// the export imports again; it never crashes, hangs or allocates beyond the reader's bounds.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include <QString>

#include "domain/RegisterClasses.h"
#include "domain/project/Project.h"
#include "importexport/msproject/MsProjectReader.h"
#include "importexport/msproject/MsProjectWriter.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Log.h"

namespace {

std::string g_input;
std::string g_export;

/// Imports the file into a new project of its own, as the document's open does.
const mw::domain::Project& Import(mw::serialization::StateManager& manager, const std::string& path)
{
    mw::serialization::Transaction transaction(manager.GetTransactionManager());
    auto* project = new mw::domain::Project(manager);
    project->NotifyCreated();
    mw::importexport::MsProjectReader({path}, *project).Import();
    transaction.Commit("Open document");
    manager.GetObjectManager().CheckObjects();
    return *project;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    mw::utils::SetLogLevel(int(mw::utils::Severity::Fatal));
    mw::domain::RegisterClasses();
    const char* folder = std::getenv("TMPDIR");
    const std::string prefix =
        std::string(folder != nullptr ? folder : "/tmp") + "/fuzz_msproject_reader." + std::to_string(getpid());
    g_input = prefix + ".xml";
    g_export = prefix + ".export.xml";
    std::atexit([] {
        std::remove(g_input.c_str());
        std::remove(g_export.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream file(g_input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    mw::serialization::StateManager manager(mw::domain::Project::GetStaticClassId(), 0);
    manager.SetTransactionRequired(true);
    const mw::domain::Project* project = nullptr;
    try {
        project = &Import(manager, g_input);
    } catch (const std::exception&) {
        return 0;  // refused: the message is the import's business, not crashing is ours
    }
    // What was imported exports, and the export is a file the reader takes.
    mw::importexport::ExportMsProjectXml(*project, QString::fromStdString(g_export));
    mw::serialization::StateManager again(mw::domain::Project::GetStaticClassId(), 0);
    again.SetTransactionRequired(true);
    Import(again, g_export);
    return 0;
}
