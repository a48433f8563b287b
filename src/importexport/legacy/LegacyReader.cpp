#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/name_generator_sha1.hpp>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zlib.h>

#include "importexport/Exception.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "serialization/Snapshot.h"
#include "serialization/SnapshotObject.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"

namespace mw::importexport {

namespace {

using serialization::SnapshotField;

constexpr std::string_view kArchiveSignature{"VORKAL's ArchiveDriver File\x1A\0", 29};
constexpr std::string_view kBodySignature{"VORKAL File\x1A\0", 13};
constexpr std::uint32_t kDriverWord = 4096;
constexpr std::uint32_t kFormatWord = 2051;
constexpr std::uint32_t kVersionWord = 81005;
constexpr std::size_t kRecordHeaderSize = 16;
/// Large payloads are read in pieces of this size, so that a size word alone allocates nothing.
constexpr std::size_t kPayloadChunk = 64 * 1024;
/// Payloads up to this size are read at once.
constexpr std::size_t kSmallPayload = 64;
/// The body is inflated in blocks of this size: a damaged stream fails the read that needs
/// a byte of the block where zlib meets the damage.
constexpr std::size_t kInflateBlock = 4096;
/// The compressed body is read from the file in pieces of this size.
constexpr std::size_t kFileChunk = 64 * 1024;
/// Field codes below this one find their ids by index.
constexpr std::uint32_t kDirectFieldCodes = 4096;
/// Records of at least this many bytes make a part that a decoder thread reads ahead.
constexpr std::size_t kPartBytes = 64 * 1024;
/// Larger records are left to the reader: a part would hold a second copy of their bytes.
constexpr std::uint32_t kLargestPartRecord = 1024 * 1024;
/// Threads that decode parts beside the reader and the inflating thread.
constexpr unsigned kPartDecoders = 4;

/// A decoder met an id that the read has not made yet: the reader makes it in file order.
struct IdNotMadeYet : std::exception {
    const char* what() const noexcept override { return "id not made yet"; }
};

/// Runs of 64 numbers keep their order, so that records numbered in sequence find their ids
/// side by side; the runs themselves are spread.
std::size_t HashNumber(std::uint64_t number)
{
    return static_cast<std::size_t>(((((number >> 6) * 0x9E3779B97F4A7C15ULL) >> 20) << 6) | (number & 63));
}

[[noreturn]] void Fail(const char* message)
{
    MW_THROW(std::runtime_error(message));
}

/// The payload size of the codes that have no size word, 0 for the others.
std::size_t GetFixedSize(int code)
{
    switch (code) {
    case 1:
    case 2:
    case 3:
        return 1;
    case 4:
    case 5:
        return 2;
    case 6:
    case 7:
    case 8:
    case 9:
    case 12:
    case 17:
        return 4;
    case 10:
    case 11:
    case 13:
    case 24:
        return 8;
    default:
        return 0;
    }
}

/// Reads exactly `size` bytes from a header stream: "eof" when it ends first, "read error"
/// on any other failure.
void ReadExactly(std::istream& stream, char* data, std::size_t size)
{
    stream.read(data, static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(stream.gcount()) == size) {
        return;
    }
    if (stream.bad()) {
        Fail("read error");
    }
    Fail("eof");
}

/// SHA-1 through one fetched digest and one context for all the ids of a thread: a digest
/// fetched per call costs many times the hashing itself.
class Sha1 {
public:
    Sha1() : m_digest(EVP_MD_fetch(nullptr, "SHA1", nullptr)), m_context(EVP_MD_CTX_new()) {}
    Sha1(const Sha1&) = delete;
    Sha1& operator=(const Sha1&) = delete;
    ~Sha1()
    {
        EVP_MD_CTX_free(m_context);
        EVP_MD_free(m_digest);
    }

    /// False when the library cannot hash (no provider offers SHA-1).
    bool Hash(const unsigned char* data, std::size_t size, unsigned char (&digest)[SHA_DIGEST_LENGTH])
    {
        return m_digest != nullptr && m_context != nullptr && EVP_DigestInit_ex2(m_context, m_digest, nullptr) == 1 &&
               EVP_DigestUpdate(m_context, data, size) == 1 && EVP_DigestFinal_ex(m_context, digest, nullptr) == 1;
    }

private:
    EVP_MD* m_digest;
    EVP_MD_CTX* m_context;
};

/// The name-based (SHA-1) id of the number's decimal text in the namespace, as Boost's
/// name generator makes it, from the faster library digest where there is one.
boost::uuids::uuid MakeNameId(const boost::uuids::uuid& space, std::uint64_t number)
{
    unsigned char input[16 + 20];
    std::memcpy(input, space.data, 16);
    char* const text = reinterpret_cast<char*>(input) + 16;
    const auto [end, error] = std::to_chars(text, text + 20, number);
    (void)error;  // twenty digits hold every 64-bit number
    thread_local Sha1 sha1;
    unsigned char digest[SHA_DIGEST_LENGTH];
    if (!sha1.Hash(input, static_cast<std::size_t>(reinterpret_cast<unsigned char*>(end) - input), digest)) {
        return boost::uuids::name_generator_sha1(space)(std::string(text, end));
    }
    boost::uuids::uuid id;
    std::memcpy(id.data, digest, 16);
    id.data[8] = static_cast<std::uint8_t>((id.data[8] & 0xBF) | 0x80);
    id.data[6] = static_cast<std::uint8_t>((id.data[6] & 0x0F) | 0x50);
    return id;
}

template <class T>
T ReadLittleEndian(const char* bytes)
{
    T value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // One load: the bytes are in the host's order already.
        std::memcpy(&value, bytes, sizeof(T));
    } else {
        for (std::size_t i = sizeof(T); i-- > 0;) {
            value = static_cast<T>((value << 8) | static_cast<unsigned char>(bytes[i]));
        }
    }
    return value;
}

}  // namespace

