/*
 * Checks how dynamic properties, which are added to an object by name with a std::any value, are
 * set, logged, stored and restored. Storing runs from the live object through StoreObject to
 * snapshot fields with ids such as "_dynamic[0][1]", which the tests read directly. Restoring runs
 * from a snapshot record through a RESTORE memento into the object's ManageState. The Record
 * helper writes the fields by hand, so the tests can also restore the older "dynamicProperties"
 * form and records that have to be refused.
 */
#include <any>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SnapshotTestAccess.h"
#include "TestObjects.h"
#include "serialization/DynamicProperty.h"
#include "serialization/Exception.h"
#include "serialization/Snapshot.h"
#include "utils/Log.h"

using namespace mw::test;
using mw::utils::LogCapture;
using Access = SnapshotTestAccess;

namespace {

// Stands for a type without a stored form, which SetProperty has to turn down.
struct Unsupported {
    int value = 0;
};

/// A stored record built field by field, the way a crafted or an old file gives it.
class Record {
public:
    // The tests pass the id of the live object that the record is going to be restored into, and
    // then add the fields one by one.
    explicit Record(const ObjectIdType& id, const ClassIdType& classId = Item::kClassId)
        : snapshot(Access::MakeRoot()),
          object(&Access::AddObject(*snapshot, classId, id, 1, boost::posix_time::ptime(boost::gregorian::date(2024, 1, 1)),
                                    boost::posix_time::ptime(boost::gregorian::date(2024, 1, 1))))
    {
    }

    // A container has no data of its own. Its size is the number of entries under it, so `count`
    // has to match the subfields that the test adds afterwards.
    void Container(const std::string& id, std::size_t count)
    {
        Access::AddField(*snapshot, *object, id, SnapshotField::FT_CONTAINER, count, nullptr);
    }
    // The size is the length of the text, without a terminating zero.
    void Text(const std::string& id, const std::string& text)
    {
        Access::AddField(*snapshot, *object, id, SnapshotField::FT_STRING, text.size(), text.data());
    }
    // Hands over the bytes of `value` as they lie in memory, with sizeof(T) as the size. T
    // therefore has to be a plain type as wide as `type` says: a bare 12 would be an int of four
    // bytes, which is why the tests write std::uint64_t{12} for FT_UINT64.
    template <class T>
    void Raw(const std::string& id, SnapshotField::Type type, const T& value)
    {
        Access::AddField(*snapshot, *object, id, type, sizeof(T), reinterpret_cast<const char*>(&value));
    }
    /// One "_dynamic"-form entry holding an int.
    void IntEntry(const std::string& container, std::size_t index, const std::string& name, int value)
    {
        // For the container "_dynamic" and index 1 the entry is "_dynamic[1]", its name is
        // "_dynamic[1][0]" and its value "_dynamic[1][1]".
        const std::string entry = MakeSubfieldId(container, index);
        Container(entry, 2);
        Text(MakeSubfieldId(entry, 0), name);
        Raw(MakeSubfieldId(entry, 1), SnapshotField::FT_INT32, value);
    }

    // Runs the target's own ManageState over the record, so an exception raised for a malformed
    // record reaches the test. The target may hold properties already; several tests restore over
    // an earlier state.
    void RestoreInto(StateObject& target, ObjectManager& objects)
    {
        auto memento = snapshot->MakeMemento(*object, Memento::RESTORE, &objects);
        target.ManageState(*memento);
    }

    // Has to stay declared before `object`: members are initialized in the order of declaration,
    // and `object` is made inside this snapshot.
    std::unique_ptr<Snapshot> snapshot;
    // Points into `snapshot` and is valid as long as that lives.
    SnapshotObject* object;
};

// A missing field is reported as a failure here and replaced by an empty FT_NULL field. The caller
// can then read type and size without a null check, and the test goes on to its other checks.
const SnapshotField& Field(const Snapshot& snapshot, const StateObject& object, const std::string& id)
{
    const SnapshotField* field = snapshot.GetObject(object.GetObjectId()).GetField(id);
    EXPECT_NE(field, nullptr) << id;
    // Static, because the function returns a reference to it.
    static const SnapshotField kMissing("missing", SnapshotField::FT_NULL, nullptr, 0);
    return field != nullptr ? *field : kMissing;
}

// Built from pointer and size, since the data of a text field is not ended by a zero.
std::string TextOf(const SnapshotField& field)
{
    return std::string(field.GetData(), field.GetDataSize());
}

}  // namespace

