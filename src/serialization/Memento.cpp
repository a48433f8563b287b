/*
 * Converts between the fields of one object's record and C++ values. Storing picks a field type
 * for the value and gives its bytes to the snapshot. Restoring looks the field up by id, reports a
 * missing one to the caller without touching the value, and accepts the value's own field type
 * and, for many types, text or plain numbers too; a field that doesn't convert fails with
 * InvalidFieldFormat. Interval sets and points go through tuples and pairs of simpler values.
 * References are stored as object ids and resolved through the object manager or the snapshot,
 * depending on the operation under way.
 */
#include "serialization/Memento.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/lexical_cast.hpp>

#include "date/DateConversion.h"
#include "serialization/ObjectFactory.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateObject.h"
#include "serialization/SnapshotObject.h"
#include "serialization/StringConversion.h"
#include "utils/HexString.h"
#include "utils/Log.h"

namespace mw::serialization {

namespace {

// Being noreturn, it can end a function that returns bool without a return statement after it.
[[noreturn]] void ThrowInvalidFormat()
{
    MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
}

// Copies with memcpy because the stored bytes need not be aligned for S. It reads sizeof(S) bytes
// without looking at the field's size, so the caller must have matched S to the field type first.
template <class S>
S ReadRaw(const SnapshotField& field)
{
    S value;
    std::memcpy(&value, field.GetData(), sizeof(S));
    return value;
}

/// Converts a stored number to T with the range rules of the stored form: integers must
/// fit, floating values pass when lowest(T) - 1 < v < max(T) + 1 (computed in the stored
/// precision) and are truncated toward zero.
template <class T, class S>
bool ConvertNumber(S stored, T& out)
{
    if constexpr (std::is_floating_point_v<S>) {
        if constexpr (std::is_same_v<T, double>) {
            out = static_cast<double>(stored);
            return true;
        } else if constexpr (std::is_same_v<T, float>) {
            if constexpr (std::is_same_v<S, double>) {
                const double limit = static_cast<double>(std::numeric_limits<float>::max());
                // Infinity is beyond the limit and is refused here, while NaN passes and stays
                // NaN. A stored float going to float skips this check, so its infinities are kept.
                if (!std::isnan(stored) && (stored < -limit || stored > limit)) {
                    return false;
                }
            }
            out = static_cast<float>(stored);
            return true;
        } else {
            if (std::isnan(stored)) {
                // The integer a NaN converts to is not defined; bool reads it as true.
                out = std::is_same_v<T, bool> ? T(1) : T(0);
                return true;
            }
            // For an unsigned char the bounds are -1 and 256: 255.9 gives 255, -0.5 gives 0 and
            // 256.0 is refused. For a 64-bit signed target and a stored double, the maximum rounds
            // to 2^63 and adding 1 changes nothing; the strict comparison still keeps out 2^63,
            // which the cast couldn't hold.
            const S low = static_cast<S>(std::numeric_limits<T>::lowest()) - S(1);
            const S high = static_cast<S>(std::numeric_limits<T>::max()) + S(1);
            if (!(stored > low && stored < high)) {
                return false;
            }
            // The truncation matters for bool: 0.5 becomes 0 and so false, where a direct cast
            // would give true.
            out = static_cast<T>(std::trunc(stored));
            return true;
        }
    } else {
        if constexpr (std::is_floating_point_v<T>) {
            // No range check, but large integers may be rounded: 2^53 + 1 becomes 2^53 as a
            // double.
            out = static_cast<T>(stored);
            return true;
        } else if constexpr (std::is_same_v<T, bool>) {
            // Stricter than the text rule: a stored integer 2 is refused as a bool, while the text
            // "2" is read as true.
            if (stored != S(0) && stored != S(1)) {
                return false;
            }
            out = stored != S(0);
            return true;
        } else {
            // Compares by value whatever the signedness, so -1 does not fit an unsigned target and
            // 200 does not fit a signed char.
            if (!std::in_range<T>(stored)) {
                return false;
            }
            out = static_cast<T>(stored);
            return true;
        }
    }
}

/// The bool text rule: "true"/"false" in any case, otherwise a number that is not zero.
bool ParseBoolText(std::string_view text)
{
    if (boost::algorithm::iequals(text, "true")) {
        return true;
    }
    if (boost::algorithm::iequals(text, "false")) {
        return false;
    }
    // Text that is no number, the empty text included, throws bad_lexical_cast, which
    // RestoreNumberField turns into a format error. "0.5" is true here, unlike a stored floating
    // 0.5, which is truncated to false first.
    const double number = boost::lexical_cast<double>(text.data(), text.size());
    return number != 0.0 || std::isnan(number);
}

// Fails in two ways: it returns false for a byte out of range, and throws for text that doesn't
// parse. Callers have to handle both.
template <class T>
bool ConvertText(std::string_view text, T& out)
{
    if constexpr (std::is_same_v<T, bool>) {
        out = ParseBoolText(text);
        return true;
    } else if constexpr (sizeof(T) == 1) {
        // lexical_cast to a one-byte type would take "7" as a character and give its code, 55.
        // Going through int gives 7, and the range check then refuses "300" for an unsigned char.
        const int number = boost::lexical_cast<int>(text.data(), text.size());
        return ConvertNumber(number, out);
    } else {
        out = boost::lexical_cast<T>(text.data(), text.size());
        return true;
    }
}

// Picks the C++ type that matches the stored bytes, then converts from it to T. Null, container,
// binary, uuid, date, duration and color fields are no numbers and give false.
template <class T>
bool ConvertField(const SnapshotField& field, T& out)
{
    switch (field.GetType()) {
    case SnapshotField::FT_BOOL:
        // The byte is read as unsigned char, since a bool object may hold only 0 or 1. Any byte
        // but zero becomes exactly 1, so a stored 5 passes the integer rule for bool and reads as
        // 1 in the number types.
        return ConvertNumber(static_cast<int>(ReadRaw<unsigned char>(field) != 0), out);
    case SnapshotField::FT_UINT8:
        return ConvertNumber(ReadRaw<std::uint8_t>(field), out);
    case SnapshotField::FT_INT8:
        return ConvertNumber(ReadRaw<std::int8_t>(field), out);
    case SnapshotField::FT_UINT16:
        return ConvertNumber(ReadRaw<std::uint16_t>(field), out);
    case SnapshotField::FT_INT16:
        return ConvertNumber(ReadRaw<std::int16_t>(field), out);
    case SnapshotField::FT_UINT32:
        return ConvertNumber(ReadRaw<std::uint32_t>(field), out);
    case SnapshotField::FT_INT32:
        return ConvertNumber(ReadRaw<std::int32_t>(field), out);
    case SnapshotField::FT_UINT64:
        return ConvertNumber(ReadRaw<std::uint64_t>(field), out);
    case SnapshotField::FT_INT64:
        return ConvertNumber(ReadRaw<std::int64_t>(field), out);
    case SnapshotField::FT_FLOAT:
        return ConvertNumber(ReadRaw<float>(field), out);
    case SnapshotField::FT_DOUBLE:
        return ConvertNumber(ReadRaw<double>(field), out);
    case SnapshotField::FT_STRING:
        return ConvertText(field.GetString(), out);
    default:
        return false;
    }
}

/// Parses text of a fixed-size field type into its byte form.
template <class V>
V ParseText(std::string_view text, SnapshotField::Type type)
{
    std::vector<SnapshotField::DataType> buffer;
    const auto [data, size] = CopyParsedBuffer(buffer, text, type);
    // Guards the copy below: the parsed form must have exactly the size of V, 16 bytes for a uuid
    // or 8 for ticks.
    if (size != sizeof(V)) {
        ThrowInvalidFormat();
    }
    V value;
    std::memcpy(&value, data, sizeof(V));
    return value;
}

}  // namespace

int Memento::GetVersion() const
{
    return m_object->GetVersion();
}

const SnapshotField* Memento::FindField(const IdType& id) const
{
    // The cast selects the const GetField, which a call through the non-const pointer m_object
    // would not do.
    return static_cast<const SnapshotObject*>(m_object)->GetField(id);
}

// Returns false for a missing field and throws for one that doesn't convert, so a caller can keep
// its default in the first case without hiding bad data in the second.
template <class T>
    requires detail::kIsNumber<T>
bool Memento::RestoreNumberField(const IdType& id, T& value) const
{
    const SnapshotField* field = FindField(id);
    if (field == nullptr) {
        return false;
    }
    // Converts into a local, so that `value` keeps its old content when the conversion fails.
    T converted{};
    bool ok = false;
    // Parse errors from text arrive as exceptions and range errors as false; both end in the same
    // format error.
    try {
        ok = ConvertField(*field, converted);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        ThrowInvalidFormat();
    }
    value = converted;
    return true;
}

// The template's body is in this file only, so other files link against these instances, and a
// number type needs a line here to be usable there. long and long long are distinct types even
// where they have the same width, hence both.
template bool Memento::RestoreNumberField<bool>(const IdType&, bool&) const;
template bool Memento::RestoreNumberField<signed char>(const IdType&, signed char&) const;
template bool Memento::RestoreNumberField<unsigned char>(const IdType&, unsigned char&) const;
template bool Memento::RestoreNumberField<short>(const IdType&, short&) const;
template bool Memento::RestoreNumberField<unsigned short>(const IdType&, unsigned short&) const;
template bool Memento::RestoreNumberField<int>(const IdType&, int&) const;
template bool Memento::RestoreNumberField<unsigned int>(const IdType&, unsigned int&) const;
template bool Memento::RestoreNumberField<long>(const IdType&, long&) const;
template bool Memento::RestoreNumberField<unsigned long>(const IdType&, unsigned long&) const;
template bool Memento::RestoreNumberField<long long>(const IdType&, long long&) const;
template bool Memento::RestoreNumberField<unsigned long long>(const IdType&, unsigned long long&) const;
template bool Memento::RestoreNumberField<float>(const IdType&, float&) const;
template bool Memento::RestoreNumberField<double>(const IdType&, double&) const;

// Reports an enumerator number that the reader skips, without failing the restore. For the id
// "mode" and the number 7 the text ends in ": unknown mode 7 ignored".
void Memento::NoteUnknownEnumerator(const IdType& id, long long number) const
{
    const ObjectFactory& factory = ObjectFactory::Instance();
    const ClassIdType& classId = m_object->GetClassId();
    const SnapshotField* name = FindField("name");
    // Works for damaged or foreign records too: an unregistered class is called "Object", and a
    // name that is missing or not a string counts as empty, so GetString is not called on a field
    // of another type.
    std::string text = DescribeObject(factory.IsRegistered(classId) ? factory.GetClassName(classId) : "Object",
                                      name != nullptr && name->GetType() == SnapshotField::FT_STRING
                                          ? name->GetString()
                                          : std::string_view(),
                                      m_object->GetObjectId());
    text += ": unknown " + id + " " + std::to_string(number) + " ignored";
    // With an object manager the message becomes one of its repairs; without one, the log is the
    // only place left for it.
    if (m_objectManager != nullptr) {
        m_objectManager->RecordRepair(std::move(text));
    } else {
        MW_LOG(utils::Severity::Warning) << text;
    }
}

// An empty optional means that the field is missing, which a caller can tell apart from a
// container of size 0.
std::optional<std::size_t> Memento::RestoreContainerSize(const IdType& id) const
{
    const SnapshotField* field = FindField(id);
    if (field == nullptr) {
        return std::nullopt;
    }
    // Every element is a field of this object, so no count beyond the number of fields can
    // be real; a count read from a file must not drive a loop past that.
    const std::size_t limit = m_object->GetFields().size();
    // A container field has no data; its size is the element count, as StoreContainer writes it. A
    // count of 1000000 in an object of 12 fields is cut to 12.
    if (field->GetType() == SnapshotField::FT_CONTAINER) {
        return static_cast<std::size_t>(std::min<SnapshotField::SizeType>(field->GetDataSize(), limit));
    }
    // Any other field type is tried as a number, text included. One that doesn't convert, such as
    // -1 or "abc", counts as an empty container rather than failing the restore.
    unsigned long long count = 0;
    try {
        RestoreNumberField(id, count);
    } catch (const Exception&) {
        return 0;
    }
    // Takes the minimum before narrowing, so that a count beyond size_t can't wrap to a small one.
    return static_cast<std::size_t>(std::min<unsigned long long>(count, limit));
}

// Store primitives.

void Memento::StoreField(const IdType& id, SnapshotField::Type type, const SnapshotField::DataType* data,
                         SnapshotField::SizeType size)
{
    // The snapshot copies the bytes, so the stores below may pass the address of a local variable.
    m_snapshot->AddField(*m_object, id, type, size, data);
}

// A null field is present but has no value: restoring it into a std::any empties that value and
// returns true, while a missing field returns false.
void Memento::StoreNull(const IdType& id)
{
    StoreField(id, SnapshotField::FT_NULL, nullptr, 0);
}

// Writes only the count, in the place of the data size; the elements need fields of their own.
void Memento::StoreContainer(const IdType& id, std::size_t count)
{
    StoreField(id, SnapshotField::FT_CONTAINER, nullptr, count);
}

void Memento::StoreField(const IdType& id, const StringType& value)
{
    // The length is passed along, so zero characters inside the string are kept.
    StoreField(id, SnapshotField::FT_STRING, value.data(), value.size());
}

void Memento::StoreField(const IdType& id, const BinaryType& value)
{
    StoreField(id, SnapshotField::FT_BINARY, reinterpret_cast<const SnapshotField::DataType*>(value.data()),
               value.size());
}

void Memento::StoreField(const IdType& id, const UuidType& value)
{
    StoreField(id, SnapshotField::FT_UUID, reinterpret_cast<const SnapshotField::DataType*>(value.data), 16);
}

void Memento::StoreField(const IdType& id, const DateType& value)
{
    // The date goes in as a 64-bit tick count, the same eight bytes that the restore reads back
    // with ReadRaw.
    const std::int64_t ticks = ToTicks(value);
    StoreField(id, SnapshotField::FT_DATE, reinterpret_cast<const SnapshotField::DataType*>(&ticks), 8);
}

void Memento::StoreField(const IdType& id, const DurationType& value)
{
    const std::int64_t ticks = ToTicks(value);
    StoreField(id, SnapshotField::FT_DURATION, reinterpret_cast<const SnapshotField::DataType*>(&ticks), 8);
}

void Memento::StoreField(const IdType& id, const Color& value)
{
    const std::uint32_t raw = value.GetValue();
    StoreField(id, SnapshotField::FT_COLOR, reinterpret_cast<const SnapshotField::DataType*>(&raw), 4);
}

void Memento::StoreField(const IdType& id, const std::monostate&)
{
    // There is no value to keep, but the field must exist for the restore to return true, so a
    // false stands in its place.
    StoreField(id, false);
}

// Chooses the field type by the type held at run time. The list of types has to agree with the
// switch in the std::any restore and with AreEqual: a type added to one needs its counterpart in
// the others.
void Memento::StoreAny(const IdType& id, const std::any& value)
{
    if (!value.has_value()) {
        StoreNull(id);
        return;
    }
    const std::type_info& type = value.type();
    // Compares exact types without conversion, so an int and a long long go to different field
    // types. The chain of || below stops at the first match.
    auto store = [&]<class T>(std::type_identity<T>) {
        if (type == typeid(T)) {
            StoreField(id, std::any_cast<const T&>(value));
            return true;
        }
        return false;
    };
    const bool stored =
        store(std::type_identity<bool>{}) || store(std::type_identity<unsigned char>{}) ||
        store(std::type_identity<signed char>{}) || store(std::type_identity<unsigned short>{}) ||
        store(std::type_identity<short>{}) || store(std::type_identity<unsigned int>{}) ||
        store(std::type_identity<int>{}) || store(std::type_identity<unsigned long long>{}) ||
        store(std::type_identity<long long>{}) || store(std::type_identity<float>{}) ||
        store(std::type_identity<double>{}) || store(std::type_identity<std::string>{}) ||
        store(std::type_identity<BinaryType>{}) || store(std::type_identity<std::vector<std::any>>{}) ||
        store(std::type_identity<UuidType>{}) || store(std::type_identity<DateType>{}) ||
        store(std::type_identity<DurationType>{}) || store(std::type_identity<Color>{});
    // A held type outside the list, such as long or const char*, has no field type to go to.
    if (!stored) {
        ASSERT(false);
    }
}

void Memento::StoreField(const IdType& id, const boost::icl::interval_set<int>& intervals)
{
    std::vector<std::tuple<int, int>> tuples;
    // iterative_size counts the intervals, while size would count the integers in them: for [0,
    // 100) that is 1 against 100.
    tuples.reserve(intervals.iterative_size());
    for (const auto& interval : intervals) {
        tuples.emplace_back(boost::icl::lower(interval), boost::icl::upper(interval));
    }
    StoreField(id, tuples);
}

void Memento::StoreField(const IdType& id,
                         const boost::icl::split_interval_map<double, double, boost::icl::partial_enricher>& intervals)
{
    std::vector<std::tuple<double, double, double>> tuples;
    tuples.reserve(intervals.iterative_size());
    for (const auto& [interval, value] : intervals) {
        // Each segment becomes a triple of lower bound, upper bound and value: 1.5 on [0, 2.5) is
        // stored as (0, 2.5, 1.5).
        tuples.emplace_back(boost::icl::lower(interval), boost::icl::upper(interval), value);
    }
    StoreField(id, tuples);
}

// Restore primitives.

bool Memento::RestoreField(const IdType& id, StringType& value) const
{
    const SnapshotField* field = FindField(id);
    if (field == nullptr) {
        return false;
    }
    // Strings are strict: a number or date field is not turned into text.
    if (field->GetType() != SnapshotField::FT_STRING) {
        ThrowInvalidFormat();
    }
    value.assign(field->GetString());
    return true;
}

bool Memento::RestoreField(const IdType& id, BinaryType& value) const
{
    const SnapshotField* field = FindField(id);
    if (field == nullptr) {
        return false;
    }
    if (field->GetType() == SnapshotField::FT_BINARY) {
        // GetString serves here as a view of the raw bytes of the binary field.
        const auto bytes = field->GetString();
        value.assign(bytes.begin(), bytes.end());
        return true;
    }
    // Binary data kept as text is taken to be Base64.
    if (field->GetType() == SnapshotField::FT_STRING) {
        const std::string bytes = FromBase64(field->GetString());
        value.assign(bytes.begin(), bytes.end());
        return true;
    }
    ThrowInvalidFormat();
}

bool Memento::RestoreField(const IdType& id, UuidType& value) const
{
    const SnapshotField* field = FindField(id);
    if (field == nullptr) {
        return false;
    }
    if (field->GetType() == SnapshotField::FT_UUID) {
        std::memcpy(value.data, field->GetData(), 16);
        return true;
    }
    if (field->GetType() == SnapshotField::FT_STRING) {
        // The parser's own exceptions are replaced, so callers see one kind of error for a bad
        // field.
        try {
            value = ParseText<UuidType>(field->GetString(), SnapshotField::FT_UUID);
        } catch (const std::exception&) {
            ThrowInvalidFormat();
        }
        return true;
    }
    ThrowInvalidFormat();
}

// Accepts three forms: ticks, text, and a number of whole seconds since 1970-01-01. `value` is
// assigned only after the conversion has worked.
bool Memento::RestoreField(const IdType& id, DateType& value) const
{
    const SnapshotField* field = FindField(id);
    if (field == nullptr) {
        return false;
    }
    try {
        if (field->GetType() == SnapshotField::FT_DATE) {
            value = DateFromTicks(ReadRaw<std::int64_t>(*field));
        } else if (field->GetType() == SnapshotField::FT_STRING) {
            value = DateFromTicks(ParseText<std::int64_t>(field->GetString(), SnapshotField::FT_DATE));
        } else {
            // The unsigned target makes a negative number fail. 86461 splits into one day and 61
            // seconds, which gives 1970-01-02 00:01:01.
            unsigned long long seconds = 0;
            RestoreNumberField(id, seconds);
            const DateType epoch(boost::gregorian::date(1970, 1, 1));
            // Days beyond the last date the calendar knows (9999-12-31) would overflow the
            // day arithmetic; they are no date a file can mean.
            constexpr unsigned long long kLastDay = 2932896;
            if (seconds / 86400 > kLastDay) {
                ThrowInvalidFormat();
            }
            // Splitting into days and a rest below 86400 keeps both within long, even where long
            // has 32 bits and the whole number of seconds would not fit.
            const auto days = static_cast<long>(seconds / 86400);
            value = epoch + boost::gregorian::days(days) +
                    boost::posix_time::seconds(static_cast<long>(seconds % 86400));
        }
    } catch (const std::exception&) {
        ThrowInvalidFormat();
    }
    return true;
}

bool Memento::RestoreField(const IdType& id, DurationType& value) const
{
    const SnapshotField* field = FindField(id);
    if (field == nullptr) {
        return false;
    }
    try {
        if (field->GetType() == SnapshotField::FT_DURATION) {
            value = DurationFromTicks(ReadRaw<std::int64_t>(*field));
        } else if (field->GetType() == SnapshotField::FT_STRING) {
            value = DurationFromTicks(ParseText<std::int64_t>(field->GetString(), SnapshotField::FT_DURATION));
        } else {
            // Signed, unlike the seconds of a date, because a duration may be negative: -90 is
            // minus one and a half minutes.
            long long seconds = 0;
            RestoreNumberField(id, seconds);
            value = boost::posix_time::seconds(seconds);
        }
    } catch (const std::exception&) {
        ThrowInvalidFormat();
    }
    return true;
}

bool Memento::RestoreField(const IdType& id, Color& value) const
{
    const SnapshotField* field = FindField(id);
    if (field == nullptr) {
        return false;
    }
    try {
        if (field->GetType() == SnapshotField::FT_COLOR) {
            value = Color(ReadRaw<std::uint32_t>(*field));
        } else if (field->GetType() == SnapshotField::FT_STRING) {
            value = utils::FromHexString<Color>(field->GetString());
        } else {
            // A plain number is taken as the raw 32-bit color value; a negative or larger one
            // doesn't fit and fails.
            unsigned int raw = 0;
            RestoreNumberField(id, raw);
            value = Color(raw);
        }
    } catch (const std::exception&) {
        ThrowInvalidFormat();
    }
    return true;
}

bool Memento::RestoreField(const IdType& id, std::monostate&) const
{
    // The value is thrown away, but the field must still read as a bool: a missing one gives
    // false, and an integer 2 fails.
    bool ignored = false;
    return RestoreNumberField(id, ignored);
}

// The stored field type decides which C++ type the std::any holds afterwards, so that StoreAny
// picks the same field type for it again.
bool Memento::RestoreField(const IdType& id, std::any& value) const
{
    const SnapshotField* field = FindField(id);
    if (field == nullptr) {
        return false;
    }
    // The field is known to exist, so a false from the inner restore means unusable content and
    // becomes a format error. `value` is replaced only once the whole result has been read.
    auto read = [&]<class T>(std::type_identity<T>) {
        T result{};
        if (!RestoreField(id, result)) {
            ThrowInvalidFormat();
        }
        value = std::move(result);
        return true;
    };
    switch (field->GetType()) {
    case SnapshotField::FT_NULL:
        value.reset();
        return true;
    case SnapshotField::FT_BOOL:
        return read(std::type_identity<bool>{});
    case SnapshotField::FT_UINT8:
        return read(std::type_identity<unsigned char>{});
    case SnapshotField::FT_INT8:
        return read(std::type_identity<signed char>{});
    case SnapshotField::FT_UINT16:
        return read(std::type_identity<unsigned short>{});
    case SnapshotField::FT_INT16:
        return read(std::type_identity<short>{});
    case SnapshotField::FT_UINT32:
        return read(std::type_identity<unsigned int>{});
    case SnapshotField::FT_INT32:
        return read(std::type_identity<int>{});
    case SnapshotField::FT_UINT64:
        return read(std::type_identity<unsigned long long>{});
    case SnapshotField::FT_INT64:
        return read(std::type_identity<long long>{});
    case SnapshotField::FT_FLOAT:
        return read(std::type_identity<float>{});
    case SnapshotField::FT_DOUBLE:
        return read(std::type_identity<double>{});
    case SnapshotField::FT_STRING:
        return read(std::type_identity<std::string>{});
    case SnapshotField::FT_BINARY:
        return read(std::type_identity<BinaryType>{});
    case SnapshotField::FT_CONTAINER:
        return read(std::type_identity<std::vector<std::any>>{});
    case SnapshotField::FT_UUID:
        return read(std::type_identity<UuidType>{});
    case SnapshotField::FT_DATE:
        return read(std::type_identity<DateType>{});
    case SnapshotField::FT_DURATION:
        return read(std::type_identity<DurationType>{});
    case SnapshotField::FT_COLOR:
        return read(std::type_identity<Color>{});
    default:
        ThrowInvalidFormat();
    }
}

bool Memento::RestoreField(const IdType& id, date::Date& value) const
{
    // Reading through DateType makes the text and number forms of a date work here too; a missing
    // field leaves `value` as it was.
    const auto time = GetOptional<DateType>(id);
    if (!time) {
        return false;
    }
    value = date::ToClampedDate(*time);
    return true;
}

bool Memento::RestoreField(const IdType& id, date::TimeDuration& value) const
{
    DurationType duration;
    if (!RestoreField(id, duration)) {
        return false;
    }
    value = date::TimeDuration(duration);
    return true;
}

bool Memento::RestoreField(const IdType& id, geometry::Point& value) const
{
    // Starts from the current coordinates, so that a part which the pair's restore doesn't set
    // would keep its old value.
    std::pair<double, double> coordinates(value.x, value.y);
    if (!RestoreField(id, coordinates)) {
        return false;
    }
    value.x = coordinates.first;
    value.y = coordinates.second;
    return true;
}

bool Memento::RestoreField(const IdType& id, boost::icl::interval_set<int>& intervals) const
{
    std::vector<std::tuple<int, int>> tuples;
    if (!RestoreField(id, tuples)) {
        return false;
    }
    // Cleared only after the tuples have been read, so a missing or bad field leaves the old
    // intervals in place.
    intervals.clear();
    for (const auto& [lower, upper] : tuples) {
        // Adding joins intervals that touch or overlap: (1, 3) and (3, 5) become [1, 5). A pair
        // whose lower bound is not below the upper one is empty and adds nothing.
        intervals.add(boost::icl::interval<int>::right_open(lower, upper));
    }
    return true;
}

bool Memento::RestoreField(
    const IdType& id, boost::icl::split_interval_map<double, double, boost::icl::partial_enricher>& intervals) const
{
    std::vector<std::tuple<double, double, double>> tuples;
    if (!RestoreField(id, tuples)) {
        return false;
    }
    intervals.clear();
    for (const auto& [lower, upper, value] : tuples) {
        // Adding sums the values where segments overlap: 1 on [0, 2) and 1 on [1, 3) give 2 on [1,
        // 2). Segments stored from such a map don't overlap, so they come back with their own
        // values, and the split map keeps the borders between neighbors of equal value.
        intervals.add(std::make_pair(boost::icl::interval<double>::right_open(lower, upper), value));
    }
    return true;
}

// References.

void Memento::StoreField(const IdType& id, const StateObject* object)
{
    // A null pointer is stored as the nil id, so the restore can tell "refers to nothing" from a
    // missing field.
    StoreField(id, object != nullptr ? object->GetObjectId() : UuidType{});
}

// Returns true for a resolved object and for a stored null. It returns false when the field is
// missing, where `object` is unchanged, and when the id leads to no object, where `object` is
// null; a caller that needs the difference has to look at the field.
bool Memento::RestoreField(const IdType& id, StateObject*& object) const
{
    ASSERT(m_objectManager);
    UuidType objectId{};
    if (!RestoreField(id, objectId)) {
        return false;
    }
    if (objectId.is_nil()) {
        object = nullptr;
        return true;
    }
    switch (m_operation) {
    case VALIDATE:
        // Validation only looks the object up, so it neither creates nor queues anything.
        object = m_objectManager->GetObject(objectId);
        break;
    case RESTORE:
        // Finds or creates the object and queues it, so that a restore follows references.
        object = m_snapshot->QueueRestoreObject(objectId, *m_objectManager);
        break;
    default:
        ASSERT(false);
    }
    return object != nullptr;
}

// Reset primitives.

void Memento::ResetField(const IdType&, StateObject*& object)
{
    object = nullptr;
}

void Memento::ResetField(const IdType&, Color& value)
{
    value = Color(0);
}

void Memento::ResetField(const IdType&, DateType& value)
{
    // The special value marks "no date", which no real point in time can be mistaken for.
    value = DateType(boost::posix_time::not_a_date_time);
}

void Memento::ResetField(const IdType&, DurationType& value)
{
    // Has to be given explicitly: a default-made duration is zero, which is a real length.
    value = DurationType(boost::posix_time::not_a_date_time);
}

void Memento::ResetField(const IdType&, std::any& value)
{
    value.reset();
}

void Memento::ResetField(const IdType&, std::monostate&) {}

// Equality of std::any values.

bool AreEqual(const std::any& a, const std::any& b)
{
    // The types must match exactly: an int 1 and a long long 1 are different values here.
    if (a.type() != b.type()) {
        return false;
    }
    // Both have the same type by now, so if one is empty the other is too.
    if (!a.has_value()) {
        return true;
    }
    const std::type_info& type = a.type();
    std::optional<bool> result;
    // At most one of the listed types matches, and its == decides. A NaN is therefore unequal even
    // to itself.
    auto compare = [&]<class T>(std::type_identity<T>) {
        if (!result && type == typeid(T)) {
            result = std::any_cast<const T&>(a) == std::any_cast<const T&>(b);
        }
    };
    compare(std::type_identity<bool>{});
    compare(std::type_identity<unsigned char>{});
    compare(std::type_identity<signed char>{});
    compare(std::type_identity<unsigned short>{});
    compare(std::type_identity<short>{});
    compare(std::type_identity<unsigned int>{});
    compare(std::type_identity<int>{});
    compare(std::type_identity<unsigned long long>{});
    compare(std::type_identity<long long>{});
    compare(std::type_identity<float>{});
    compare(std::type_identity<double>{});
    compare(std::type_identity<std::string>{});
    compare(std::type_identity<Memento::BinaryType>{});
    compare(std::type_identity<boost::uuids::uuid>{});
    compare(std::type_identity<Memento::DateType>{});
    compare(std::type_identity<Memento::DurationType>{});
    compare(std::type_identity<Color>{});
    // Vectors are handled apart because their elements are std::any, which has no ==; each pair is
    // compared by a recursive call, to any depth of nesting. The size check comes first, since
    // std::equal with three iterators would read past the end of a shorter right side.
    if (!result && type == typeid(std::vector<std::any>)) {
        const auto& left = std::any_cast<const std::vector<std::any>&>(a);
        const auto& right = std::any_cast<const std::vector<std::any>&>(b);
        result = left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(),
                                                           [](const std::any& l, const std::any& r) {
                                                               return AreEqual(l, r);
                                                           });
    }
    if (!result) {
        ASSERT(false);
    }
    return *result;
}

}  // namespace mw::serialization
