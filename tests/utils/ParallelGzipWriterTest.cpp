/*
 * Checks that a gzip member compressed in blocks on several threads is valid, repeatable and
 * nearly as small as one plain stream. Text and Noise make the input, Compress sends it through a
 * ParallelGzipWriter whose sink appends to a string, and the result is unpacked both by zlib and
 * by the gunzip program. Further tests compare the bytes across thread counts and write sizes,
 * compare the size with zlib's own, and let the sink fail.
 */
#include "utils/ParallelGzipWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

namespace mw::utils {
namespace {

constexpr std::size_t kBlock = ParallelGzipWriter::kDefaultBlockSize;

/// Text that deflate finds matches in, near and far (as project XML has them).
std::string Text(std::size_t size)
{
    std::string text;
    // The loop overshoots by less than one line, at most 45 characters, so the extra 64 avoid a
    // reallocation; the resize then cuts the last line to the exact size.
    text.reserve(size + 64);
    std::mt19937 random(7);
    while (text.size() < size) {
        text += "  <task id=\"" + std::to_string(random() % 5000) + "\" name=\"Cut &amp; fill " +
                std::to_string(random() % 97) + "\"/>\n";
    }
    text.resize(size);
    return text;
}

// Bytes with no pattern, which deflate can hardly shorten, so the output may be larger than the
// input. The fixed seed repeats the same bytes on each run.
std::string Noise(std::size_t size)
{
    std::string bytes(size, '\0');
    std::mt19937_64 random(11);
    for (char& byte : bytes) {
        byte = char(random());
    }
    return bytes;
}

/// Compressed through Write in pieces of `piece` bytes (0: all at once).
std::string Compress(const std::string& input, ParallelGzipWriter::Options options, std::size_t piece = 0)
{
    std::string out;
    ParallelGzipWriter writer([&](const char* data, std::size_t size) { out.append(data, size); }, options);
    if (piece == 0) {
        writer.Write(input.data(), input.size());
    } else {
        // The last piece may be shorter. With no input the loop makes no Write call at all, and
        // Finish alone has to produce a complete member.
        for (std::size_t at = 0; at < input.size(); at += piece) {
            writer.Write(input.data() + at, std::min(piece, input.size() - at));
        }
    }
    writer.Finish();
    return out;
}

/// zlib's inflate with the gzip wrapper; fails unless the member ends exactly at the end.
std::string ZlibGunzip(const std::string& member)
{
    z_stream stream{};
    // 15 asks for the full 32 KB window, and adding 16 makes zlib expect a gzip header and trailer
    // instead of its own.
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
    stream.avail_in = uInt(member.size());
    int result = Z_OK;
    // Anything but Z_OK ends the loop. A truncated member therefore stops with an error code once
    // no progress is possible, instead of looping forever, and the check for Z_STREAM_END reports
    // it.
    while (result == Z_OK) {
        stream.next_out = buffer.data();
        stream.avail_out = uInt(buffer.size());
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    }
    EXPECT_EQ(result, Z_STREAM_END);
    EXPECT_EQ(stream.avail_in, 0u) << "bytes after the member";
    inflateEnd(&stream);
    return out;
}

/// The gunzip program's reading of the member.
std::string ProgramGunzip(const std::string& member)
{
    // The process id keeps test processes that run at the same time from overwriting each other's
    // file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("parallel-gzip-" + std::to_string(getpid()) + ".gz");
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before gunzip opens it.
    std::ofstream(file, std::ios::binary).write(member.data(), std::streamsize(member.size()));
    std::string out;
    FILE* pipe = popen(("gunzip -c '" + file.string() + "'").c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe != nullptr) {
        char buffer[65536];
        std::size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) != 0) {
            out.append(buffer, read);
        }
        // pclose waits for gunzip and returns its exit status, so an error is noticed even when
        // all the output arrived.
        EXPECT_EQ(pclose(pipe), 0) << "gunzip failed";
    }
    std::filesystem::remove(file);
    return out;
}

