#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <streambuf>
#include <thread>
#include <vector>

namespace mw::utils {

/// Compresses a byte stream into one gzip member on a pool of threads. The input is cut
/// into blocks of a fixed size; each block is deflated on its own, with the 32 KiB before
/// it as preset dictionary, and ends on a byte boundary (a sync flush), the last one ends
/// the deflate stream. The CRC-32 of the whole is combined from the blocks' CRCs. Header
/// and trailer are the plain ones (no name, no time, unknown system), so every gzip reader
/// takes the member. The bytes written depend only on the input, the level and the block
/// size, never on the thread count or on how the input was handed in.
///
/// Used as a std::streambuf, or through Write; Finish completes the member. The sink gets
/// the compressed bytes in order, always on the thread that writes the input; what it
/// throws leaves Write or Finish (through a std::ostream: the stream's badbit).
class ParallelGzipWriter : public std::streambuf {
public:
    using Sink = std::function<void(const char* data, std::size_t size)>;

    static constexpr std::size_t kDefaultBlockSize = std::size_t(128) << 10;
    static constexpr std::size_t kDictionarySize = std::size_t(32) << 10;

    struct Options {
        /// zlib's level, 0 to 9 (6 is zlib's default).
        int level = 6;
        /// Input bytes per block; at least 1.
        std::size_t blockSize = kDefaultBlockSize;
        /// Threads that compress blocks; 0 takes one per processor, 1 compresses on the
        /// writing thread alone.
        unsigned threads = 0;
    };

    /// Writes nothing yet: the header goes out with the first compressed block.
    explicit ParallelGzipWriter(Sink sink, const Options& options);
    explicit ParallelGzipWriter(Sink sink) : ParallelGzipWriter(std::move(sink), Options{}) {}
    ParallelGzipWriter(const ParallelGzipWriter&) = delete;
    ParallelGzipWriter& operator=(const ParallelGzipWriter&) = delete;
    /// Stops the threads; a member that was not finished stays incomplete.
    ~ParallelGzipWriter() override;

    void Write(const char* data, std::size_t size);
    /// Compresses what is left and writes the trailer; nothing may be written after.
    void Finish();

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;

private:
    struct Job;
    class Deflater;

    /// Hands the filled block to the compressors and starts the next one.
    void SubmitBlock(bool last);
    /// The next block's input, its dictionary (the tail of the input so far) in front.
    void StartBlock(const Job* previous);
    void StartThreads();
    void RunThread();
    /// Writes the finished blocks at the front; with `wait`, first waits for the front one.
    void WriteFinished(bool wait);
    void WriteOut(const Job& job);

    Sink m_sink;
    Options m_options;
    unsigned m_threadCount = 1;
    std::unique_ptr<Deflater> m_ownDeflater;
    /// The block being filled (the put area is its data part).
    std::unique_ptr<Job> m_current;
    bool m_headerWritten = false;
    bool m_finished = false;
    std::uint32_t m_crc = 0;
    std::uint64_t m_totalSize = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    /// Submitted blocks in input order, until written.
    std::deque<std::unique_ptr<Job>> m_queue;
    /// Blocks written out, kept for their buffers.
    std::vector<std::unique_ptr<Job>> m_spare;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace mw::utils
