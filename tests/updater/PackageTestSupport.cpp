#include "updater/PackageTestSupport.h"

#include <stdexcept>

#include <zip.h>

namespace mw::updater::test {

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
}

}  // namespace mw::updater::test
