#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

#include <boost/iostreams/filter/zlib.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/random_generator.hpp>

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

template <class T>
T ReadLittleEndian(const char* bytes)
{
    T value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) {
        value = static_cast<T>((value << 8) | static_cast<unsigned char>(bytes[i]));
    }
    return value;
}

}  // namespace

MarlowenInputArchive::MarlowenInputArchive(const std::string& path, const LegacyReadLimits& limits)
    : m_path(path), m_limits(limits)
{
    // The platform's random source: ids must not be predictable from one import to the next.
    boost::uuids::random_generator generator;
    m_namespace = generator();
}

MarlowenInputArchive::~MarlowenInputArchive() = default;

MarlowenInputArchive::UuidType MarlowenInputArchive::MakeObjectId(std::uint64_t id) const
{
    const auto [it, added] = m_objectIds.try_emplace(id);
    if (added) {
        boost::uuids::name_generator_sha1 generator(m_namespace);
        it->second = generator(std::to_string(id));
    }
    return it->second;
}

MarlowenInputArchive::UuidType MarlowenInputArchive::MakeClassId(std::uint32_t code) const
{
    const auto [it, added] = m_classIds.try_emplace(code);
    if (added) {
        boost::uuids::name_generator_sha1 generator(m_namespace);
        it->second = generator(std::to_string(code));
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

    boost::iostreams::zlib_params params;
    params.window_bits = 15;
    m_body.push(boost::iostreams::zlib_decompressor(params, 4096));
    m_body.push(m_file, 4096);
    m_opened = true;
    m_bodyBytes = 0;
    m_recordLeft = std::numeric_limits<std::uint64_t>::max();

    std::array<char, kBodySignature.size()> bodySignature{};
    try {
        ReadBody(bodySignature.data(), bodySignature.size());
    } catch (const std::runtime_error&) {
        Fail("invalid format");
    }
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

void MarlowenInputArchive::ReadBody(char* data, std::size_t size)
{
    CheckRecordBytes(size);
    if (m_bodyBytes + size > m_limits.maxBodyBytes) {
        Fail("invalid format");
    }
    // Straight from the buffer: most reads are a few bytes, for which the stream's own
    // read costs more than the copy.
    std::size_t read = 0;
    try {
        read = static_cast<std::size_t>(m_body.rdbuf()->sgetn(data, static_cast<std::streamsize>(size)));
    } catch (const std::exception&) {
        // A damaged deflate stream shows as a failure of the decompressor.
        Fail("read error");
    }
    m_bodyBytes += read;
    if (read != size) {
        Fail("eof");
    }
    if (m_recordLeft != std::numeric_limits<std::uint64_t>::max()) {
        m_recordLeft -= size;
    }
}

template <class T>
T MarlowenInputArchive::ReadBody()
{
    char bytes[sizeof(T)];
    ReadBody(bytes, sizeof(T));
    if constexpr (std::is_floating_point_v<T>) {
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    } else {
        return ReadLittleEndian<T>(bytes);
    }
}

std::vector<char> MarlowenInputArchive::ReadPayload(std::size_t size)
{
    std::vector<char> data;
    while (data.size() < size) {
        const std::size_t piece = std::min(kPayloadChunk, size - data.size());
        const std::size_t offset = data.size();
        data.resize(offset + piece);
        ReadBody(data.data() + offset, piece);
    }
    return data;
}

std::unique_ptr<serialization::Snapshot> MarlowenInputArchive::ReadSnapshot(std::size_t /*totalBytes*/)
{
    ASSERT(m_opened);
    std::unique_ptr<Snapshot> snapshot = MakeSnapshot(1);
    const serialization::DateType now = m_stateManager != nullptr
                                            ? m_stateManager->GetCurrentTime()
                                            : boost::posix_time::microsec_clock::universal_time();
    for (;;) {
        m_recordLeft = std::numeric_limits<std::uint64_t>::max();
        const auto size = ReadBody<std::uint32_t>();
        if (size == 0) {
            return snapshot;
        }
        const auto objectId = ReadBody<std::uint64_t>();
        const auto classCode = ReadBody<std::uint32_t>();
        SnapshotObject& object =
            AddObject(*snapshot, MakeClassId(classCode), MakeObjectId(objectId), 1, now, now);
        m_recordLeft = size > kRecordHeaderSize ? size - kRecordHeaderSize : 0;
        std::uint64_t consumed = kRecordHeaderSize;
        while (consumed < size) {
            std::string id;
            int type = 0;
            consumed += ReadField(*snapshot, object, id, type);
        }
    }
}

std::size_t MarlowenInputArchive::ReadField(Snapshot& snapshot, SnapshotObject& object, std::string& id, int& type)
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
    if (id.empty()) {
        id = std::to_string(ReadBody<std::uint32_t>());
        if (object.GetFields().Find(id) != nullptr) {
            id += '*';
        }
        count += 4;
    }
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
        char small[64];
        std::vector<char> large;
        const char* data = small;
        if (size <= sizeof(small)) {
            ReadBody(small, static_cast<std::size_t>(size));
        } else {
            large = ReadPayload(static_cast<std::size_t>(size));
            data = large.data();
        }
        AddField(snapshot, object, id, static_cast<SnapshotField::Type>(code), stored, stored == 0 ? nullptr : data);
        count += static_cast<std::size_t>(size);
    };
    const auto makeElementId = [&id](std::size_t index) { return serialization::MakeSubfieldId(id, index); };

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
        AddField(snapshot, object, id, SnapshotField::FT_CONTAINER, size, nullptr);
        int elementType = 0;
        for (std::uint64_t i = 0; i < size; ++i) {
            std::string elementId = makeElementId(static_cast<std::size_t>(i));
            count += ReadField(snapshot, object, elementId, elementType);
            ASSERT_MSG(elementType != 0, "typeV");
        }
        break;
    }
    case 21: {
        CheckRecordBytes(size * 2);
        AddField(snapshot, object, id, SnapshotField::FT_CONTAINER, size, nullptr);
        int keyType = 0;
        int valueType = 0;
        for (std::uint64_t i = 0; i < size; ++i) {
            const std::string entryId = makeElementId(static_cast<std::size_t>(i));
            AddField(snapshot, object, entryId, SnapshotField::FT_CONTAINER, 2, nullptr);
            std::string keyId = serialization::MakeSubfieldId(entryId, 0);
            count += ReadField(snapshot, object, keyId, keyType);
            ASSERT_MSG(keyType != 0, "typeV1");
            std::string valueId = serialization::MakeSubfieldId(entryId, 1);
            count += ReadField(snapshot, object, valueId, valueType);
            ASSERT_MSG(valueType != 0, "typeV2");
        }
        break;
    }
    case 23: {
        ASSERT_MSG(size > 0, "size > 0");
        CheckRecordBytes(size);
        AddField(snapshot, object, id, SnapshotField::FT_CONTAINER, size, nullptr);
        for (std::uint64_t i = 0; i < size; ++i) {
            std::string elementId = makeElementId(static_cast<std::size_t>(i));
            int elementType = 0;
            count += ReadField(snapshot, object, elementId, elementType);
        }
        break;
    }
    case 24: {
        const auto legacyId = ReadBody<std::uint64_t>();
        const UuidType uuid = legacyId == 0 ? UuidType{} : MakeObjectId(legacyId);
        AddField(snapshot, object, id, SnapshotField::FT_UUID, 16, reinterpret_cast<const char*>(uuid.data));
        count += 8;
        break;
    }
    case 25: {
        ASSERT_MSG(size == 2, "size == 2");
        AddField(snapshot, object, id, SnapshotField::FT_CONTAINER, size, nullptr);
        for (std::size_t i = 0; i < 2; ++i) {
            std::string elementId = makeElementId(i);
            int elementType = 0;
            count += ReadField(snapshot, object, elementId, elementType);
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
