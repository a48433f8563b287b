#include "updater/Package.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/endian/conversion.hpp>
#include <zip.h>

#include "platform/Descriptor.h"
#include "updater/Exception.h"

namespace mw::updater {

namespace {

constexpr std::size_t kMaximumNameLength = 4096;
constexpr std::size_t kChunkSize = 1 << 20;
constexpr mode_t kFolderMode = 0755;
/// The end-of-central-directory record without its comment, and the longest comment.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kMaximumCommentLength = 0xffff;

[[noreturn]] void Refuse()
{
    MW_THROW(Exception(ExceptionCode::PACKAGE_REFUSED));
}


struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

/// The components of an entry name, and whether it names a folder (a trailing "/").
std::vector<std::string_view> SplitName(std::string_view name, bool& folder)
{
    if (name.empty() || name.size() > kMaximumNameLength || name.front() == '/' ||
        name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        Refuse();
    }
    folder = name.back() == '/';
    if (folder) {
        name.remove_suffix(1);
    }
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view component = name.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") {
            Refuse();
        }
        components.push_back(component);
        start = end + 1;
    }
    return components;
}

/// Opens, creating where missing, the folder `name` inside `parent`, never through a link.
platform::Descriptor OpenFolder(int parent, const std::string& name)
{
    if (mkdirat(parent, name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        Refuse();
    }
    platform::Descriptor folder(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0) {
        Refuse();
    }
    return folder;
}

/// The permission bits of an entry: those a Unix archiver recorded, else the defaults. Refuses
/// every type but plain files and folders, and set-id and sticky bits.
mode_t GetPermissions(zip_t* archive, zip_uint64_t index, bool folder)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        Refuse();
    }
    if (system != ZIP_OPSYS_UNIX || (attributes >> 16) == 0) {
        return folder ? kFolderMode : 0644;
    }
    const auto mode = static_cast<mode_t>(attributes >> 16);
    const mode_t type = mode & S_IFMT;
    if ((mode & (S_ISUID | S_ISGID | S_ISVTX)) != 0 || (type != 0 && type != (folder ? S_IFDIR : S_IFREG))) {
        Refuse();
    }
    // Nobody but the owner writes into an installation.
    return (mode & 0755) | 0600;
}

