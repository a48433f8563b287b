/*
 * Makes the zip archives that the package tests unpack, both ordinary ones and ones whose headers
 * do not match their content. WriteZip lets libzip build the archive and, once it is closed,
 * SetDeclaredSizes patches false sizes into the finished bytes, since libzip records the real
 * ones. MakeTwoEndRecordArchive assembles its bytes field by field instead, as it needs a layout
 * with two end records. Failures are thrown as std::runtime_error.
 */
#include "updater/PackageTestSupport.h"

#include <algorithm>
#include <stdexcept>

#include <QFile>

#include <zip.h>

namespace mw::updater::test {

namespace {

// Starts at the highest byte and shifts down to the lowest, so 50 4b 05 06 reads as 0x06054b50.
// `size` may be at most 4, the width of the result.
std::uint32_t ReadLittleEndian(const QByteArray& bytes, qsizetype offset, int size)
{
    if (offset < 0 || offset + size > bytes.size()) {
        throw std::runtime_error("the test archive is shorter than its records");
    }
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        // Without the cast, a byte of 0x80 or more could be a negative char and set the upper bits
        // of the value.
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

/// Appends `value` in its `size` low bytes, least significant first.
void AppendLittleEndian(QByteArray& bytes, std::uint32_t value, int size)
{
    // For example, 20 in two bytes becomes 14 00 in hexadecimal.
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// Overwrites four bytes in place, so they must already exist; the array keeps its length and the
// offsets recorded in the archive stay right.
void WriteLittleEndian32(QByteArray& bytes, qsizetype offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

/// Rewrites the unpacked sizes in the local and the central header of each entry of the
/// archive `path` that declares a size of its own.
void SetDeclaredSizes(const QString& path, const std::vector<ZipEntry>& entries)
{
    // Without a size to replace, the file stays exactly as libzip wrote it.
    if (std::none_of(entries.begin(), entries.end(), [](const ZipEntry& entry) { return entry.declaredSize; })) {
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        throw std::runtime_error("cannot open the test archive");
    }
    QByteArray bytes = file.readAll();
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // Offset 16 of the end record gives the start of the central directory, where the walk over
    // the entries begins.
    qsizetype record = ReadLittleEndian(bytes, end + 16, 4);
    for (const ZipEntry& entry : entries) {
        // Checking the signature at each step shows that the walk still stands on a header. It
        // also relies on the directory listing the entries in the order of `entries`.
        if (ReadLittleEndian(bytes, record, 4) != 0x02014b50) {
            throw std::runtime_error("unexpected central directory in the test archive");
        }
        if (entry.declaredSize) {
            // The unpacked size lies at offset 24 of the central header and at offset 22 of the
            // local one, whose position is read from offset 42. Changing both keeps the headers in
            // agreement, so only the data contradicts them.
            WriteLittleEndian32(bytes, record + 24, *entry.declaredSize);
            WriteLittleEndian32(bytes, ReadLittleEndian(bytes, record + 42, 4) + 22, *entry.declaredSize);
        }
        // A central header has 46 fixed bytes, then the name, extra field and comment with the
        // lengths read here. "bin/marlowen" with neither of the latter two takes 46 + 12 = 58
        // bytes.
        record += 46 + ReadLittleEndian(bytes, record + 28, 2) + ReadLittleEndian(bytes, record + 30, 2) +
                  ReadLittleEndian(bytes, record + 32, 2);
    }
    // The patched bytes are as many as before, so writing from the start replaces the whole file.
    file.seek(0);
    file.write(bytes);
}

}  // namespace

QByteArray MakeTwoEndRecordArchive()
{
    const QByteArray name("bin/su");
    // "a" deflated, with its CRC-32.
    const QByteArray data("\x4b\x04\x00", 3);
    constexpr std::uint32_t kCrc = 0xe8b7be43;
    constexpr std::uint32_t kDosDate = 0x21;  // 1 January 1980
    QByteArray bytes;
    // The local and the central header share this run of 26 bytes, so writing it in one place
    // keeps the two consistent.
    const auto appendEntryFields = [&] {
        AppendLittleEndian(bytes, 20, 2);  // version needed
        AppendLittleEndian(bytes, 0, 2);   // flags
        AppendLittleEndian(bytes, 8, 2);   // deflated
        AppendLittleEndian(bytes, 0, 2);   // time
        AppendLittleEndian(bytes, kDosDate, 2);
        AppendLittleEndian(bytes, kCrc, 4);
        AppendLittleEndian(bytes, static_cast<std::uint32_t>(data.size()), 4);
        AppendLittleEndian(bytes, 1, 4);  // unpacked size
        AppendLittleEndian(bytes, static_cast<std::uint32_t>(name.size()), 2);
        AppendLittleEndian(bytes, 0, 2);  // extra field
    };
    AppendLittleEndian(bytes, 0x04034b50, 4);
    appendEntryFields();
    bytes.append(name);
    bytes.append(data);
    // The local header of 30 bytes, the name of 6 and the data of 3 put the directory at offset
    // 39.
    const auto directory = static_cast<std::uint32_t>(bytes.size());
    AppendLittleEndian(bytes, 0x02014b50, 4);
    AppendLittleEndian(bytes, 0x031e, 2);  // made on Unix
    appendEntryFields();
    AppendLittleEndian(bytes, 0, 2);  // comment
    AppendLittleEndian(bytes, 0, 2);  // disk
    AppendLittleEndian(bytes, 0, 2);  // internal attributes
    // The upper 16 bits of the external attributes carry the Unix mode.
    AppendLittleEndian(bytes, (S_IFREG | 0644u) << 16, 4);
    AppendLittleEndian(bytes, 0, 4);  // local header
    bytes.append(name);
    const auto endRecord = [&bytes](std::uint32_t entries, std::uint32_t size, std::uint32_t offset) {
        AppendLittleEndian(bytes, 0x06054b50, 4);
        AppendLittleEndian(bytes, 0, 2);
        AppendLittleEndian(bytes, 0, 2);
        // The count is written twice, for this disk and for the whole archive.
        AppendLittleEndian(bytes, entries, 2);
        AppendLittleEndian(bytes, entries, 2);
        AppendLittleEndian(bytes, size, 4);
        AppendLittleEndian(bytes, offset, 4);
        AppendLittleEndian(bytes, 0, 2);
    };
    const auto directorySize = static_cast<std::uint32_t>(bytes.size()) - directory;
    // The directory is 46 + 6 = 52 bytes long and starts at 39, so this record lies at 91. The
    // next one lies at 113 and gives 113 as its own directory offset.
    endRecord(1, directorySize, directory);
    // The empty one's directory of no bytes lies right before it.
    endRecord(0, 0, static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

void WriteZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    int error = 0;
    // Truncating lets a test write the same path again without keeping entries of the previous
    // archive.
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create the test archive");
    }
    for (const ZipEntry& entry : entries) {
        zip_int64_t index = -1;
        if (!entry.name.empty() && entry.name.back() == '/') {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            // libzip does not copy the data and reads it only in zip_close, so `entries` must stay
            // alive until then.
            zip_source_t* source = zip_source_buffer(archive, entry.data.constData(), entry.data.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
            // Only a successful zip_file_add takes over the source; otherwise it still has to be
            // freed here.
            if (index < 0) {
                zip_source_free(source);
            }
        }
        // The mode goes into the upper 16 bits: S_IFREG | 0755 is 0x81ed and is stored as
        // 0x81ed0000.
        if (index < 0 || (entry.mode != 0 && zip_file_set_external_attributes(
                                                  archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                  static_cast<zip_uint32_t>(entry.mode) << 16) != 0)) {
            zip_discard(archive);
            throw std::runtime_error("cannot add " + entry.name);
        }
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it has to be discarded.
        zip_discard(archive);
        throw std::runtime_error("cannot write the test archive");
    }
    SetDeclaredSizes(path, entries);
}

}  // namespace mw::updater::test
