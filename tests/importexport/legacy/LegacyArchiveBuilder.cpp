/*
 * Encodes legacy archive files byte by byte so that import tests can build valid and damaged
 * input. The factories of LegacyValue produce a type code, head bytes and nested elements, which
 * LegacyRecord::Add encodes at once and appends behind a field id. LegacyArchiveBuilder joins its
 * records into a body, and MakeLegacyFile compresses that body behind an uncompressed header and
 * driver word. CalendarBlobBuilder stands apart: it writes a payload with mixed byte orders, which
 * a test wraps in a Binary value.
 */
#include "legacy/LegacyArchiveBuilder.h"

#include <cstring>
#include <stdexcept>

#include <zlib.h>

namespace mw::importexport::test {

namespace {

// Copies the value's memory unchanged, so the bytes are little-endian only on a little-endian
// host: there the 32-bit value 1 becomes 01 00 00 00. T has to be trivially copyable.
template <class T>
std::string EncodeLittleEndian(T value)
{
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

}  // namespace

std::string EncodeUInt32(std::uint32_t value)
{
    return EncodeLittleEndian(value);
}

std::string EncodeUInt64(std::uint64_t value)
{
    return EncodeLittleEndian(value);
}

LegacyValue LegacyValue::Bool(bool value)
{
    return {1, std::string(1, value ? '\1' : '\0'), {}};
}

LegacyValue LegacyValue::UInt8(std::uint8_t value)
{
    return {2, std::string(1, static_cast<char>(value)), {}};
}

LegacyValue LegacyValue::Int16(std::int16_t value)
{
    return {5, EncodeLittleEndian(value), {}};
}

LegacyValue LegacyValue::UInt32(std::uint32_t value, int code)
{
    return {code, EncodeLittleEndian(value), {}};
}

LegacyValue LegacyValue::Int32(std::int32_t value, int code)
{
    return {code, EncodeLittleEndian(value), {}};
}

LegacyValue LegacyValue::UInt64(std::uint64_t value)
{
    return {10, EncodeLittleEndian(value), {}};
}

LegacyValue LegacyValue::Int64(std::int64_t value)
{
    return {11, EncodeLittleEndian(value), {}};
}

LegacyValue LegacyValue::Float(float value)
{
    return {12, EncodeLittleEndian(value), {}};
}

LegacyValue LegacyValue::Double(double value)
{
    return {13, EncodeLittleEndian(value), {}};
}

// The size word counts the terminating zero: "abc" gives 4, followed by the three letters and the
// zero.
LegacyValue LegacyValue::String(const std::string& text)
{
    return RawString(text + '\0', static_cast<std::uint32_t>(text.size() + 1));
}

// The size word is not compared with the bytes, so a test can announce more or fewer than follow.
LegacyValue LegacyValue::RawString(const std::string& bytes, std::uint32_t sizeWord)
{
    return {15, EncodeUInt32(sizeWord) + bytes, {}};
}

LegacyValue LegacyValue::Binary(const std::string& bytes)
{
    return {16, EncodeUInt32(static_cast<std::uint32_t>(bytes.size())) + bytes, {}};
}

// Has no type code of its own: a time is encoded exactly like an Int64, with code 11.
LegacyValue LegacyValue::Time(std::int64_t secondsSince1970)
{
    return Int64(secondsSince1970);
}

LegacyValue LegacyValue::Ref(std::uint64_t id)
{
    return {24, EncodeUInt64(id), {}};
}

LegacyValue LegacyValue::List(std::vector<LegacyValue> elements)
{
    // Read before the elements are moved into the result.
    const auto count = static_cast<std::uint32_t>(elements.size());
    return {20, EncodeUInt32(count), std::move(elements)};
}

LegacyValue LegacyValue::Map(std::vector<std::pair<LegacyValue, LegacyValue>> entries)
{
    // The size word counts entries, while keys and values lie alternately in the flat element
    // list: two entries give a count of 2 and four elements.
    LegacyValue map{21, EncodeUInt32(static_cast<std::uint32_t>(entries.size())), {}};
    for (auto& [key, value] : entries) {
        map.elements.push_back(std::move(key));
        map.elements.push_back(std::move(value));
    }
    return map;
}

LegacyValue LegacyValue::Mixed(std::vector<LegacyValue> elements)
{
    const auto count = static_cast<std::uint32_t>(elements.size());
    return {23, EncodeUInt32(count), std::move(elements)};
}

LegacyValue LegacyValue::Pair(LegacyValue first, LegacyValue second)
{
    // Filled with push_back because an initializer list would copy the two values instead of
    // moving them.
    std::vector<LegacyValue> elements;
    elements.push_back(std::move(first));
    elements.push_back(std::move(second));
    return {25, EncodeUInt32(2), std::move(elements)};
}

LegacyValue LegacyValue::SizeOnly(int code, std::uint32_t size)
{
    return {code, EncodeUInt32(size), {}};
}

LegacyValue LegacyValue::Raw(int code, std::string head)
{
    return {code, std::move(head), {}};
}

std::string LegacyValue::Encode(bool withCode) const
{
    std::string bytes;
    if (withCode) {
        bytes += static_cast<char>(code);
    }
    bytes += head;
    // In a list only element 0 writes its code, in a map only the first key and value; the
    // elements of other containers all do. A list of the UInt8 values 7 and 9 becomes code 20, the
    // count 2 as four bytes, then 02 07 09. The later elements have to be of the first one's type,
    // since their codes are dropped without a check.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        bool elementCode = true;
        if (code == 20) {
            elementCode = i == 0;
        } else if (code == 21) {
            elementCode = i < 2;
        }
        bytes += elements[i].Encode(elementCode);
    }
    return bytes;
}

LegacyRecord& LegacyRecord::Add(std::uint32_t fieldId, const LegacyValue& value)
{
    m_fields += EncodeUInt32(fieldId) + value.Encode(true);
    return *this;
}

LegacyRecord& LegacyRecord::AddBytes(const std::string& bytes)
{
    m_fields += bytes;
    return *this;
}

LegacyRecord& LegacyRecord::SetSizeWord(std::uint32_t size)
{
    // A separate flag, so that 0 can be set as a size word too.
    m_sizeSet = true;
    m_size = size;
    return *this;
}

std::string LegacyRecord::Encode() const
{
    // The size includes the header: 4 bytes for the size word, 8 for the id and 4 for the class
    // code. One UInt8 field adds 4 + 1 + 1 bytes, which makes 22.
    const auto size = m_sizeSet ? m_size : static_cast<std::uint32_t>(16 + m_fields.size());
    return EncodeUInt32(size) + EncodeUInt64(m_id) + EncodeUInt32(m_classCode) + m_fields;
}

LegacyRecord& LegacyArchiveBuilder::AddRecord(std::uint64_t id, std::uint32_t classCode)
{
    // The returned reference lasts only until the next AddRecord, which may move the records to
    // new memory. Finish one record before adding another.
    records.emplace_back(id, classCode);
    return records.back();
}

std::string LegacyArchiveBuilder::MakeBody() const
{
    // The length is given because the text ends in a zero byte that the constructor would
    // otherwise drop: 11 characters, 0x1A and the zero.
    std::string body("VORKAL File\x1A\0", 13);
    body += EncodeUInt32(formatWord) + EncodeUInt32(versionWord);
    for (const LegacyRecord& record : records) {
        body += record.Encode();
    }
    if (endMarker) {
        // A zero where the next record's size word would stand; a true size is at least 16.
        body += EncodeUInt32(0);
    }
    return body;
}

std::string LegacyArchiveBuilder::MakeFile() const
{
    return WrapBody(MakeBody());
}

std::string LegacyArchiveBuilder::WrapBody(const std::string& body) const
{
    return MakeLegacyFile(body, driverWord);
}

std::string Deflate(const std::string& bytes)
{
    // An upper bound for the output. compress2 replaces it with the length actually written, to
    // which the string is then cut.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(size);
    return out;
}

std::string MakeLegacyFile(const std::string& body, std::uint32_t driverWord)
{
    return std::string("VORKAL's ArchiveDriver File\x1A\0", 29) + EncodeUInt32(driverWord) + Deflate(body);
}

CalendarBlobBuilder& CalendarBlobBuilder::Int32(std::int32_t value)
{
    // Big-endian, unlike Int64 and Real: 1 becomes 00 00 00 01. The conversion to unsigned keeps
    // the shifts well defined for negative values.
    const auto word = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) {
        m_bytes += static_cast<char>((word >> shift) & 0xFF);
    }
    return *this;
}