MarlowenInputArchive::MarlowenInputArchive(const std::string& path, const LegacyReadLimits& limits)
    : m_path(path), m_limits(limits), m_partBytes(kPartBytes)
{
    // The platform's random source: ids must not be predictable from one import to the next.
    boost::uuids::random_generator generator;
    m_namespace = generator();
}

MarlowenInputArchive::MarlowenInputArchive(const MarlowenInputArchive& owner, PartDecoderTag)
    : m_limits(owner.m_limits), m_namespace(owner.m_namespace), m_partBytes(0), m_findIdsOnly(true)
{
    m_fieldIdScope = owner.m_fieldIdScope;
    m_opened = true;
}

/// Whole records of the body from `begin` to `end`, their bytes, and what a decoder made
/// of them: each record's object, or none where the reader is to read the record itself.
struct MarlowenInputArchive::RecordPart {
    struct Record {
        std::uint64_t offset;
        std::uint32_t size;
    };
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::vector<char> bytes;
    std::vector<Record> records;
    std::vector<std::optional<SnapshotObject>> objects;
    /// Holds the bytes of the objects' fields until the read's snapshot adopts them.
    std::unique_ptr<Snapshot> snapshot;
    bool decoded = false;
    bool adopted = false;
    /// The reader's place among the records.
    std::size_t next = 0;
};

/// The parts in the order of the body, handed from the inflating thread to the decoder
/// threads and taken by the reader record by record. A decoder only reads bytes and looks
/// up ids: everything that depends on the order of the records (new ids, the repeated
/// records, the errors) stays with the reader, which reads a record itself wherever a
/// decoder has no object for it.
class MarlowenInputArchive::RecordParts {
public:
    explicit RecordParts(const MarlowenInputArchive& owner) : m_owner(owner) {}
    RecordParts(const RecordParts&) = delete;
    RecordParts& operator=(const RecordParts&) = delete;
    ~RecordParts() { Stop(); }

    bool IsClosed() const noexcept { return m_closed.load(std::memory_order_relaxed); }

    /// From the inflating thread.
    void Submit(std::shared_ptr<RecordPart> part)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (IsClosed()) {
                return;
            }
            m_queued.push_back(part);
            m_inOrder.push_back(std::move(part));
        }
        m_wake.notify_all();
    }

    /// Starts the decoders for a read whose records are made at `now`; without them no
    /// record is taken from a part.
    void Start(const serialization::DateType& now)
    {
        m_now = now;
        const unsigned threads = std::min(kPartDecoders, std::max(1U, std::thread::hardware_concurrency()) - 1);
        try {
            for (unsigned i = 0; i < threads; ++i) {
                m_threads.emplace_back([this] { Decode(); });
            }
        } catch (const std::system_error&) {
            // Fewer decoders, or none: the reader reads the rest itself.
        }
        if (m_threads.empty()) {
            Stop();
        }
    }

    /// Ends the decoders; nothing is taken from a part afterwards.
    void Stop() noexcept
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
            m_queued.clear();
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        m_threads.clear();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_inOrder.clear();
    }

    /// The object decoded for the record that begins at body offset `offset`, or null; waits
    /// for the part of the record while a decoder has it. The first object taken from a part
    /// makes `snapshot` adopt the part's bytes.
    SnapshotObject* Take(Snapshot& snapshot, std::uint64_t offset)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_inOrder.empty() && m_inOrder.front()->end <= offset) {
            m_inOrder.pop_front();
        }
        if (IsClosed() || m_inOrder.empty() || m_inOrder.front()->begin > offset) {
            return nullptr;
        }
        const std::shared_ptr<RecordPart> part = m_inOrder.front();
        m_wake.wait(lock, [&part] { return part->decoded; });
        lock.unlock();
        while (part->next < part->records.size() && part->records[part->next].offset < offset) {
            ++part->next;
        }
        if (part->next >= part->objects.size() || part->records[part->next].offset != offset ||
            !part->objects[part->next]) {
            return nullptr;
        }
        if (!part->adopted) {
            AdoptStorage(snapshot, *part->snapshot);
            part->adopted = true;
        }
        return &*part->objects[part->next++];
    }

private:
    void Decode()
    {
        std::unique_ptr<MarlowenInputArchive> decoder;
        try {
            decoder.reset(new MarlowenInputArchive(m_owner, PartDecoderTag{}));
        } catch (const std::exception&) {
            // No memory for a decoder: the parts wait for the others.
            return;
        }
        for (;;) {
            std::shared_ptr<RecordPart> part;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return IsClosed() || !m_queued.empty(); });
                if (IsClosed()) {
                    return;
                }
                part = std::move(m_queued.front());
                m_queued.pop_front();
            }
            try {
                decoder->DecodePart(*part, m_now);
            } catch (const std::exception&) {
                // No memory for the part's objects: the reader reads its records itself.
                part->objects.clear();
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                part->decoded = true;
            }
            m_wake.notify_all();
        }
    }

    const MarlowenInputArchive& m_owner;
    serialization::DateType m_now;
    std::atomic<bool> m_closed{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    /// Parts no decoder has taken yet, and all parts that the reader has not passed.
    std::deque<std::shared_ptr<RecordPart>> m_queued;
    std::deque<std::shared_ptr<RecordPart>> m_inOrder;
    std::vector<std::thread> m_threads;
};

