#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mw::importexport::test {

/// One typed value of a legacy record as the archive encodes it: the type code, the bytes
/// after it (size word included where the code has one) and, for containers, the elements.
struct LegacyValue {
    int code = 0;
    /// Scalars: the payload with its size word; containers: the size word.
    std::string head;
    std::vector<LegacyValue> elements;

    static LegacyValue Bool(bool value);
    static LegacyValue UInt8(std::uint8_t value);
    static LegacyValue Int16(std::int16_t value);
    static LegacyValue UInt32(std::uint32_t value, int code = 6);
    static LegacyValue Int32(std::int32_t value, int code = 7);
    static LegacyValue UInt64(std::uint64_t value);
    static LegacyValue Int64(std::int64_t value);
    static LegacyValue Float(float value);
    static LegacyValue Double(double value);
    /// Code 15 with the terminating zero (size word = length + 1).
    static LegacyValue String(const std::string& text);
    /// Code 15 with a size word of the caller's choice over exactly these bytes.
    static LegacyValue RawString(const std::string& bytes, std::uint32_t sizeWord);
    static LegacyValue Binary(const std::string& bytes);
    /// A date as the legacy files hold it: seconds since 1970.
    static LegacyValue Time(std::int64_t secondsSince1970);
    /// Code 24; 0 is the nil reference.
    static LegacyValue Ref(std::uint64_t id);
    /// Code 20: the first element carries the code, the others do not.
    static LegacyValue List(std::vector<LegacyValue> elements);
    /// Code 21: the first entry carries the key and value codes.
    static LegacyValue Map(std::vector<std::pair<LegacyValue, LegacyValue>> entries);
    /// Code 23: every element carries its code.
    static LegacyValue Mixed(std::vector<LegacyValue> elements);
    /// Code 25 of two elements.
    static LegacyValue Pair(LegacyValue first, LegacyValue second);
    /// A code with a size word and nothing else (14, 19, 22, unassigned codes).
    static LegacyValue SizeOnly(int code, std::uint32_t size);
    /// Any code with any bytes after it, for damaged fields.
    static LegacyValue Raw(int code, std::string head);

    /// The encoding, with or without the leading type code.
    std::string Encode(bool withCode) const;
};

/// A record of fields, encoded after its 16-byte header.
class LegacyRecord {
public:
    LegacyRecord(std::uint64_t id, std::uint32_t classCode) : m_id(id), m_classCode(classCode) {}

    LegacyRecord& Add(std::uint32_t fieldId, const LegacyValue& value);
    /// Bytes appended as they are after the fields.
    LegacyRecord& AddBytes(const std::string& bytes);
    /// Replaces the size word (otherwise the true size).
    LegacyRecord& SetSizeWord(std::uint32_t size);
    std::string Encode() const;

    std::uint64_t GetId() const noexcept { return m_id; }

private:
    std::uint64_t m_id;
    std::uint32_t m_classCode;
    std::string m_fields;
    bool m_sizeSet = false;
    std::uint32_t m_size = 0;
};

/// Builds a legacy archive file: header, driver word and a zlib body of records.
struct LegacyArchiveBuilder {
    std::vector<LegacyRecord> records;
    std::uint32_t formatWord = 2051;
    std::uint32_t versionWord = 81005;
    std::uint32_t driverWord = 4096;
    bool endMarker = true;

    LegacyRecord& AddRecord(std::uint64_t id, std::uint32_t classCode);
    /// The inflated body.
    std::string MakeBody() const;
    /// The whole file.
    std::string MakeFile() const;
    /// A file around a body of the caller's.
    std::string WrapBody(const std::string& body) const;
};

/// The header and zlib stream around any body.
std::string MakeLegacyFile(const std::string& body, std::uint32_t driverWord = 4096);
std::string Deflate(const std::string& bytes);

/// Little-endian words, as the archive writes them.
std::string EncodeUInt32(std::uint32_t value);
std::string EncodeUInt64(std::uint64_t value);

/// The calendar definitions of a legacy calendar record, with their own byte orders.
class CalendarBlobBuilder {
public:
    CalendarBlobBuilder& Int32(std::int32_t value);
    CalendarBlobBuilder& Int64(std::int64_t value);
    CalendarBlobBuilder& Real(double value);
    /// UTF-16 units, each in the low half of an int32 (the high half is `highBits`).
    CalendarBlobBuilder& Text(const std::u16string& text, std::uint16_t highBits = 0);
    CalendarBlobBuilder& Head(int kind, const std::u16string& name, std::int64_t begin, std::int64_t end);
    /// Seven days of spans, Sunday first.
    CalendarBlobBuilder& Week(const std::vector<std::vector<std::pair<int, int>>>& days);
    CalendarBlobBuilder& Hours(double day, double week, double month, double year);
    const std::string& GetBytes() const noexcept { return m_bytes; }

private:
    std::string m_bytes;
};

}  // namespace mw::importexport::test