TEST(DynamicPropertyTest, StoredSortedByNameBytes)
{
    Document doc;
    Item& item = doc.Create<Item>();
    Item& plain = doc.Create<Item>();
    for (const char* name : {"b", "a", "B", "ab"}) {
        // The value is the code of the first letter, so "a" and "ab" both hold 97; just the order
        // of the names matters below.
        item.SetProperty(name, static_cast<int>(name[0]));
    }
    auto snapshot = Access::MakeRoot();
    snapshot->StoreObject(item);
    snapshot->StoreObject(plain);

    EXPECT_EQ(Field(*snapshot, item, "_dynamic").GetType(), SnapshotField::FT_CONTAINER);
    // The size of a container counts its entries, here the four properties, and not bytes.
    EXPECT_EQ(Field(*snapshot, item, "_dynamic").GetDataSize(), 4u);
    // Compared as bytes, "B" (66) comes before "a" (97), "a" before "ab" as its prefix, and "b"
    // (98) last. An order that ignores case would put "B" next to "b".
    const std::vector<std::string> order = {"B", "a", "ab", "b"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string entry = MakeSubfieldId("_dynamic", i);
        EXPECT_EQ(TextOf(Field(*snapshot, item, MakeSubfieldId(entry, 0))), order[i]);
        EXPECT_EQ(Field(*snapshot, item, MakeSubfieldId(entry, 1)).GetType(), SnapshotField::FT_INT32);
    }
    // Written even without dynamic properties.
    EXPECT_EQ(Field(*snapshot, plain, "_dynamic").GetType(), SnapshotField::FT_CONTAINER);
    EXPECT_EQ(Field(*snapshot, plain, "_dynamic").GetDataSize(), 0u);
}

