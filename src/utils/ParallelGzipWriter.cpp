/*
 * Input bytes are copied into the current block's put area; a full block goes to the queue, where
 * pool threads compress blocks in any order, and the writing thread takes them from the front, so
 * the sink sees them in input order. Without pool threads the writing thread compresses each block
 * itself. The mutex guards the queue, the job states in it and the stop flag; the CRC, the size,
 * the spare blocks and the sink belong to the writing thread alone. Finish has to be called to get
 * the last block and the trailer.
 */
#include "utils/ParallelGzipWriter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <zlib.h>

#include "utils/Exception.h"

namespace mw::utils {

namespace {

/// ID1 ID2, deflate, no flags, no time, no extra flags, unknown system.
constexpr unsigned char kHeader[] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};
/// Blocks in flight per compressing thread: enough that a thread never waits for the writer.
constexpr std::size_t kBlocksPerThread = 2;

void AppendLittleEndian(unsigned char* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

[[noreturn]] void ThrowZlibError(const char* what, int code)
{
    if (code == Z_MEM_ERROR) {
        MW_THROW(std::bad_alloc());
    }
    MW_THROW(std::runtime_error(std::string("deflate failed (") + what + ")"));
}

}  // namespace

// One block on its way from input to output. While it is queued, its state changes only under the
// writer's mutex; the thread that set COMPRESSING has the other fields to itself until it sets
// DONE.
struct ParallelGzipWriter::Job {
    enum State { FILLING, WAITING, COMPRESSING, DONE };

    /// The dictionary, then the block's own bytes.
    std::vector<unsigned char> input;
    std::size_t dictionarySize = 0;
    std::size_t dataSize = 0;
    bool last = false;
    State state = FILLING;
    std::vector<unsigned char> output;
    // The valid bytes of output, which keeps its larger size so that a reused job need not
    // allocate again.
    std::size_t outputSize = 0;
    std::uint32_t crc = 0;
    std::exception_ptr error;