void MarlowenInputArchive::DecodePart(RecordPart& part, const serialization::DateType& now)
{
    part.snapshot = MakeSnapshot(1);
    part.objects.resize(part.records.size());
    m_window = std::move(part.bytes);
    for (std::size_t i = 0; i < part.records.size(); ++i) {
        const RecordPart::Record& record = part.records[i];
        // The bounds of the body count from the record's place in it, as for the reader.
        m_windowBegin = static_cast<std::size_t>(record.offset - part.begin);
        m_bodyBytes = record.offset;
        m_recordLeft = std::numeric_limits<std::uint64_t>::max();
        try {
            const auto size = ReadBody<std::uint32_t>();
            const auto number = ReadBody<std::uint64_t>();
            const auto classCode = ReadBody<std::uint32_t>();
            // Kept for the references that follow the record, mostly in the same part.
            SnapshotObject object(MakeClassId(classCode), MakeObjectId(number), 1, now, now);
            m_recordLeft = size - kRecordHeaderSize;
            m_recordFieldIds.clear();
            ++m_recordSerial;
            std::uint64_t consumed = kRecordHeaderSize;
            while (consumed < size) {
                int type = 0;
                consumed += ReadField(*part.snapshot, object, nullptr, type);
            }
            part.objects[i].emplace(std::move(object));
        } catch (const std::exception&) {
            // The reader reads the record and meets what failed here in the order of the file.
            m_depth = 0;
        }
    }
    m_window.clear();
    m_windowBegin = 0;
}

/// The zlib stream of the body after the archive header, read from the file piece by piece
/// and inflated on a thread of its own a few chunks ahead of the reader. The reader takes
/// the bytes block by block as it needs them, and meets a damaged or cut stream at the
/// block where zlib met it, as a read on its own thread would. On the way the thread follows
/// the record headers from size to size and hashes their numbers into ids, which the reader
/// takes in the same order instead of hashing them itself.
class MarlowenInputArchive::BodyInflater {
public:
    /// Cuts parts of at least `partBytes` bytes of records for `parts`, when given.
    BodyInflater(std::ifstream& file, const UuidType& space, RecordParts* parts, std::size_t partBytes)
        : m_file(file), m_input(kFileChunk), m_namespace(space), m_parts(parts), m_partBytes(partBytes)
    {
        if (const int result = inflateInit2(&m_stream, 15); result != Z_OK) {
            if (result == Z_MEM_ERROR) {
                throw std::bad_alloc();
            }
            Fail("read error");
        }
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // Without a thread each chunk is inflated when the reader needs it.
        }
    }
    BodyInflater(const BodyInflater&) = delete;
    BodyInflater& operator=(const BodyInflater&) = delete;
    ~BodyInflater()
    {
        if (m_thread.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_stop = true;
            }
            m_wake.notify_all();
            m_thread.join();
        }
        inflateEnd(&m_stream);
    }

    /// Appends the next block of the body to `window`: the whole block, shorter only where the
    /// stream ends; nothing after the end. A damaged or cut stream fails "read error" and
    /// appends nothing.
    std::size_t AppendBlock(std::vector<char>& window)
    {
        while (m_taken == m_current.bytes.size()) {
            switch (m_current.status) {
            case Status::More:
                m_current = TakeChunk();
                m_taken = 0;
                continue;
            case Status::End:
                return 0;
            case Status::Failed:
                Fail("read error");
            case Status::NoMemory:
                throw std::bad_alloc();
            }
        }
        const std::size_t size = std::min(kInflateBlock, m_current.bytes.size() - m_taken);
        window.insert(window.end(), m_current.bytes.begin() + static_cast<std::ptrdiff_t>(m_taken),
                      m_current.bytes.begin() + static_cast<std::ptrdiff_t>(m_taken + size));
        m_taken += size;
        return size;
    }

    /// The id of the record numbered `number` whose header was taken last, when the thread
    /// hashed it: the records come in the order of their headers.
    const UuidType* TakeRecordId(std::uint64_t number)
    {
        if (m_nextId < m_ids.size() && m_ids[m_nextId].first == number) {
            return &m_ids[m_nextId++].second;
        }
        // Off the headers' track (a record that does not end at its size): no more ids.
        m_nextId = m_ids.size();
        m_idsLost = true;
        return nullptr;
    }

