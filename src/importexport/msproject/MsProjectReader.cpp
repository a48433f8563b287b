#include "importexport/msproject/MsProjectReader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "date/DateConversion.h"
#include "date/Exception.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "importexport/Exception.h"
#include "importexport/msproject/MsProjectReaderXml.h"
#include "serialization/XmlReadLimits.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Progress.h"

namespace mw::importexport {

namespace {

namespace rapidxml = boost::property_tree::detail::rapidxml;
using detail::XmlNode;

/// The format nests about ten levels deep; the tree parser recurses once per level, so a
/// hostile file must not reach it with thousands.
constexpr int kMaxNestingDepth = 32;

void ThrowIfCancelled(const std::atomic<bool>* cancel)
{
    if (cancel != nullptr && cancel->load()) {
        MW_THROW(utils::UserCancelledException());
    }
}

/// Moves `i` past the next `end` in `text`, or to the end of the text.
void SkipPast(std::string_view text, std::size_t& i, std::string_view end)
{
    const std::size_t found = text.find(end, i);
    i = found == std::string_view::npos ? text.size() : found + end.size();
}

/// Fails with UNKNOWN_FORMAT and the reason, which the log gets with the file's path.
[[noreturn]] void Refuse(const std::string& path, const std::string& reason)
{
    MW_LOG(utils::Severity::Warning) << "MsProjectReader: " << path << ": " << reason;
    MW_THROW(Exception(ExceptionCode::UNKNOWN_FORMAT, reason));
}

/// Fails with UNKNOWN_FORMAT when elements nest deeper than kMaxNestingDepth, when there are
/// more than `maxElements` of them or when the text of one (its character data and CDATA
/// sections, as the reader joins them) is longer than `maxTextBytes`: the tree parser would
/// spend memory and stack in proportion. The scan reads markup as the tree parser does
/// (declarations, comments, character data and document types are no elements; a NUL ends
/// the document), so it never counts less than the parser would build.
void CheckMarkup(std::string_view text, const std::string& path, std::uint64_t maxElements,
                 std::uint64_t maxTextBytes, const std::atomic<bool>* cancel)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    // The text bytes of each open element; the first entry gathers what lies outside.
    std::array<std::uint64_t, kMaxNestingDepth + 1> textBytes{};
    int depth = 0;
    std::uint64_t elements = 0;
    const auto addText = [&](std::size_t bytes) {
        textBytes[static_cast<std::size_t>(depth)] += bytes;
        if (depth > 0 && textBytes[static_cast<std::size_t>(depth)] > maxTextBytes) {
            Refuse(path, "field text larger than " + serialization::MakeSizeText(maxTextBytes));
        }
    };
    constexpr std::size_t kCancelStride = std::size_t(1) << 20;
    std::size_t nextCancelCheck = kCancelStride;
    std::size_t i = 0;
    while (i < text.size()) {
        if (i >= nextCancelCheck) {
            ThrowIfCancelled(cancel);
            nextCancelCheck = i + kCancelStride;
        }
        const std::size_t open = text.find('<', i);
        if (open == std::string_view::npos || open + 1 >= text.size()) {
            return;
        }
        addText(open - i);
        i = open + 1;
        const std::string_view rest = text.substr(i);
        if (rest.front() == '/') {
            // A stray end tag fails the parser anyway; the count stays at the top.
            depth = std::max(depth - 1, 0);
            SkipPast(text, i, ">");
        } else if (rest.front() == '?') {
            SkipPast(text, i, "?>");
        } else if (rest.starts_with("!--")) {
            i += 3;
            SkipPast(text, i, "-->");
        } else if (rest.starts_with("![CDATA[")) {
            i += 8;
            const std::size_t begin = i;
            SkipPast(text, i, "]]>");
            addText(i - begin);
        } else if (rest.starts_with("!DOCTYPE") && rest.size() > 8 &&
                   (rest[8] == ' ' || rest[8] == '\t' || rest[8] == '\n' || rest[8] == '\r')) {
            // An internal subset in brackets may hold '>'; outside it the first '>' ends.
            while (i < text.size() && text[i] != '>') {
                if (text[i] == '[') {
                    int brackets = 1;
                    for (++i; i < text.size() && brackets > 0; ++i) {
                        brackets += text[i] == '[' ? 1 : text[i] == ']' ? -1 : 0;
                    }
                } else {
                    ++i;
                }
            }
            ++i;
        } else if (rest.front() == '!') {
            SkipPast(text, i, ">");
        } else {
            // A start tag: quoted attribute values may hold '>'.
            char quote = 0;
            bool empty = false;
            for (; i < text.size(); ++i) {
                const char c = text[i];
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    empty = text[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            if (++elements > maxElements) {
                Refuse(path, "more than " + std::to_string(maxElements) + " elements");
            }
            if (!empty && ++depth > kMaxNestingDepth) {
                MW_LOG(utils::Severity::Warning) << "MsProjectReader: " << path << " nests elements deeper than "
                                                 << kMaxNestingDepth << " levels";
                MW_THROW(Exception(ExceptionCode::UNKNOWN_FORMAT));
            }
            if (!empty) {
                textBytes[static_cast<std::size_t>(depth)] = 0;
            }
        }
    }
}

/// Fills `tree` as the property tree's reader would from the document, but for the first
/// "Project" element's sections that the reader takes from the document itself (its first
/// "Tasks") or passes over (resources and assignments); the first "Tasks", or null.
const XmlNode* BuildTree(const rapidxml::xml_document<char>& document, boost::property_tree::ptree& tree)
{
    using boost::property_tree::ptree;
    using boost::property_tree::xml_parser::read_xml_node;
    ptree local;
    const XmlNode* tasks = nullptr;
    bool projectSeen = false;
    for (XmlNode* child = document.first_node(); child != nullptr; child = child->next_sibling()) {
        if (projectSeen || !detail::IsElement(*child) || detail::GetName(*child) != "Project") {
            read_xml_node(child, local, 0);
            continue;
        }
        projectSeen = true;
        ptree& project = local.push_back(std::make_pair(child->name(), ptree()))->second;
        for (XmlNode* section = child->first_node(); section != nullptr; section = section->next_sibling()) {
            if (detail::IsElement(*section)) {
                const std::string_view name = detail::GetName(*section);
                if (name == "Tasks" && tasks == nullptr) {
                    tasks = section;
                    continue;
                }
                if (name == "Resources" || name == "Assignments") {
                    continue;
                }
            }
            read_xml_node(section, project, 0);
        }
    }
    tree.swap(local);
    return tasks;
}

/// The whole file; the parser's error when it cannot be read, UNKNOWN_FORMAT when it is
/// larger than `maxBytes`.
std::string ReadFile(const std::string& path, std::uint64_t maxBytes, const std::atomic<bool>* cancel)
{
    const std::u8string utf8(path.begin(), path.end());
    std::ifstream file(std::filesystem::path(utf8), std::ios::binary);
    if (!file) {
        MW_THROW(boost::property_tree::xml_parser::xml_parser_error("cannot open file", path, 0));
    }
    const auto refuseSize = [&] { Refuse(path, "document larger than " + serialization::MakeSizeText(maxBytes)); };
    // In blocks straight from the buffer, as far as it gives bytes (as a character iterator
    // over it would read, without its cost per character).
    std::string bytes;
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(std::filesystem::path(utf8), sizeError);
    if (!sizeError) {
        if (size > maxBytes) {
            refuseSize();
        }
        bytes.reserve(static_cast<std::size_t>(size) + 1);
    }
    std::array<char, 1 << 16> block;
    for (std::streamsize read = 0; (read = file.rdbuf()->sgetn(block.data(), block.size())) > 0;) {
        // A file that grows while it is read is held to the same bound.
        if (bytes.size() + static_cast<std::size_t>(read) > maxBytes) {
            refuseSize();
        }
        bytes.append(block.data(), static_cast<std::size_t>(read));
        ThrowIfCancelled(cancel);
    }
    if (file.bad()) {
        MW_THROW(boost::property_tree::xml_parser::xml_parser_error("cannot read file", path, 0));
    }
    return bytes;
}

}  // namespace

MsProjectReader::MsProjectReader(const std::unordered_set<std::string>& files, domain::Project& project,
                                 const std::atomic<bool>* cancel, const serialization::XmlReadLimits& limits)
    : m_files(files), m_project(project), m_cancel(cancel), m_limits(limits)
{
}

void MsProjectReader::ThrowIfCancelled() const
{
    mw::importexport::ThrowIfCancelled(m_cancel);
}

MsProjectReader::~MsProjectReader() = default;

void MsProjectReader::Import()
{
    utils::ProgressScope scope(m_files.size());
    for (const std::string& path : m_files) {
        ImportFile(path);
        scope.Advance();
    }
}

void MsProjectReader::ImportFile(const std::string& path)
{
    utils::ProgressScope scope(5);
    ++m_file;
    // The parser works in place on the text, which must outlive the document's nodes.
    std::string bytes = ReadFile(path, m_limits.maxDocumentBytes, m_cancel);
    // As a project file's: a plain file is its own document, whose elements take some bytes
    // each.
    const serialization::XmlReadLimits fileLimits = serialization::XmlReadLimits::ForFile(bytes.size(), false);
    CheckMarkup(bytes, path, std::min(m_limits.maxElements, fileLimits.maxElements), m_limits.maxFieldTextBytes,
                m_cancel);
    ThrowIfCancelled();
    bytes.push_back('\0');
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    try {
        // As the property tree's reader parses: comments kept, whitespace as written.
        document->parse<rapidxml::parse_comment_nodes>(bytes.data());
    } catch (const rapidxml::parse_error& error) {
        const auto line = static_cast<unsigned long>(std::count(bytes.data(), error.where<char>(), '\n') + 1);
        BOOST_PROPERTY_TREE_THROW(boost::property_tree::xml_parser::xml_parser_error(error.what(), path, line));
    }
    ThrowIfCancelled();
    const XmlNode* tasks = BuildTree(*document, m_tree);
    scope.Advance();
    ThrowIfCancelled();
    // Read in place: the file's tree is not changed while it is read.
    const ptree& projectNode = m_tree.get_child(ptree::path_type("Project", '\0'));
    ReadCalendars(projectNode);
    scope.Advance();
    const auto calendarUid = projectNode.get_optional<int>("CalendarUID");
    m_projectCalendar = calendarUid ? Find<domain::Calendar>(*calendarUid) : m_project.defaultCalendar.Get();
    const detail::TaskIndex index(tasks);
    ReadTasks(index);
    scope.Advance();
    ReadLinks(index);
    scope.Advance();
    ReadHeader(projectNode);
    // The links' calendars may follow the project's default calendar, which the header sets.
    ClampLags();
    scope.Advance();
}

void MsProjectReader::Register(domain::Object& object, int uid)
{
    const auto [found, added] = m_uidMap.try_emplace(UidKey(object.GetClassId(), uid), Registered{&object, m_file});
    if (!added) {
        if (found->second.file == m_file) {
            MW_LOG(utils::Severity::Warning) << "MsProjectReader: the UID " << uid << " is used twice by "
                                             << object.GetClassName() << " elements of one file";
            MW_THROW(Exception(ExceptionCode::INVALID_ID));
        }
        found->second = Registered{&object, m_file};
    }
}

std::size_t MsProjectReader::UidKeyHash::operator()(const UidKey& key) const noexcept
{
    return serialization::ObjectIdHash()(key.first) ^ (std::hash<int>()(key.second) * 0x9E3779B97F4A7C15ULL);
}

domain::Object* MsProjectReader::FindObject(const serialization::ClassIdType& classId, int uid) const
{
    const auto found = m_uidMap.find(UidKey(classId, uid));
    return found == m_uidMap.end() ? nullptr : found->second.object;
}

template <class T>
T* MsProjectReader::Find(int uid) const
{
    return dynamic_cast<T*>(FindObject(T::GetStaticClassId(), uid));
}

template domain::Calendar* MsProjectReader::Find<domain::Calendar>(int uid) const;
template domain::Task* MsProjectReader::Find<domain::Task>(int uid) const;

void MsProjectReader::ReadHeader(const ptree& projectNode)
{
    if (const auto title = projectNode.get_optional<std::string>("Title")) {
        m_project.name.Set(*title);
    }
    if (const auto start = ReadDate(projectNode, "StartDate")) {
        m_project.startTime.Set(*start);
    }
    if (const auto calendarUid = projectNode.get_optional<int>("CalendarUID")) {
        m_project.defaultCalendar.Set(Find<domain::Calendar>(*calendarUid));
    }
    domain::Calendar* calendar = m_project.defaultCalendar.Get();
    if (calendar == nullptr || calendar == m_project.nullCalendar.Get()) {
        return;
    }
    if (const auto minutes = projectNode.get_optional<int>("MinutesPerDay"); minutes && *minutes != 0) {
        calendar->hoursPerWorkDay.Set(*minutes / 60.0);
    }
    if (const auto minutes = projectNode.get_optional<int>("MinutesPerWeek"); minutes && *minutes != 0) {
        calendar->hoursPerWorkWeek.Set(*minutes / 60.0);
    }
    if (const auto days = projectNode.get_optional<int>("DaysPerMonth"); days && *days != 0) {
        calendar->hoursPerWorkMonth.Set(*days * calendar->hoursPerWorkDay.Get());
    }
}

std::optional<date::Date> ReadDate(const boost::property_tree::ptree& node, const std::string& path)
{
    const auto text = node.get_optional<std::string>(boost::property_tree::ptree::path_type(path, '\0'));
    if (!text) {
        return std::nullopt;
    }
    return ParseDate(*text);
}

date::Date ParseDate(const std::string& text)
{
    if (text.size() == 10) {
        return date::Date(boost::gregorian::from_simple_string(text));
    }
    // The special texts of the ISO reader ("", "-inf", "+inf") are no dates of a file.
    const boost::posix_time::ptime time = date::ParseIsoString(text);
    if (time.is_special()) {
        MW_THROW(date::Exception(time.is_not_a_date_time() ? date::ExceptionCode::INVALID_DATE
                                                           : date::ExceptionCode::DATE_OUT_OF_RANGE));
    }
    return date::Date(time);
}

}  // namespace mw::importexport
