/*
 * Checks how task properties are exported as extended attributes of a Microsoft Project file. A
 * test changes tasks in the project, calls Export and looks at the resulting node tree. A value is
 * tied to its property in two steps: the document's definitions map an alias such as
 * "TAVRIK/offset" to a field ID, and the task's own attributes carry that ID with the value. The
 * fixture's helpers follow the first step and sort field IDs into pools by value kind, so that
 * tests can check which kind of field was handed out.
 */
#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "MsProjectWriterTest.h"

namespace mw::importexport::test {
namespace {

class MsProjectWriterAttributesTest : public MsProjectWriterTest {
protected:
    // Makes a task with one dynamic property. The exported alias is the property key with
    // "TAVRIK/" in front, so "custom/Value" is looked up as "TAVRIK/custom/Value".
    domain::Task& MakeCustomTask(const std::string& property, const std::any& value)
    {
        domain::Task& task = MakeTask();
        Change([&] {
            task.startTime.Set(date::Date(2024, 4, 2, 8, 0, 0));
            task.SetDynamicProperty(property, value);
        });
        return task;
    }

    /// Field ID by alias, in the order of the definitions.
    static std::vector<std::pair<std::string, std::string>> Definitions(const XmlNode& document)
    {
        // A list of (alias, field ID) pairs rather than a map: it keeps the document's order and
        // lets one alias appear twice, and tests rely on both.
        std::vector<std::pair<std::string, std::string>> definitions;
        for (const XmlNode* definition : document.Child("ExtendedAttributes").All("ExtendedAttribute")) {
            // Checked here so that each test that looks up a field also checks the shape of the
            // definitions.
            EXPECT_EQ(definition->ChildNames(), (std::vector<std::string>{"FieldID", "Alias"}));
            definitions.emplace_back(definition->Text("Alias"), definition->Text("FieldID"));
        }
        return definitions;
    }

    /// The value kind whose pool holds the field ID, "" for none.
    static std::string PoolOf(const std::string& field)
    {
        // FieldOf gives "(none)" for an unknown alias; std::stoi would throw on it.
        if (field == "(none)") {
            return "";
        }
        const int id = std::stoi(field);
        const auto in = [id](int first, int last) { return id >= first && id <= last; };
        // The text pool has 30 fields: five single IDs three apart, then ranges of 5 and 20. The
        // other pools hold 20 numbers (5 + 15), 20 flags (10 + 10), 10 dates and 10 durations (3 +
        // 7).
        if (id == 188743731 || id == 188743734 || id == 188743737 || id == 188743740 || id == 188743743 ||
            in(188743746, 188743750) || in(188743997, 188744016)) {
            return "text";
        }
        if (in(188743767, 188743771) || in(188743982, 188743996)) {
            return "number";
        }
        if (in(188743752, 188743761) || in(188743972, 188743981)) {
            return "flag";
        }
        if (in(188743945, 188743954)) {
            return "date";
        }
        if (in(188743783, 188743785) || in(188743955, 188743961)) {
            return "duration";
        }
        // Differs from "" so that an ID outside the pools fails a test that expects no field as
        // well as one that expects a certain kind.
        return "?";
    }