/// Whether the first `size` bytes of `package` end with exactly one end-of-central-directory
/// record and its comment. Readers disagree on which of several records holds, or on what
/// follows the last one: one may see entries where another sees none. A record counts where
/// a whole one with its comment fits and its directory would lie before it; zip64 markers
/// leave the directory to the zip64 record.
bool EndsWithOneEndRecord(int package, std::uint64_t size)
{
    const std::uint64_t tailSize = std::min<std::uint64_t>(size, kEndRecordSize + kMaximumCommentLength);
    if (tailSize < kEndRecordSize) {
        return false;
    }
    std::vector<unsigned char> tail(tailSize);
    const std::uint64_t tailStart = size - tailSize;
    for (std::size_t done = 0; done < tail.size();) {
        const ssize_t got = pread(package, tail.data() + done, tail.size() - done,
                                  static_cast<off_t>(tailStart + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    int records = 0;
    bool last = false;
    for (std::size_t at = 0; at + kEndRecordSize <= tail.size(); ++at) {
        const unsigned char* record = tail.data() + at;
        if (boost::endian::load_little_u32(record) != 0x06054b50) {
            continue;
        }
        const std::size_t end = at + kEndRecordSize + boost::endian::load_little_u16(record + 20);
        const std::uint64_t directorySize = boost::endian::load_little_u32(record + 12);
        const std::uint64_t directoryOffset = boost::endian::load_little_u32(record + 16);
        const bool zip64 = directorySize == 0xffffffff || directoryOffset == 0xffffffff;
        if (end > tail.size() || (!zip64 && directoryOffset + directorySize > tailStart + at)) {
            continue;
        }
        ++records;
        last = end == tail.size();
    }
    return records == 1 && last;
}

/// The archive in the first `size` bytes of `package`, read with libzip's `flags`; refuses one
/// that does not open.
std::unique_ptr<zip_t, ArchiveCloser> OpenArchive(int package, std::uint64_t size, int flags)
{
    const int copy = fcntl(package, F_DUPFD_CLOEXEC, 0);
    FILE* stream = copy >= 0 ? fdopen(copy, "rb") : nullptr;
    if (stream == nullptr) {
        if (copy >= 0) {
            close(copy);
        }
        Refuse();
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_filep_create(stream, 0, static_cast<zip_int64_t>(size), &error);
    if (source == nullptr) {
        std::fclose(stream);
        zip_error_fini(&error);
        Refuse();
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | flags, &error));
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        Refuse();
    }
    return archive;
}

}  // namespace

void ExtractPackage(int package, std::uint64_t size, int folder, const PackageLimits& limits)
{
    if (!EndsWithOneEndRecord(package, size)) {
        Refuse();
    }
    const std::unique_ptr<zip_t, ArchiveCloser> archive = OpenArchive(package, size, ZIP_CHECKCONS);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // A second reading without the consistency checks must see the same entries.
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maximumEntries ||
        zip_get_num_entries(OpenArchive(package, size, 0).get(), 0) != count) {
        Refuse();
    }
    std::uint64_t total = 0;
    std::vector<char> buffer(kChunkSize);
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (rawName == nullptr) {
            Refuse();
        }
        bool isFolder = false;
        const std::vector<std::string_view> components = SplitName(rawName, isFolder);
        const mode_t permissions = GetPermissions(archive.get(), index, isFolder);
        std::vector<platform::Descriptor> chain;
        int parent = folder;
        const std::size_t folders = isFolder ? components.size() : components.size() - 1;
        for (std::size_t i = 0; i < folders; ++i) {
            chain.push_back(OpenFolder(parent, std::string(components[i])));
            parent = chain.back().Get();
        }
        if (isFolder) {
            continue;
        }
        // The reader does not stop an entry at the size its headers declare, so the size is
        // held here: one byte past it refuses the entry, and so does a short one.
        zip_stat_t status;
        zip_stat_init(&status);
        if (zip_stat_index(archive.get(), index, 0, &status) != 0 || (status.valid & ZIP_STAT_SIZE) == 0 ||
            status.size > limits.maximumEntrySize || status.size > limits.maximumTotalSize - total) {
            Refuse();
        }
        const std::uint64_t declared = status.size;
        const platform::Descriptor file(openat(parent, std::string(components.back()).c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions));
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), index, 0));
        if (file.Get() < 0 || !entry) {
            Refuse();
        }
        std::uint64_t written = 0;
        for (;;) {
            const std::uint64_t wanted = std::min<std::uint64_t>(buffer.size(), declared + 1 - written);
            const zip_int64_t got = zip_fread(entry.get(), buffer.data(), wanted);
            if (got < 0) {
                Refuse();
            }
            if (got == 0) {
                break;
            }
            written += static_cast<std::uint64_t>(got);
            total += static_cast<std::uint64_t>(got);
            if (written > declared || written > limits.maximumEntrySize || total > limits.maximumTotalSize) {
                Refuse();
            }
            for (zip_int64_t done = 0; done < got;) {
                const ssize_t put = write(file.Get(), buffer.data() + done, static_cast<std::size_t>(got - done));
                if (put < 0 && errno == EINTR) {
                    continue;
                }
                if (put <= 0) {
                    Refuse();
                }
                done += put;
            }
        }
        if (written != declared) {
            Refuse();
        }
        // The permissions asked for at creation are narrowed by the umask; the package's stand.
        if (fchmod(file.Get(), permissions) != 0 || fsync(file.Get()) != 0) {
            Refuse();
        }
    }
}

}  // namespace mw::updater
