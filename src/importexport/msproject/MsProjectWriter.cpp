/*
 * Exports a project as an indented XML document. MsProjectWriter::Write opens the file, resets the
 * writer's state, runs WriteDocument and commits last, so a failed export leaves an existing
 * target as it was. The text gathers in m_buffer, which Flush passes on to m_output once it is
 * large enough. ElementScope writes a start tag when constructed and the end tag when destroyed,
 * so the nesting of scopes in the code is the nesting of the elements, while WriteElement writes a
 * value on a line of its own through AppendValueText.
 */
#include "importexport/msproject/MsProjectWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include <QSaveFile>
#include <QString>

#include "date/DateConversion.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "importexport/Exception.h"
#include "serialization/StringConversion.h"
#include "serialization/XmlText.h"
#include "utils/Log.h"
#include "utils/Numeric.h"
#include "utils/ScopedValueRollback.h"

namespace mw::importexport {

namespace {

constexpr const char* kNamespace = "http://schemas.microsoft.com/project";
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
/// The buffered text goes to the file in pieces of about this size.
constexpr std::size_t kFlushSize = 1 << 18;

void AppendInt(std::string& out, long long value)
{
    // Room for any 64-bit value, which takes at most 20 characters with its sign, so to_chars
    // can't run out of space and its error code is left unread.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, end);
}

// Pads 7 to "07"; a value of 10 or more, or a negative one, is written as it is.
void AppendTwoDigits(std::string& out, int value)
{
    if (value >= 0 && value < 10) {
        out += '0';
    }
    AppendInt(out, value);
}

void AppendText(std::string& out, const std::string& text)
{
    if (text.find('\n') == std::string::npos) {
        serialization::AppendEscapedXml(out, text);
        return;
    }
    // A line break would end up as a blank in the other program anyway; CR LF is one break.
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips only the CR of a CR LF pair, so "a\r\nb" becomes "a b" with one blank. A CR on its
        // own is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        joined += text[i] == '\n' ? ' ' : text[i];
    }
    serialization::AppendEscapedXml(out, joined);
}

void AppendDate(std::string& out, const date::Date& value)
{
    const boost::posix_time::ptime& time = value.GetTime();
    // The three special values have no calendar date to format, so they are sorted out before
    // AppendIsoString.
    if (time.is_not_a_date_time()) {
        out += "not-a-date-time";
    } else if (time.is_pos_infinity()) {
        out += "+infinity";
    } else if (time.is_neg_infinity()) {
        out += "-infinity";
    } else {
        date::AppendIsoString(out, time);
    }
}

void AppendDuration(std::string& out, const date::TimeDuration& value)
{
    // The hour count fails for durations beyond int hours (and the invalid one).
    const int hours = value.GetHours();
    out += "PT";
    AppendInt(out, hours);
    out += 'H';
    AppendInt(out, value.GetMinutes());
    out += 'M';
    AppendInt(out, value.GetSeconds());
    out += 'S';
}

void AppendTime(std::string& out, Time value)
{
    // 30600 seconds give "08:30:00", and 86400 give "24:00:00" and not "00:00:00".
    AppendTwoDigits(out, value.seconds / 3600);
    out += ':';
    AppendTwoDigits(out, value.seconds % 3600 / 60);
    out += ':';
    AppendTwoDigits(out, value.seconds % 60);
}

/// The next multiple of 1000 above `value` (1000 for 0 to 999).
int NextThousand(int value)
{
    // Strictly above: 1000 gives 2000. A negative value counts as 0 and gives 1000.
    return (std::max(value, 0) / 1000 + 1) * 1000;
}

int RoundRatio(double value)
{
    // Infinity and NaN, as from a division by zero hours, become 0 because they have no integer to
    // round to.
    return std::isfinite(value) ? utils::RoundToInt(value) : 0;
}

}  // namespace

void AppendValueText(std::string& out, const ElementValue& value)
{
    // The case numbers follow the order of the alternatives in ElementValue. Reordering them there
    // without doing so here makes std::get throw, and a new alternative ends in the assertion.
    switch (value.index()) {
    case 0: AppendInt(out, std::get<int>(value)); break;
    case 1: serialization::AppendDouble(out, std::get<double>(value)); break;
    case 2: AppendText(out, std::get<std::string>(value)); break;
    case 3: AppendDate(out, std::get<date::Date>(value)); break;
    case 4: AppendDuration(out, std::get<date::TimeDuration>(value)); break;
    case 5: AppendTime(out, std::get<Time>(value)); break;
    case 6: out += std::get<bool>(value) ? '1' : '0'; break;
    default: ASSERT(false);
    }
}

std::string MakeValueText(const ElementValue& value)
{
    std::string text;
    AppendValueText(text, value);
    return text;
}

std::string RemoveReservedCharacters(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c != '[' && c != ']' && c != ',' && c != ';') {
            result += c;
        }
    }
    return result;
}