    static std::string FieldOf(const XmlNode& document, const std::string& alias)
    {
        // Returns the first match. For an alias with two fields, walk Definitions instead, as
        // OneAliasWithTwoKindsTakesTwoFields does.
        for (const auto& [name, id] : Definitions(document)) {
            if (name == alias) {
                return id;
            }
        }
        return "(none)";
    }
};

TEST_F(MsProjectWriterAttributesTest, ValueKindsOfCustomProperties)
{
    struct Case {
        std::any value;
        std::string written;  ///< "(none)" when nothing is written
        std::string pool;     ///< the kind of field, "" for none
    };
    using boost::posix_time::ptime;
    // Edge cases to keep: an empty string is written as an empty text, which is not the same as
    // "(none)"; int and double share the number pool; NaN, infinity, the smallest denormal and an
    // unsupported type give neither a value nor a definition. A duration of 37.5 hours stays in
    // hours, without a day part.
    const Case cases[] = {
        {true, "1", "flag"},
        {7, "7", "number"},
        {12.5, "12.5", "number"},
        {0.0, "0", "number"},
        {-2.25e-300, "-2.25e-300", "number"},
        {std::numeric_limits<double>::quiet_NaN(), "(none)", ""},
        {std::numeric_limits<double>::infinity(), "(none)", ""},
        {std::numeric_limits<double>::denorm_min(), "(none)", ""},
        {std::string("Client & Co"), "Client & Co", "text"},
        {std::string(), "", "text"},
        {ptime(boost::gregorian::date(2024, 5, 6), boost::posix_time::hours(9)), "2024-05-06T09:00:00", "date"},
        {boost::posix_time::time_duration(37, 30, 0), "PT37H30M0S", "duration"},
        {std::vector<int>{1, 2}, "(none)", ""},
    };
    for (const Case& test : cases) {
        // The type name helps to tell apart the cases that share the text "(none)".
        SCOPED_TRACE(test.written + " " + test.value.type().name());
        domain::Task& task = MakeCustomTask("custom/Value", test.value);
        const XmlNode document = Export();
        const XmlNode& written = *Tasks(document).at(0);
        EXPECT_EQ(Attribute(document, written, "TAVRIK/custom/Value"), test.written);
        EXPECT_EQ(PoolOf(FieldOf(document, "TAVRIK/custom/Value")), test.pool);
        // Without this the task would still be there in the next round, and at(0) could find the
        // old task instead of the new one.
        Change([&] { task.Destroy(); });
    }
}

TEST_F(MsProjectWriterAttributesTest, FixedPropertiesOfTasks)
{
    // Made while there is no location: it stays on the root location.
    domain::Task& loose = MakeTask();
    auto& earth = *Change([&] {
        auto* material = new domain::Material(static_cast<domain::Object&>(GetProject()));
        material->NotifyCreated();
        material->name.Set("Earth");
        return material;
    });
    auto& location = *Change([&] {
        auto* created = new domain::Location(GetProject());
        created->NotifyCreated();
        created->name.Set("Km 1");
        return created;
    });
    // Made after the location, so it is expected to carry "Km 1", unlike the loose task.
    domain::Task& summary = MakeTask();
    domain::Task& cut = *Change([&] {
        // Being the parent of this task makes the summary a sum task. The numbers are start
        // station 10, end station 35 and quantity 250, as the expectations below read them back.
        auto* task = new domain::Task(summary, &earth, &location, 10.0, 35.0, 250.0);
        task->NotifyCreated();
        task->order.Set(domain::Task::Order::NON_LINEAR);
        return task;
    });
    const XmlNode document = Export();
    std::vector<const XmlNode*> tasks = Tasks(document);
    ASSERT_EQ(tasks.size(), 3u);
    // Confirms that the loose task comes first before indexes are used.
    ASSERT_EQ(tasks[0]->Text("UID"), std::to_string(loose.id.Get()));
    // Refers to the node in the document, not to the slot in the vector, so it stays valid after
    // the erase. From then on tasks[0] is the summary and tasks[1] the cut.
    const XmlNode& rootLocated = *tasks[0];
    tasks.erase(tasks.begin());
    const XmlNode& written = *tasks[1];
    EXPECT_EQ(Attribute(document, written, "TAVRIK/location"), "Km 1");
    EXPECT_EQ(Attribute(document, written, "TAVRIK/material"), "Earth");
    EXPECT_EQ(Attribute(document, written, "TAVRIK/startStation"), "10");
    EXPECT_EQ(Attribute(document, written, "TAVRIK/endStation"), "35");
    EXPECT_EQ(Attribute(document, written, "TAVRIK/quantity"), "250");
    EXPECT_EQ(Attribute(document, written, "TAVRIK/offset"), "0");
    // An enumeration goes as its number.
    EXPECT_EQ(Attribute(document, written, "TAVRIK/order"), "2");
    // The expected text is computed from the task itself, since the centre of mass is not set by
    // this test.
    EXPECT_EQ(Attribute(document, written, "TAVRIK/centerOfMass"), MakeValueText(*cut.GetCenterOfMass()));
    // A sum task has no stations, and its null material is none; so is the root location.
    EXPECT_EQ(Attribute(document, *tasks[0], "TAVRIK/material"), "(none)");
    EXPECT_EQ(Attribute(document, rootLocated, "TAVRIK/location"), "(none)");
    EXPECT_EQ(Attribute(document, *tasks[0], "TAVRIK/location"), "Km 1");
    EXPECT_EQ(Attribute(document, *tasks[0], "TAVRIK/startStation"), "(none)");
    EXPECT_EQ(Attribute(document, *tasks[0], "TAVRIK/quantity"), "(none)");

    // The first number written (the first task's offset) takes the first field of the pool;
    // definitions go by alias.
    EXPECT_EQ(FieldOf(document, "TAVRIK/offset"), "188743767");
    EXPECT_EQ(PoolOf(FieldOf(document, "TAVRIK/startStation")), "number");
    std::vector<std::string> aliases;
    for (const auto& definition : Definitions(document)) {
        aliases.push_back(definition.first);
    }
    EXPECT_TRUE(std::is_sorted(aliases.begin(), aliases.end()));
    const auto centre = std::find(aliases.begin(), aliases.end(), "TAVRIK/centerOfMass");
    const auto end = std::find(aliases.begin(), aliases.end(), "TAVRIK/endStation");
    // If the centre of mass were missing, std::find would return end() and this would fail. A
    // missing end station would pass here, which is why the next check is needed.
    EXPECT_LT(centre, end);
    EXPECT_NE(end, aliases.end());
}

TEST_F(MsProjectWriterAttributesTest, FieldsGoFirstComeFirstServedUntilThePoolIsEmpty)
{
    // Besides offset and order, custom/N01 .. custom/N21 on one task: more numbers than fields.
    domain::Task& task = MakeTask();
    Change([&] {
        // Two-digit numbers make the order of setting and the alphabetical order the same, so the
        // expected order of fields holds for either. With offset and order there are 23 numbers
        // for 20 fields, so the last three, N19 to N21, get none.
        for (int i = 1; i <= 21; ++i) {
            const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
            task.SetDynamicProperty("custom/N" + number, std::any(double(i)));
        }
        task.SetDynamicProperty("custom/Text", std::any(std::string("still")));
    });
    domain::Task& other = MakeTask();
    Change([&] { other.SetDynamicProperty("custom/N03", std::any(3.5)); });

    const XmlNode document = Export();
    const std::vector<const XmlNode*> tasks = Tasks(document);
    ASSERT_EQ(tasks.size(), 2u);
    // In the order of writing the number fields are the whole pool, lowest first.
    std::vector<int> numberFields;
    // Attributes are collected in the order in which the task lists them, so the comparison below
    // covers order and completeness together.
    for (const XmlNode* attribute : tasks[0]->All("ExtendedAttribute")) {
        if (PoolOf(attribute->Text("FieldID")) == "number") {
            numberFields.push_back(std::stoi(attribute->Text("FieldID")));
        }
    }
    std::vector<int> pool;
    // First range: five fields, taken by offset, order, N01, N02 and N03.
    for (int id = 188743767; id <= 188743771; ++id) {
        pool.push_back(id);
    }
    // Second range: fifteen fields, taken by N04 (188743982) to N18 (188743982 + 14 = 188743996).
    for (int id = 188743982; id <= 188743996; ++id) {
        pool.push_back(id);
    }
    EXPECT_EQ(numberFields, pool);
    EXPECT_EQ(FieldOf(document, "TAVRIK/offset"), "188743767");
    EXPECT_EQ(FieldOf(document, "TAVRIK/order"), "188743768");
    EXPECT_EQ(FieldOf(document, "TAVRIK/custom/N01"), "188743769");
    // The sixth number-valued alias gets the first field of the second range.
    EXPECT_EQ(FieldOf(document, "TAVRIK/custom/N04"), "188743982");
    EXPECT_EQ(FieldOf(document, "TAVRIK/custom/N18"), "188743996");
    for (const char* alias : {"TAVRIK/custom/N19", "TAVRIK/custom/N20", "TAVRIK/custom/N21"}) {
        EXPECT_EQ(FieldOf(document, alias), "(none)") << alias;
    }
    // Texts still find fields.
    EXPECT_EQ(Attribute(document, *tasks[0], "TAVRIK/custom/Text"), "still");
    // A later task writes the same property under the same field.
    EXPECT_EQ(Attribute(document, *tasks[1], "TAVRIK/custom/N03"), "3.5");
    // The first task keeps its own value: the field is shared between tasks, the value is not.
    EXPECT_EQ(Attribute(document, *tasks[0], "TAVRIK/custom/N03"), "3");
}

TEST_F(MsProjectWriterAttributesTest, OneAliasWithTwoKindsTakesTwoFields)
{
    // The same property holds a text on the first task and a number on the second. A field belongs
    // to one kind, so the alias needs a field from each pool.
    MakeCustomTask("custom/Code", std::any(std::string("A7")));
    MakeCustomTask("custom/Code", std::any(7.0));
    const XmlNode document = Export();
    int listed = 0;
    std::vector<std::string> ids;
    for (const auto& [alias, id] : Definitions(document)) {
        if (alias == "TAVRIK/custom/Code") {
            ++listed;
            ids.push_back(id);
        }
    }
    EXPECT_EQ(listed, 2);
    EXPECT_NE(ids.at(0), ids.at(1));
    const std::vector<const XmlNode*> tasks = Tasks(document);
    ASSERT_EQ(tasks.size(), 2u);
    // Looks up by field ID because the alias is ambiguous here.
    const auto valueOf = [](const XmlNode& task, const std::string& field) {
        for (const XmlNode* attribute : task.All("ExtendedAttribute")) {
            if (attribute->Text("FieldID") == field) {
                return attribute->Text("Value");
            }
        }
        return std::string("(none)");
    };
    // Does not assume which of the two definitions comes first. If neither were a text field, the
    // pool checks below would fail.
    const std::string text = PoolOf(ids.at(0)) == "text" ? ids.at(0) : ids.at(1);
    const std::string number = text == ids.at(0) ? ids.at(1) : ids.at(0);
    EXPECT_EQ(PoolOf(text), "text");
    EXPECT_EQ(PoolOf(number), "number");
    EXPECT_EQ(valueOf(*tasks[0], text), "A7");
    // A task carries the field that fits its own value and leaves the other one out.
    EXPECT_EQ(valueOf(*tasks[0], number), "(none)");
    EXPECT_EQ(valueOf(*tasks[1], number), "7");
    EXPECT_EQ(valueOf(*tasks[1], text), "(none)");
}

TEST_F(MsProjectWriterAttributesTest, DisplayTextsNameListedProperties)
{
    domain::Task& task = MakeTask();
    Change([&] {
        task.startTime.Set(date::Date(2024, 4, 2, 8, 0, 0));
        task.priority.Set(700);
        task.SetDynamicProperty("custom/Client", std::any(std::string("City")));
        // Neither in the list given to Export nor under "custom/", so it is expected to be left
        // out.
        task.SetDynamicProperty("note", std::any(std::string("not listed")));
    });
    // Pairs of property key and display text. For listed properties the display text replaces the
    // key in the alias: "priority" becomes "TAVRIK/Priority", and "custom/Client" loses its
    // prefix.
    const XmlNode document = Export({{"priority", "Priority"}, {"name", "Name"}, {"custom/Client", "Client"}});
    const XmlNode& written = *Tasks(document).at(0);
    EXPECT_EQ(Attribute(document, written, "TAVRIK/Priority"), "700");
    // A listed user property goes under its display text.
    EXPECT_EQ(Attribute(document, written, "TAVRIK/Client"), "City");
    EXPECT_EQ(FieldOf(document, "TAVRIK/custom/Client"), "(none)");
    // What has an element of its own is not written again.
    EXPECT_EQ(FieldOf(document, "TAVRIK/Name"), "(none)");
    EXPECT_EQ(FieldOf(document, "TAVRIK/note"), "(none)");
    EXPECT_EQ(FieldOf(document, "TAVRIK/priority"), "(none)");
}

}  // namespace
}  // namespace mw::importexport::test