private:
    /// What follows the bytes of a chunk.
    enum class Status { More, End, Failed, NoMemory };
    /// Whole blocks, but for a last one that the end of the stream cuts short.
    struct Chunk {
        std::vector<char> bytes;
        Status status = Status::More;
        /// The numbers and ids of the records whose headers end in the chunk.
        std::vector<std::pair<std::uint64_t, UuidType>> ids;
    };
    static constexpr std::size_t kChunkBlocks = 16;
    static constexpr std::size_t kChunksAhead = 8;

    /// Inflates up to one block into `out`; the bytes made, which are those of a whole block
    /// unless the stream ends (or fails: then they are not to be used).
    std::size_t InflateBlock(char* out, Status& status)
    {
        m_stream.next_out = reinterpret_cast<Bytef*>(out);
        m_stream.avail_out = static_cast<uInt>(kInflateBlock);
        while (m_stream.avail_out > 0) {
            if (m_stream.avail_in == 0 && !m_inputEnded) {
                const std::streamsize read =
                    m_file.rdbuf()->sgetn(m_input.data(), static_cast<std::streamsize>(m_input.size()));
                m_inputEnded = read <= 0;
                m_stream.next_in = reinterpret_cast<Bytef*>(m_input.data());
                m_stream.avail_in = read > 0 ? static_cast<uInt>(read) : 0;
            }
            const int result = inflate(&m_stream, Z_SYNC_FLUSH);
            if (result == Z_STREAM_END) {
                status = Status::End;
                break;
            }
            if (result != Z_OK) {
                status = result == Z_MEM_ERROR ? Status::NoMemory : Status::Failed;
                return 0;
            }
        }
        return kInflateBlock - m_stream.avail_out;
    }

    Chunk MakeChunk()
    {
        Chunk chunk;
        try {
            chunk.bytes.resize(kChunkBlocks * kInflateBlock);
            std::size_t size = 0;
            for (std::size_t block = 0; block < kChunkBlocks && chunk.status == Status::More; ++block) {
                size += InflateBlock(chunk.bytes.data() + size, chunk.status);
            }
            chunk.bytes.resize(size);
            HashRecordIds(chunk);
            try {
                CutParts(chunk);
            } catch (const std::bad_alloc&) {
                // No more parts: the reader reads the rest itself.
                m_parts = nullptr;
                m_pending = {};
                m_partData = {};
            }
        } catch (const std::bad_alloc&) {
            chunk.bytes.clear();
            chunk.status = Status::NoMemory;
        } catch (const std::exception&) {
            // A failing read of the file.
            chunk.bytes.clear();
            chunk.status = Status::Failed;
        }
        return chunk;
    }

    /// Follows the record headers through the chunk's bytes, from the first record after the
    /// body's signature and words on.
    void HashRecordIds(Chunk& chunk)
    {
        const std::uint64_t begin = m_produced;
        m_produced += chunk.bytes.size();
        while (!m_headersLost && m_nextHeader + m_headerBytes < m_produced) {
            const auto from = static_cast<std::size_t>(m_nextHeader + m_headerBytes - begin);
            const std::size_t take = std::min(kRecordHeaderSize - m_headerBytes, chunk.bytes.size() - from);
            std::memcpy(m_header.data() + m_headerBytes, chunk.bytes.data() + from, take);
            m_headerBytes += take;
            if (m_headerBytes < kRecordHeaderSize) {
                return;
            }
            const auto size = ReadLittleEndian<std::uint32_t>(m_header.data());
            if (size < kRecordHeaderSize) {
                // The end marker, or a record that the reader will not follow to its size.
                m_headersLost = true;
                return;
            }
            if (m_parts != nullptr) {
                // The decoders hash the ids of the records of parts.
                m_pending.push_back({m_nextHeader, size});
            } else {
                const auto number = ReadLittleEndian<std::uint64_t>(m_header.data() + 4);
                chunk.ids.emplace_back(number, MakeNameId(m_namespace, number));
            }
            m_nextHeader += size;
            m_headerBytes = 0;
        }
    }

    /// Adds the chunk's bytes to those of the records whose headers were found, and hands
    /// the whole records on as a part once they are enough, or the last ones.
    void CutParts(const Chunk& chunk)
    {
        if (m_parts == nullptr) {
            return;
        }
        if (m_parts->IsClosed()) {
            m_parts = nullptr;
            m_pending = {};
            m_partData = {};
            return;
        }
        const std::uint64_t end = m_produced;
        const std::uint64_t begin = end - chunk.bytes.size();
        if (m_partBegin < end) {
            const std::size_t from = m_partBegin > begin ? static_cast<std::size_t>(m_partBegin - begin) : 0;
            m_partData.insert(m_partData.end(), chunk.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                              chunk.bytes.end());
        }
        const bool last = chunk.status != Status::More || m_headersLost;
        std::size_t complete = 0;
        while (complete < m_pending.size() && m_pending[complete].offset + m_pending[complete].size <= end) {
            ++complete;
        }
        const bool large = complete < m_pending.size() && m_pending[complete].size > kLargestPartRecord;
        if (complete > 0) {
            const RecordPart::Record& lastRecord = m_pending[complete - 1];
            const std::uint64_t partEnd = lastRecord.offset + lastRecord.size;
            if (large || last || partEnd - m_partBegin >= m_partBytes) {
                auto part = std::make_shared<RecordPart>();
                part->begin = m_partBegin;
                part->end = partEnd;
                const auto cut = static_cast<std::ptrdiff_t>(partEnd - m_partBegin);
                part->bytes.assign(m_partData.begin(), m_partData.begin() + cut);
                m_partData.erase(m_partData.begin(), m_partData.begin() + cut);
                part->records.assign(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(complete));
                m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(complete));
                m_partBegin = partEnd;
                m_parts->Submit(std::move(part));
            }
        }
        if (large) {
            // The reader reads it alone; parts go on after it.
            m_partBegin = m_pending.front().offset + m_pending.front().size;
            m_pending.erase(m_pending.begin());
            m_partData.clear();
        }
        if (last) {
            m_parts = nullptr;
            m_pending = {};
            m_partData = {};
        }
    }

    Chunk TakeChunk()
    {
        Chunk chunk;
        if (!m_thread.joinable()) {
            chunk = MakeChunk();
        } else {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_ready.empty(); });
            chunk = std::move(m_ready.front());
            m_ready.pop_front();
            m_wake.notify_all();
        }
        if (m_nextId == m_ids.size()) {
            m_ids.clear();
            m_nextId = 0;
        }
        if (!m_idsLost) {
            m_ids.insert(m_ids.end(), chunk.ids.begin(), chunk.ids.end());
        }
        chunk.ids = {};
        return chunk;
    }

    void Run()
    {
        for (;;) {
            Chunk chunk = MakeChunk();
            const bool last = chunk.status != Status::More;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_ready.size() < kChunksAhead; });
            if (m_stop) {
                return;
            }
            m_ready.push_back(std::move(chunk));
            m_wake.notify_all();
            if (last) {
                return;
            }
        }
    }

    std::ifstream& m_file;
    std::vector<char> m_input;
    const UuidType m_namespace;
    /// Used by the inflating thread alone once it runs: the stream, the bytes it made, and the
    /// offset and bytes so far of the next record header.
    z_stream m_stream{};
    bool m_inputEnded = false;
    std::uint64_t m_produced = 0;
    std::uint64_t m_nextHeader = kBodySignature.size() + 8;
    std::array<char, kRecordHeaderSize> m_header{};
    std::size_t m_headerBytes = 0;
    bool m_headersLost = false;
    /// Where parts go (null once they end), the records found since the last part and the
    /// bytes from m_partBegin on.
    RecordParts* m_parts;
    const std::size_t m_partBytes;
    std::vector<RecordPart::Record> m_pending;
    std::uint64_t m_partBegin = kBodySignature.size() + 8;
    std::vector<char> m_partData;
    /// The chunk being taken and the bytes of it taken so far (the reader's side).
    Chunk m_current;
    std::size_t m_taken = 0;
    /// The ids of the taken chunks, and the next one for a record.
    std::vector<std::pair<std::uint64_t, UuidType>> m_ids;
    std::size_t m_nextId = 0;
    bool m_idsLost = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Chunk> m_ready;
    bool m_stop = false;
    std::thread m_thread;
};