// Gives at most 32 bytes, the full stop included; an empty unit gives just ".". The reserved
// characters go first, so they don't use up the limit.
std::string MakeMaterialLabel(const std::string& unit)
{
    constexpr std::size_t kMaxBytes = 31;
    std::string label = RemoveReservedCharacters(unit);
    if (label.size() > kMaxBytes) {
        // Back to the first byte of the character that straddles the cut.
        std::size_t cut = kMaxBytes;
        // In UTF-8 the bytes after a character's first one have 10 as their top bits. With 30
        // ASCII bytes and then a two-byte character, byte 31 is such a byte, so the cut moves to
        // 30 and the whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        label.resize(cut);
    }
    label += '.';
    return label;
}

// Spaces the offsets so that adding ids to them can't make the ranges meet. With a highest
// calendar id of 12 and a highest resource id of 37, resources start from 1000, reaching 1037, and
// materials from 2000. Without calendars and resources the offsets are the same two.
UidOffsets MakeUidOffsets(const domain::Project& project)
{
    int highestCalendar = 0;
    for (const domain::Calendar* calendar : project.GetCalendars()) {
        highestCalendar = std::max(highestCalendar, calendar->id.Get());
    }
    int highestResource = 0;
    for (const domain::Resource* resource : project.GetResources()) {
        highestResource = std::max(highestResource, resource->id.Get());
    }
    UidOffsets offsets;
    offsets.resource = NextThousand(highestCalendar);
    offsets.material = NextThousand(offsets.resource + highestResource);
    return offsets;
}

// ---- ElementScope ----

ElementScope::ElementScope(MsProjectWriter& writer, std::string_view name,
                           const std::map<std::string, std::string>& attributes)
    : m_writer(writer), m_name(name)
{
    // If this throws, the scope was never constructed, so its destructor doesn't run and no end
    // tag follows.
    m_writer.WriteStartTag(m_name, attributes);
}

// Scopes in one block close in reverse order of declaration. An element that should end before its
// next sibling therefore needs a block of its own.
ElementScope::~ElementScope()
{
    m_writer.WriteEndTag(m_name);
}

// ---- MsProjectWriter ----

MsProjectWriter::MsProjectWriter(const domain::Project& project, const PropertyTexts& propertyTexts)
    : m_project(project), m_propertyTexts(propertyTexts)
{
    // Both ends belong to the range: 188743746 to 188743750 adds five ids.
    const auto addRange = [this](std::size_t kind, int first, int last) {
        for (int id = first; id <= last; ++id) {
            m_freeFieldIds[kind].insert(id);
        }
    };
    // These constants are indexes into m_freeFieldIds, so a new kind must lie within its size.
    constexpr std::size_t kNumber = 1;
    constexpr std::size_t kText = 2;
    constexpr std::size_t kDate = 3;
    constexpr std::size_t kDuration = 4;
    constexpr std::size_t kFlag = 6;
    // These five lie three apart and so can't be given as a range.
    for (const int id : {188743731, 188743734, 188743737, 188743740, 188743743}) {
        m_freeFieldIds[kText].insert(id);
    }
    addRange(kText, 188743746, 188743750);
    addRange(kText, 188743997, 188744016);
    addRange(kNumber, 188743767, 188743771);
    addRange(kNumber, 188743982, 188743996);
    addRange(kFlag, 188743752, 188743761);
    addRange(kFlag, 188743972, 188743981);
    addRange(kDate, 188743945, 188743954);
    addRange(kDuration, 188743783, 188743785);
    addRange(kDuration, 188743955, 188743961);
}

MsProjectWriter::~MsProjectWriter() = default;

void MsProjectWriter::Write(const std::string& path)
{
    // `path` is taken as UTF-8, which is what ExportMsProjectXml passes in.
    const QString fileName = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    // The text goes to a file beside the target, which replaces it only on commit.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        MW_LOG(utils::Severity::Error) << "Microsoft Project export: cannot create " << path << ": "
                                       << file.errorString().toStdString();
        MW_THROW(Exception(ExceptionCode::EXPORT_ERROR));
    }
    // `file` is a local, so m_output has a valid target only while this call runs, and Flush must
    // not be reached with text outside it.
    utils::ScopedValueRollback output(m_output, &file);
    m_buffer.clear();
    // Flush looks at the size only after a start tag or element has been added, so the buffer goes
    // somewhat past kFlushSize; the extra room usually spares a reallocation then.
    m_buffer.reserve(kFlushSize + 4096);
    m_depth = 0;
    m_failed = false;
    m_offsets = MakeUidOffsets(m_project);

    WriteDocument();
    // Sends what is below the flush size, including the root's end tag, and so has to come before
    // the commit.
    Flush(true);
    // With m_failed set, commit isn't called at all, and QSaveFile then discards its temporary
    // file when destroyed.
    if (m_failed || !file.commit()) {
        MW_LOG(utils::Severity::Error) << "Microsoft Project export: cannot write " << path << ": "
                                       << file.errorString().toStdString();
        MW_THROW(Exception(ExceptionCode::EXPORT_ERROR));
    }
}

