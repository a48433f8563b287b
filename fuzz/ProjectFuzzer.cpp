// libFuzzer target for opening a whole project: archive text -> snapshot -> restore into a
// state manager -> validation -> consistency checks -> save -> open again. Whatever the
// bytes, opening either fails with an exception or gives a project that passes its checks
// and saves; it never crashes, hangs or grows without bound.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "domain/RegisterClasses.h"
#include "domain/project/Project.h"
#include "presentation/RegisterClasses.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"
#include "serialization/XmlInputArchive.h"
#include "serialization/XmlOutputArchive.h"
#include "serialization/XmlReadLimits.h"
#include "utils/Log.h"

namespace {

using namespace mw::serialization;

std::unique_ptr<Snapshot> Read(const std::string& document)
{
    std::istringstream stream(document);
    XmlInputArchive reader(stream, XmlReadLimits::ForFile(document.size(), false));
    return reader.ReadSnapshot(document.size());
}

/// The project of the document, restored and validated the way the program opens files.
std::unique_ptr<StateManager> Open(const std::string& document)
{
    const std::unique_ptr<Snapshot> snapshot = Read(document);
    auto manager = std::make_unique<StateManager>(mw::domain::Project::GetStaticClassId(), 0);
    manager->SetCurrentTime(boost::posix_time::ptime(boost::gregorian::date(2024, 3, 5), boost::posix_time::hours(7)));
    manager->GetHistoryManager().LoadSnapshot(*snapshot);
    manager->GetObjectManager().CheckObjects();
    return manager;
}

std::string Save(const StateManager& manager)
{
    std::ostringstream stream;
    XmlOutputArchive(stream, "Marlowen", "0.1.0").WriteSnapshot(manager.GetHistoryManager().GetFullSnapshot());
    return stream.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Repairs are logged as warnings and throws at debug level; keep the run quiet.
    mw::utils::SetLogLevel(int(mw::utils::Severity::Fatal));
    mw::domain::RegisterClasses();
    mw::presentation::RegisterClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<StateManager> manager;
    try {
        manager = Open(input);
    } catch (const std::exception&) {
        return 0;  // refused: the message is the opener's business, not crashing is ours
    }
    // A project that opened must save, and what it saved must open again.
    try {
        const std::string saved = Save(*manager);
        manager.reset();
        Open(saved);
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
