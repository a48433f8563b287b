/*
 * Builds Microsoft Project XML as a tree of elements and turns it into text. The free functions
 * assemble elements in a fixed child order, and optional arguments left out leave their element
 * out too. MakeFile writes the declaration and root tag itself, then lets Write recurse through
 * the given elements.
 */
#include "msproject/MsProjectTestFile.h"

#include "serialization/XmlText.h"

namespace mw::importexport::test::reader {


XmlElement& XmlElement::Add(const std::string& name, const std::string& text)
{
    // SetText returns a reference to the temporary, so the child is copied into the by-value
    // overload. The result is this parent, which lets chained calls add siblings.
    return Add(XmlElement(name).SetText(text));
}

XmlElement& XmlElement::Add(XmlElement child)
{
    m_children.push_back(std::move(child));
    return *this;
}

XmlElement& XmlElement::AddRaw(std::string markup)
{
    // The empty name is what Write recognizes as raw markup. With parentheses instead of braces,
    // this line would declare a function.
    XmlElement raw{std::string()};
    raw.m_text = std::move(markup);
    m_children.push_back(std::move(raw));
    return *this;
}

XmlElement& XmlElement::SetText(std::string text)
{
    m_text = std::move(text);
    return *this;
}

std::string XmlElement::Write(int depth) const
{
    const std::string indent(static_cast<std::size_t>(depth), '\t');
    // Raw markup skips escaping, so a test can put malformed XML into a file. Just its first line
    // gets the indent.
    if (m_name.empty()) {
        return indent + m_text.value_or("") + "\n";
    }
    // Children take precedence: a text set on an element that also has children is not written.
    // Without children, an unset text gives <Name/>, an empty one <Name></Name>.
    if (m_children.empty()) {
        if (!m_text) {
            return indent + "<" + m_name + "/>\n";
        }
        return indent + "<" + m_name + ">" + serialization::EscapeXml(*m_text) + "</" + m_name + ">\n";
    }
    std::string text = indent + "<" + m_name + ">\n";
    for (const XmlElement& child : m_children) {
        text += child.Write(depth + 1);
    }
    return text + indent + "</" + m_name + ">\n";
}

XmlElement WorkingTimes(const std::vector<std::pair<std::string, std::string>>& times)
{
    XmlElement element("WorkingTimes");
    for (const auto& [from, to] : times) {
        element.Add(XmlElement("WorkingTime").Add("FromTime", from).Add("ToTime", to));
    }
    return element;
}

XmlElement WeekDay(int dayType, bool working,
                   const std::optional<std::vector<std::pair<std::string, std::string>>>& times)
{
    XmlElement element("WeekDay");
    element.Add("DayType", dayType).Add("DayWorking", working ? 1 : 0);
    if (times) {
        // A given but empty list still adds an empty WorkingTimes element, unlike std::nullopt.
        element.Add(WorkingTimes(*times));
    }
    return element;
}

XmlElement OfficeWeekDays()
{
    XmlElement weekDays("WeekDays");
    // Day types count from Sunday as 1 to Saturday as 7, so the loop from 2 to 6 covers Monday to
    // Friday.
    weekDays.Add(WeekDay(1, false));
    for (int day = 2; day <= 6; ++day) {
        weekDays.Add(WeekDay(day, true, {{{"08:00:00", "12:00:00"}, {"13:00:00", "17:00:00"}}}));
    }
    weekDays.Add(WeekDay(7, false));
    return weekDays;
}

XmlElement TimePeriod(const std::optional<std::string>& from, const std::optional<std::string>& to)
{
    XmlElement period("TimePeriod");
    if (from) {
        period.Add("FromDate", *from);
    }
    if (to) {
        period.Add("ToDate", *to);
    }
    return period;
}

XmlElement Calendar(int uid, const std::string& name)
{
    // Add returns an lvalue reference to the temporary; std::move lets the result be moved out of
    // it instead of copied.
    return std::move(XmlElement("Calendar").Add("UID", uid).Add("Name", name));
}

XmlElement Task(int uid, std::optional<int> level, const std::optional<std::string>& name)
{
    XmlElement task("Task");
    task.Add("UID", uid);
    if (level) {
        task.Add("OutlineLevel", *level);
    }
    if (name) {
        task.Add("Name", *name);
    }
    return task;
}

XmlElement Link(int predecessorUid, int type, std::optional<int> lag)
{
    XmlElement link("PredecessorLink");
    link.Add("PredecessorUID", predecessorUid).Add("Type", type);
    if (lag) {
        link.Add("LinkLag", *lag);
    }
    return link;
}

std::string MakeFile(const std::vector<XmlElement>& children)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Project xmlns=\"http://schemas.microsoft.com/project\">\n";
    for (const XmlElement& child : children) {
        // Depth 1, because the root tag around the children is written by hand.
        text += child.Write(1);
    }
    return text + "</Project>\n";
}

}  // namespace mw::importexport::test::reader
