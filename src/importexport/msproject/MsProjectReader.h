#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "date/Date.h"
#include "serialization/Types.h"
#include "serialization/XmlReadLimits.h"

namespace boost::property_tree::detail::rapidxml {
template <class Ch>
class xml_node;
}  // namespace boost::property_tree::detail::rapidxml

namespace mw::date {
class Calendar;
class ExceptionGenerator;
class WorkWeekGenerator;
}  // namespace mw::date

namespace mw::importexport::detail {
class TaskIndex;
}  // namespace mw::importexport::detail

namespace mw::domain {
class Calendar;
class Dependency;
class Object;
class Project;
class Task;
}  // namespace mw::domain

namespace mw::importexport {

/// Reads Microsoft Project XML files into a project: the calendars, the task outline with
/// its predecessor links and a few header values; everything else of the file is passed
/// over. One reader per import: construct, call Import once, destroy. Every object it makes
/// is created in the project's state manager, so the caller's transaction must be open.
class MsProjectReader {
public:
    using ptree = boost::property_tree::ptree;
    using XmlNode = boost::property_tree::detail::rapidxml::xml_node<char>;

    /// `files` are UTF-8 paths. Does not take ownership of the project, nor of `cancel`,
    /// which may be null. A raised `cancel` ends the import with utils::UserCancelledException
    /// at its next check. Each file must keep within `limits`: its size within
    /// maxDocumentBytes, the text of each element within maxFieldTextBytes, and its elements
    /// within maxElements and the bound of XmlReadLimits::ForFile for a plain file of its
    /// size; one that passes a bound fails with UNKNOWN_FORMAT, whose message names it.
    MsProjectReader(const std::unordered_set<std::string>& files, domain::Project& project,
                    const std::atomic<bool>* cancel = nullptr, const serialization::XmlReadLimits& limits = {});
    MsProjectReader(const MsProjectReader&) = delete;
    MsProjectReader& operator=(const MsProjectReader&) = delete;
    ~MsProjectReader();

    /// Reads every file into the project. Any error ends the import by its exception; a link
    /// that the task model refuses is dropped alone.
    void Import();

    /// Remembers the object under its class and the file's "UID". The same UID twice among
    /// one file's calendars, or among its tasks, fails with INVALID_ID; a later file's
    /// registration replaces an earlier file's.
    void Register(domain::Object& object, int uid);
    /// The object registered under T's class and the UID, or null.
    template <class T>
    T* Find(int uid) const;

private:
    /// The class id of the object's class, then the file's UID.
    using UidKey = std::pair<serialization::ClassIdType, int>;
    struct UidKeyHash {
        std::size_t operator()(const UidKey& key) const noexcept;
    };
    /// A registered object and the file (by its number in the import) that registered it.
    struct Registered {
        domain::Object* object;
        std::size_t file;
    };

    void ImportFile(const std::string& path);
    void ThrowIfCancelled() const;
    void ReadCalendars(const ptree& projectNode);
    /// The tasks and their links from the index of the file's first "Tasks" element.
    void ReadTasks(const detail::TaskIndex& index);
    void ReadLinks(const detail::TaskIndex& index);
    /// The calendars that the task elements name, each once, in the order first named.
    std::vector<const domain::Calendar*> FindTaskCalendars(const detail::TaskIndex& index) const;
    void ReadHeader(const ptree& projectNode);
    /// After the header: each link of the file whose lag would carry it past the end of the
    /// date range (from its predecessor's dates, in its own work time) gets the lag that
    /// reaches the range's end instead, with a repair note.
    void ClampLags();
    void ClampLag(domain::Dependency& dependency);
    domain::Object* FindObject(const serialization::ClassIdType& classId, int uid) const;

    /// The file's sections but the large ones that are read from the parsed document
    /// itself (tasks) or not at all (resources, assignments).
    ptree m_tree;
    std::unordered_set<std::string> m_files;
    domain::Project& m_project;
    const std::atomic<bool>* m_cancel;
    serialization::XmlReadLimits m_limits;
    std::unordered_map<UidKey, Registered, UidKeyHash> m_uidMap;
    /// The number of the file being read, from 1 on.
    std::size_t m_file = 0;
    /// The calendar of the file's header, for tasks that name it as "the project's".
    domain::Calendar* m_projectCalendar = nullptr;
    /// The successors of the current file's links, for ClampLags.
    std::vector<domain::Task*> m_linkedTasks;
};

/// The date or date and time at `path` below `node`: absent without that child; ten
/// characters are a day (year, month, day) at midnight, any other length an ISO date and
/// time. Malformed text throws the parser's error, a year outside 2000 to 2099
/// DATE_OUT_OF_RANGE.
std::optional<date::Date> ReadDate(const boost::property_tree::ptree& node, const std::string& path);
/// The date of a text as ReadDate reads it.
date::Date ParseDate(const std::string& text);

/// Seconds of a "PT<h>H<m>M<s>S" duration; 0 for any other form (days included). Parts
/// that are not whole numbers, or a total beyond the range of int, throw
/// boost::bad_lexical_cast.
int ParseDurationText(const std::string& text);

/// Seconds since midnight of an "HH:MM:SS" text; 0 unless it has exactly eight characters.
int ParseTimeOfDay(const std::string& text);

// The calendar parts of the file, for the calendar reader.

/// Appends to `workTime` the generators of one "Calendar" element: its "WeekDays" replace
/// the list (a calendar without them keeps its own week), then its work weeks with a time
/// period and its exceptions follow in file order.
void ReadWorkTime(const boost::property_tree::ptree& calendar, date::Calendar& workTime);

/// A work week named "Default" over the whole date range, with the days of a "WeekDays"
/// element.
std::unique_ptr<date::WorkWeekGenerator> ReadWeekDays(const boost::property_tree::ptree& weekDays);
/// The child "TimePeriod" of `parent` as [begin, end) with the end moved to the following
/// midnight; absent without the child or when it ends before it begins.
std::optional<std::pair<date::Date, date::Date>> ReadTimePeriod(const boost::property_tree::ptree& parent);
/// The rule of one "Exception" element; null when the file names a weekday or month that
/// does not exist (the exception is passed over).
std::unique_ptr<date::ExceptionGenerator> ReadException(const boost::property_tree::ptree& exception);
/// The (begin, end) seconds since midnight of the usable working times of a
/// "WorkingTimes" element, in order.
std::vector<std::pair<int, int>> ReadWorkingTimes(const boost::property_tree::ptree& workingTimes);

}  // namespace mw::importexport
