/*
 * Checks what happens around a property when its value is set, stored, restored, reset or printed:
 * the pending change, the log line, the signal and the stored value. The fixture offers one
 * committed item with a fixed id, and its Observe helper commits, connects, captures the log, runs
 * a setter and returns the three effects together. Many tests are tables of cases that run in
 * order on the same item, so a case can depend on the value an earlier one left. The later tests
 * cover printed forms and the lifetime of signals, which end with their property or its owner.
 */
#include <any>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SnapshotTestAccess.h"
#include "TestObjects.h"
#include "geometry/Point.h"
#include "serialization/Snapshot.h"
#include "serialization/ValuePrinter.h"
#include "utils/Log.h"

using namespace mw::test;
using mw::utils::LogCapture;

namespace {

// Has no stream operator, so printing it must fall back to the form that shows just the type name.
struct NoStream {
    int value = 0;
};

/// A committed item in a document with the change log on, and what one Set produced.
class PropertyTest : public ::testing::Test {
protected:
    // The id is fixed because it appears in each log line the tests compare with.
    PropertyTest() : doc(1), item(doc.CreateCommitted<Item>(Id("0d000000-0000-4000-8000-000000000004"))) {}

    struct Effects {
        bool pending;
        std::vector<std::string> lines;
        int signals;
    };

    /// Runs `set` on a clean history and reports the change, log lines and signals of
    /// `property`.
    template <class Set>
    Effects Observe(Property& property, Set&& set)
    {
        // Commits first, so that a pending change seen afterwards can come only from the setter.
        doc.History().Commit("clean");
        mw::signals::Observer observer;
        int signals = 0;
        property.GetChangedSignal().Connect(observer, [&] { ++signals; });
        // Starts after the commit and the connection, so the captured lines are those logged while
        // the setter runs.
        LogCapture capture;
        set();
        Effects effects{doc.History().IsChangesPending(), {}, signals};
        for (const auto& record : capture.GetRecords()) {
            effects.lines.push_back(record.message);
        }
        // The observer and the counter are locals, and the same property may be observed again by
        // the next case, so the connection is ended before returning.
        property.GetChangedSignal().Disconnect(observer);
        return effects;
    }

    std::string Line(const std::string& text) const
    {
        // Each change line starts with the printed form of the owning object and ends with a line
        // break, so "count = 5" is expected with both around it.
        return "<mw::test::Item 0d000000-0000-4000-8000-000000000004>: " + text + "\n";
    }

