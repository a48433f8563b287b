// libFuzzer target for the update package reader: whatever the bytes, unpacking either
// succeeds or throws, and never creates anything outside the folder it unpacks into, nor a
// link, a special file or a set-id file inside it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "updater/Package.h"

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

/// Everything below `folder` is a plain folder or a plain file without set-id bits.
void CheckTree(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat status {};
        Check(lstat(entry.path().c_str(), &status) == 0);
        Check(S_ISDIR(status.st_mode) || S_ISREG(status.st_mode));
        Check((status.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string parentTemplate = (std::filesystem::temp_directory_path() / "package-fuzz-XXXXXX").string();
    Check(mkdtemp(parentTemplate.data()) != nullptr);
    const std::filesystem::path parent(parentTemplate);
    const std::filesystem::path folder = parent / "out";
    Check(mkdir(folder.c_str(), 0700) == 0);

    const int package = memfd_create("package", MFD_CLOEXEC);
    Check(package >= 0);
    Check(size == 0 || write(package, data, size) == static_cast<ssize_t>(size));
    const int target = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(target >= 0);
    mw::updater::PackageLimits limits;
    limits.maximumEntries = 64;
    limits.maximumEntrySize = 1 << 20;
    limits.maximumTotalSize = 4 << 20;
    try {
        mw::updater::ExtractPackage(package, size, target, limits);
    } catch (const std::exception&) {
    }
    close(target);
    close(package);

    std::size_t besideCount = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(parent)) {
        ++besideCount;
    }
    Check(besideCount == 1);
    CheckTree(folder);
    std::filesystem::remove_all(parent);
    return 0;
}
