/*
 * Pins the field layout in which a report is kept in a snapshot, and what reading that layout back
 * accepts, refuses or updates. The tests make a report in a transaction and then read its fields
 * by path from the history's full snapshot, or pass a copy of that snapshot through ReloadWith,
 * which swaps chosen fields and opens the result in a new manager. Checking paths and stored
 * numbers, and not just a round trip, catches a change that writer and reader make together but
 * that older documents would not survive.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresentationTestUtils.h"
#include "ReportTestUtils.h"
#include "domain/tasks/Task.h"
#include "presentation/views/Settings.h"
#include "serialization/Exception.h"
#include "serialization/HistoryManager.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/SnapshotField.h"
#include "serialization/SnapshotObject.h"

namespace mw::presentation::test {
namespace {

using serialization::Memento;
using serialization::SnapshotField;
using domain::Variant;

// Writes just the container's header: no data, with the element count passed as the size. The
// elements have to be stored separately under their subfield ids, so a test can announce more
// elements than it writes.
void Container(Memento& memento, const std::string& id, std::size_t count)
{
    memento.StoreField(id, SnapshotField::FT_CONTAINER, nullptr, count);
}

// Calls can be nested: Sub(Sub("aggregates", 0), 1) names the same field as "aggregates[0][1]".
std::string Sub(const std::string& id, std::size_t index)
{
    return serialization::MakeSubfieldId(id, index);
}

class ReportStoredFormTest : public PresentationTest {
protected:
    // Construction and NotifyCreated share one transaction, so the report is in the committed
    // snapshot before a test looks it up with Stored.
    Report& NewReport()
    {
        return InTransaction([this]() -> Report& {
            auto* report = new Report(GetSettings());
            report->NotifyCreated();
            return *report;
        });
    }

    // Reads the snapshot and not the live object, so changes have to be made in a finished
    // transaction first. An object that is not in the snapshot makes at() throw.
    const serialization::SnapshotObject& Stored(const domain::Object& object)
    {
        return History().GetFullSnapshot().GetObjects().at(object.GetObjectId());
    }

    // Throws for a missing field, which ends the test with the id in the message instead of
    // following a null pointer. Where absence is the expected result, call GetField on Stored
    // directly.
    const SnapshotField& Field(const domain::Object& object, const std::string& id)
    {
        const SnapshotField* field = Stored(object).GetField(id);
        if (field == nullptr) {
            throw std::runtime_error("no field " + id);
        }
        return *field;
    }

    // The length is taken from the field's data size, so the stored text needs no terminating
    // zero.
    std::string Text(const domain::Object& object, const std::string& id)
    {
        const SnapshotField& field = Field(object, id);
        EXPECT_EQ(field.GetType(), SnapshotField::FT_STRING) << id;
        return std::string(field.GetData(), field.GetDataSize());
    }

    /// Opens the committed document after replacing the report's fields that match
    /// `dropped` by what `write` stores; returns the report read back.
    Report& ReloadWith(const Report& report, const std::string& dropped, const std::function<void(Memento&)>& write)
    {
        // Work on a copy, so the history keeps its own snapshot and one report can be reloaded
        // many times from the same starting point.
        serialization::Snapshot copy(History().GetFullSnapshot());
        const serialization::SnapshotObject& original = copy.GetObjects().at(report.GetObjectId());
        // Class, object id, version and times are carried over. The reloaded report is then found
        // under the same id and differs only in its fields.
        serialization::SnapshotObject replacement(original.GetClassId(), original.GetObjectId(), original.GetVersion(),
                                                  original.GetCreationTime(), original.GetModificationTime());
        const std::regex pattern(dropped);
        for (const auto& [id, field] : original.GetFields()) {
            // regex_match has to cover the whole id. "aggregates.*" therefore drops "aggregates"
            // and "aggregates[0][1]" but keeps "aggregateWeightColumns", and a plain "classId"
            // drops that single field.
            if (!std::regex_match(id, pattern)) {
                replacement.AddField(SnapshotField(field));
            }
        }
        {
            // The inner scope ends the memento's life before the replacement is copied into the
            // snapshot.
            Memento memento(copy, replacement, Memento::STORE, nullptr);
            write(memento);
        }
        // Erase first, because emplace leaves an existing entry with the same key as it is. The
        // reference `original` is dead from here on, so everything needed from it must have been
        // read above.
        copy.GetObjects().erase(report.GetObjectId());
        copy.GetObjects().emplace(report.GetObjectId(), replacement);
        m_managers.push_back(MakeManager(&copy));
        // The cast also gives null for an object of another class, so the caller gets either a
        // real report or an exception.
        auto* found = dynamic_cast<Report*>(m_managers.back()->GetObjectManager().GetObject(report.GetObjectId()));
        if (found == nullptr) {
            throw std::runtime_error("report not restored");
        }
        return *found;
    }

    /// Expects the reload to fail with InvalidFieldFormat.
    void ExpectInvalid(const Report& report, const std::string& dropped, const std::function<void(Memento&)>& write)
    {
        // A reload that succeeds is recorded by ADD_FAILURE, which does not throw, so the handler
        // below sees nothing but errors from the reload itself.
        try {
            ReloadWith(report, dropped, write);
            ADD_FAILURE() << "restored";
        } catch (const serialization::Exception& error) {
            EXPECT_EQ(error.GetCode(), serialization::ExceptionCode::InvalidFieldFormat);
        }
    }

    // Keeps the managers opened by ReloadWith alive until the fixture goes, so that reports from
    // several reloads can be used side by side. Growth of the vector moves the pointers, not the
    // managers.
    std::vector<std::unique_ptr<serialization::StateManager>> m_managers;
};

// The keys are set in mixed order to show that the stored order comes from their bytes: "Z" (0x5A)
// precedes "a" (0x61), and "length" precedes "length_u" because it is a prefix of it.
TEST_F(ReportStoredFormTest, MapsAreStoredInByteOrder)
{
    Report& report = NewReport();
    // An empty map is still written, as a container of size 0 without entries, and is not left
    // out.
    EXPECT_EQ(Field(report, "aggregates").GetType(), SnapshotField::FT_CONTAINER);
    EXPECT_EQ(Field(report, "aggregates").GetDataSize(), 0u);
    EXPECT_EQ(Stored(report).GetField("aggregates[0]"), nullptr);

    InTransaction([&] {
        report.SetAggregate("width", Report::SUM);
        report.SetAggregate("length", Report::COUNT);
        report.SetAggregate("length_u", Report::AVERAGE);
        report.SetAggregate("a", Report::MAXIMUM);
        report.SetAggregate("Z", Report::MINIMUM);
        // The key is one character of two UTF-8 bytes. Its first byte, 0xC3, is 195 unsigned and
        // sorts after "z" (122); as a signed char it would be -61 and come first.
        report.SetAggregateWeightColumn("\xc3\xa4", "a");
        report.SetAggregateWeightColumn("z", "Z");
        report.SetSortOrder("b", Report::DESCENDING);
        report.SetGroupInterval("b", {10.0, std::string("...")});
        report.SetGroupInterval("B", {domain::Quantity(5.0, "m3")});
    });
    // Literal numbers instead of enumerators, since these are what documents hold: SUM 1, AVERAGE
    // 2, MINIMUM 3, MAXIMUM 4, COUNT 5. Renumbering the enumeration would change the meaning of
    // stored reports and has to fail here.
    const std::pair<const char*, std::int32_t> aggregates[] = {
        {"Z", 3}, {"a", 4}, {"length", 5}, {"length_u", 2}, {"width", 1}};
    ASSERT_EQ(Field(report, "aggregates").GetDataSize(), std::size(aggregates));
    for (std::size_t i = 0; i < std::size(aggregates); ++i) {
        const std::string entry = Sub("aggregates", i);
        // A map entry is a container of two, with the key at index 0 and the value at index 1.
        EXPECT_EQ(Field(report, entry).GetDataSize(), 2u);
        EXPECT_EQ(Text(report, Sub(entry, 0)), aggregates[i].first);
        const SnapshotField& value = Field(report, Sub(entry, 1));
        ASSERT_EQ(value.GetType(), SnapshotField::FT_INT32);
        EXPECT_EQ(serialization::ReadValue<std::int32_t>(value), aggregates[i].second);
    }
    // Unsigned bytes: a multi-byte character sorts after every ASCII letter.
    EXPECT_EQ(Text(report, "aggregateWeightColumns[0][0]"), "z");
    EXPECT_EQ(Text(report, "aggregateWeightColumns[1][0]"), "\xc3\xa4");
    EXPECT_EQ(Text(report, "aggregateWeightColumns[1][1]"), "a");
    EXPECT_EQ(serialization::ReadValue<std::int32_t>(Field(report, "sortOrders[0][1]")), 1);

    EXPECT_EQ(Text(report, "groupIntervals[0][0]"), "B");
    EXPECT_EQ(Text(report, "groupIntervals[1][0]"), "b");
    EXPECT_EQ(Field(report, "groupIntervals[1][1]").GetDataSize(), 2u);
    // The path reads entry 1 ("b"), its value, list element 0, type number. Index 1 in the last
    // place is the value itself. The type numbers seen here are 2 for a double, 3 for text and 8
    // for a quantity.
    EXPECT_EQ(serialization::ReadValue<std::uint64_t>(Field(report, "groupIntervals[1][1][0][0]")), 2u);
    EXPECT_EQ(serialization::ReadValue<double>(Field(report, "groupIntervals[1][1][0][1]")), 10.0);
    EXPECT_EQ(serialization::ReadValue<std::uint64_t>(Field(report, "groupIntervals[1][1][1][0]")), 3u);
    EXPECT_EQ(serialization::ReadValue<std::uint64_t>(Field(report, "groupIntervals[0][1][0][0]")), 8u);
    EXPECT_EQ(Field(report, "groupIntervals[0][1][0][1]").GetType(), SnapshotField::FT_DOUBLE);

    Settings& settings = RoundTripSettings();
    const auto reports = settings.GetChildrenOfClass(Report::GetStaticClassId());
    ASSERT_EQ(reports.size(), 1u);
    const auto& restored = dynamic_cast<const Report&>(*reports.front());
    // These maps must come back equal to the live ones. The intervals are checked one by one,
    // because the quantity under "B" loses its unit on the way.
    EXPECT_EQ(restored.aggregates(), report.aggregates());
    EXPECT_EQ(restored.sortOrders(), report.sortOrders());
    EXPECT_EQ(restored.aggregateWeightColumns(), report.aggregateWeightColumns());
    EXPECT_EQ(restored.GetGroupInterval("b").size(), 2u);
    // A quantity keeps only its number.
    const auto quantity = std::get<domain::Quantity>(restored.GetGroupInterval("B").at(0));
    EXPECT_TRUE(quantity.IsValid());
    EXPECT_EQ(quantity.GetValue(), 5.0);
    EXPECT_EQ(quantity.GetUnit(), "");
    EXPECT_EQ(quantity.GetMaterial(), nullptr);
    ASSERT_NE(restored.viewSettings(), nullptr);
    EXPECT_EQ(restored.viewSettings()->parent(), &restored);
}

TEST_F(ReportStoredFormTest, RestoreAcceptsAndRefuses)
{
    Report& report = NewReport();
    // The keys stored below, "k", "only" and "x", are not columns of this report, and their
    // entries are expected to be restored all the same.
    InTransaction([&] { report.columns.Set({"a"}); });
    const std::string aggregates = "aggregates.*";

    // Two entries with one key: the first stays; an entry without value has NONE.
    Report& duplicate = ReloadWith(report, aggregates, [](Memento& m) {
        Container(m, "aggregates", 3);
        for (std::size_t i = 0; i < 2; ++i) {
            Container(m, Sub("aggregates", i), 2);
            m.Set(Sub(Sub("aggregates", i), 0), std::string("k"));
            // Entry 0 stores 1 (SUM) and entry 1 stores 4 (MAXIMUM), so the result SUM shows which
            // of the two was kept.
            m.Set(Sub(Sub("aggregates", i), 1), static_cast<std::int32_t>(i == 0 ? 1 : 4));
        }
        Container(m, "aggregates[2]", 1);
        m.Set("aggregates[2][0]", std::string("only"));
    });
    EXPECT_EQ(duplicate.GetAggregate("k"), Report::SUM);
    // Looks in the map itself, which proves that the entry exists and is not just a default answer
    // for an unknown column.
    ASSERT_EQ(duplicate.aggregates().count("only"), 1u);
    EXPECT_EQ(duplicate.aggregates().at("only"), Report::NONE);

    ExpectInvalid(report, aggregates, [](Memento& m) {
        Container(m, "aggregates", 1);
        Container(m, "aggregates[0]", 3);
        m.Set("aggregates[0][0]", std::string("k"));
    });

    // Interval values: the stored variant form, or a plain bool, number, text or colour.
    const std::string intervals = "groupIntervals.*";
    // Wraps one value in the containers around it: a single entry with key "x" whose list has one
    // element. The lambda keeps its own copy of `value`, as it is used after this call has
    // returned.
    const auto writeValue = [](const std::function<void(Memento&, const std::string&)>& value) {
        return [value](Memento& m) {
            Container(m, "groupIntervals", 1);
            Container(m, "groupIntervals[0]", 2);
            m.Set("groupIntervals[0][0]", std::string("x"));
            Container(m, "groupIntervals[0][1]", 1);
            value(m, "groupIntervals[0][1][0]");
        };
    };
    struct Accepted {
        std::function<void(Memento&, const std::string&)> write;
        Variant expected;
    };
    // The text "2" is expected back as text, not as a number. The last case is the stored variant
    // form, type number 3 followed by the text.
    const Accepted accepted[] = {
        {[](Memento& m, const std::string& id) { m.Set(id, 2.5); }, 2.5},
        {[](Memento& m, const std::string& id) { m.Set(id, std::string("2")); }, std::string("2")},
        {[](Memento& m, const std::string& id) {
             Container(m, id, 2);
             m.Set(Sub(id, 0), std::uint64_t{3});
             m.Set(Sub(id, 1), std::string("MONTH"));
         },
         std::string("MONTH")},
    };
    for (const Accepted& a : accepted) {
        Report& restored = ReloadWith(report, intervals, writeValue(a.write));
        const auto list = restored.GetGroupInterval("x");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_TRUE(Report::AreEqual(list.front(), a.expected));
    }
    // Refused are a date in plain form, the type number 9, and a type number stored as the signed
    // value -1. The last two carry an ordinary 1.0, so the type number is what is wrong with them.
    const std::function<void(Memento&, const std::string&)> refused[] = {
        [](Memento& m, const std::string& id) { m.Set(id, date::Date(2024, 1, 1)); },
        [](Memento& m, const std::string& id) {
            Container(m, id, 2);
            m.Set(Sub(id, 0), std::uint64_t{9});
            m.Set(Sub(id, 1), 1.0);
        },
        [](Memento& m, const std::string& id) {
            Container(m, id, 2);
            m.Set(Sub(id, 0), std::int32_t{-1});
            m.Set(Sub(id, 1), 1.0);
        },
    };
    for (const auto& write : refused) {
        ExpectInvalid(report, intervals, writeValue(write));
    }
}

TEST_F(ReportStoredFormTest, ValidationUpdatesLegacyNames)
{
    Report& report = NewReport();
    InTransaction([&] { report.classId.Set(ReportRecord::GetStaticClassId()); });
    Report& renamed = ReloadWith(report, "columns.*|aggregates.*", [](Memento& m) {
        // Only the name itself is replaced: "totalActual_u" keeps its suffix and becomes
        // "actualQuantity_u", and "parent.amount" keeps its prefix and becomes "parent.quantity".
        m.Set("columns", std::vector<std::string>{"totalActual_u", "total", "parent.amount", "LSP1"});
        Container(m, "aggregates", 1);
        Container(m, "aggregates[0]", 2);
        m.Set("aggregates[0][0]", std::string("total"));
        m.Set("aggregates[0][1]", std::int32_t{1});
    });
    EXPECT_EQ(renamed.columns(),
              (Report::ColumnList{"actualQuantity_u", "quantity", "parent.quantity", "localStockPileBefore"}));
    // The map key has to follow the renamed column, or the stored SUM would stay behind under
    // "total".
    EXPECT_EQ(renamed.GetAggregate("quantity"), Report::SUM);

    // A task report of an older version: the row class and unit columns are brought up to date.
    Report& task = ReloadWith(report, "classId|columns.*|sortBy.*|aggregateWeightColumns.*", [](Memento& m) {
        m.Set("classId", boost::uuids::string_generator{}("d586c330-d1da-51b5-a823-06ff295c9eca"));
        m.Set("columns", std::vector<std::string>{"quantity", "startStation_u", "name"});
        m.Set("sortBy", std::vector<std::string>{"quantity", "endStation"});
        Container(m, "aggregateWeightColumns", 1);
        Container(m, "aggregateWeightColumns[0]", 2);
        m.Set("aggregateWeightColumns[0][0]", std::string("name"));
        m.Set("aggregateWeightColumns[0][1]", std::string("quantity"));
    });
    EXPECT_EQ(task.classId(), domain::Task::GetStaticClassId());
    // "quantity" gains the suffix, "startStation_u" already has it and does not get a second one,
    // and "name" is left alone. The sort list and the weight column must change in step, or they
    // would name a column the report no longer has.
    EXPECT_EQ(task.columns(), (Report::ColumnList{"quantity_u", "startStation_u", "name"}));
    // endStation has a unit form too, but is no column: it keeps its name.
    EXPECT_EQ(task.sortBy(), (Report::ColumnList{"quantity_u", "endStation"}));
    EXPECT_EQ(task.GetAggregateWeightColumn("name"), "quantity_u");

    // Without a stored view-settings reference the report makes new view settings.
    Report& bare = ReloadWith(report, "viewSettings", [](Memento&) {});
    ASSERT_NE(bare.viewSettings(), nullptr);
    EXPECT_EQ(bare.viewSettings()->parent(), &bare);
    // Only the reference was dropped; the former view settings object is still in the reloaded
    // snapshot, and the report has to pass its check with that too.
    EXPECT_NO_THROW(bare.CheckObject());
}

}  // namespace
}  // namespace mw::presentation::test
