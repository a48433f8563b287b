/*
 * Turns the binary calendar definition inside a legacy record into generators on a domain
 * calendar. RestoreCalendar wraps the blob in a CalendarBlobReader, checks its first integer, then
 * passes the reader to ReadWorkWeek or ReadException by the kind of each entry. The reader's
 * position is the state they share: nothing marks where an entry ends, so a field left out or read
 * out of order shifts everything after it. Four working-hour lengths follow the last entry. Failed
 * checks and short input end in a std::runtime_error through Fail.
 */
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/scheduling/Calendar.h"
#include "importexport/legacy/LegacyValues.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "serialization/Memento.h"
#include "serialization/SnapshotObject.h"
#include "utils/Exception.h"
#include "utils/StringConversion.h"

namespace mw::importexport {

namespace {


// Being noreturn, it can end a branch that has no value to give: after an unknown kind,
// RestoreCalendar does not go on to SetGenerator with a null generator.
[[noreturn]] void Fail(const char* message)
{
    MW_THROW(std::runtime_error(message));
}

/// The calendar definitions of a legacy calendar record, read in sequence. Its 32-bit
/// integers are big-endian, unlike everything else in the archive.
class CalendarBlobReader {
public:
    // Keeps a reference, not a copy: the vector must outlive the reader and stay unchanged while
    // it is in use.
    explicit CalendarBlobReader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}

    // The bytes 00 00 01 02 give 258. Each byte is widened to unsigned first, so that the shift by
    // 24 does not run into the sign bit of an int.
    std::int32_t ReadInt32()
    {
        const unsigned char* bytes = Take(4);
        return static_cast<std::int32_t>((std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
                                         (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]));
    }
    // Least significant byte first: the loop starts at bytes[7] and shifts it upwards, so 0E
    // followed by seven zero bytes gives 14.
    std::int64_t ReadInt64()
    {
        const unsigned char* bytes = Take(8);
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i) {
            value = (value << 8) | bytes[i];
        }
        return static_cast<std::int64_t>(value);
    }
    // Gathers the bytes as ReadInt64 does and copies the bit pattern into a double. The pattern
    // may be an infinity or NaN, which the caller has to test for, as readHours does.
    double ReadReal()
    {
        const unsigned char* bytes = Take(8);
        std::uint64_t raw = 0;
        for (int i = 7; i >= 0; --i) {
            raw = (raw << 8) | bytes[i];
        }
        double value = 0;
        std::memcpy(&value, &raw, sizeof(value));
        return value;
    }
    /// A count of items of `itemSize` bytes each; refused when negative or when the items
    /// cannot all be in the bytes left, so that no loop runs on a made-up count.
    std::int64_t CheckCount(std::int64_t count, std::size_t itemSize) const
    {
        // With 20 bytes left and items of 8 bytes, 20 / 8 = 2, so a count of 3 is refused.
        // Dividing the rest, rather than multiplying the count, cannot overflow.
        if (count < 0 || std::uint64_t(count) > (m_bytes.size() - m_position) / itemSize) {
            Fail("invalid file format");
        }
        return count;
    }
    /// UTF-16 units, one in the low half of each int32.
    std::u16string ReadWideString()
    {
        // Checked before the reserve, so a damaged count cannot ask for more units than the blob
        // has bytes for.
        const std::int64_t count = CheckCount(ReadInt32(), 4);
        std::u16string text;
        text.reserve(std::size_t(count));
        for (std::int64_t i = 0; i < count; ++i) {
            text.push_back(static_cast<char16_t>(static_cast<std::uint32_t>(ReadInt32()) & 0xFFFF));
        }
        return text;
    }

private:
    const unsigned char* Take(std::size_t size)
    {
        // The position moves only after this test and so never passes the size; the subtraction
        // cannot wrap, while adding `size` to the position could.
        if (m_bytes.size() - m_position < size) {
            Fail("eof");
        }
        const unsigned char* bytes = m_bytes.data() + m_position;
        m_position += size;
        return bytes;
    }

    const std::vector<unsigned char>& m_bytes;
    std::size_t m_position = 0;
};

date::WeekDay ToWeekDay(std::int32_t value)
{
    const auto day = static_cast<std::uint8_t>(value);
    if (day > date::SAT) {
        Fail("invalid file format");
    }
    return static_cast<date::WeekDay>(day);
}

// The common start of both kinds of entry: name, begin, end. The times are 64-bit values and go
// through MakeLegacyDate.
void ReadHead(CalendarBlobReader& reader, date::Generator& generator)
{
    generator.SetName(utils::ConvertToUtf8(reader.ReadWideString()));
    const date::Date begin = MakeLegacyDate(reader.ReadInt64());
    const date::Date end = MakeLegacyDate(reader.ReadInt64());
    generator.SetBegin(begin);
    generator.SetEnd(end);
}

