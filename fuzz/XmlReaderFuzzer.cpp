// libFuzzer target for the XML archive reader: whatever the bytes, the reader returns a
// snapshot of valid fields or throws; it never crashes, hangs or reads outside its input.
// What it reads, the writer writes, and reading that gives the same objects again. A last
// property rides on the same input: any byte string survives the writer's escaping, Expat
// and the reader's decoding unchanged. Every read also runs in small parts on the reader's
// parser threads, and must give the same objects or fail with the same message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "serialization/InputArchive.h"
#include "serialization/ObjectFactory.h"
#include "serialization/Snapshot.h"
#include "serialization/StateObject.h"
#include "serialization/StringConversion.h"
#include "serialization/XmlInputArchive.h"
#include "serialization/XmlOutputArchive.h"
#include "serialization/XmlText.h"
#include "utils/Log.h"

namespace {

using namespace mw::serialization;

/// The class every object is written as: the writer needs a registered class name, and
/// read class ids are arbitrary.
class FuzzThing : public StateObject {
public:
    static inline const ClassIdType kClassId = UuidFromString("f0220000-0000-4000-8000-000000000001");
    using StateObject::StateObject;
    const char* GetClassName() const override { return "mw::fuzz::Thing"; }
    ClassIdType GetClassId() const override { return kClassId; }
    VersionType GetClassVersion() const override { return 1; }
    bool IsKindOf(const ClassIdType& classId) const override
    {
        return classId == kClassId || StateObject::IsKindOf(classId);
    }
};

/// Copies snapshots through the building operations that archive readers have.
class Retagger : public InputArchive {
public:
    std::unique_ptr<Snapshot> ReadSnapshot(std::size_t) override { return nullptr; }

    /// The objects of `source`, each with the fuzz class id.
    static std::unique_ptr<Snapshot> Retag(const Snapshot& source)
    {
        auto copy = MakeSnapshot(1);
        for (const auto& [id, object] : source.GetObjects()) {
            SnapshotObject& target = AddObject(*copy, FuzzThing::kClassId, id, object.GetVersion(),
                                               object.GetCreationTime(), object.GetModificationTime());
            for (const auto& [fieldId, field] : object.GetFields()) {
                AddField(*copy, target, fieldId, field.GetType(), field.GetDataSize(), field.GetData());
            }
        }
        return copy;
    }
};

std::unique_ptr<Snapshot> ReadOnce(const std::string& document, std::size_t partBytes)
{
    std::istringstream stream(document);
    XmlInputArchive reader(stream);
    reader.SetPartBytes(partBytes);
    return reader.ReadSnapshot(document.size());
}

/// The document read in one piece, after checking that a read in parts of a few elements
/// gives the same objects or fails with the same message.
std::unique_ptr<Snapshot> Read(const std::string& document)
{
    std::unique_ptr<Snapshot> reads[2];
    std::string errors[2];
    for (int i = 0; i < 2; ++i) {
        try {
            reads[i] = ReadOnce(document, i == 0 ? 0 : 64);
        } catch (const std::exception& e) {
            errors[i] = std::string("failed: ") + e.what();
        }
    }
    if (errors[0] != errors[1]) {
        std::abort();
    }
    if (!errors[0].empty()) {
        throw std::runtime_error(errors[0]);
    }
    if (!reads[0] || !reads[1] || reads[0]->GetObjects().size() != reads[1]->GetObjects().size()) {
        std::abort();
    }
    for (const auto& [id, object] : reads[0]->GetObjects()) {
        try {
            if (!(reads[1]->GetObject(id) == object)) {
                std::abort();
            }
        } catch (const std::out_of_range&) {
            std::abort();
        }
    }
    return std::move(reads[0]);
}

void CheckReader(const std::string& input)
{
    std::unique_ptr<Snapshot> snapshot;
    try {
        snapshot = Read(input);
    } catch (const std::exception&) {
        return;  // refused: the message is the reader's business, not crashing is ours
    }
    if (!snapshot) {
        std::abort();
    }
    bool exact = true;
    for (const auto& [id, object] : snapshot->GetObjects()) {
        if (id != object.GetObjectId()) {
            std::abort();
        }
        for (const auto& [fieldId, field] : object.GetFields()) {
            if (fieldId != field.GetId() || !field.IsValid()) {
                std::abort();
            }
            // Element names with ":" come back with "_": the one known inexact case.
            exact = exact && fieldId.find(':') == std::string::npos;
        }
    }

    // Whatever was read must write (no exception) and read back the same.
    const std::unique_ptr<Snapshot> retagged = Retagger::Retag(*snapshot);
    std::ostringstream stream;
    XmlOutputArchive(stream, "fuzz", "1").WriteSnapshot(*retagged);
    const std::unique_ptr<Snapshot> again = Read(stream.str());
    if (!exact) {
        return;
    }
    for (const auto& [id, object] : retagged->GetObjects()) {
        if (!(again->GetObject(id) == object)) {
            std::abort();
        }
    }
    if (again->GetObjects().size() != retagged->GetObjects().size()) {
        std::abort();
    }
}

void CheckEscapeRoundTrip(const std::string& input)
{
    std::string document = "<A><o classId=\"00000000-0000-0000-0000-000000000001\" "
                           "objectId=\"00000000-0000-0000-0000-000000000002\"><s type=\"string\"";
    const std::size_t tagEnd = document.size();
    document += '>';
    if (mw::serialization::AppendEscapedXml(document, input)) {
        document.insert(tagEnd, " escaped=\"true\"");
    }
    document += "</s></o></A>";
    const std::unique_ptr<Snapshot> snapshot = Read(document);  // must not throw
    const SnapshotField* field = snapshot->GetObjects().begin()->second.GetField("s");
    if (field == nullptr || field->GetString() != std::string_view(input)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The throw helper logs every throw at debug level; keep the run quiet.
    mw::utils::SetLogLevel(int(mw::utils::Severity::Error));
    RegisterClasses();
    ObjectFactory::Instance().Register<FuzzThing>(FuzzThing::kClassId);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckReader(input);
    CheckEscapeRoundTrip(input);
    return 0;
}
