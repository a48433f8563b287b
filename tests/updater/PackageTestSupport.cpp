#include "updater/PackageTestSupport.h"

#include <algorithm>
#include <stdexcept>

#include <QFile>

#include <zip.h>

namespace mw::updater::test {

namespace {

std::uint32_t ReadLittleEndian(const QByteArray& bytes, qsizetype offset, int size)
{
    if (offset < 0 || offset + size > bytes.size()) {
        throw std::runtime_error("the test archive is shorter than its records");
    }
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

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
    if (std::none_of(entries.begin(), entries.end(), [](const ZipEntry& entry) { return entry.declaredSize; })) {
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        throw std::runtime_error("cannot open the test archive");
    }
    QByteArray bytes = file.readAll();
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    qsizetype record = ReadLittleEndian(bytes, end + 16, 4);
    for (const ZipEntry& entry : entries) {
        if (ReadLittleEndian(bytes, record, 4) != 0x02014b50) {
            throw std::runtime_error("unexpected central directory in the test archive");
        }
        if (entry.declaredSize) {
            WriteLittleEndian32(bytes, record + 24, *entry.declaredSize);
            WriteLittleEndian32(bytes, ReadLittleEndian(bytes, record + 42, 4) + 22, *entry.declaredSize);
        }
        record += 46 + ReadLittleEndian(bytes, record + 28, 2) + ReadLittleEndian(bytes, record + 30, 2) +
                  ReadLittleEndian(bytes, record + 32, 2);
    }
    file.seek(0);
    file.write(bytes);
}

}  // namespace

void WriteZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create the test archive");
    }
    for (const ZipEntry& entry : entries) {
        zip_int64_t index = -1;
        if (!entry.name.empty() && entry.name.back() == '/') {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            zip_source_t* source = zip_source_buffer(archive, entry.data.constData(), entry.data.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
            if (index < 0) {
                zip_source_free(source);
            }
        }
        if (index < 0 || (entry.mode != 0 && zip_file_set_external_attributes(
                                                  archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                  static_cast<zip_uint32_t>(entry.mode) << 16) != 0)) {
            zip_discard(archive);
            throw std::runtime_error("cannot add " + entry.name);
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write the test archive");
    }
    SetDeclaredSizes(path, entries);
}

}  // namespace mw::updater::test