MarlowenInputArchive::~MarlowenInputArchive() = default;

std::pair<MarlowenInputArchive::IdCache::Slot*, bool> MarlowenInputArchive::IdCache::Find(std::uint64_t number)
{
    if ((m_used + 1) * 2 > m_slots.size()) {
        Grow();
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t index = HashNumber(number) & mask;; index = (index + 1) & mask) {
        Slot& slot = m_slots[index];
        if (!slot.used) {
            slot.used = true;
            slot.number = number;
            ++m_used;
            return {&slot, true};
        }
        if (slot.number == number) {
            return {&slot, false};
        }
    }
}

void MarlowenInputArchive::IdCache::Grow()
{
    std::vector<Slot> old(std::max<std::size_t>(1024, m_slots.size() * 2));
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.used) {
            continue;
        }
        std::size_t index = HashNumber(slot.number) & mask;
        while (m_slots[index].used) {
            index = (index + 1) & mask;
        }
        m_slots[index] = slot;
    }
}

MarlowenInputArchive::UuidType MarlowenInputArchive::MakeObjectId(std::uint64_t id) const
{
    const auto [slot, added] = m_objectIds.Find(id);
    if (added) {
        slot->id = MakeNameId(m_namespace, id);
    }
    return slot->id;
}

MarlowenInputArchive::UuidType MarlowenInputArchive::MakeRecordId(std::uint64_t id, bool& repeated,
                                                                  const UuidType* hashed)
{
    if (hashed == nullptr) {
        hashed = m_inflater->TakeRecordId(id);
    }
    const auto [slot, added] = m_objectIds.Find(id);
    if (added) {
        slot->id = hashed != nullptr ? *hashed : MakeNameId(m_namespace, id);
    }
    repeated = slot->record;
    slot->record = true;
    return slot->id;
}

MarlowenInputArchive::UuidType MarlowenInputArchive::MakeClassId(std::uint32_t code) const
{
    const auto [it, added] = m_classIds.try_emplace(code);
    if (added) {
        it->second = MakeNameId(m_namespace, code);
    }
    return it->second;
}

