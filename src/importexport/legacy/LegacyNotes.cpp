/*
 * Turns a legacy note into text boxes, one for each supported view in which the note is placed and
 * shown. Text, font and link become one HTML string used for all the boxes, with the strings from
 * the file escaped on the way. Positions are rescaled to suit the view, and each box is then
 * linked to a new task, when the note is a task note, or else to the object the note is attached
 * to, if there is one.
 */
#include <cstdio>
#include <map>
#include <string>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/tasks/Task.h"
#include "importexport/legacy/LegacyValues.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/Memento.h"
#include "serialization/SnapshotObject.h"
#include "utils/Exception.h"

namespace mw::importexport {

namespace {

using UuidType = MarlowenInputArchive::UuidType;

/// Text for an attribute value: no line breaks, and everything that could end the value escaped.
std::string EscapeAttribute(const std::string& text, bool dropSemicolons)
{
    // Line breaks have to go before EscapeHtml runs, which would turn them into break tags inside
    // the attribute. Semicolons are dropped only on request: in a style one would end the
    // declaration, while a link may need them.
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        if (c != '\n' && c != '\r' && !(dropSemicolons && c == ';')) {
            kept += c;
        }
    }
    return EscapeHtml(kept);
}

std::string MakeHexColor(serialization::Color color)
{
    // Seven characters and the terminating zero fill the buffer, as long as each component is at
    // most 255: 255, 128, 0 gives #ff8000.
    char text[8];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", color.GetRed(), color.GetGreen(), color.GetBlue());
    return text;
}

}  // namespace

std::string EscapeHtml(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the source characters, so that the ampersands of the entities added here are
    // not escaped again.
    for (const char c : text) {
        switch (c) {
        case '\n':
            escaped += "<br/>";
            break;
        case '\r':
            // Dropped, so that a carriage return with a line feed gives one break and not two.
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

void MarlowenInputArchive::RestoreNote(const Memento& note)
{
    const auto text = note.Get<std::string>("200");
    const auto link = note.Get<std::string>("204");
    const bool taskNote = note.Get<bool>("205");
    const date::Date start = GetLegacyDate(note, "206");
    const date::Date finish = GetLegacyDate(note, "207");

    const domain::Object* host = nullptr;
    const auto hostId = note.Get<UuidType>("203");
    // A stored reference of 0 is read as the nil id: the note has no host.
    if (!hostId.is_nil()) {
        const std::unique_ptr<Memento> hostRecord = MakeMemento(hostId);
        const serialization::ClassIdType& classId = hostRecord->GetObject().GetClassId();
        const auto isClass = [&](std::uint32_t a, std::uint32_t b) {
            // Class ids are derived from the codes in a namespace that is new for each import, so
            // a class has to be matched through MakeClassId.
            return classId == MakeClassId(a) || classId == MakeClassId(b);
        };
        if (isClass(30, 83)) {
            // The task is named by a field of the host record; the other two kinds of host use the
            // host id itself.
            host = GetOrCreateObject<domain::Task>(hostRecord->Get<UuidType>("201"));
        } else if (isClass(23, 148)) {
            host = GetOrCreateObject<domain::Location>(hostId);
        } else if (isClass(26, 89)) {
            host = GetOrCreateObject<domain::Intersection>(hostId);
        } else {
            ASSERT(false);
        }
    }
    const auto placements = note.Get<std::map<int, UuidType>>("201");
    const std::unique_ptr<Memento> format = MakeMemento(note, "202");
    const serialization::Color fill = MakeLegacyColor(format->Get<std::uint32_t>("200"));
    const std::unique_ptr<Memento> font = MakeMemento(*format, "217");
    const auto family = font->Get<std::string>("205");
    const int size = font->Get<int>("200");
    const bool bold = font->Get<bool>("201");
    const bool italic = font->Get<bool>("202");
    const bool underline = font->Get<bool>("203");
    const bool strikeout = font->Get<bool>("204");
    const serialization::Color textColor = MakeLegacyColor(font->Get<std::uint32_t>("206"));

    // The family and the link come from the file: escaped as attribute text, and the family
    // kept to one declaration, so that neither can add markup or styles of its own.
    std::string style = "font-family: " + EscapeAttribute(family, true) + ";";
    style += "font-size: " + std::to_string(size) + "pt;";
    style += "color: " + MakeHexColor(textColor) + ";";
    if (bold) {
        style += "font-weight: bold;";
    }
    if (italic) {
        style += "font-style: italic;";
    }
    if (underline) {
        style += "text-decoration: underline;";
    }
    if (strikeout) {
        style += "text-decoration: line-through;";
    }
    std::string html = "<span style=\"" + style + "\">" + EscapeHtml(text);
    if (!link.empty()) {
        const std::string escapedLink = EscapeAttribute(link, false);
        html += "<br/><br/><a href=\"" + escapedLink + "\">" + escapedLink + "</a>";
    }
    html += "</span>";

    for (const auto& [view, placementId] : placements) {
        const std::unique_ptr<Memento> placement = MakeMemento(placementId);
        if (!placement->Get<bool>("204")) {
            continue;
        }
        const auto x = placement->Get<double>("200");
        const auto y = placement->Get<double>("201");
        presentation::ViewSettings* settings = nullptr;
        double boxX = x;
        double boxY = y;
        // Each view has its own coordinates. In view 0 the vertical range 0 to 1000 becomes -1 to
        // 1, so 750 gives 0.5; view 1 scales only x, view 2 scales both, and view 4 takes the
        // stored values. Any other code gets no box.
        switch (view) {
        case 0:
            settings = m_settings->massHaulViewSettings.Get();
            boxX = x / 1000;
            boxY = 2 * (y / 1000) - 1;
            break;
        case 1:
            settings = m_settings->ganttViewSettings.Get();
            boxX = x / 1000;
            break;
        case 2:
            settings = m_settings->timeLocationViewSettings.Get();
            boxX = x / 1000;
            boxY = y / 1000;
            break;
        case 4:
            settings = m_settings->mapViewSettings.Get();
            break;
        default:
            continue;
        }
        auto* textBox = new presentation::TextBox(html, boxX, boxY, -1, -1, *settings);
        textBox->NotifyCreated();
        if (view == 4) {
            // An id belongs to one object, and view 4 occurs at most once among the placements,
            // being a map key. Boxes in other views do not take the note's id.
            textBox->SetObjectId(note.GetObject().GetObjectId());
            RestoreNameAndDescription(note);
        }
        // Set after RestoreNameAndDescription, so that the note's text is the name that stays.
        textBox->name.Set(EscapeHtml(text));
        textBox->color.Set(fill);
        if (taskNote) {
            auto* task = new domain::Task(*m_notes);
            task->NotifyCreated();
            task->name.Set(textBox->GetName());
            DeferTaskTimes(*task, start, finish);
            textBox->link.Set(task);
            // Made for the first shown task note and reused for the later ones; an import without
            // task notes gets no filter here.
            if (m_notesFilter == nullptr) {
                m_notesFilter = new presentation::Filter(*m_settings);
                m_notesFilter->NotifyCreated();
                m_notesFilter->name.Set("Notes");
                if (view == 4) {
                    settings->activeFilter.Set(m_notesFilter);
                }
            }
        } else if (host != nullptr) {
            textBox->link.Set(host);
        }
    }
}

}  // namespace mw::importexport