TEST(ParallelGzipWriterTest, EveryReaderGetsTheInputBack)
{
    struct Case {
        const char* name;
        std::string input;
        std::size_t blockSize;
    };
    const std::vector<Case> cases = {
        {"empty", "", kBlock},
        {"one byte", "x", kBlock},
        {"block size - 1", Text(kBlock - 1), kBlock},
        {"block size", Text(kBlock), kBlock},
        {"block size + 1", Text(kBlock + 1), kBlock},
        {"several blocks", Text(5 * kBlock + 17), kBlock},
        {"incompressible", Noise(3 * kBlock + 5), kBlock},
        // Blocks shorter than the dictionary: it reaches back over several of them.
        {"small blocks", Text(100000), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pieces of 4093 bytes do not line up with blocks of 1000, so a single Write there fills
        // several blocks and ends inside another.
        const std::string member = Compress(c.input, {6, c.blockSize, 4}, 4093);
        // A gzip header takes 10 bytes and the trailer 8, so no member can be shorter than 18.
        ASSERT_GE(member.size(), 18u);
        // The explicit length matters: the literal contains zero bytes, and without it the string
        // would end after three characters.
        EXPECT_EQ(member.substr(0, 10), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10));
        EXPECT_EQ(ZlibGunzip(member), c.input);
        EXPECT_EQ(ProgramGunzip(member), c.input);
    }
}

TEST(ParallelGzipWriterTest, TheBytesDependOnTheInputOnly)
{
    // Level and block size stay fixed throughout; only the thread count and the way the input is
    // cut up vary, and neither may change a byte.
    const std::string input = Text(9 * kBlock + 321);
    const std::string single = Compress(input, {6, kBlock, 1});
    EXPECT_EQ(Compress(input, {6, kBlock, 8}), single);
    EXPECT_EQ(Compress(input, {6, kBlock, 3}, 1000), single);
    EXPECT_EQ(Compress(input, {6, kBlock, 0}, kBlock), single);

    // Through a stream, byte by byte and in pieces.
    std::string streamed;
    {
        ParallelGzipWriter writer([&](const char* data, std::size_t size) { streamed.append(data, size); },
                                  {6, kBlock, 5});
        // The writer serves as the stream's buffer. One put and 99999 written bytes reach offset
        // 100000, a hundred single puts follow, and the last write takes the rest, so switching
        // between the two ways of writing is covered too.
        std::ostream stream(&writer);
        stream.put(input[0]);
        stream.write(input.data() + 1, 99999);
        for (std::size_t i = 100000; i < 100100; ++i) {
            stream.put(input[i]);
        }
        stream.write(input.data() + 100100, std::streamsize(input.size() - 100100));
        ASSERT_TRUE(stream.good());
        writer.Finish();
    }
    EXPECT_EQ(streamed, single);
}

TEST(ParallelGzipWriterTest, DictionaryKeepsTheRatioOfOneStream)
{
    // Blocks compressed without what came before would lose the matches across their edges.
    const std::string input = Text(8 * kBlock);
    const std::string member = Compress(input, {6, kBlock, 4});
    uLongf oneStreamSize = compressBound(uLong(input.size()));
    std::string oneStream(oneStreamSize, '\0');
    // oneStreamSize goes in as the room available and comes back as the size used, so the
    // comparison below is with the real compressed size.
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(oneStream.data()), &oneStreamSize,
                        reinterpret_cast<const Bytef*>(input.data()), uLong(input.size()), 6),
              Z_OK);
    // The one percent has to cover the larger gzip wrapper and whatever joining the blocks costs.
    EXPECT_LT(double(member.size()), 1.01 * double(oneStreamSize));
}

TEST(ParallelGzipWriterTest, SinkFailureLeavesTheWrite)
{
    const std::string input = Text(6 * kBlock);
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        // Declared before the writer, so it is still alive for the sink while the writer is being
        // destroyed. It only grows, so once past 1000 each further sink call throws again.
        std::size_t written = 0;
        ParallelGzipWriter writer(
            [&](const char*, std::size_t size) {
                written += size;
                if (written > 1000) {
                    throw std::runtime_error("disk full");
                }
            },
            {6, kBlock, threads});
        try {
            // The failure may come out of Write or only out of Finish, so both stand inside the
            // try.
            writer.Write(input.data(), input.size());
            writer.Finish();
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "disk full");
        }
    }
}

}  // namespace
}  // namespace mw::utils
