#pragma once

#include <cstdint>

namespace mw::updater {

/// Bounds of an update package, counted in the bytes actually unpacked.
struct PackageLimits {
    std::uint64_t maximumEntries = 100000;
    std::uint64_t maximumEntrySize = 1ULL << 30;
    std::uint64_t maximumTotalSize = 4ULL << 30;
};

/// Unpacks the zip archive in the first `size` bytes of `package` into the empty folder
/// open as `folder`. Refuses, with PACKAGE_REFUSED, absolute names, "." and ".." components,
/// backslashes, links, devices and every other special file, set-id and sticky bits, an
/// entry that would land on or below an existing file, an entry that unpacks to more or fewer
/// bytes than it declares (reading stops one byte past), an archive with more than one
/// end-of-central-directory record or bytes after it, or whose entries a reading without
/// libzip's consistency checks counts differently, and anything beyond `limits`; what
/// was unpacked before the refusal stays for the caller to remove. Every file is synced.
void ExtractPackage(int package, std::uint64_t size, int folder, const PackageLimits& limits = {});

}  // namespace mw::updater
