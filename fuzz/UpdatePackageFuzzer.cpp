// libFuzzer target for the update package reader: whatever the bytes, unpacking either
// succeeds or throws, and never creates anything outside the folder it unpacks into, nor a
// link, a special file or a set-id file inside it. What it unpacks without an error has the
// sizes the archive declares.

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

#include <zip.h>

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

/// Each file entry of the archive in `data` lies below `folder` with the size it declares.
void CheckDeclaredSizes(const std::uint8_t* data, std::size_t size, const std::filesystem::path& folder)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    Check(archive != nullptr);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t entry;
        Check(zip_stat_index(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &entry) == 0);
        const std::string name(entry.name);
        if (!name.ends_with('/')) {
            struct stat status {};
            Check(lstat((folder / name).c_str(), &status) == 0);
            Check(static_cast<zip_uint64_t>(status.st_size) == entry.size);
        }
    }
    zip_discard(archive);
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
    bool unpacked = false;
    try {
        mw::updater::ExtractPackage(package, size, target, limits);
        unpacked = true;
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
    if (unpacked) {
        CheckDeclaredSizes(data, size, folder);
    }
    std::filesystem::remove_all(parent);
    return 0;
}
