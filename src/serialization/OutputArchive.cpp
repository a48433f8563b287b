/*
 * Runs a derived writer's virtual steps in fixed order to output one snapshot.
 */
#include "serialization/OutputArchive.h"

#include "serialization/Snapshot.h"

namespace mw::serialization {

OutputArchive::~OutputArchive() = default;

void OutputArchive::WriteSnapshot(const Snapshot& snapshot)
{
    WriteHeader(snapshot.GetLibraryVersion());
    WriteObjects(snapshot);
    // Not reached when an earlier step throws.
    WriteFooter();
}

}  // namespace mw::serialization
