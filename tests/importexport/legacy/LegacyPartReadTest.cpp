#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <boost/uuid/uuid_io.hpp>

#include "importexport/legacy/MarlowenInputArchive.h"
#include "legacy/LegacyTestAccess.h"
#include "legacy/LegacyTestUtils.h"
#include "serialization/Snapshot.h"
#include "serialization/SnapshotField.h"
#include "serialization/SnapshotObject.h"

// The reader hands whole records to decoder threads while it inflates the body. These tests
// read the same files with parts of many sizes and without parts, and compare what comes out.

namespace mw::importexport::test {
namespace {

using Access = MarlowenInputArchiveTestAccess;
using V = LegacyValue;

/// Replaces the record at an index of MakeRecords with records of its own.
using Replacement = std::function<void(LegacyArchiveBuilder&)>;

/// `count` records of every shape, from 16 bytes to a few hundred, numbered from 1000. Field
/// codes start at `firstCode`; with `codePerRecord` every record has a code of its own too.
std::string MakeRecords(int count, std::uint32_t firstCode, bool codePerRecord,
                        const std::map<int, Replacement>& replacements = {})
{
    LegacyArchiveBuilder builder;
    for (int i = 0; i < count; ++i) {
        if (const auto it = replacements.find(i); it != replacements.end()) {
            it->second(builder);
            continue;
        }
        const std::uint64_t number = 1000 + std::uint64_t(i);
        LegacyRecord& record = builder.AddRecord(number, std::uint32_t(1 + i % 7));
        if (codePerRecord) {
            record.Add(firstCode + 10000 + std::uint32_t(i), V::Int32(i));
        }
        switch (i % 6) {
        case 0:
            break;
        case 1:
            // The second field of a code gets a starred id.
            record.Add(firstCode, V::Int32(i))
                .Add(firstCode + 1, V::Double(i * 0.5))
                .Add(firstCode, V::String(std::string(std::size_t(i % 90), char('a' + i % 26))));
            break;
        case 2: {
            std::vector<V> elements;
            for (int e = 0; e < i % 30; ++e) {
                elements.push_back(V::Double(e + i));
            }
            record.Add(firstCode + 2, V::List(std::move(elements)))
                .Add(firstCode + 5000, V::Bool(i % 4 == 0))
                .Add(firstCode + 5000, V::UInt32(std::uint32_t(i)));
            break;
        }
        case 3: {
            std::vector<std::pair<V, V>> entries;
            for (int k = 0; k < i % 5; ++k) {
                entries.emplace_back(V::Int32(k), V::List({V::Ref(1000 + std::uint64_t((i + k) % count)), V::Double(k)}));
            }
            record.Add(firstCode + 3, V::Map(std::move(entries))).Add(firstCode + 9, V::Ref(0));
            break;
        }
        case 4:
            record.Add(firstCode + 4, V::Binary(std::string(std::size_t(100 + i % 300), char(i))))
                .Add(firstCode + 6, V::Time(1704067200 + i * 86400));
            break;
        default:
            record
                .Add(firstCode + 7,
                     V::Mixed({V::Int16(std::int16_t(i)), V::String("x"), V::Pair(V::UInt8(1), V::Int64(-i))}))
                .Add(firstCode + 8, V::SizeOnly(14, 0));
            break;
        }
    }
    return builder.MakeFile();
}

/// Every object with its fields, in the order of the ids; times only as whether they are
/// those of the first object (all records of a read are made at one time).
std::string Dump(const serialization::Snapshot& snapshot)
{
    std::vector<const serialization::SnapshotObject*> objects;
    for (const auto& entry : snapshot.GetObjects()) {
        objects.push_back(&entry.second);
    }
    std::sort(objects.begin(), objects.end(),
              [](const auto* a, const auto* b) { return a->GetObjectId() < b->GetObjectId(); });
    std::ostringstream out;
    for (const serialization::SnapshotObject* object : objects) {
        out << object->GetObjectId() << ' ' << object->GetClassId() << ' ' << object->GetVersion() << ' '
            << (object->GetCreationTime() == objects.front()->GetCreationTime()) << ' '
            << (object->GetModificationTime() == objects.front()->GetCreationTime()) << '\n';
        for (const auto& [id, field] : object->GetFields()) {
            out << "  " << id << ' ' << int(field.GetType()) << ' ' << field.GetDataSize();
            if (field.GetData() != nullptr) {
                out << ' ';
                for (std::size_t b = 0; b < field.GetDataSize(); ++b) {
                    char hex[4];
                    std::snprintf(hex, sizeof(hex), "%02x", static_cast<unsigned char>(field.GetData()[b]));
                    out << hex;
                }
            }
            out << '\n';
        }
    }
    return out.str();
}

struct ReadResult {
    std::string error;
    std::string dump;
    std::size_t recordsFromParts = 0;
};

class LegacyPartReadTest : public LegacyFileTest {
protected:
    /// Reads the file with parts of `partBytes` (none: 0), under one namespace for all reads.
    ReadResult Read(const std::string& path, std::size_t partBytes, const LegacyReadLimits& limits = {})
    {
        MarlowenInputArchive archive(path, limits);
        MarlowenInputArchive::UuidType space{};
        for (std::size_t b = 0; b < space.size(); ++b) {
            space.data[b] = static_cast<std::uint8_t>(17 * b + 3);
        }
        Access::SetNamespace(archive, space);
        Access::SetPartBytes(archive, partBytes);
        ReadResult result;
        result.error = ErrorOf([&] {
            archive.Open();
            const auto snapshot = archive.ReadSnapshot(0);
            result.dump = Dump(*snapshot);
        });
        result.recordsFromParts = Access::GetRecordsFromParts(archive);
        return result;
    }