std::unique_ptr<date::Generator> ReadWorkWeek(CalendarBlobReader& reader)
{
    auto generator = std::make_unique<date::WorkWeekGenerator>();
    ReadHead(reader, *generator);
    // One list for each day from SUN to SAT, each with its own count; a count of 0 adds no span to
    // that day. A span is two int32, hence the item size of 8.
    for (int day = date::SUN; day <= date::SAT; ++day) {
        const std::int64_t spans = reader.CheckCount(reader.ReadInt64(), 8);
        for (std::int64_t i = 0; i < spans; ++i) {
            // Two statements on purpose: as arguments of one call the reads could run in either
            // order and swap begin and end.
            const std::int32_t begin = reader.ReadInt32();
            const std::int32_t end = reader.ReadInt32();
            generator->AddWorkTimeSpan(static_cast<date::WeekDay>(day), begin, end);
        }
    }
    return generator;
}

std::unique_ptr<date::Generator> ReadException(CalendarBlobReader& reader)
{
    auto generator = std::make_unique<date::ExceptionGenerator>();
    ReadHead(reader, *generator);
    const std::int32_t occurrences = reader.ReadInt32();
    const std::int64_t spans = reader.CheckCount(reader.ReadInt64(), 8);
    for (std::int64_t i = 0; i < spans; ++i) {
        const std::int32_t begin = reader.ReadInt32();
        const std::int32_t end = reader.ReadInt32();
        generator->AddWorkTimeSpan(begin, end);
    }
    // The rule fields are read in full whatever the repeat type. Skipping those that a rule does
    // not use would leave the reader in the middle of the entry.
    const std::int32_t repeatType = reader.ReadInt32();
    const std::int32_t step = reader.ReadInt32();
    date::WeekDayFlags flags{};
    for (bool& flag : flags) {
        flag = reader.ReadInt32() != 0;
    }
    const std::int32_t month = reader.ReadInt32();
    const std::int32_t day = reader.ReadInt32();
    const std::int32_t ordinal = reader.ReadInt32();
    const std::int32_t weekDay = reader.ReadInt32();
    const auto toMonth = [month] { return static_cast<date::Month>(static_cast<std::uint8_t>(month)); };
    switch (repeatType) {
    case 0:
        generator->SetDaily(step);
        break;
    case 1:
        generator->SetWeekly(step, flags);
        break;
    case 2:
        generator->SetMonthly(step, day);
        break;
    case 3:
        generator->SetMonthly(step, ordinal, ToWeekDay(weekDay));
        break;
    case 4:
        generator->SetYearly(toMonth(), day);
        break;
    case 5:
        generator->SetYearly(toMonth(), ordinal, ToWeekDay(weekDay));
        break;
    // An unknown repeat type is not refused; the generator then gets no rule from the record.
    default:
        break;
    }
    // The end follows from the rule, so the count applies only once the rule is set.
    generator->SetOccurrences(occurrences);
    return generator;
}

}  // namespace

void MarlowenInputArchive::RestoreCalendar(const Memento& record)
{
    domain::Calendar& calendar = *GetOrCreateObject<domain::Calendar>(record.GetObject().GetObjectId());
    // GetOrCreateObject may return a calendar that exists already, so its generators are dropped
    // before those of the record are set.
    calendar.ClearGenerators();
    const auto blob = record.Get<Memento::BinaryType>("100*");
    CalendarBlobReader reader(blob);
    if (reader.ReadInt32() != 14) {
        Fail("invalid file format");
    }
    // Every entry has at least its kind, name count and two times.
    const std::int64_t count = reader.CheckCount(reader.ReadInt32(), 24);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int32_t kind = reader.ReadInt32();
        std::unique_ptr<date::Generator> generator;
        if (kind == 1) {
            generator = ReadWorkWeek(reader);
        } else if (kind == 2) {
            generator = ReadException(reader);
        } else {
            Fail("invalid file format");
        }
        calendar.SetGenerator(std::move(generator), -1);
    }
    // The calendar refuses lengths of 0 or less itself; a length that is no number at all
    // would pass that test.
    const auto readHours = [&reader] {
        const double hours = reader.ReadReal();
        if (!std::isfinite(hours)) {
            Fail("invalid file format");
        }
        return hours;
    };
    // Each call moves the reader on by 8 bytes, so these four lines must keep the order day, week,
    // month, year.
    calendar.hoursPerWorkDay.Set(readHours());
    calendar.hoursPerWorkWeek.Set(readHours());
    calendar.hoursPerWorkMonth.Set(readHours());
    calendar.hoursPerWorkYear.Set(readHours());
}

}  // namespace mw::importexport