void MsProjectWriter::WriteDocument()
{
    m_buffer += kDeclaration;
    // Closes "Project" on return from this function, which puts the end tag into the buffer before
    // Write flushes for the last time.
    ElementScope root(*this, "Project", {{"xmlns", kNamespace}});
    WriteHeader();
    WriteCalendars();
    WriteTasks();
    WriteResources();
    WriteAssignments();
    WriteExtendedAttributes();
}

void MsProjectWriter::WriteHeader()
{
    const std::string name = m_project.GetName();
    const domain::Calendar* calendar = m_project.defaultCalendar.Get();
    // Falls back from the default calendar to the null calendar, and to the date constants if
    // neither is set.
    if (calendar == nullptr) {
        calendar = m_project.nullCalendar.Get();
    }
    WriteElement("SaveVersion", 14);
    WriteElement("Title", name);
    WriteElement("StartDate", m_project.startTime.Get());
    WriteElement("FinishDate", m_project.GetFinishTime());
    const double hoursPerDay = calendar != nullptr ? calendar->hoursPerWorkDay.Get() : date::HOURS_PER_DAY;
    const double hoursPerWeek = calendar != nullptr ? calendar->hoursPerWorkWeek.Get() : date::HOURS_PER_WEEK;
    const double hoursPerMonth = calendar != nullptr ? calendar->hoursPerWorkMonth.Get() : date::HOURS_PER_MONTH;
    // The calendar holds hours: 8 a day give 480 minutes, and 160 a month at 8 a day give 20 days.
    WriteElement("MinutesPerDay", RoundRatio(hoursPerDay * 60));
    WriteElement("MinutesPerWeek", RoundRatio(hoursPerWeek * 60));
    WriteElement("DaysPerMonth", RoundRatio(hoursPerMonth / hoursPerDay));
    WriteElement("ProjectExternallyEdited", 0);
    WriteElement("Name", name);
    WriteElement("FYStartDate", 1);
    WriteElement("TaskUpdatesResource", 1);
}

void MsProjectWriter::AppendIndentation()
{
    // A negative depth cast to std::size_t would ask for an enormous number of tabs, hence the
    // clamp.
    m_buffer.append(static_cast<std::size_t>(std::max(m_depth, 0)), '\t');
}

// Attributes come out sorted by key, as the map holds them. Only their values are escaped, so tag
// names and keys must already be valid XML names.
void MsProjectWriter::WriteStartTag(std::string_view name, const std::map<std::string, std::string>& attributes)
{
    AppendIndentation();
    m_buffer += '<';
    m_buffer += name;
    for (const auto& [key, value] : attributes) {
        m_buffer += ' ';
        m_buffer += key;
        m_buffer += "=\"";
        serialization::AppendEscapedXml(m_buffer, value);
        m_buffer += '"';
    }
    m_buffer += ">\n";
    ++m_depth;
    Flush(false);
}

// Doesn't flush, because Flush can throw and an exception leaving a noexcept function ends the
// program. The text waits for the next start tag, element or final flush.
void MsProjectWriter::WriteEndTag(std::string_view name) noexcept
{
    --m_depth;
    try {
        AppendIndentation();
        m_buffer += "</";
        m_buffer += name;
        m_buffer += ">\n";
    } catch (const std::exception&) {
        // Runs in destructors, also while an exception unwinds; Write fails afterwards.
        m_failed = true;
    }
}

void MsProjectWriter::WriteElement(std::string_view name, const ElementValue& value)
{
    AppendIndentation();
    m_buffer += '<';
    m_buffer += name;
    m_buffer += '>';
    // If the conversion throws, a half-written element stays in the buffer, so the exception has
    // to end the export and not be swallowed on the way.
    AppendValueText(m_buffer, value);
    m_buffer += "</";
    m_buffer += name;
    m_buffer += ">\n";
    Flush(false);
}

void MsProjectWriter::Flush(bool always)
{
    if (m_buffer.empty() || (!always && m_buffer.size() < kFlushSize)) {
        return;
    }
    ASSERT(m_output != nullptr);
    const auto size = static_cast<qint64>(m_buffer.size());
    // A short write counts as a failure too. The buffer is cleared only after its whole content
    // has been accepted.
    if (m_output->write(m_buffer.data(), size) != size) {
        MW_LOG(utils::Severity::Error) << "Microsoft Project export: write failed: "
                                       << m_output->errorString().toStdString();
        MW_THROW(Exception(ExceptionCode::EXPORT_ERROR));
    }
    m_buffer.clear();
}

// Uses a new writer for the export; toStdString yields the UTF-8 that Write expects.
void ExportMsProjectXml(const domain::Project& project, const QString& fileName,
                        const MsProjectWriter::PropertyTexts& propertyTexts)
{
    MsProjectWriter writer(project, propertyTexts);
    writer.Write(fileName.toStdString());
}

}  // namespace mw::importexport
