// libFuzzer target for the legacy archive import. The input is the record stream of a
// body: the target puts the file header, the body header and a zlib stream around it, so
// that mutations reach the records instead of dying at the signatures. Whatever the
// records, the import builds a project that passes its checks or throws; it never
// crashes, hangs or allocates beyond what the bytes hold.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include <zlib.h>

#include "domain/RegisterClasses.h"
#include "domain/project/Project.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "presentation/RegisterClasses.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Log.h"

namespace {

std::string g_path;

std::string Wrap(const std::string& records)
{
    std::string body("VORKAL File\x1A\0", 13);
    const std::uint32_t words[2] = {2051, 81005};
    body.append(reinterpret_cast<const char*>(words), sizeof(words));
    body += records;
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
              static_cast<uLong>(body.size()), Z_BEST_SPEED);
    deflated.resize(size);
    const std::uint32_t driver = 4096;
    return std::string("VORKAL's ArchiveDriver File\x1A\0", 29) +
           std::string(reinterpret_cast<const char*>(&driver), sizeof(driver)) + deflated;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    mw::utils::SetLogLevel(int(mw::utils::Severity::Fatal));
    mw::domain::RegisterClasses();
    mw::presentation::RegisterClasses();
    const char* folder = std::getenv("TMPDIR");
    g_path = std::string(folder != nullptr ? folder : "/tmp") + "/fuzz_legacy_reader." + std::to_string(getpid()) +
             ".mw5";
    std::atexit([] { std::remove(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream file(g_path, std::ios::binary | std::ios::trunc);
        const std::string archive = Wrap(std::string(reinterpret_cast<const char*>(data), size));
        file.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    }
    mw::serialization::StateManager manager(mw::domain::Project::GetStaticClassId(), 0);
    try {
        mw::importexport::MarlowenInputArchive archive(g_path);
        mw::serialization::Transaction transaction(manager.GetTransactionManager());
        archive.Import(manager, nullptr);
        transaction.Commit("Open document");
        manager.GetObjectManager().CheckObjects();
    } catch (const std::exception&) {
        return 0;  // refused: the message is the import's business, not crashing is ours
    }
    return 0;
}