void MarlowenInputArchive::Open()
{
    m_file.open(m_path, std::ios::in | std::ios::binary);
    if (!m_file.is_open()) {
        Fail("unable to open file");
    }
    std::array<char, kArchiveSignature.size()> signature{};
    m_file.read(signature.data(), signature.size());
    if (m_file.bad() || static_cast<std::size_t>(m_file.gcount()) != signature.size()) {
        Fail("read error");
    }
    if (std::string_view(signature.data(), signature.size()) != kArchiveSignature) {
        Fail("invalid format");
    }
    char word[4];
    ReadExactly(m_file, word, sizeof(word));
    if (ReadLittleEndian<std::uint32_t>(word) != kDriverWord) {
        Fail("invalid format");
    }

    m_inflater.reset();
    m_parts.reset();
    if (m_partBytes > 0) {
        m_parts = std::make_unique<RecordParts>(*this);
    }
    m_inflater = std::make_unique<BodyInflater>(m_file, m_namespace, m_parts.get(), m_partBytes);
    m_opened = true;
    m_bodyBytes = 0;
    m_recordLeft = std::numeric_limits<std::uint64_t>::max();

    // A body that ends or fails before its signature is whole fails as any read of the body
    // does ("eof", "read error"): only other bytes make it another format.
    std::array<char, kBodySignature.size()> bodySignature{};
    ReadBody(bodySignature.data(), bodySignature.size());
    if (std::string_view(bodySignature.data(), bodySignature.size()) != kBodySignature) {
        Fail("invalid format");
    }
    if (ReadBody<std::uint32_t>() != kFormatWord) {
        MW_THROW(Exception(ExceptionCode::INVALID_FILE_VERSION));
    }
    if (ReadBody<std::uint32_t>() != kVersionWord) {
        MW_THROW(Exception(ExceptionCode::INVALID_FILE_VERSION));
    }
}

void MarlowenInputArchive::CheckRecordBytes(std::uint64_t size) const
{
    if (size > m_recordLeft) {
        Fail("invalid format");
    }
}

bool MarlowenInputArchive::FillWindow(std::size_t size)
{
    std::size_t available = m_window.size() - m_windowBegin;
    if (available >= size) {
        return true;
    }
    m_window.erase(m_window.begin(), m_window.begin() + static_cast<std::ptrdiff_t>(m_windowBegin));
    m_windowBegin = 0;
    // Block by block and only while bytes are missing, so that a damaged stream fails the
    // read that reaches the damage.
    while (available < size) {
        // A part decoder has the bytes of its records only.
        if (m_inflater == nullptr) {
            return false;
        }
        const std::size_t read = m_inflater->AppendBlock(m_window);
        if (read == 0) {
            return false;
        }
        available += read;
    }
    return true;
}

void MarlowenInputArchive::MakeBodyReady(std::size_t size)
{
    CheckRecordBytes(size);
    if (m_bodyBytes + size > m_limits.maxBodyBytes) {
        Fail("invalid format");
    }
    if (!FillWindow(size)) {
        Fail("eof");
    }
}

inline const char* MarlowenInputArchive::TakeBody(std::size_t size)
{
    // Within every bound and in the window already is the usual case, checked in line.
    if (size > m_recordLeft || m_bodyBytes + size > m_limits.maxBodyBytes || m_window.size() - m_windowBegin < size)
        [[unlikely]] {
        MakeBodyReady(size);
    }
    const char* data = m_window.data() + m_windowBegin;
    m_windowBegin += size;
    m_bodyBytes += size;
    if (m_recordLeft != std::numeric_limits<std::uint64_t>::max()) {
        m_recordLeft -= size;
    }
    return data;
}

const char* MarlowenInputArchive::TakePayload(std::size_t size)
{
    // Counted piece by piece, as bounds and the end of the body meet a read in pieces; the
    // bytes stay in the window until the whole payload is there.
    std::size_t taken = 0;
    while (taken < size) {
        const std::size_t piece = std::min(kPayloadChunk, size - taken);
        CheckRecordBytes(piece);
        if (m_bodyBytes + piece > m_limits.maxBodyBytes) {
            Fail("invalid format");
        }
        if (!FillWindow(taken + piece)) {
            Fail("eof");
        }
        m_bodyBytes += piece;
        if (m_recordLeft != std::numeric_limits<std::uint64_t>::max()) {
            m_recordLeft -= piece;
        }
        taken += piece;
    }
    const char* data = m_window.data() + m_windowBegin;
    m_windowBegin += size;
    return data;
}

void MarlowenInputArchive::ReadBody(char* data, std::size_t size)
{
    const char* bytes = TakeBody(size);
    if (size > 0) {
        std::memcpy(data, bytes, size);
    }
}

template <class T>
T MarlowenInputArchive::ReadBody()
{
    const char* bytes = TakeBody(sizeof(T));
    if constexpr (std::is_floating_point_v<T>) {
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    } else {
        return ReadLittleEndian<T>(bytes);
    }
}

std::unique_ptr<serialization::Snapshot> MarlowenInputArchive::ReadSnapshot(std::size_t /*totalBytes*/)
{
    ASSERT(m_opened);
    serialization::detail::FieldIdScope fieldIds(m_limits.maxFieldIds);
    // On every way out the caches of ids go before the scope that may release them; a failed
    // read's snapshot has gone with ReadRecords already.
    struct ForgetIds {
        MarlowenInputArchive& archive;
        ~ForgetIds() { archive.ForgetFieldIds(); }
    } forget{*this};
    m_fieldIdScope = &fieldIds;
    std::unique_ptr<Snapshot> snapshot = ReadRecords();
    fieldIds.Keep();
    return snapshot;
}

void MarlowenInputArchive::ForgetFieldIds() noexcept
{
    m_fieldIdScope = nullptr;
    m_fieldIds.clear();
    m_starredFieldIds.clear();
    m_otherFieldIds.clear();
    m_elementIds.clear();
    m_recordFieldIds.clear();
    m_plainFieldRecords.clear();
}