    // Must stay declared before item: members are initialised in this order, and item refers to an
    // object that this document creates.
    Document doc;
    Item& item;
};

// The text includes the line break that PrintValue writes at the end, which is why the expected
// forms end with one.
template <class T>
std::string Printed(const T& value)
{
    std::ostringstream stream;
    mw::serialization::PrintValue(value, stream);
    return stream.str();
}

TEST_F(PropertyTest, SettingTheCurrentValueChangesNothing)
{
    // Negative zero compares equal to positive zero, so setting 0.0 over it later counts as no
    // change. The commit keeps this preparation out of the cases.
    item.ratio.Set(-0.0);
    doc.History().Commit("start");
    struct Case {
        const char* what;
        Property& property;
        std::function<bool()> set;
    };
    const std::vector<Case> cases = {
        {"int", item.count, [&] { return item.count.Set(0); }},
        {"string", item.name, [&] { return item.name.Set("item"); }},
        {"+0.0 over -0.0", item.ratio, [&] { return item.ratio.Set(0.0); }},
        {"enum", item.shade, [&] { return item.shade.Set(Shade::Light); }},
        {"null pointer", item.link, [&] { return item.link.Set(nullptr); }},
        {"custom setter", item.clamped, [&] { return item.clamped.Set(0); }},
        {"proxy", item.doubled, [&] { return item.doubled.Set(0); }},
    };
    for (const Case& c : cases) {
        bool result = false;
        const Effects effects = Observe(c.property, [&] { result = c.set(); });
        // True means that the value was accepted, not that something changed; the lack of a change
        // shows in the three effects below.
        EXPECT_TRUE(result) << c.what;
        EXPECT_FALSE(effects.pending) << c.what;
        EXPECT_TRUE(effects.lines.empty()) << c.what;
        EXPECT_EQ(effects.signals, 0) << c.what;
    }
}

TEST_F(PropertyTest, NotANumberIsAChangeEveryTime)
{
    // Not a number is unequal to itself, so the second round, which sets it over itself, must
    // report a change just like the first.
    for (int i = 0; i < 2; ++i) {
        const Effects effects = Observe(item.ratio, [&] { item.ratio.Set(std::numeric_limits<double>::quiet_NaN()); });
        EXPECT_TRUE(effects.pending);
        EXPECT_EQ(effects.lines, std::vector<std::string>{Line("ratio = nan")});
        EXPECT_EQ(effects.signals, 1);
    }
}

TEST_F(PropertyTest, ChangeLogShowsTheRequestedValue)
{
    Item& other = doc.Create<Item>(Id("0e000000-0000-4000-8000-000000000005"));
    const std::string otherText = "<mw::test::Item 0e000000-0000-4000-8000-000000000005>";
    struct Case {
        Property& property;
        std::function<void()> set;
        std::vector<std::string> lines;
    };
    // The rows run in order on one item. count is 5 when doubled is set to 8, so the proxy really
    // changes it to 4 and a count line appears first; had count been 4 already, that line would be
    // missing. The ratio rows show the six significant digits of a stream, so 1234567 is logged as
    // 1.23457e+06, and a Shade of 3 has no enumerator and is logged as a number.
    const std::vector<Case> cases = {
        {item.count, [&] { item.count.Set(5); }, {Line("count = 5")}},
        {item.ratio, [&] { item.ratio.Set(0.1); }, {Line("ratio = 0.1")}},
        {item.ratio, [&] { item.ratio.Set(1234567.0); }, {Line("ratio = 1.23457e+06")}},
        {item.name, [&] { item.name.Set("a \"b\""); }, {Line("name = \"a \"b\"\"")}},
        {item.shade, [&] { item.shade.Set(Shade::Dark); }, {Line("shade = Dark")}},
        {item.shade, [&] { item.shade.Set(static_cast<Shade>(3)); }, {Line("shade = 3")}},
        {item.due, [&] { item.due.Set(mw::date::Date(2024, 3, 5, 7, 30)); }, {Line("due = 2024-Mar-05 07:30:00")}},
        {item.link, [&] { item.link.Set(&other); }, {Line("link = " + otherText)}},
        {item.links, [&] { item.links.Set({&other, nullptr}); }, {Line("links = [" + otherText + ", nullptr]")}},
        {item.password, [&] { item.password.Set("secret"); }, {Line("password = ***")}},
        // The setter stores 0; the log shows what was asked for.
        {item.clamped, [&] { item.clamped.Set(-5); }, {Line("clamped = -5")}},
        // The proxy's setter changes count first, which logs its own line.
        {item.doubled, [&] { item.doubled.Set(8); }, {Line("count = 4"), Line("doubled = 8")}},
    };
    for (const Case& c : cases) {
        const Effects effects = Observe(c.property, c.set);
        EXPECT_EQ(effects.lines, c.lines);
        // Counts the signal of the case's own property, so doubled gives 1 although count changed
        // too. clamped also gives 1: the request of -5 differs from the current 0, even though 0
        // is stored again.
        EXPECT_EQ(effects.signals, 1) << c.property.GetName();
        EXPECT_TRUE(effects.pending) << c.property.GetName();
    }
    EXPECT_EQ(item.clamped.Get(), 0);
    EXPECT_EQ(item.count.Get(), 4);
    std::ostringstream hidden;
    // Printing hides the value as well, not just the change log.
    item.password.PrintValue(hidden);
    EXPECT_EQ(hidden.str(), "***\n");
}

TEST_F(PropertyTest, NoChangeLogInLogMode0)
{
    // A second document beside the fixture's, which does log: the mode belongs to the document, so
    // this one must stay silent.
    Document quiet(0);
    Item& silent = quiet.Create<Item>();
    LogCapture capture;
    silent.count.Set(3);
    silent.name.Set("quiet");
    EXPECT_TRUE(capture.GetRecords().empty());
}

TEST_F(PropertyTest, AFailedNoticeLeavesTheValueAndSaysNothing)
{
    doc.manager.SetTransactionRequired(true);
    // The exception is caught inside the setter, so Observe runs to its end and can report the
    // effects. No transaction is open, so the change is refused before the value is stored.
    const Effects effects = Observe(item.count, [&] { EXPECT_THROW(item.count.Set(3), std::runtime_error); });
    EXPECT_EQ(item.count.Get(), 0);
    EXPECT_FALSE(effects.pending);
    EXPECT_TRUE(effects.lines.empty());
    EXPECT_EQ(effects.signals, 0);
    // Lifted again before the fixture takes down the item and the document.
    doc.manager.SetTransactionRequired(false);
}

TEST_F(PropertyTest, SetValueAcceptsItsOwnKindsOnly)
{
    Item& target = doc.Create<Item>();
    Other& other = doc.Create<Other>();
    // Typed as the base class, so the setter has to judge by the real class of the object: target
    // is an Item and is accepted, while other is refused through the same pointer type.
    StateObject* asBase = &target;
    struct Case {
        const char* what;
        std::function<bool()> set;
        bool result;
        std::function<bool()> holds;
    };
    // Order matters, since each refused row checks that the value of the row before is still
    // there: Dark survives the int 3, target survives the Other object, and 4 survives the empty
    // optional, the empty any and the long 5. Types are not converted, so a long is refused by an
    // int property even where its number would fit.
    const std::vector<Case> cases = {
        {"enum from an enumerator's int", [&] { return item.shade.SetValue(2); }, true,
         [&] { return item.shade.Get() == Shade::Dark; }},
        {"enum from an int without enumerator", [&] { return item.shade.SetValue(3); }, false,
         [&] { return item.shade.Get() == Shade::Dark; }},
        {"reference of the class", [&] { return item.link.SetValue(asBase); }, true,
         [&] { return item.link.Get() == &target; }},
        {"reference of another class", [&] { return item.link.SetValue(static_cast<StateObject*>(&other)); }, false,
         [&] { return item.link.Get() == &target; }},
        {"null reference", [&] { return item.link.SetValue(static_cast<StateObject*>(nullptr)); }, true,
         [&] { return item.link.Get() == nullptr; }},
        {"optional with a value", [&] { return item.count.SetValue(std::optional<int>(4)); }, true,
         [&] { return item.count.Get() == 4; }},
        {"empty optional", [&] { return item.count.SetValue(std::optional<int>()); }, false,
         [&] { return item.count.Get() == 4; }},
        {"empty any", [&] { return item.count.SetValue(std::any()); }, false, [&] { return item.count.Get() == 4; }},
        {"other number type", [&] { return item.count.SetValue(4L + 1); }, false,
         [&] { return item.count.Get() == 4; }},
        {"read-only", [&] { return item.serial.SetValue(9); }, false, [&] { return item.serial.Get() == 7; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.set(), c.result) << c.what;
        EXPECT_TRUE(c.holds()) << c.what;
    }

    // The generic form of a reference goes back in unchanged.
    Item& copy = doc.Create<Item>();
    const std::any value = item.shade.GetValue();
    EXPECT_EQ(value.type(), typeid(Shade));
    item.link.Set(&target);
    const std::any reference = item.link.GetValue();
    // An enum is handed out as its own type, but a reference as a pointer to the base class. That
    // is the form SetValue takes, so the value can be passed on to another object.
    ASSERT_EQ(reference.type(), typeid(StateObject*));
    EXPECT_TRUE(copy.link.SetValue(reference));
    EXPECT_EQ(copy.link.Get(), &target);
}

TEST_F(PropertyTest, DescriptionSlots)
{
    EXPECT_EQ(item.link.GetClassId(), Item::kClassId);
    // A list of references has no class id of its own; only the single reference names a class.
    EXPECT_TRUE(item.links.GetClassId().is_nil());
    EXPECT_TRUE(item.count.GetClassId().is_nil());
    EXPECT_TRUE(item.shade.IsEnum());
    EXPECT_FALSE(item.count.IsEnum());
    // The number of an enumerator is the inverse of SetValue with an int.
    item.shade.Set(Shade::Black);
    // Enumerator numbers need not be consecutive: Black is 4, while 3 names no enumerator.
    EXPECT_EQ(item.shade.GetEnumNumber(), 4);
    EXPECT_TRUE(item.shade.SetValue(static_cast<int>(*item.shade.GetEnumNumber())));
    EXPECT_EQ(item.shade.Get(), Shade::Black);
    EXPECT_FALSE(item.count.GetEnumNumber());
    EXPECT_TRUE(item.serial.IsReadOnly());
    EXPECT_FALSE(item.serial.IsEditable());
    EXPECT_FALSE(item.serial.Set(9));
    EXPECT_FALSE(item.count.IsReadOnly());
    // The custom edit policy asks the owner.
    EXPECT_FALSE(item.ratio.IsEditable());
    item.count.Set(1);
    EXPECT_TRUE(item.ratio.IsEditable());
    EXPECT_EQ(item.doubled.GetType(), typeid(int));
    EXPECT_EQ(item.doubled.GetOwner(), &item);
}

TEST_F(PropertyTest, StoreRestoreAndResetWorkOnTheStoredMember)
{
    item.count.Set(3);
    item.name.Set("stored");
    item.due.Set(mw::date::Date(2030, 1, 2));
    // The item refers to itself, so storing must cope with a cycle.
    item.link.Set(&item);
    doc.History().Commit("values");

    auto snapshot = SnapshotTestAccess::MakeRoot();
    snapshot->StoreObject(item);
    const SnapshotObject& record = snapshot->GetObject(item.GetObjectId());
    // A proxy has no stored member of its own; its value comes back through count. The read-only
    // serial does have one and is therefore stored.
    EXPECT_EQ(record.GetField("doubled"), nullptr);
    ASSERT_NE(record.GetField("serial"), nullptr);
    EXPECT_EQ(record.GetField("count")->GetType(), SnapshotField::FT_INT32);

    mw::signals::Observer observer;
    int signals = 0;
    item.count.GetChangedSignal().Connect(observer, [&] { ++signals; });
    auto memento = snapshot->MakeMemento(record, Memento::RESTORE, &doc.manager.GetObjectManager());
    // An explicit id reads that field instead of the property's own.
    EXPECT_TRUE(item.count.Restore(*memento, "serial"));
    // The 7 comes from the serial field of the record, not from the 3 stored for count.
    EXPECT_EQ(item.count.Get(), 7);
    // With no field in the record for a proxy, there is nothing to restore and the result is
    // false.
    EXPECT_FALSE(item.doubled.Restore(*memento, {}));
    // Restoring changed count from 3 to 7 without a signal, unlike Set. Code that follows a value
    // through its signal does not hear of a restore or, as checked below, of a reset.
    EXPECT_EQ(signals, 0);

    snapshot->ResetObject(item);
    EXPECT_EQ(item.count.Get(), 0);
    // Reset gives the empty value of the type and not the one a new item starts with: serial goes
    // from 7 to 0.
    EXPECT_EQ(item.serial.Get(), 0);
    EXPECT_EQ(item.name.Get(), "");
    EXPECT_FALSE(item.due.Get().IsValid());
    EXPECT_EQ(item.link.Get(), nullptr);
    EXPECT_EQ(signals, 0);
}

TEST(ValuePrinterTest, FormsOfValues)
{
    struct Case {
        std::string printed;
        const char* expected;
    };
    // An unsigned char prints as a number and not as a character, strings are quoted inside
    // containers too, and a set appears in its own order, so {3, 1} gives {1, 3}. An optional
    // prints its content or nullopt, while an any is not looked into and shows just its type.
    const std::vector<Case> cases = {
        {Printed(true), "true\n"},
        {Printed(static_cast<unsigned char>(200)), "200\n"},
        {Printed(-12LL), "-12\n"},
        {Printed(0.1), "0.1\n"},
        {Printed(1e-7), "1e-07\n"},
        {Printed(std::string("text")), "\"text\"\n"},
        {Printed(std::vector<int>{1, 2}), "[1, 2]\n"},
        {Printed(std::pair<int, std::string>(1, "a")), "(1, \"a\")\n"},
        {Printed(std::optional<int>()), "nullopt\n"},
        {Printed(std::optional<double>(2.5)), "2.5\n"},
        {Printed(std::map<int, std::string>{{1, "a"}, {2, "b"}}), "{1: \"a\", 2: \"b\"}\n"},
        {Printed(std::set<int>{3, 1}), "{1, 3}\n"},
        {Printed(Shade::Black), "Black\n"},
        {Printed(std::any(5)), "<Object std::any>\n"},
        {Printed(NoStream{}), "<Object (anonymous namespace)::NoStream>\n"},
        {Printed(static_cast<const StateObject*>(nullptr)), "nullptr\n"},
        {Printed(mw::serialization::Color(0x80ff0000u)), "#80ff0000\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.printed, c.expected);
    }
}

TEST(PropertyChangedSignalTest, SignalsBelongToTheirPropertyAndEndWithIt)
{
    // The owner keeps the signals of the properties that were asked for one.
    Document doc;
    Item& a = doc.Create<Item>();
    Item& b = doc.Create<Item>();
    mw::signals::Observer observer;
    int aCount = 0;
    int bCount = 0;
    int aName = 0;
    a.count.GetChangedSignal().Connect(observer, [&] { ++aCount; });
    b.count.GetChangedSignal().Connect(observer, [&] { ++bCount; });
    a.name.GetChangedSignal().Connect(observer, [&] { ++aName; });
    // The same property name on two objects must not share a signal, or the counters below would
    // mix.
    EXPECT_NE(&a.count.GetChangedSignal(), &b.count.GetChangedSignal());
    a.count.Set(1);
    b.count.Set(2);
    b.count.Set(3);
    a.name.Set("x");
    // serial is read-only, so this is refused and must not disturb the counters.
    a.serial.Set(4);
    EXPECT_EQ(aCount, 1);
    EXPECT_EQ(bCount, 2);
    EXPECT_EQ(aName, 1);

    ASSERT_TRUE(a.SetProperty("extra", 1));
    int extra = 0;
    a.FindProperty("extra")->GetChangedSignal().Connect(observer, [&] { ++extra; });
    EXPECT_TRUE(a.SetProperty("extra", 2));
    EXPECT_EQ(extra, 1);
    // One each for a.count, b.count, a.name and a's "extra". Removing "extra" leaves 3, and
    // destroying b takes its count signal away and leaves 2.
    EXPECT_EQ(observer.GetSignalCount(), 4u);
    EXPECT_TRUE(a.RemoveDynamicProperty("extra"));
    EXPECT_EQ(observer.GetSignalCount(), 3u);

    // Neither b nor its properties may be used after this; the observer outlives them and must
    // have been told to forget their signal.
    b.Destroy();
    EXPECT_EQ(observer.GetSignalCount(), 2u);
    a.count.Set(5);
    EXPECT_EQ(aCount, 2);
}

TEST(PropertyChangedSignalTest, DroppingOneSignalLeavesTheOthersInPlace)
{
    // Whichever of an object's signals ends first, each remaining property keeps its own
    // signal with its connections, and a property made again under a dropped name starts
    // with a signal of its own.
    for (const char* removed : {"first", "middle", "last"}) {
        SCOPED_TRACE(removed);
        Document doc;
        Item& item = doc.Create<Item>();
        mw::signals::Observer observer;
        const std::vector<std::string> names{"first", "middle", "last"};
        std::map<std::string, int> calls;
        std::map<std::string, const mw::signals::SignalBase*> made;
        for (const std::string& name : names) {
            ASSERT_TRUE(item.SetProperty(name, 0));
            mw::serialization::Property::ChangedSignal& signal = item.FindProperty(name)->GetChangedSignal();
            // The name is captured by value because the callback runs after this loop has ended;
            // the shared map of counts is captured by reference and outlives the item's use here.
            signal.Connect(observer, [&calls, name] { ++calls[name]; });
            made[name] = &signal;
        }
        item.count.GetChangedSignal().Connect(observer, [&calls] { ++calls["count"]; });

        EXPECT_TRUE(item.RemoveDynamicProperty(removed));
        // Four signals were connected, three dynamic ones and count, so one removal leaves three.
        EXPECT_EQ(observer.GetSignalCount(), 3u);
        for (const std::string& name : names) {
            if (name != removed) {
                // The address must be the same as before the removal. A signal made afresh would
                // also be found here, but without its connections, and the counts at the end would
                // fall short.
                EXPECT_EQ(&item.FindProperty(name)->GetChangedSignal(), made[name]) << name;
                EXPECT_TRUE(item.SetProperty(name, 1));
            }
        }
        item.count.Set(1);
        ASSERT_TRUE(item.SetProperty(removed, 1));
        // The property made again under the old name must not inherit the old connection, so the
        // change to 2 that follows calls nobody.
        EXPECT_EQ(item.FindProperty(removed)->GetChangedSignal().GetConnectionCount(), 0u);
        EXPECT_TRUE(item.SetProperty(removed, 2));

        // The removed name is left out entirely: an entry appears in calls only when a callback
        // runs, so even one stray call would make the maps differ.
        std::map<std::string, int> expected{{"count", 1}};
        for (const std::string& name : names) {
            if (name != removed) {
                expected[name] = 1;
            }
        }
        EXPECT_EQ(calls, expected);
    }
}

}  // namespace