    static constexpr std::size_t kPartSizes[] = {1, 50, 333, 4096, 65536};
};

TEST_F(LegacyPartReadTest, RecordsReadByDecodersEqualThoseReadInOrder)
{
    const bool decoders = std::thread::hardware_concurrency() > 1;
    std::uint32_t freshCodes = 7100000;
    for (const bool fresh : {false, true}) {
        for (const std::size_t partBytes : kPartSizes) {
            // Fresh codes: ids that no read has made, which the reader makes in file order
            // and the decoders then find.
            const std::uint32_t firstCode = fresh ? (freshCodes += 20000) : 300;
            const std::string path = WriteFile(MakeRecords(400, firstCode, false));
            const ReadResult withParts = Read(path, partBytes);
            const ReadResult inOrder = Read(path, 0);
            const std::string name = std::to_string(partBytes) + (fresh ? " fresh" : "");
            EXPECT_EQ(withParts.error, "") << name;
            EXPECT_EQ(inOrder.error, "") << name;
            EXPECT_FALSE(inOrder.dump.empty()) << name;
            EXPECT_EQ(withParts.dump, inOrder.dump) << name;
            EXPECT_EQ(inOrder.recordsFromParts, 0U) << name;
            if (decoders && partBytes < 65536) {
                EXPECT_GT(withParts.recordsFromParts, 0U) << name;
            }
        }
    }
}

TEST_F(LegacyPartReadTest, TheFirstFailureInFileOrderEndsTheRead)
{
    const Replacement badType = [](LegacyArchiveBuilder& builder) {
        builder.AddRecord(900000, 1).Add(5, V::Raw(0, "")).AddBytes(std::string(16, '\0'));
    };
    const Replacement repeated = [](LegacyArchiveBuilder& builder) { builder.AddRecord(1000, 2); };
    const Replacement pairOfThree = [](LegacyArchiveBuilder& builder) {
        builder.AddRecord(900001, 1).Add(5, V::Raw(25, EncodeUInt32(3) + "\x07" + EncodeUInt32(1)));
    };
    LegacyReadLimits fewIds;
    fewIds.maxFieldIds = 300;
    LegacyReadLimits shortBody;
    shortBody.maxBodyBytes = 20000;
    const struct {
        const char* name;
        std::map<int, Replacement> replacements;
        bool codePerRecord;
        LegacyReadLimits limits;
        const char* error;
    } cases[] = {
        {"bad type late", {{350, badType}}, false, {}, "type"},
        {"bad type early, repeated late", {{20, badType}, {350, repeated}}, false, {}, "type"},
        {"repeated early, bad type late", {{20, repeated}, {350, badType}}, false, {}, "object already exists"},
        {"pair of three", {{199, pairOfThree}}, false, {}, "size == 2"},
        {"new ids past their bound", {}, true, fewIds, "invalid format"},
        // The bound of new ids is met only after the bad record.
        {"bad type before the bound of ids", {{100, badType}}, true, fewIds, "type"},
        {"body past its bound", {{350, badType}}, false, shortBody, "invalid format"},
    };
    std::uint32_t freshCodes = 8100000;
    for (const auto& c : cases) {
        for (const std::size_t partBytes : kPartSizes) {
            const std::string name = std::string(c.name) + " " + std::to_string(partBytes);
            const std::string path = WriteFile(MakeRecords(400, freshCodes += 20000, c.codePerRecord, c.replacements));
            const std::size_t idsBefore = serialization::detail::CountFieldIds();
            EXPECT_EQ(Read(path, partBytes, c.limits).error, c.error) << name;
            EXPECT_EQ(Read(path, 0, c.limits).error, c.error) << name;
            if (c.codePerRecord) {
                // A failed read keeps none of the ids it made.
                EXPECT_EQ(serialization::detail::CountFieldIds(), idsBefore) << name;
            }
        }
    }
}

}  // namespace
}  // namespace mw::importexport::test
