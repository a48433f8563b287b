/*
 * Checks that the print settings keep their properties through defaults, edits, storage, loading
 * of incomplete data and cloning. One table gives each property's name, its default and a
 * different value, and the tests walk that table through the access by name, so a property is
 * covered by adding a row. ChangeAll writes the second values in one transaction and ExpectValues
 * compares an object with either column. Headers and the recording of changes have tests of their
 * own.
 */
#include <any>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresentationTestUtils.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Memento.h"
#include "serialization/ObjectFactory.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/SnapshotObject.h"
#include "signals/Signal.h"

namespace mw::presentation::test {
namespace {

// The values are held as std::any, so the literal's type matters as well as its number: 595 is an
// int and 36.0 a double.
struct Value {
    const char* name;
    std::any initial;
    std::any changed;
};

const std::vector<Value>& Values()
{
    // In each row the two values differ, so a property that is lost on the way shows up as its
    // default. The texts include markup and non-ASCII bytes, and some numbers are zero or
    // negative, to show that they come back unaltered.
    static const std::vector<Value> values = {
        {"layoutPageSizeWidth", 595, 612},
        {"layoutPageSizeHeight", 842, 792},
        {"layoutPageOrientation", 0, 1},
        {"layoutPageMarginsLeft", 36.0, 10.5},
        {"layoutPageMarginsTop", 36.0, 11.5},
        {"layoutPageMarginsRight", 36.0, -12.5},
        {"layoutPageMarginsBottom", 36.0, 0.0},
        {"horizontalScaling", 1, 3},
        {"verticalScaling", 1, 0},
        {"rasterizationQuality", 1.0, 2.5},
        {"useCustomViewRect", false, true},
        {"customViewRectLeft", 0.0, 5.0},
        {"customViewRectTop", 0.0, -4.0},
        {"customViewRectRight", 1.0, 1.0e6},
        {"customViewRectBottom", 1.0, -2.0},
        {"headerLeft", std::string(), std::string("<b>Site</b> &amp; [page]")},
        {"headerCenter", std::string(), std::string("Ty\xc3\xb6maa")},
        {"headerRight", std::string(), std::string("[pages]")},
        {"footerLeft", std::string(), std::string("left")},
        {"footerCenter", std::string(), std::string("\xe2\x82\xac 5")},
        {"footerRight", std::string(), std::string("<p align=\"right\">r</p>")},
        {"printLegendPage", false, true},
        {"magnification", 1.0, 0.3},
    };
    return values;
}

void ExpectValues(const PrintSettings& settings, bool changed)
{
    for (const Value& value : Values()) {
        EXPECT_TRUE(serialization::AreEqual(settings.GetPropertyValue(value.name), changed ? value.changed : value.initial))
            << value.name;
    }
}

class PrintSettingsTest : public PresentationTest {
protected:
    PrintSettings& Print() { return *GetSettings().printSettings(); }

