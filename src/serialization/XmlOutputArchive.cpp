/*
 * Turns a snapshot, or a SharedRecords copy of its objects, into an indented XML document on a
 * stream. The header and footer go straight to the stream, while objects are built up in m_pending
 * and handed over in large blocks, so pending text must be flushed before anything is written
 * directly. The calls belong in the order WriteHeader, WriteObjects, WriteFooter; WriteRecords
 * makes the whole document by itself. Objects and their fields are sorted by id, which keeps the
 * text independent of the order of the maps. The indentation level and the scratch buffers are
 * members, so one writer cannot serve two threads at once.
 */
#include "serialization/XmlOutputArchive.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <stdexcept>

#include "serialization/Exception.h"
#include "serialization/ObjectFactory.h"
#include "serialization/Snapshot.h"
#include "serialization/SnapshotField.h"
#include "serialization/SnapshotObject.h"
#include "serialization/StringConversion.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace mw::serialization {

namespace {

/// Pending text is handed to the stream once it is this long (checked between objects).
constexpr std::size_t kFlushSize = 64 * 1024;

/// Raises the indentation level for a scope.
class IndentScope {
public:
    // The destructor lowers the level again even when an exception leaves the scope.
    explicit IndentScope(int& level) : m_level(level) { ++m_level; }
    IndentScope(const IndentScope&) = delete;
    IndentScope& operator=(const IndentScope&) = delete;
    ~IndentScope() { --m_level; }

private:
    int& m_level;
};

// Container elements sit in the same field map as their containers, under ids such as "points[0]";
// the closing bracket alone tells them apart.
bool IsElementId(const SnapshotField::IdType& id)
{
    return !id.empty() && id.back() == ']';
}

}  // namespace

// Keeps the map's order, since WriteRecords sorts pointers to the records later.
SharedRecords SharedRecords::Share(const Snapshot& snapshot)
{
    SharedRecords records;
    records.libraryVersion = snapshot.GetLibraryVersion();
    const Snapshot::ObjectMap& objects = snapshot.GetObjects();
    records.objects.reserve(objects.size());
    for (const auto& entry : objects) {
        records.objects.push_back(entry.second);
    }
    return records;
}

XmlOutputArchive::XmlOutputArchive(std::ostream& stream, const std::string& applicationName,
                                   const std::string& applicationVersion)
    : m_stream(stream), m_applicationName(applicationName), m_applicationVersion(applicationVersion)
{
}

XmlOutputArchive::~XmlOutputArchive() = default;

// Leaves the root element open; WriteFooter closes it.
void XmlOutputArchive::WriteHeader(int libraryVersion)
{
    Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", false);
    // The name and version are escaped like any text, so that no name can break the file.
    std::string tag = "<";
    tag += kArchiveElementName;
    tag += " applicationName=\"";
    AppendEscapedXml(tag, m_applicationName);
    tag += "\" applicationVersion=\"";
    AppendEscapedXml(tag, m_applicationVersion);
    tag += "\" libraryVersion=\"";
    AppendInteger(tag, libraryVersion);
    tag += "\">\n";
    Write(tag, false);
}

// Only pointers are collected, so the snapshot must stay unchanged until this returns.
void XmlOutputArchive::WriteObjects(const Snapshot& snapshot)
{
    const Snapshot::ObjectMap& objects = snapshot.GetObjects();
    std::vector<const SnapshotObject*> ordered;
    ordered.reserve(objects.size());
    for (const auto& entry : objects) {
        ordered.push_back(&entry.second);
    }
    WriteOrdered(ordered);
}

void XmlOutputArchive::WriteRecords(const SharedRecords& records)
{
    WriteHeader(records.libraryVersion);
    std::vector<const SnapshotObject*> ordered;
    ordered.reserve(records.objects.size());
    for (const SnapshotObject& object : records.objects) {
        ordered.push_back(&object);
    }
    WriteOrdered(ordered);
    WriteFooter();
}

// Sorts the caller's vector in place. Nothing is left pending when it returns normally.
void XmlOutputArchive::WriteOrdered(std::vector<const SnapshotObject*>& objects)
{
    mw::utils::ProgressScope progress(objects.size());
    // The object-id order: the UUID bytes as unsigned numbers.
    std::sort(objects.begin(), objects.end(), [](const SnapshotObject* a, const SnapshotObject* b) {
        return a->GetObjectId() < b->GetObjectId();
    });
    for (const SnapshotObject* object : objects) {
        WriteObject(*object);
        progress.Advance(1);
    }
    Flush();
}

void XmlOutputArchive::WriteFooter()
{
    Flush();
    std::string tag = "</";
    tag += kArchiveElementName;
    tag += ">\n";
    Write(tag, false);
}