CalendarBlobBuilder& CalendarBlobBuilder::Int64(std::int64_t value)
{
    m_bytes += EncodeLittleEndian(value);
    return *this;
}

CalendarBlobBuilder& CalendarBlobBuilder::Real(double value)
{
    m_bytes += EncodeLittleEndian(value);
    return *this;
}

CalendarBlobBuilder& CalendarBlobBuilder::Text(const std::u16string& text, std::uint16_t highBits)
{
    Int32(static_cast<std::int32_t>(text.size()));
    for (const char16_t unit : text) {
        // With highBits 0xABCD the letter a becomes the word 0xABCD0061. The length written before
        // counts UTF-16 units, not bytes.
        Int32(static_cast<std::int32_t>((std::uint32_t(highBits) << 16) | std::uint32_t(unit)));
    }
    return *this;
}

CalendarBlobBuilder& CalendarBlobBuilder::Head(int kind, const std::u16string& name, std::int64_t begin,
                                               std::int64_t end)
{
    return Int32(kind).Text(name).Int64(begin).Int64(end);
}

CalendarBlobBuilder& CalendarBlobBuilder::Week(const std::vector<std::vector<std::pair<int, int>>>& days)
{
    for (std::size_t day = 0; day < 7; ++day) {
        // Seven counts are written whatever the caller passes: missing days get a count of 0, days
        // past the seventh are ignored. An empty argument thus gives 56 zero bytes.
        const auto& spans = day < days.size() ? days[day] : std::vector<std::pair<int, int>>{};
        Int64(static_cast<std::int64_t>(spans.size()));
        for (const auto& [begin, end] : spans) {
            Int32(begin).Int32(end);
        }
    }
    return *this;
}

CalendarBlobBuilder& CalendarBlobBuilder::Hours(double day, double week, double month, double year)
{
    return Real(day).Real(week).Real(month).Real(year);
}

}  // namespace mw::importexport::test
