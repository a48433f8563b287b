/*
 * Checks the settings object a project keeps for the haul truck import: one table from text keys
 * to materials with a number, one from text keys to objects, and single values such as the account
 * and a resume marker. The tests fill the settings inside transactions and read them back outside.
 * Some go on to clone them, destroy mapped objects, or save the project as XML and open the text
 * as a second document, where objects have to be looked up anew.
 */
#include <string>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "ProjectsTestFixture.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "importexport/projects/HaulTruckImportSettings.h"
#include "serialization/ObjectFactory.h"

namespace mw::importexport::test {
namespace {

using Settings = HaulTruckImportSettings;

// Find looks without creating and so yields null at first, while Get creates on the first call and
// hands back the same object on the second. Creating changes the project, so Get runs in a
// transaction, which TestDocument demands.
TEST(HaulTruckImportSettingsTest, GetCreatesOneSettingsObjectWithItsDefaults)
{
    TestDocument document;
    EXPECT_EQ(Settings::Find(document.Project()), nullptr);
    Settings* settings = document.InTransaction([&] { return Settings::Get(document.Project()); });
    EXPECT_EQ(document.InTransaction([&] { return Settings::Get(document.Project()); }), settings);
    EXPECT_EQ(Settings::Find(document.Project()), settings);
    EXPECT_EQ(settings->parent(), &document.Project());
    EXPECT_GT(settings->id(), 0);
    EXPECT_TRUE(settings->materials().empty());
    EXPECT_TRUE(settings->objects().empty());
    EXPECT_EQ(settings->accountId(), "");
    EXPECT_EQ(settings->siteId(), "");
    EXPECT_EQ(settings->maxConnectionDistance(), 100);
    EXPECT_EQ(settings->nextAfter(), 0u);
    // The tables change only through the settings' own operations.
    EXPECT_FALSE(settings->materials.IsEditable());
    // The attempt runs inside a transaction, so a missing one cannot explain the refusal: Set
    // itself returns false and the table stays empty.
    EXPECT_FALSE(document.InTransaction([&] { return settings->objects.Set({{"k", settings}}); }));
    EXPECT_TRUE(settings->objects().empty());
}

// The clone lands under the same project, which then holds two settings objects; Find must go on
// returning the one made first.
TEST(HaulTruckImportSettingsTest, CloneStartsTheResumeMarkerAgainAndFindKeepsTheFirst)
{
    TestDocument document;
    Settings* settings = nullptr;
    Settings* copy = document.InTransaction([&] {
        settings = Settings::Get(document.Project());
        auto* material = MakeNamed<domain::Material>(document.Project(), "Rock");
        settings->SetMaterial("rock", material, 2.5);
        settings->accountId.Set("account");
        settings->siteId.Set("site");
        settings->maxConnectionDistance.Set(40);
        settings->nextAfter.Set(7);
        return settings->Clone();
    });
    EXPECT_EQ(copy->nextAfter(), 0u);
    EXPECT_EQ(copy->materials(), settings->materials());
    EXPECT_EQ(copy->accountId(), "account");
    EXPECT_EQ(copy->siteId(), "site");
    EXPECT_EQ(copy->maxConnectionDistance(), 40);
    EXPECT_EQ(copy->parent(), &document.Project());
    EXPECT_EQ(Settings::Find(document.Project()), settings);
}

/// Settings with a material and a location of the project to map.
class HaulTruckSettingsTest : public ::testing::Test {
protected:
    HaulTruckSettingsTest()
    {
        m_document.InTransaction([&] {
            m_settings = Settings::Get(m_document.Project());
            m_material = MakeNamed<domain::Material>(m_document.Project(), "Rock");
            m_location = MakeNamed<domain::Location>(m_document.Project(), "Road");
        });
    }