// An object whose class gives an empty element name is left out without an error, though
// WriteOrdered still counts it as progress.
void XmlOutputArchive::WriteObject(const SnapshotObject& object)
{
    const std::string& name = GetElementName(object.GetClassId());
    if (name.empty()) {
        return;
    }
    IndentScope indent(m_indentLevel);
    AppendIndent();
    m_pending += '<';
    m_pending += name;
    m_pending += " classId=\"";
    AppendUuid(m_pending, object.GetClassId());
    m_pending += "\" objectId=\"";
    AppendUuid(m_pending, object.GetObjectId());
    m_pending += "\" version=\"";
    AppendInteger(m_pending, object.GetVersion());
    m_pending += "\" creationTime=\"";
    AppendDate(m_pending, object.GetCreationTime());
    m_pending += "\" modificationTime=\"";
    AppendDate(m_pending, object.GetModificationTime());
    m_pending += '"';

    const SnapshotObject::FieldMap& fields = object.GetFields();
    if (fields.empty()) {
        m_pending += "/>\n";
    } else {
        m_pending += ">\n";
        // The list is reused for each object. WriteField never touches it, so the loop below can
        // walk it while containers recurse.
        m_fieldOrder.clear();
        for (const auto& entry : fields) {
            // Container elements are written inside their containers only.
            if (!IsElementId(entry.first)) {
                m_fieldOrder.push_back(&entry.second);
            }
        }
        // Byte order of the ids (char_traits compares as unsigned char).
        std::sort(m_fieldOrder.begin(), m_fieldOrder.end(),
                  [](const SnapshotField* a, const SnapshotField* b) { return a->GetId() < b->GetId(); });
        for (const SnapshotField* field : m_fieldOrder) {
            WriteField(object, *field);
        }
        AppendIndent();
        m_pending += "</";
        m_pending += name;
        m_pending += ">\n";
    }
    // Flushing has to wait until the object is complete, because WriteField may still insert an
    // attribute at a remembered position in m_pending.
    if (m_pending.size() >= kFlushSize) {
        Flush();
    }
}

// Writes one field and, for a container, its elements by recursion. An exception leaves the
// unfinished object in m_pending, where a later Flush would write it.
void XmlOutputArchive::WriteField(const SnapshotObject& object, const SnapshotField& field)
{
    IndentScope indent(m_indentLevel);
    // The element's depth is its indentation level plus one (the root is at level 0).
    if (m_indentLevel + 1 > kMaxXmlElementDepth) {
        // Named by its top-level field: the element's own id is hundreds of "[0]" long.
        const std::string& id = field.GetId();
        MW_THROW(std::runtime_error("fields nested too deep (" + id.substr(0, id.find('[')) + ")"));
    }
    const SnapshotField::Type type = field.GetType();
    const char* typeName = SnapshotField::ToString(type);
    if (!field.IsValid()) {
        MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
    }
    AppendIndent();
    m_pending += '<';
    AppendElementName(m_pending, field.GetId());
    m_pending += " type=\"";
    m_pending += typeName;
    m_pending += '"';

    bool hasElements = false;
    if (type == SnapshotField::FT_STRING) {
        // Whether the attribute is needed is known only after the text has been escaped, so the
        // position before '>' is kept and the attribute is inserted there afterwards, shifting the
        // text behind it.
        const std::size_t tagEnd = m_pending.size();
        m_pending += '>';
        if (AppendEscapedXml(m_pending, field.GetString())) {
            m_pending.insert(tagEnd, " escaped=\"true\"");
        }
    } else if (type == SnapshotField::FT_CONTAINER) {
        m_pending += '>';
        const SnapshotField::SizeType count = field.GetDataSize();
        // An empty container gets its opening and closing tags on one line.
        if (count != 0) {
            hasElements = true;
            m_pending += '\n';
            // Each nesting level has its own id string, so the recursion, which runs at a higher
            // level, does not overwrite this one.
            const auto level = std::size_t(m_indentLevel);
            if (m_elementIds.size() <= level) {
                m_elementIds.resize(level + 1);
            }
            for (SnapshotField::SizeType i = 0; i < count; ++i) {
                // By index each time: the recursion below may grow the vector.
                std::string& elementId = m_elementIds[level];
                // The full id is rebuilt for each element: "points" with two elements gives
                // "points[0]" and "points[1]", and a container inside the second starts with
                // "points[1][0]".
                elementId.assign(field.GetId());
                elementId += '[';
                AppendInteger(elementId, i);
                elementId += ']';
                const SnapshotField* element = object.GetField(elementId);
                // The container's size promises an element for each index; a gap ends the write
                // instead of yielding a shorter container.
                if (element == nullptr) {
                    std::string message = "subfield not found (" + field.GetId() + ":";
                    AppendInteger(message, i);
                    message += ')';
                    MW_THROW(std::runtime_error(message));
                }
                WriteField(object, *element);
            }
        }
    } else {
        m_pending += '>';
        AppendText(m_pending, field);
    }

    // After plain text the closing tag must follow directly, or the indentation would become part
    // of the value.
    if (hasElements) {
        AppendIndent();
    }
    m_pending += "</";
    AppendElementName(m_pending, field.GetId());
    m_pending += ">\n";
}

void XmlOutputArchive::Write(const std::string& text, bool indent)
{
    if (indent) {
        for (int i = 0; i < m_indentLevel; ++i) {
            m_stream.write("  ", 2);
        }
    }
    m_stream.write(text.data(), std::streamsize(text.size()));
    // The stream's state is sticky, so a failure from before this call is reported here too.
    if (m_stream.fail()) {
        MW_THROW(std::runtime_error("write error"));
    }
}

void XmlOutputArchive::Flush()
{
    if (!m_pending.empty()) {
        Write(m_pending, false);
        // Reached only if the write succeeded; after an exception the text is still pending.
        m_pending.clear();
    }
}

void XmlOutputArchive::AppendIndent()
{
    m_pending.append(std::size_t(m_indentLevel) * 2, ' ');
}

// Names are cached by class id, empty ones included, so the factory is asked once per class.
// WriteObject holds the returned reference while writing fields, during which nothing is added to
// the cache.
const std::string& XmlOutputArchive::GetElementName(const ClassIdType& classId)
{
    const auto found = m_elementNames.find(classId);
    if (found != m_elementNames.end()) {
        return found->second;
    }
    const char* className = ObjectFactory::Instance().GetClassName(classId);
    return m_elementNames.emplace(classId, MakeElementName(className)).first->second;
}

}  // namespace mw::serialization