const MarlowenInputArchive::FieldId* MarlowenInputArchive::InternFieldId(std::string_view text)
{
    const FieldId* id = m_findIdsOnly ? m_fieldIdScope->Find(text) : m_fieldIdScope->Intern(text);
    if (id == nullptr) {
        if (m_findIdsOnly) {
            throw IdNotMadeYet();
        }
        Fail("invalid format");
    }
    return id;
}

std::unique_ptr<serialization::Snapshot> MarlowenInputArchive::ReadRecords()
{
    std::unique_ptr<Snapshot> snapshot = MakeSnapshot(1);
    // The records wait here until the last one is read: the snapshot's table then makes room
    // for all at once instead of moving them each time it grows. Gone before the snapshot.
    std::deque<SnapshotObject> records;
    const serialization::DateType now = m_stateManager != nullptr
                                            ? m_stateManager->GetCurrentTime()
                                            : boost::posix_time::microsec_clock::universal_time();
    // The decoders end on every way out, before the ids of the read may go.
    struct StopParts {
        RecordParts* parts;
        ~StopParts()
        {
            if (parts != nullptr) {
                parts->Stop();
            }
        }
    } stopParts{m_parts.get()};
    m_recordsFromParts = 0;
    if (m_parts != nullptr) {
        m_parts->Start(now);
    }
    for (;;) {
        m_recordLeft = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t recordOffset = m_bodyBytes;
        const auto size = ReadBody<std::uint32_t>();
        if (size == 0) {
            AddObjects(*snapshot, records);
            return snapshot;
        }
        const auto objectId = ReadBody<std::uint64_t>();
        const auto classCode = ReadBody<std::uint32_t>();
        SnapshotObject* decoded = m_parts != nullptr ? m_parts->Take(*snapshot, recordOffset) : nullptr;
        bool repeated = false;
        const UuidType id = MakeRecordId(objectId, repeated, decoded != nullptr ? &decoded->GetObjectId() : nullptr);
        if (repeated) {
            // Fails as the snapshot fails an id that it holds.
            AddObjects(*snapshot, records);
            AddObject(*snapshot, MakeClassId(classCode), id, 1, now, now);
        }
        m_recordLeft = size > kRecordHeaderSize ? size - kRecordHeaderSize : 0;
        m_recordFieldIds.clear();
        ++m_recordSerial;
        if (decoded != nullptr) {
            // A decoder read the same bytes under the same bounds; they are passed over here.
            TakePayload(static_cast<std::size_t>(m_recordLeft));
            records.push_back(std::move(*decoded));
            ++m_recordsFromParts;
            continue;
        }
        SnapshotObject& object = records.emplace_back(MakeClassId(classCode), id, 1, now, now);
        std::uint64_t consumed = kRecordHeaderSize;
        while (consumed < size) {
            int type = 0;
            consumed += ReadField(*snapshot, object, nullptr, type);
        }
    }
}

const MarlowenInputArchive::FieldId* MarlowenInputArchive::GetRecordFieldId(std::uint32_t code, bool& fresh)
{
    const auto find = [this, code](std::vector<const FieldId*>& byCode, const char* suffix) -> const FieldId*& {
        if (code >= kDirectFieldCodes) {
            return m_otherFieldIds[std::uint64_t(code) * 2 + (*suffix != '\0' ? 1 : 0)];
        }
        if (byCode.size() <= code) {
            byCode.resize(code + 1, nullptr);
        }
        return byCode[code];
    };
    const FieldId*& plain = find(m_fieldIds, "");
    if (plain == nullptr) {
        plain = InternFieldId(std::to_string(code));
    }
    const bool plainTaken = code < kDirectFieldCodes
                                ? m_plainFieldRecords.size() > code && m_plainFieldRecords[code] == m_recordSerial
                                : std::find(m_recordFieldIds.begin(), m_recordFieldIds.end(), plain) !=
                                      m_recordFieldIds.end();
    fresh = !plainTaken;
    if (!plainTaken) {
        return plain;
    }
    const FieldId*& starred = find(m_starredFieldIds, "*");
    if (starred == nullptr) {
        starred = InternFieldId(std::to_string(code) + '*');
    }
    return starred;
}

void MarlowenInputArchive::MarkRecordField(std::uint32_t code, const FieldId& id)
{
    if (code >= kDirectFieldCodes) {
        m_recordFieldIds.push_back(&id);
        return;
    }
    // Only the plain id of a code is ever looked for; a starred one needs no mark.
    if (&id != m_fieldIds[code]) {
        return;
    }
    if (m_plainFieldRecords.size() <= code) {
        m_plainFieldRecords.resize(code + 1, 0);
    }
    m_plainFieldRecords[code] = m_recordSerial;
}

const MarlowenInputArchive::FieldId* MarlowenInputArchive::GetElementId(const FieldId& container,
                                                                       std::vector<const FieldId*>& ids,
                                                                       std::size_t index)
{
    // Elements are read in order, so the ids grow one at a time.
    while (ids.size() <= index) {
        ids.push_back(InternFieldId(serialization::MakeSubfieldId(container.text, ids.size())));
    }
    return ids[index];
}