    void ChangeAll(PrintSettings& settings)
    {
        InTransaction([&] {
            for (const Value& value : Values()) {
                // ASSERT_TRUE returns from the lambda only, so a failure ends the loop but not the
                // test that called ChangeAll.
                ASSERT_TRUE(settings.SetProperty(value.name, value.changed)) << value.name;
            }
        });
    }
};

TEST_F(PrintSettingsTest, DefaultsOfBothConstructors)
{
    ExpectValues(Print(), false);
    // The factory's prototype is made without the fixture's settings, and must still show the same
    // defaults as the object those settings own.
    const auto* prototype = dynamic_cast<const PrintSettings*>(
        serialization::ObjectFactory::Instance().GetPrototype(PrintSettings::GetStaticClassId()));
    ASSERT_NE(prototype, nullptr);
    ExpectValues(*prototype, false);
    EXPECT_TRUE(Print().IsKindOf(PrintSettings::GetStaticClassId()));
    EXPECT_TRUE(Print().IsKindOf(domain::Object::GetStaticClassId()));
    // Being owned by a Settings object is no inheritance, so the parent's class must not be
    // matched.
    EXPECT_FALSE(Print().IsKindOf(Settings::GetStaticClassId()));
    EXPECT_EQ(Print().parent(), &GetSettings());
}

TEST_F(PrintSettingsTest, HeadersAreAddressedByTypeAndPosition)
{
    using P = PrintSettings;
    struct Case {
        P::HeaderType type;
        P::HeaderPosition position;
        const char* name;
    };
    const Case cases[] = {
        {P::HEADER, P::LEFT, "headerLeft"},     {P::HEADER, P::CENTER, "headerCenter"},
        {P::HEADER, P::RIGHT, "headerRight"},   {P::FOOTER, P::LEFT, "footerLeft"},
        {P::FOOTER, P::CENTER, "footerCenter"}, {P::FOOTER, P::RIGHT, "footerRight"},
    };
    PrintSettings& print = Print();
    for (const Case& c : cases) {
        // The text names its field, so after writing one header all six can be read by property
        // name to show that exactly one of them changed.
        const std::string text = std::string("text of ") + c.name;
        InTransaction([&] { print.SetHeader(c.type, c.position, text); });
        EXPECT_EQ(print.GetHeader(c.type, c.position), text);
        for (const Case& other : cases) {
            const std::string expected = std::string(other.name) == c.name ? text : "";
            EXPECT_EQ(print.GetPropertyValue<std::string>(other.name, "?"), expected) << other.name;
        }
        // Cleared again, because the next pass expects the other five fields to be empty.
        InTransaction([&] { print.SetHeader(c.type, c.position, ""); });
    }
    EXPECT_THROW(print.GetHeader(static_cast<P::HeaderType>(2), P::LEFT), std::runtime_error);
    // The position is outside the three known ones. The exception has to come out through
    // InTransaction to reach the check.
    EXPECT_THROW(InTransaction([&] { print.SetHeader(P::HEADER, static_cast<P::HeaderPosition>(3), "x"); }),
                 std::runtime_error);
}

TEST_F(PrintSettingsTest, UnchangedValuesRecordNothing)
{
    PrintSettings& print = Print();
    signals::Observer observer;
    int signalled = 0;
    print.magnification.GetChangedSignal().Connect(observer, [&signalled] { ++signalled; });
    // Outside a transaction: an equal value returns before any change is recorded.
    EXPECT_TRUE(print.magnification.Set(1.0));
    EXPECT_EQ(signalled, 0);
    // A different value needs a transaction. Without one the call throws, the value stays 1.0 and
    // no signal is sent, which is why the count after the later successful change is 1.
    EXPECT_THROW(print.magnification.Set(2.0), std::exception);
    EXPECT_EQ(print.magnification(), 1.0);
    InTransaction([&] { print.magnification.Set(2.0); });
    EXPECT_EQ(signalled, 1);
}

TEST_F(PrintSettingsTest, StoreAndRestoreKeepEveryValue)
{
    ChangeAll(Print());
    Settings& settings = RoundTripSettings();
    ASSERT_NE(settings.printSettings(), nullptr);
    ExpectValues(*settings.printSettings(), true);
}

// Simulates stored data that lacks two fields by rebuilding the object's snapshot without them and
// loading the result in another manager.
TEST_F(PrintSettingsTest, MissingFieldsTakeTheDefaults)
{
    ChangeAll(Print());
    serialization::Snapshot copy(History().GetFullSnapshot());
    const serialization::SnapshotObject& original = copy.GetObjects().at(Print().GetObjectId());
    serialization::SnapshotObject replacement(original.GetClassId(), original.GetObjectId(), original.GetVersion(),
                                              original.GetCreationTime(), original.GetModificationTime());
    for (const auto& [id, field] : original.GetFields()) {
        if (id != "magnification" && id != "layoutPageSizeWidth") {
            replacement.AddField(serialization::SnapshotField(field));
        }
    }
    // The loop must be done before this, since `original` refers to the entry being erased.
    // Erasing comes before emplace because emplace leaves an existing key untouched.
    copy.GetObjects().erase(Print().GetObjectId());
    copy.GetObjects().emplace(Print().GetObjectId(), replacement);
    const auto manager = MakeManager(&copy);
    const auto* restored = dynamic_cast<const PrintSettings*>(manager->GetObjectManager().GetObject(Print().GetObjectId()));
    ASSERT_NE(restored, nullptr);
    // ChangeAll had stored 0.3 and 612, so 1.0 and 595 can only be defaults. The height and the
    // header were kept in the snapshot and have their changed values.
    EXPECT_EQ(restored->magnification(), 1.0);
    EXPECT_EQ(restored->layoutPageSizeWidth(), 595);
    EXPECT_EQ(restored->layoutPageSizeHeight(), 792);
    EXPECT_EQ(restored->headerLeft(), "<b>Site</b> &amp; [page]");
}

TEST_F(PrintSettingsTest, CloneCopiesEveryValue)
{
    ChangeAll(Print());
    PrintSettings* copy = InTransaction([this] { return Print().Clone(); });
    ExpectValues(*copy, true);
    // The copy is an object of its own with a new id, though it has the same parent.
    EXPECT_NE(copy->GetObjectId(), Print().GetObjectId());
    EXPECT_EQ(copy->parent(), &GetSettings());
}

}  // namespace
}  // namespace mw::presentation::test
