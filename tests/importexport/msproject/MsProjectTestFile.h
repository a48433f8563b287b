#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mw::importexport::test::reader {

/// One element of a Microsoft Project XML file that a test writes: a text or child elements,
/// in the order added. Names and texts are written as given (texts escaped).
class XmlElement {
public:
    explicit XmlElement(std::string name) : m_name(std::move(name)) {}

    /// A child element with a text.
    XmlElement& Add(const std::string& name, const std::string& text);
    XmlElement& Add(const std::string& name, const char* text) { return Add(name, std::string(text)); }
    XmlElement& Add(const std::string& name, int value) { return Add(name, std::to_string(value)); }
    XmlElement& Add(XmlElement child);
    /// Markup written as it is among the children (comments, broken or deep markup).
    XmlElement& AddRaw(std::string markup);
    /// This element's own text (only for an element without children).
    XmlElement& SetText(std::string text);

    /// The element and its children, indented by tabs from `depth`.
    std::string Write(int depth = 0) const;

private:
    std::string m_name;
    std::optional<std::string> m_text;
    /// A child without a name is raw markup, held as its text.
    std::vector<XmlElement> m_children;
};

// The parts of the file in the shape its element lists give them.

/// "WorkingTime" with "FromTime" and "ToTime" for each pair.
XmlElement WorkingTimes(const std::vector<std::pair<std::string, std::string>>& times);
/// "WeekDay" with "DayType", "DayWorking" and, when `times` is given, "WorkingTimes".
XmlElement WeekDay(int dayType, bool working,
                   const std::optional<std::vector<std::pair<std::string, std::string>>>& times = std::nullopt);
/// "WeekDays" Monday to Friday 08:00 to 12:00 and 13:00 to 17:00, Saturday and Sunday off.
XmlElement OfficeWeekDays();
/// "TimePeriod" with the dates that are given.
XmlElement TimePeriod(const std::optional<std::string>& from, const std::optional<std::string>& to);
/// "Calendar" with "UID" and "Name".
XmlElement Calendar(int uid, const std::string& name);
/// "Task" with "UID" and, when given, "OutlineLevel" and "Name".
XmlElement Task(int uid, std::optional<int> level = std::nullopt,
                const std::optional<std::string>& name = std::nullopt);
/// "PredecessorLink" with "PredecessorUID", "Type" and, when given, "LinkLag".
XmlElement Link(int predecessorUid, int type, std::optional<int> lag = std::nullopt);

/// A whole file: the XML declaration and the root "Project" in the format's namespace with
/// these children.
std::string MakeFile(const std::vector<XmlElement>& children);

}  // namespace mw::importexport::test::reader
