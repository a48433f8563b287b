#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "serialization/OutputArchive.h"
#include "serialization/SnapshotObject.h"
#include "serialization/Types.h"
#include "serialization/XmlText.h"

namespace mw::serialization {

class SnapshotField;

/// The objects of a snapshot, for a write on another thread than the snapshot's own. The
/// records share their fields, and the bytes those point to, with the snapshot: a change
/// to the snapshot parts its record from these first, so the snapshot may change while
/// they are written, but it must outlive them.
struct SharedRecords {
    /// Copies of the records, in no particular order; cheap, as the fields are shared.
    static SharedRecords Share(const Snapshot& snapshot);

    LibraryVersionType libraryVersion = 1;
    std::vector<SnapshotObject> objects;
};

/// Writes one snapshot as the XML project archive, deterministically: objects in object-id
/// order, fields in byte order of their ids, container elements in index order, two blanks
/// of indentation per level. Text is collected in one buffer and handed to the stream in
/// large pieces through Write: WriteObject and WriteField leave theirs pending until the
/// next Flush, which WriteObjects and WriteFooter do.
class XmlOutputArchive : public OutputArchive {
public:
    /// The stream is not owned and must outlive the writer; the name and version are
    /// copied (UTF-8).
    XmlOutputArchive(std::ostream& stream, const std::string& applicationName, const std::string& applicationVersion);
    ~XmlOutputArchive() override;

    /// The declaration and the root start tag.
    void WriteHeader(int libraryVersion) override;
    /// Every object in object-id order, with a progress scope over the objects.
    void WriteObjects(const Snapshot& snapshot) override;
    /// The root end tag, after everything still pending.
    void WriteFooter() override;
    /// The whole document as WriteSnapshot writes it for the snapshot the records came from.
    void WriteRecords(const SharedRecords& records);

    /// One object element. Fails with "unknown class id" for a class the factory does not
    /// hold; an empty element name writes nothing.
    virtual void WriteObject(const SnapshotObject& object);
    /// Two blanks per indentation level when `indent`, then the text, straight to the
    /// stream; fails with "write error" when the stream fails.
    virtual void Write(const std::string& text, bool indent);

    /// One field element, with the elements of a container (looked up in `object`). Fails
    /// with "subfield not found (<id>:<index>)" for a missing element, InvalidFieldFormat for
    /// a field whose size does not fit its type, and "fields nested too deep (<top-level id>)" for
    /// containers nested beyond what the reader accepts. The text stays pending until the
    /// next Flush.
    void WriteField(const SnapshotObject& object, const SnapshotField& field);

    /// Hands the pending text to the stream through Write.
    void Flush();

private:
    /// The objects in object-id order, with a progress scope over them.
    void WriteOrdered(std::vector<const SnapshotObject*>& objects);
    void AppendIndent();
    const std::string& GetElementName(const ClassIdType& classId);

    std::ostream& m_stream;
    int m_indentLevel = 0;
    std::string m_applicationName;
    std::string m_applicationVersion;
    /// Text not yet handed to the stream.
    std::string m_pending;
    /// The top-level fields of the object being written, in id order (reused).
    std::vector<const SnapshotField*> m_fieldOrder;
    /// Element ids of containers, one buffer per indentation level (reused).
    std::vector<std::string> m_elementIds;
    /// Element names by class id, so the factory is asked once per class.
    std::unordered_map<ClassIdType, std::string, ObjectIdHash> m_elementNames;
};

}  // namespace mw::serialization