    TestDocument m_document;
    Settings* m_settings = nullptr;
    domain::Material* m_material = nullptr;
    domain::Location* m_location = nullptr;
};

TEST_F(HaulTruckSettingsTest, LookupsConsultTheTablesInTheirOwnOrder)
{
    m_document.InTransaction([&] {
        m_settings->SetMaterial("both", m_material, 1.0);
        m_settings->SetObject("both", nullptr);
        m_settings->SetMaterial("material", m_material, 3.0);
        m_settings->SetObject("object", m_location);
        m_settings->SetMaterial("null", nullptr, 0.0);
    });
    struct Row {
        const char* key;
        bool mapped;
        const domain::Object* object;
        double number;
    };
    // For "both", IsMapped meets the null entry among the objects and says false although a
    // material is there, while GetObject still gives that material. For "null", the entry exists
    // but holds no material, so it counts as unmapped just like "none", which has no entry.
    const Row rows[] = {
        {"both", false, m_material, 1.0},  // a null object entry decides IsMapped, not GetObject
        {"material", true, m_material, 3.0},
        {"object", true, m_location, 0.0},
        {"null", false, nullptr, 0.0},
        {"none", false, nullptr, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(m_settings->IsMapped(row.key), row.mapped);
        EXPECT_EQ(m_settings->GetObject(row.key), row.object);
        EXPECT_EQ(m_settings->GetMaterial(row.key).second, row.number);
    }
    m_document.InTransaction([&] { m_settings->Remove("absent"); });
    EXPECT_EQ(m_settings->materials().size(), 3u);
}

// Key "b" stands in both tables with different objects, so an erasure that went by key instead of
// by the destroyed object would also lose the location's entry.
TEST_F(HaulTruckSettingsTest, DestroyingAnObjectErasesOnlyTheEntriesThatReferToIt)
{
    m_document.InTransaction([&] {
        m_settings->SetMaterial("a", m_material, 1.0);
        m_settings->SetMaterial("b", m_material, 2.0);
        m_settings->SetObject("b", m_location);
    });
    m_document.InTransaction([&] { m_material->Destroy(); });
    EXPECT_TRUE(m_settings->materials().empty());
    ASSERT_EQ(m_settings->objects().size(), 1u);
    EXPECT_EQ(m_settings->objects().at("b"), m_location);
    // The entry that stayed is still followed.
    m_document.InTransaction([&] { m_location->Destroy(); });
    EXPECT_TRUE(m_settings->objects().empty());
}

TEST(HaulTruckImportSettingsTest, SavedSettingsReopenWithTheirTablesAndFollowTheirObjects)
{
    TestDocument document;
    serialization::ObjectIdType materialId;
    document.InTransaction([&] {
        Settings* settings = Settings::Get(document.Project());
        auto* material = MakeNamed<domain::Material>(document.Project(), "Rock");
        auto* location = MakeNamed<domain::Location>(document.Project(), "Road");
        // The id outlasts saving, whereas the material pointer belongs to the first document.
        materialId = material->GetObjectId();
        settings->SetMaterial("rock", material, 2.5);
        settings->SetMaterial("gone", nullptr, 1.5);
        settings->SetObject("road", location);
        settings->accountId.Set("account");
        settings->siteId.Set("site");
        settings->maxConnectionDistance.Set(-3);
        // This is 2^64 - 1, the largest 64-bit unsigned value; a detour through a signed or
        // floating-point type would not keep it.
        settings->nextAfter.Set(18446744073709551615ull);
    });
    TestDocument reopened(document.SaveXml());
    const Settings* settings = Settings::Find(reopened.Project());
    ASSERT_NE(settings, nullptr);
    auto* material = reopened.Find<domain::Material>(materialId);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(settings->GetMaterial("rock"), Settings::MaterialEntry(material, 2.5));
    EXPECT_EQ(settings->GetMaterial("gone"), Settings::MaterialEntry(nullptr, 1.5));
    ASSERT_EQ(settings->objects().size(), 1u);
    EXPECT_EQ(settings->GetObject("road")->GetName(), "Road");
    EXPECT_EQ(settings->accountId(), "account");
    EXPECT_EQ(settings->siteId(), "site");
    EXPECT_EQ(settings->maxConnectionDistance(), -3);
    EXPECT_EQ(settings->nextAfter(), 18446744073709551615ull);
    // Destroying the reopened material shows that a loaded table follows its objects as one filled
    // by SetMaterial does: "rock" goes, while "gone" refers to no object and stays with its
    // number.
    reopened.InTransaction([&] { material->Destroy(); });
    EXPECT_EQ(settings->materials().count("rock"), 0u);
    EXPECT_EQ(settings->materials().count("gone"), 1u);
}

TEST(HaulTruckImportSettingsTest, TheProgramKnowsTheClassAndShowsItUnderItsDisplayName)
{
    const serialization::ClassIdType& classId = Settings::GetStaticClassId();
    EXPECT_TRUE(serialization::ObjectFactory::Instance().IsRegistered(classId));
    EXPECT_EQ(gui::GetClassIdentifier(classId), QStringLiteral("HaulTruckImportSettings"));
    EXPECT_EQ(gui::GetClassName(classId, false), QStringLiteral("Haul Truck import settings"));
    EXPECT_EQ(gui::GetClassName(classId, true), QStringLiteral("Haul Truck import settings"));
}

/// An entry of the older "types" table: the key pair, then the material and its number.
std::string MakeTypesEntry(const std::string& first, const std::string& second, const domain::Material& material,
                           const std::string& value)
{
    // Nests the containers so that "k", "y" and "2.5" become ((k, y), (material id, 2.5)). The
    // texts go in without escaping, so they must not contain characters such as < or &.
    return "<types type=\"container\"><types type=\"container\"><types type=\"string\">" + first +
           "</types><types type=\"string\">" + second +
           "</types></types><types type=\"container\"><types type=\"uuid\">" +
           boost::uuids::to_string(material.GetObjectId()) + "</types><types type=\"double\">" + value +
           "</types></types></types>";
}

TEST(HaulTruckImportSettingsTest, TheOlderTypesTableMergesIntoTheMaterialsByItsFirstKey)
{
    TestDocument document;
    domain::Material* m1 = nullptr;
    domain::Material* m2 = nullptr;
    document.InTransaction([&] {
        m1 = MakeNamed<domain::Material>(document.Project(), "One");
        m2 = MakeNamed<domain::Material>(document.Project(), "Two");
        auto* m3 = MakeNamed<domain::Material>(document.Project(), "Three");
        Settings* settings = Settings::Get(document.Project());
        settings->SetMaterial("k", m3, 3.0);
        settings->SetMaterial("other", m3, 4.0);
    });
    std::string xml = document.SaveXml();
    // The older table goes in directly before the accountId element, among the settings' own
    // properties. Without the check, a missing element would make insert throw.
    const std::size_t at = xml.find("<accountId type=");
    ASSERT_NE(at, std::string::npos);
    // Both entries share the first key, so one of them has to win: it is ("k", "y"), which comes
    // first in the text and has the greater second key.
    xml.insert(at, "<types type=\"container\">" + MakeTypesEntry("k", "y", *m2, "2.5") +
                       MakeTypesEntry("k", "x", *m1, "1.5") + "</types>");
    TestDocument reopened(xml);
    Settings* settings = const_cast<Settings*>(Settings::Find(reopened.Project()));
    ASSERT_NE(settings, nullptr);
    // Two keys remain: "k" now holds Two with 2.5 instead of Three with 3, and "other" keeps its
    // 4, so the merge does not discard the newer table.
    ASSERT_EQ(settings->materials().size(), 2u);
    EXPECT_EQ(settings->GetMaterial("k").first->GetName(), "Two");
    EXPECT_EQ(settings->GetMaterial("k").second, 2.5);
    EXPECT_EQ(settings->GetMaterial("other").second, 4.0);
    // Commits a change of the settings before saving again; the older table is read but not
    // written back.
    reopened.InTransaction([&] { settings->siteId.Set("site"); });
    EXPECT_EQ(reopened.SaveXml().find("<types"), std::string::npos);
}

}  // namespace
}  // namespace mw::importexport::test