    const unsigned char* Data() const noexcept { return input.data() + dictionarySize; }
};

/// A raw deflate stream of the writer's parameters, reset for every block.
class ParallelGzipWriter::Deflater {
public:
    explicit Deflater(int level)
    {
        // Negative window bits select raw deflate with a 32 KiB window: the gzip header and
        // trailer are written separately, once for all blocks.
        const int result = deflateInit2(&m_stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        if (result != Z_OK) {
            ThrowZlibError("init", result);
        }
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() { deflateEnd(&m_stream); }

    void Compress(Job& job)
    {
        // The reset drops all history, so a block's output does not depend on which blocks this
        // stream compressed before.
        int result = deflateReset(&m_stream);
        if (result == Z_OK && job.dictionarySize != 0) {
            result = deflateSetDictionary(&m_stream, job.input.data(), uInt(job.dictionarySize));
        }
        if (result != Z_OK) {
            ThrowZlibError("reset", result);
        }
        job.crc = std::uint32_t(crc32(0, job.Data(), uInt(job.dataSize)));
        // Room for the flush marker and the final block besides what deflateBound counts.
        const std::size_t bound = deflateBound(&m_stream, uLong(job.dataSize)) + 16;
        if (job.output.size() < bound) {
            job.output.resize(bound);
        }
        m_stream.next_in = const_cast<Bytef*>(job.Data());
        m_stream.avail_in = uInt(job.dataSize);
        const int flush = job.last ? Z_FINISH : Z_SYNC_FLUSH;
        std::size_t used = 0;
        for (;;) {
            m_stream.next_out = job.output.data() + used;
            m_stream.avail_out = uInt(job.output.size() - used);
            result = deflate(&m_stream, flush);
            used = job.output.size() - m_stream.avail_out;
            if (result == Z_STREAM_ERROR) {
                ThrowZlibError("deflate", result);
            }
            // With a sync flush, leftover output space shows that everything came out; a full
            // buffer may hide pending bytes, so deflate is called again with the same flush mode.
            // Should nothing have been pending, that call returns Z_BUF_ERROR with space left,
            // which is why only Z_STREAM_ERROR counts as a failure.
            const bool complete = job.last ? result == Z_STREAM_END : m_stream.avail_out != 0;
            if (complete) {
                break;
            }
            job.output.resize(job.output.size() * 2);
        }
        job.outputSize = used;
    }

private:
    z_stream m_stream{};
};

ParallelGzipWriter::ParallelGzipWriter(Sink sink, const Options& options) : m_sink(std::move(sink)), m_options(options)
{
    ASSERT_MSG(m_options.blockSize != 0, "blockSize != 0");
    ASSERT_MSG(m_options.level >= 0 && m_options.level <= 9, "level in 0..9");
    m_threadCount = m_options.threads != 0 ? m_options.threads : std::max(1u, std::thread::hardware_concurrency());
    StartBlock(nullptr);
}

// A thread that is compressing ends its block before it sees the flag; blocks still waiting are
// dropped. The flag is set under the mutex so that no thread misses the wake-up between its check
// and its wait.
ParallelGzipWriter::~ParallelGzipWriter()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void ParallelGzipWriter::Write(const char* data, std::size_t size)
{
    ASSERT_MSG(!m_finished, "!m_finished");
    while (size != 0) {
        // A full block is submitted only when another byte arrives. Input of exactly two blocks
        // thus sends the first on the way and the second from Finish as the last, with no empty
        // block behind it.
        if (pptr() == epptr()) {
            SubmitBlock(false);
        }
        const std::size_t count = std::min(size, std::size_t(epptr() - pptr()));
        std::memcpy(pptr(), data, count);
        pbump(int(count));
        data += count;
        size -= count;
    }
}

void ParallelGzipWriter::Finish()
{
    ASSERT_MSG(!m_finished, "!m_finished");
    SubmitBlock(true);
    m_finished = true;
    while (!m_queue.empty()) {
        WriteFinished(true);
    }
    unsigned char trailer[8];
    AppendLittleEndian(trailer, m_crc);
    // The trailer holds the size modulo 2^32: 5 GiB of input is recorded as 1 GiB.
    AppendLittleEndian(trailer + 4, std::uint32_t(m_totalSize));
    m_sink(reinterpret_cast<const char*>(trailer), sizeof(trailer));
}

ParallelGzipWriter::int_type ParallelGzipWriter::overflow(int_type ch)
{
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
        return traits_type::not_eof(ch);
    }
    const char c = traits_type::to_char_type(ch);
    Write(&c, 1);
    return ch;
}

std::streamsize ParallelGzipWriter::xsputn(const char* data, std::streamsize size)
{
    Write(data, std::size_t(size));
    return size;
}

void ParallelGzipWriter::SubmitBlock(bool last)
{
    Job& job = *m_current;
    job.dataSize = std::size_t(pptr() - pbase());
    job.last = last;
    m_totalSize += job.dataSize;
    std::unique_ptr<Job> submitted = std::move(m_current);
    if (!last) {
        // The next block copies its dictionary out of this one, so this must happen before the
        // block is queued or recycled.
        StartBlock(submitted.get());
    } else {
        // With no put area left, a later character put into the stream reaches Write and its
        // assertion.
        setp(nullptr, nullptr);
    }
    if (m_threadCount > 1 && !last) {
        StartThreads();
    }
    if (m_threads.empty()) {
        // One block in all, or no threads wanted or to be had: the writing thread compresses it.
        if (!m_ownDeflater) {
            m_ownDeflater = std::make_unique<Deflater>(m_options.level);
        }
        m_ownDeflater->Compress(*submitted);
        submitted->state = Job::DONE;
        WriteOut(*submitted);
        m_spare.push_back(std::move(submitted));
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        submitted->state = Job::WAITING;
        m_queue.push_back(std::move(submitted));
    }
    m_wake.notify_all();
    WriteFinished(false);
    // Bounds the memory in use: with 4 threads, the writer waits for the front block once 8 are
    // queued. The size is read without the lock because only this thread adds or removes entries.
    while (m_queue.size() >= kBlocksPerThread * m_threadCount) {
        WriteFinished(true);
    }
}

void ParallelGzipWriter::StartBlock(const Job* previous)
{
    std::unique_ptr<Job> job;
    if (!m_spare.empty()) {
        job = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        job = std::make_unique<Job>();
    }
    job->state = Job::FILLING;
    job->error = nullptr;
    job->input.resize(kDictionarySize + m_options.blockSize);
    job->dictionarySize = 0;
    if (previous != nullptr) {
        // The last 32 KiB of the input so far: the previous block's dictionary and data.
        const std::size_t available = previous->dictionarySize + previous->dataSize;
        // With blocks of 10 KiB the dictionaries grow as 0, 10, 20, 30 and then stay at 32 KiB,
        // since each block carries its own dictionary along.
        job->dictionarySize = std::min(kDictionarySize, available);
        std::memcpy(job->input.data(), previous->input.data() + (available - job->dictionarySize),
                    job->dictionarySize);
    }
    char* begin = reinterpret_cast<char*>(job->input.data() + job->dictionarySize);
    setp(begin, begin + m_options.blockSize);
    m_current = std::move(job);
}

void ParallelGzipWriter::StartThreads()
{
    if (!m_threads.empty()) {
        return;
    }
    m_threads.reserve(m_threadCount);
    try {
        for (unsigned i = 0; i < m_threadCount; ++i) {
            m_threads.emplace_back([this] { RunThread(); });
        }
    } catch (const std::system_error&) {
        // The threads that started do the work; without any, the writing thread does.
        m_threadCount = std::max(1u, unsigned(m_threads.size()));
    }
}

void ParallelGzipWriter::RunThread()
{
    std::unique_ptr<Deflater> deflater;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        Job* job = nullptr;
        // One condition variable serves new work, finished blocks and the stop, hence notify_all
        // everywhere: a single wake-up could reach a waiter that has no use for it.
        m_wake.wait(lock, [&] {
            if (m_stop) {
                return true;
            }
            const auto waiting = std::find_if(m_queue.begin(), m_queue.end(),
                                              [](const std::unique_ptr<Job>& j) { return j->state == Job::WAITING; });
            job = waiting != m_queue.end() ? waiting->get() : nullptr;
            return job != nullptr;
        });
        if (m_stop) {
            return;
        }
        job->state = Job::COMPRESSING;
        // The pointer stays valid without the lock, as the writer removes a block only once it is
        // DONE.
        lock.unlock();
        try {
            if (!deflater) {
                deflater = std::make_unique<Deflater>(m_options.level);
            }
            deflater->Compress(*job);
        } catch (...) {
            // An exception must not leave the thread, which would end the process; WriteFinished
            // rethrows it on the writing thread.
            job->error = std::current_exception();
        }
        lock.lock();
        job->state = Job::DONE;
        m_wake.notify_all();
    }
}

void ParallelGzipWriter::WriteFinished(bool wait)
{
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_queue.empty()) {
                return;
            }
            if (wait) {
                m_wake.wait(lock, [this] { return m_queue.front()->state == Job::DONE; });
            } else if (m_queue.front()->state != Job::DONE) {
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (job->error) {
            std::rethrow_exception(job->error);
        }
        // Runs outside the lock, so a slow sink does not hold up the compressing threads.
        WriteOut(*job);
        m_spare.push_back(std::move(job));
        // Only the first block is worth waiting for; after it, the loop takes just those already
        // done.
        wait = false;
    }
}

void ParallelGzipWriter::WriteOut(const Job& job)
{
    if (!m_headerWritten) {
        m_sink(reinterpret_cast<const char*>(kHeader), sizeof(kHeader));
        m_headerWritten = true;
    }
    // Combining needs the blocks in input order and the uncompressed length of each, not its
    // output size.
    m_crc = std::uint32_t(crc32_combine(m_crc, job.crc, z_off_t(job.dataSize)));
    m_sink(reinterpret_cast<const char*>(job.output.data()), job.outputSize);
}

}  // namespace mw::utils