TEST(DynamicPropertyTest, RestoreReplacesTheDynamicProperties)
{
    Document doc;
    Item& item = doc.Create<Item>();
    // An empty std::any is a value like the others: the property exists and is stored, as the
    // FT_NULL field below shows.
    item.SetProperty("empty", std::any());
    item.SetProperty("list", std::vector<std::any>{std::any(1), std::any(2)});
    auto snapshot = Access::MakeRoot();
    snapshot->StoreObject(item);
    // Sorted by name, "empty" is entry 0 and "list" is entry 1. The id "_dynamic[1][1][1]" thus
    // reads entry 1, its value, and the second element of that list.
    EXPECT_EQ(Field(*snapshot, item, "_dynamic[0][1]").GetType(), SnapshotField::FT_NULL);
    EXPECT_EQ(Field(*snapshot, item, "_dynamic[1][1][1]").GetType(), SnapshotField::FT_INT32);

    // The object now differs from the record both ways, with one property too few and one too
    // many. Restoring has to bring back the first and drop the second.
    item.RemoveDynamicProperty("empty");
    item.SetProperty("later", 3);
    auto memento = snapshot->MakeMemento(snapshot->GetObject(item.GetObjectId()), Memento::RESTORE,
                                         &doc.manager.GetObjectManager());
    item.ManageState(*memento);

    const auto dynamic = item.GetDynamicProperties();
    ASSERT_EQ(dynamic.size(), 2u);
    EXPECT_FALSE(item.GetPropertyValue("empty").has_value());
    // The missing value alone does not show that the property is there; the entry does, with
    // typeid(void) as the type of an empty std::any.
    EXPECT_EQ(item.FindProperty("empty")->GetType(), typeid(void));
    const auto list = std::any_cast<std::vector<std::any>>(item.GetPropertyValue("list"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::any_cast<int>(list[1]), 2);
    EXPECT_EQ(item.FindProperty("later"), nullptr);
    // The restored ones are found by a kept key too, the one that went away is not.
    for (const char* name : {"empty", "list", "later"}) {
        // For "later" both lookups have to give null, for the other two the same property.
        EXPECT_EQ(item.FindProperty(PropertyKey(name)), item.FindProperty(std::string(name))) << name;
    }
}

// Puts the legacy container "dynamicProperties" and the current "_dynamic" into one record. A
// legacy container with entries decides alone and "current" is ignored; an empty one gives way to
// "_dynamic".
TEST(DynamicPropertyTest, LegacyFormWinsWhenItHasEntries)
{
    Document doc;
    Item& item = doc.Create<Item>();
    for (const bool legacyEntries : {true, false}) {
        Record record(item.GetObjectId());
        record.Container("dynamicProperties", legacyEntries ? 1 : 0);
        if (legacyEntries) {
            record.Container("dynamicProperties[0]", 2);
            record.Text("dynamicProperties[0][0]", "bytes");
            record.Container("dynamicProperties[0][1]", 2);
            // A legacy value is a container of two: an index that tells the type, then the value
            // itself. Index 12 goes with binary data, which is restored as a list with one
            // unsigned char for each byte.
            record.Raw("dynamicProperties[0][1][0]", SnapshotField::FT_UINT64, std::uint64_t{12});
            record.Text("dynamicProperties[0][1][1]", "abc");
            // The field is added as text first and then turned into a binary one of three bytes.
            Access::SetField(*record.snapshot, *record.object->GetField("dynamicProperties[0][1][1]"),
                             SnapshotField::FT_BINARY, "\x01\x02\x03", 3);
        }
        record.Container("_dynamic", 1);
        record.IntEntry("_dynamic", 0, "current", 7);
        record.RestoreInto(item, doc.manager.GetObjectManager());

        if (legacyEntries) {
            ASSERT_EQ(item.GetDynamicProperties().size(), 1u);
            const auto bytes = std::any_cast<std::vector<std::any>>(item.GetPropertyValue("bytes"));
            ASSERT_EQ(bytes.size(), 3u);
            EXPECT_EQ(std::any_cast<unsigned char>(bytes[2]), 3);
            // Written back in the current form only, as a list of bytes.
            auto snapshot = Access::MakeRoot();
            snapshot->StoreObject(item);
            EXPECT_EQ(Field(*snapshot, item, "_dynamic[0][1]").GetDataSize(), 3u);
            EXPECT_EQ(Field(*snapshot, item, "_dynamic[0][1][2]").GetType(), SnapshotField::FT_UINT8);
            EXPECT_EQ(snapshot->GetObject(item.GetObjectId()).GetField("dynamicProperties"), nullptr);
        } else {
            // The item still held "bytes" from the first round, so a count of one also shows that
            // restoring removed it.
            ASSERT_EQ(item.GetDynamicProperties().size(), 1u);
            EXPECT_EQ(std::any_cast<int>(item.GetPropertyValue("current")), 7);
        }
    }
}

TEST(DynamicPropertyTest, VariantFormAndItsPlainFallback)
{
    Document doc;
    Item& item = doc.Create<Item>();
    // `value` writes the fields below "dynamicProperties[0][1]" and `holds` judges what was
    // restored. The any_cast in it throws when the type is another one, so the type is checked
    // along with the number.
    struct Case {
        const char* what;
        std::function<void(Record&)> value;
        std::function<bool(const std::any&)> holds;
    };
    const std::vector<Case> cases = {
        {"index int32 5, value uint64 7",
         [](Record& r) {
             r.Container("dynamicProperties[0][1]", 2);
             // The index decides the type, and the field supplies the number: index 5 makes an int
             // of a value stored as uint64. The index itself is an int32 here and a uint64 in the
             // test before, and both are read.
             r.Raw("dynamicProperties[0][1][0]", SnapshotField::FT_INT32, 5);
             r.Raw("dynamicProperties[0][1][1]", SnapshotField::FT_UINT64, std::uint64_t{7});
         },
         [](const std::any& v) { return std::any_cast<int>(v) == 7; }},
        {"a plain double instead of the container",
         [](Record& r) { r.Raw("dynamicProperties[0][1]", SnapshotField::FT_DOUBLE, 2.5); },
         [](const std::any& v) { return std::any_cast<double>(v) == 2.5; }},
    };
    for (const Case& c : cases) {
        Record record(item.GetObjectId());
        record.Container("dynamicProperties", 1);
        record.Container("dynamicProperties[0]", 2);
        record.Text("dynamicProperties[0][0]", "v");
        c.value(record);
        record.RestoreInto(item, doc.manager.GetObjectManager());
        EXPECT_TRUE(c.holds(item.GetPropertyValue("v"))) << c.what;
    }

    // An index that names no type, too large or negative, has to end the restore with an exception
    // instead of being taken for some other type.
    for (const int index : {17, -1}) {
        Record record(item.GetObjectId());
        record.Container("dynamicProperties", 1);
        record.Container("dynamicProperties[0]", 2);
        record.Text("dynamicProperties[0][0]", "v");
        record.Container("dynamicProperties[0][1]", 2);
        record.Raw("dynamicProperties[0][1][0]", SnapshotField::FT_INT32, index);
        record.Raw("dynamicProperties[0][1][1]", SnapshotField::FT_INT32, 1);
        try {
            record.RestoreInto(item, doc.manager.GetObjectManager());
            // ADD_FAILURE lets the loop go on, so the second index is tried even when the first
            // one was read.
            ADD_FAILURE() << "index " << index << " was read";
        } catch (const Exception& exception) {
            EXPECT_EQ(exception.GetCode(), ExceptionCode::InvalidFieldFormat);
        }
    }
}

TEST(DynamicPropertyTest, SetValueComparesKindAndContent)
{
    Document doc;
    Item& item = doc.CreateCommitted<Item>();
    item.SetProperty("v", 1LL);
    struct Case {
        const char* what;
        std::any value;
        bool change;
    };
    // Each case sets its value over the one before, so their order matters. After 1LL an int 1
    // counts as a change, since the type differs though the numbers are equal; the same int again
    // does not. NaN is not equal to itself, so setting it twice makes a change both times.
    const std::vector<Case> cases = {
        {"same kind and value", std::any(1LL), false},
        {"int 1 over long long 1", std::any(1), true},
        {"same int again", std::any(1), false},
        {"nan", std::any(std::numeric_limits<double>::quiet_NaN()), true},
        {"nan again", std::any(std::numeric_limits<double>::quiet_NaN()), true},
    };
    for (const Case& c : cases) {
        // Takes in what the previous case left pending, so that the check below tells about this
        // case alone.
        doc.History().Commit("clean");
        // True means that the value was accepted, not that something changed: it is also returned
        // for an equal value.
        EXPECT_TRUE(item.SetProperty("v", c.value)) << c.what;
        EXPECT_EQ(doc.History().IsChangesPending(), c.change) << c.what;
    }
}

TEST(DynamicPropertyTest, UnstorableValuesAreRefusedBeforeAnythingChanges)
{
    Document doc(1);
    Item& item = doc.CreateCommitted<Item>();
    item.SetProperty("v", 1);
    doc.History().Commit("v");
    LogCapture capture;
    // std::any keeps the exact type, so a long is refused although int and long long are accepted.
    // In the list a single char among the elements is enough to refuse the whole value.
    const std::vector<std::any> refused = {std::any(Unsupported{}), std::any(4L),
                                           std::any(std::vector<std::any>{std::any(1), std::any('c')})};
    for (const std::any& value : refused) {
        // Tries both ways in, adding a property and replacing the value of an existing one.
        EXPECT_FALSE(item.SetProperty("new", value));
        EXPECT_FALSE(item.SetProperty("v", value));
    }
    EXPECT_EQ(item.FindProperty("new"), nullptr);
    EXPECT_EQ(std::any_cast<int>(item.GetPropertyValue("v")), 1);
    EXPECT_FALSE(doc.History().IsChangesPending());
    EXPECT_TRUE(capture.GetRecords().empty());
    // The owner can still be stored.
    auto snapshot = Access::MakeRoot();
    EXPECT_NO_THROW(snapshot->StoreObject(item));
}

TEST(DynamicPropertyTest, LoggedOnlyAfterTheChangeWasMade)
{
    Document doc(1);
    // A fixed id, since the expected log lines contain it.
    Item& item = doc.Create<Item>(Id("0f000000-0000-4000-8000-000000000006"));
    item.SetProperty("note", 1);
    item.SetProperty("secret", 1);
    item.FindProperty("secret")->SetSensitive(true);
    {
        // Capturing starts after the first values were set, so the two changes below account for
        // both records.
        LogCapture capture;
        item.SetProperty("note", 2);
        item.SetProperty("secret", 2);
        const auto records = capture.GetRecords();
        ASSERT_EQ(records.size(), 2u);
        // The value itself is not written out: the line shows a placeholder with the type, and
        // asterisks for a property marked as sensitive.
        EXPECT_EQ(records[0].message, "<mw::test::Item 0f000000-0000-4000-8000-000000000006>: note = <Object std::any>\n");
        EXPECT_EQ(records[1].message, "<mw::test::Item 0f000000-0000-4000-8000-000000000006>: secret = ***\n");
    }
    // No transaction is open, so from here on a change is refused with an exception. The log has
    // to stay empty, because a line would report a value that the object never took.
    doc.manager.SetTransactionRequired(true);
    LogCapture capture;
    EXPECT_THROW(item.SetProperty("note", 3), std::runtime_error);
    EXPECT_TRUE(capture.GetRecords().empty());
    EXPECT_EQ(std::any_cast<int>(item.GetPropertyValue("note")), 2);
    doc.manager.SetTransactionRequired(false);
}

TEST(DynamicPropertyTest, RestoreAppliesOnlyOwnExactNames)
{
    Document doc(1);
    Item& item = doc.Create<Item>();
    Item& target = doc.Create<Item>();
    item.link.Set(&target);

    Record record(item.GetObjectId());
    // Restates the link, so that it is still set after the restore. Were "link.count" followed as
    // a path, it would lead to the count of `target`.
    record.Raw("link", SnapshotField::FT_UUID, target.GetObjectId());
    record.Container("_dynamic", 3);
    record.IntEntry("_dynamic", 0, "link.count", 5);
    // The item has a member property of this name, so the entry must neither set that member nor
    // become a dynamic property.
    record.IntEntry("_dynamic", 1, "clamped", -5);
    record.IntEntry("_dynamic", 2, "fine", 1);
    LogCapture capture;
    record.RestoreInto(item, doc.manager.GetObjectManager());

    EXPECT_EQ(target.count.Get(), 0);
    EXPECT_EQ(item.clamped.Get(), 0);
    ASSERT_EQ(item.GetDynamicProperties().size(), 1u);
    EXPECT_EQ(std::any_cast<int>(item.GetPropertyValue("fine")), 1);
    // Silent like every restored member, apart from the two warnings.
    const auto records = capture.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.severity, mw::utils::Severity::Warning) << r.message;
    }

    // Brackets build the ids of subfields, as in "_dynamic[0][1]". A name that contains them is
    // therefore not skipped with a warning like the two above, but ends the restore with
    // InvalidFieldId.
    Record bracketed(item.GetObjectId());
    bracketed.Container("_dynamic", 1);
    bracketed.IntEntry("_dynamic", 0, "a[0]", 1);
    try {
        bracketed.RestoreInto(item, doc.manager.GetObjectManager());
        FAIL() << "a bracketed name was restored";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetCode(), ExceptionCode::InvalidFieldId);
    }
}
