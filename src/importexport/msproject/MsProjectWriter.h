#pragma once

#include <any>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "date/WorkWeekGenerator.h"

class QIODevice;
class QString;

namespace mw::date {
class ExceptionGenerator;
}

namespace mw::serialization {
class Property;
}

namespace mw::domain {
class Material;
class Project;
class Task;
}  // namespace mw::domain

namespace mw::importexport {

/// The name under which the export writes the project's null calendar, which has none; the
/// reader takes a calendar of this name that works round the clock for the null calendar.
inline constexpr const char* kNullCalendarName = "24h";

/// A time of day in seconds since midnight (0 to 86399).
struct Time {
    int seconds = 0;
};

/// The value of one leaf element. The alternative decides the text form and, for custom
/// fields, the pool of field ids.
using ElementValue = std::variant<int, double, std::string, date::Date, date::TimeDuration, Time, bool>;

/// Appends the text form of the value as it goes between the tags (text escaped).
void AppendValueText(std::string& out, const ElementValue& value);
std::string MakeValueText(const ElementValue& value);

/// The text without any "[", "]", "," or ";".
std::string RemoveReservedCharacters(const std::string& text);

/// The material label of a unit: reserved characters removed, cut to at most 31 bytes at a
/// character boundary, and a "." after it.
std::string MakeMaterialLabel(const std::string& unit);

/// The offsets that make resource, material and calendar UIDs of one document distinct:
/// 1000 and 2000 while calendar and resource ids stay below 1000, else the next multiples of
/// 1000 above the highest calendar id and above the highest resource UID.
struct UidOffsets {
    int resource = 1000;
    int material = 2000;
};
UidOffsets MakeUidOffsets(const domain::Project& project);

class MsProjectWriter;

/// An open element: the start tag is written on construction and the end tag on
/// destruction, so that elements nest also when a section is left by an exception.
class ElementScope {
public:
    ElementScope(MsProjectWriter& writer, std::string_view name,
                 const std::map<std::string, std::string>& attributes = {});
    ElementScope(const ElementScope&) = delete;
    ElementScope& operator=(const ElementScope&) = delete;
    ~ElementScope();

private:
    MsProjectWriter& m_writer;
    std::string_view m_name;
};

/// Writes a project as a Microsoft Project XML document (save version 14). One writer per
/// export: construct, call Write once, destroy. The project is only read; the text goes to
/// the file element by element, without a document tree.
class MsProjectWriter {
public:
    /// Display texts of properties by property name; a task property listed here is
    /// exported as a custom field under its display text.
    using PropertyTexts = std::unordered_map<std::string, std::string>;

    /// Does not take ownership of the project, which must outlive the writer.
    MsProjectWriter(const domain::Project& project, const PropertyTexts& propertyTexts);
    MsProjectWriter(const MsProjectWriter&) = delete;
    MsProjectWriter& operator=(const MsProjectWriter&) = delete;
    ~MsProjectWriter();

    /// Writes the whole document to `path` (UTF-8). The text goes to a new file beside the
    /// target, which replaces the target only when everything was written; an earlier file
    /// stays as it was on any failure. A file that cannot be created, written or renamed
    /// fails with EXPORT_ERROR; errors of the conversions pass out unchanged.
    void Write(const std::string& path);

    /// One leaf element on one line.
    void WriteElement(std::string_view name, const ElementValue& value);

private:
    friend class ElementScope;

    using FieldKey = std::pair<std::string, std::size_t>;

    // The frame.
    void WriteDocument();
    void WriteHeader();
    void AppendIndentation();
    void WriteStartTag(std::string_view name, const std::map<std::string, std::string>& attributes);
    void WriteEndTag(std::string_view name) noexcept;
    /// Hands the buffered text to the file when enough has gathered (or always).
    void Flush(bool always);

    // Calendars.
    void WriteCalendars();
    void WriteDerivedCalendar(int uid, const std::string& name, int baseCalendarUid, const std::string& guid);
    void WriteWeekDays(const date::WorkWeekGenerator& generator);
    void WriteWorkingTimes(const date::WorkWeekGenerator::OptionalWorkTimeSpans& spans);
    void WriteTimePeriod(const date::Date& begin, const date::Date& end);
    void WriteException(const date::ExceptionGenerator& generator);

    // Tasks and links.
    void WriteTasks();
    /// One "Task" element; its child tasks follow it in the walk of WriteTasks.
    void WriteTask(const domain::Task& task, int outlineLevel, const std::string& outlineNumber, int& nextId,
                   bool summary);
    void WritePredecessorLinks(const domain::Task& task);
    void WriteTaskAttributes(const domain::Task& task);
    /// Writes the property's value as a leaf and marks the property handled.
    void WriteProperty(std::string_view name, const serialization::Property& property, const ElementValue& value);
    void MarkHandled(const serialization::Property& property);

    // Resources and assignments.
    void WriteResources();
    /// The material resources, their rows numbered on from `row`.
    void WriteMaterialResources(int row);
    void WriteAssignments();

    // Custom fields.
    void WriteExtendedAttribute(const std::string& name, const std::any& value);
    std::optional<int> GetFieldId(const std::string& alias, const ElementValue& value);
    std::optional<int> TakeFreeFieldId(std::size_t kind);
    void WriteExtendedAttributes();

    const domain::Project& m_project;
    QIODevice* m_output = nullptr;
    std::string m_buffer;
    int m_depth = 0;
    /// Set when an end tag could not be buffered; the export then fails.
    bool m_failed = false;
    UidOffsets m_offsets;

    std::unordered_set<const domain::Material*> m_usedMaterials;
    std::map<FieldKey, int> m_fieldIds;
    std::unordered_set<const serialization::Property*> m_handledProperties;
    PropertyTexts m_propertyTexts;
    std::unordered_map<std::size_t, std::set<int>> m_freeFieldIds;
};

/// Exports the project to a Microsoft Project XML file; what the main window's Save As
/// calls under the filter "Microsoft Project 2013 XML files". The document's own file name
/// and modified state are not touched.
void ExportMsProjectXml(const domain::Project& project, const QString& fileName,
                        const MsProjectWriter::PropertyTexts& propertyTexts = {});

}  // namespace mw::importexport
