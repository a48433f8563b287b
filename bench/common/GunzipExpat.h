#pragma once

#include <cstddef>
#include <istream>

#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <expat.h>

namespace mw::bench {

/// The floor of reading a project file: gunzip and a bare Expat pass (no handlers) over
/// gzip bytes, in blocks of `blockSize`. False on a parse error.
inline bool GunzipAndParse(const char* compressed, std::size_t size, std::size_t blockSize)
{
    namespace io = boost::iostreams;
    io::filtering_istream gunzip;
    gunzip.push(io::gzip_decompressor());
    gunzip.push(io::array_source(compressed, size));
    XML_Parser parser = XML_ParserCreate(nullptr);
    bool last = false;
    bool parsed = true;
    while (!last) {
        void* block = XML_GetBuffer(parser, int(blockSize));
        gunzip.read(static_cast<char*>(block), std::streamsize(blockSize));
        const auto count = gunzip.gcount();
        last = gunzip.peek() == std::istream::traits_type::eof();
        if (XML_ParseBuffer(parser, int(count), last) == XML_STATUS_ERROR) {
            parsed = false;
            break;
        }
    }
    XML_ParserFree(parser);
    return parsed;
}

}  // namespace mw::bench
