/*
 * Gives the archive tests short helpers to build snapshots field by field and to pass them through
 * the XML writer and reader in memory. The Add helpers turn typed values into the size and raw
 * bytes that SnapshotTestAccess stores. WriteXml registers the test class before it writes, and
 * ReadXml takes the resulting text back to a snapshot.
 */
#pragma once

#include "common/TestUtils.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "serialization/ObjectFactory.h"
#include "serialization/PersistentClass.h"
#include "serialization/Snapshot.h"
#include "serialization/StateObject.h"
#include "serialization/StringConversion.h"
#include "serialization/XmlInputArchive.h"
#include "serialization/XmlOutputArchive.h"
#include "SnapshotTestAccess.h"

namespace mw::serialization::test {

using Access = SnapshotTestAccess;
using Field = SnapshotField;

// Seconds count from midnight, so 86399 gives 23:59:59. Boost throws if the year, month or day is
// out of range.
inline boost::posix_time::ptime Time(int year, int month, int day, int seconds = 0)
{
    return boost::posix_time::ptime(
        boost::gregorian::date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                               static_cast<unsigned short>(day)),
        boost::posix_time::seconds(seconds));
}

inline ObjectIdType Uuid(std::string_view text)
{
    return UuidFromString(text);
}

/// Adds a fixed-size field holding `value`'s bytes.
template <class T>
Field& AddValue(Snapshot& snapshot, SnapshotObject& object, const std::string& id, Field::Type type, const T& value)
{
    // The size of T becomes the size of the field, so callers must pass the exact type: a plain 1
    // for FT_BOOL would store four bytes on common platforms instead of one. T must be trivially
    // copyable, and the bytes are in the machine's own order.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    return Access::AddField(snapshot, object, id, type, sizeof(T), bytes);
}

/// Adds a string or binary field; the empty text gets no data, as every valid one.
inline Field& AddBytes(Snapshot& snapshot, SnapshotObject& object, const std::string& id, Field::Type type,
                       std::string_view bytes)
{
    return Access::AddField(snapshot, object, id, type, bytes.size(), bytes.empty() ? nullptr : bytes.data());
}

// The size is the number of direct elements, not of bytes. The caller adds the elements itself,
// under ids such as id[0].
inline Field& AddContainer(Snapshot& snapshot, SnapshotObject& object, const std::string& id, std::uint64_t size)
{
    return Access::AddField(snapshot, object, id, Field::FT_CONTAINER, size, nullptr);
}

inline Field& AddDate(Snapshot& snapshot, SnapshotObject& object, const std::string& id,
                      const boost::posix_time::ptime& time)
{
    return AddValue(snapshot, object, id, Field::FT_DATE, ToTicks(time));
}

/// The persistent class the archive tests store; the writer only needs its name.
class Thing : public StateObject {
public:
    MW_PERSISTENT_CLASS(Thing, StateObject, "mw::serialization::test::Thing", "3f2a7c1e-8d4b-4e6f-9a01-5c7d2e8b9f10", 1)
    /// The class id under the short name the tests use.
    static inline const ClassIdType kClassId = GetStaticClassId();

    using StateObject::StateObject;
};

/// Registers Thing once, the modules below first, as every module's RegisterClasses does.
inline void RegisterArchiveTestClasses()
{
    // A static local of an inline function is one object for the whole program, so the
    // registration runs once even if several test files call it. If it throws, the flag stays
    // unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        mw::serialization::RegisterClasses();
        ObjectFactory::Instance().Register<Thing>(Thing::kClassId);
    });
}

inline std::string WriteXml(const Snapshot& snapshot)
{
    RegisterArchiveTestClasses();
    std::ostringstream stream;
    XmlOutputArchive writer(stream, "Marlowen", "0.1.0");
    writer.WriteSnapshot(snapshot);
    return stream.str();
}

// Unlike WriteXml, this registers no classes. Errors thrown by the reader pass through to the
// caller, where ErrorOf can pick them up.
inline std::unique_ptr<Snapshot> ReadXml(const std::string& document, const XmlReadLimits& limits = {})
{
    std::istringstream stream(document);
    XmlInputArchive reader(stream, limits);
    return reader.ReadSnapshot(document.size());
}

using mw::test::ErrorOf;

}  // namespace mw::serialization::test