std::size_t MarlowenInputArchive::ReadField(Snapshot& snapshot, SnapshotObject& object, const FieldId* id, int& type)
{
    // Nesting is bounded so that a crafted file cannot exhaust the stack.
    if (m_depth >= m_limits.maxDepth) {
        Fail("invalid format");
    }
    struct DepthScope {
        int& depth;
        explicit DepthScope(int& d) : depth(d) { ++depth; }
        ~DepthScope() { --depth; }
    } depthScope(m_depth);

    std::size_t count = 0;
    // A field of the record itself: the record keeps its id once the field is added.
    const bool recordField = id == nullptr;
    std::uint32_t fieldCode = 0;
    // The elements of a container are named after it, and the container was new: only a
    // starred record field may meet a field of its id, and then the read fails.
    bool fresh = true;
    if (recordField) {
        fieldCode = ReadBody<std::uint32_t>();
        id = GetRecordFieldId(fieldCode, fresh);
        count += 4;
    }
    const auto addField = [&](SnapshotField::Type fieldType, std::uint64_t stored, const char* data) {
        if (fresh) {
            AddNewField(snapshot, object, id, fieldType, stored, data);
        } else {
            AddField(snapshot, object, id, fieldType, stored, data);
        }
        if (recordField) {
            MarkRecordField(fieldCode, *id);
        }
    };
    if (type == 0) {
        type = static_cast<signed char>(ReadBody<std::uint8_t>());
        if (type == 0) {
            Fail("type");
        }
        count += 1;
    }
    std::uint64_t size = GetFixedSize(type);
    if (size == 0) {
        size = ReadBody<std::uint32_t>();
        count += 4;
    }

    const auto addScalar = [&](int code, std::uint64_t stored) {
        CheckRecordBytes(size);
        const char* data = size <= kSmallPayload ? TakeBody(static_cast<std::size_t>(size))
                                                 : TakePayload(static_cast<std::size_t>(size));
        addField(static_cast<SnapshotField::Type>(code), stored, stored == 0 ? nullptr : data);
        count += static_cast<std::size_t>(size);
    };

    switch (type) {
    case 8:
        type = 6;
        addScalar(type, size);
        break;
    case 9:
        type = 7;
        addScalar(type, size);
        break;
    case 18:
        type = 17;
        addScalar(type, size);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
    case 13:
    case 16:
    case 17:
        addScalar(type, size);
        break;
    case 15:
        // The last byte is the terminating zero; an empty payload is an empty string.
        addScalar(type, size == 0 ? 0 : size - 1);
        break;
    case 20: {
        // Every element takes at least one byte, so a count above the bytes left is a lie.
        CheckRecordBytes(size);
        addField(SnapshotField::FT_CONTAINER, size, nullptr);
        std::vector<const FieldId*>& elementIds = m_elementIds[id];
        int elementType = 0;
        for (std::uint64_t i = 0; i < size; ++i) {
            count += ReadField(snapshot, object, GetElementId(*id, elementIds, static_cast<std::size_t>(i)), elementType);
            ASSERT_MSG(elementType != 0, "typeV");
        }
        break;
    }
    case 21: {
        CheckRecordBytes(size * 2);
        addField(SnapshotField::FT_CONTAINER, size, nullptr);
        std::vector<const FieldId*>& entryIds = m_elementIds[id];
        int keyType = 0;
        int valueType = 0;
        for (std::uint64_t i = 0; i < size; ++i) {
            const FieldId* entryId = GetElementId(*id, entryIds, static_cast<std::size_t>(i));
            AddNewField(snapshot, object, entryId, SnapshotField::FT_CONTAINER, 2, nullptr);
            std::vector<const FieldId*>& pairIds = m_elementIds[entryId];
            count += ReadField(snapshot, object, GetElementId(*entryId, pairIds, 0), keyType);
            ASSERT_MSG(keyType != 0, "typeV1");
            count += ReadField(snapshot, object, GetElementId(*entryId, pairIds, 1), valueType);
            ASSERT_MSG(valueType != 0, "typeV2");
        }
        break;
    }
    case 23: {
        ASSERT_MSG(size > 0, "size > 0");
        CheckRecordBytes(size);
        addField(SnapshotField::FT_CONTAINER, size, nullptr);
        std::vector<const FieldId*>& elementIds = m_elementIds[id];
        for (std::uint64_t i = 0; i < size; ++i) {
            int elementType = 0;
            count += ReadField(snapshot, object, GetElementId(*id, elementIds, static_cast<std::size_t>(i)), elementType);
        }
        break;
    }
    case 24: {
        const auto legacyId = ReadBody<std::uint64_t>();
        const UuidType uuid = legacyId == 0 ? UuidType{} : MakeObjectId(legacyId);
        addField(SnapshotField::FT_UUID, 16, reinterpret_cast<const char*>(uuid.data));
        count += 8;
        break;
    }
    case 25: {
        ASSERT_MSG(size == 2, "size == 2");
        addField(SnapshotField::FT_CONTAINER, size, nullptr);
        std::vector<const FieldId*>& elementIds = m_elementIds[id];
        for (std::size_t i = 0; i < 2; ++i) {
            int elementType = 0;
            count += ReadField(snapshot, object, GetElementId(*id, elementIds, i), elementType);
        }
        break;
    }
    default:
        // 14, 19, 22 and the unassigned codes: the size word only.
        break;
    }
    return count;
}

}  // namespace mw::importexport
