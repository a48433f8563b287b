/*
 * Compares the translator that maps class ids to names, icons and help topics with a table written
 * out by hand. Each row is looked up through the public functions and its icon is compared by
 * pixels with the image file it should come from. Further tests cover ids without a row, the faded
 * icon, the row that has no icon, and identifiers, which do not come from the table. Adding or
 * changing a kind in the translator therefore needs the same change in kRows to stay covered.
 */
#include <set>
#include <stdexcept>
#include <string>

#include <QIcon>
#include <QImage>

#include <boost/uuid/nil_generator.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <gtest/gtest.h>

#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Icons.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

// One expected row. The id is kept as text and parsed with ToId when the row is checked.
struct ClassRow {
    const char* classId;
    const char* name;
    const char* pluralName;
    // Null for a kind that has names but no picture.
    const char* iconFile;
    // Unknown ids also get topic 0, so a 0 here does not show that the row exists; the test uses
    // Find for that.
    int helpTopic;
};

// The vocabulary of object kinds, written out from the class table.
const ClassRow kRows[] = {
    {"2b47317a-5c5d-5a59-ad56-bee4ea0d93b9", "Calendar", "Calendars", "calendar.png", 1},
    {"6b28cf66-c351-5479-8284-5d233851dedf", "Intersection", "Intersections", "intersection.png", 10},
    {"5b3a000f-0674-57e0-8456-d15af1877117", "Task", "Tasks", "shape_square.png", 16},
    {"98b9545f-3b6d-54c0-8b79-a71796178b43", "Location", "Locations", "road.png", 11},
    {"c8a8d90f-ec4e-514b-aaca-9a0d62ce732e", "Resource", "Resources", "helmet.png", 14},
    {"aadf33c5-d197-5aa7-bc11-7c913f8beb84", "Material", "Materials", "soil_layers.png", 12},
    {"0d85e4ae-3f6a-5f3c-90f7-10df32821da6", "Dependency", "Dependencies", "link.png", 7},
    {"85742dd7-a1b3-5d1a-a8de-4c085441b10c", "Haul", "Hauls", "manual_move_mode.png", 9},
    {"0e0c364a-0d3c-52b8-abaf-eeb482318529", "Project", "Projects", "database.png", 26},
    {"2d670875-b177-575f-8a59-0711aa6cd70c", "Location layout", "Location layouts", "location_configuration.png", 56},
    {"ba2eae67-77f6-5fa8-bba5-a982a3d7f852", "Filter", "Filters", "filter.png", 54},
    {"29fd4a30-537c-4615-b50a-dfba0021476d", "Mass curve", "Mass curves", "masscurve.png", 59},
    {"ea4aca43-dd85-57d9-80ac-1efc6eb661a2", "Object filter", "Object filters", "filter.png", 54},
    {"6550234c-c1cd-5fb8-996c-2fb81dc12875", "Usage break", "Usage breaks", "usage_break.png", 17},
    {"314b6307-093b-5ab7-bf96-c8392b455b6a", "Criterion", "Criteria", "filter.png", 54},
    {"eef9c68b-8c08-49d9-b277-5dfba9acb05e", "Polygon", "Polygons", "draw_polygon.png", 21},
    {"070a4662-39bf-4e27-85b2-61628e4e7a5b", "Image", "Images", "image.png", 21},
    {"06c205e9-236a-4405-900a-2e32131e8b1a", "Object", "Objects", "brick.png", 0},
    {"c9aa1997-ac44-455e-aedd-ef44e6085b75", "Map", "Maps", "map.png", 58},
    {"b53a7fb3-dea9-45d5-840b-e008f88a842f", "Line", "Lines", "draw_line.png", 21},
    {"53a31a94-51e0-4b37-b516-1d9843cb7c0f", "Mass Haul View", "Mass Haul View", "mass_haul_view.png", 2},
    {"e3af64e9-ccfd-4f79-b1f7-21325d3fea48", "Gantt View", "Gantt View", "gantt_view.png", 55},
    {"f244b883-fa77-4c96-8194-6d9b8e66db48", "Time-Location View", "Time-Location View", "time_location_view.png", 63},
    {"51d43023-c446-4f02-9d5c-737eb13f4eda", "Mass Curve View", "Mass Curve View", "mass_curve_view.png", 59},
    {"adc4f900-631a-4173-99aa-9c07ae0bea22", "Map View", "Map View", "map_view.png", 57},
    {"b8f4ddae-4fba-4905-ba67-78cd6a8d982a", "Resource Graph View", "Resource Graph View", "resource_view.png", 62},
    {"962a601b-7ada-48c4-bd79-a4b76d38b0c4", "Chart View", "Chart View", "chart_view.png", 52},
    {"fe532b63-8750-41a5-b6fc-b24d7f7c0229", "Haul Truck import settings", "Haul Truck import settings",
     "chart_line_edit.png", 0},
    {"c793fef3-1483-403d-8280-bc58d5a1a9b7", "Rectangle", "Rectangles", "shape_square.png", 21},
    {"d6263e30-49d4-4103-b269-c93732e67db7", "Ellipse", "Ellipses", "draw_ellipse.png", 21},
    {"c4d88027-f613-42fc-b81a-93abfe234839", "Text box", "Text boxes", "text_large_cap.png", 21},
    {"fd13c4a6-a04e-11e8-98d0-529269fb1459", "Haul resource", "Haul resources", "tipper.png", 0},
    {"9d811322-9cdf-4d58-a973-a801a6d086a7", "Report", "Reports", "report.png", 61},
    {"67315d46-98d6-416d-9a1c-373ee1b49300", "View", "View", "chart_line_edit.png", 64},
    {"6d0e21b5-2409-4284-a3e4-17b68fb4a852", "Data Sheet", "Data Sheet", "table.png", 53},
    {"7b806f2f-bc3d-4a76-afcf-7fff3bbf1c7c", "WMS map", "WMS maps", "map.png", 58},
    {"93d0a725-e7b8-439e-a5d1-1b7ec170a57e", "Tile map", "Tile maps", "map_torn.png", 58},
    {"0a0b4f0c-7f8b-41d0-8862-7f0936c5b7f0", "Baseline", "Baselines", "baseline.png", 6},
    {"48a21772-9932-46d1-9051-59e07dc3910d", "Actual haul", "Actual hauls", "manual_move_mode.png", 4},
    {"0033eb86-2320-4182-9f50-2f8ecfc4671d", "Chart", "Charts", "chart.png", 52},
    {"a0f97b89-c6d5-4183-aed0-badfcda7bd8b", "Dataset", "Datasets", nullptr, 0},
    {"7758ac6c-11bf-4ebc-b011-eab7d6b1ad53", "Project Explorer", "Project Explorer", "application_side_tree.png", 43},
};

// Malformed text makes the Boost generator throw, so a mistyped id ends the test and is not
// mistaken for an unknown one.
ClassIdType ToId(const char* text)
{
    return boost::uuids::string_generator()(text);
}

// Brings icons to one size and pixel format, so that two of them can be compared by content.
// ARGB32 is not premultiplied, which lets the alpha values be read back directly.
QImage SmallImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ClassIdTranslatorTest, EveryRowHasItsNamesTopicAndIcon)
{
    const ClassIdTranslator& translator = ClassIdTranslator::GetInstance();
    for (const ClassRow& row : kRows) {
        SCOPED_TRACE(row.classId);
        const ClassIdType classId = ToId(row.classId);
        const ClassIdTranslator::Entry* entry = translator.Find(classId);
        // Must stop the test, because the entry is dereferenced further down.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(GetClassName(classId, false), QString::fromUtf8(row.name));
        EXPECT_EQ(GetClassName(classId, true), QString::fromUtf8(row.pluralName));
        EXPECT_EQ(static_cast<int>(translator.GetHelpTopic(classId)), row.helpTopic);
        // Such a row is checked through its entry only and then skipped: GetClassIcon throws for
        // it, as the dataset test below shows.
        if (row.iconFile == nullptr) {
            EXPECT_TRUE(entry->icon.isNull());
            continue;
        }
        // The row's picture is the resource image of its file, in both sizes.
        const QIcon& icon = GetClassIcon(classId, true);
        EXPECT_EQ(SmallImage(icon), SmallImage(MakeIcon(QString::fromLatin1(row.iconFile))));
        EXPECT_FALSE(icon.pixmap(32, 32).isNull());
        // QIcon may return a pixmap smaller than the size asked for but does not enlarge one. A 16
        // pixel image alone would pass the null check and fail this one.
        EXPECT_EQ(icon.pixmap(32, 32).size(), QSize(32, 32));
    }
}

TEST(ClassIdTranslatorTest, UnknownIdsGetTheSharedAnswers)
{
    const ClassIdTranslator& translator = ClassIdTranslator::GetInstance();
    // Two kinds of unknown id: one of an existing class that has no row in the table, and the nil
    // id.
    for (const ClassIdType& classId : {presentation::Settings::GetStaticClassId(), boost::uuids::nil_uuid()}) {
        SCOPED_TRACE(boost::uuids::to_string(classId));
        EXPECT_EQ(GetClassName(classId, false), QStringLiteral("Unknown"));
        // Addresses are compared, not texts: singular and plural are the same shared string
        // object. The next check does the same for the normal and the faded icon.
        EXPECT_EQ(&GetClassName(classId, true), &GetClassName(classId, false));
        EXPECT_EQ(&GetClassIcon(classId, true), &GetClassIcon(classId, false));
        // The shared icon is a visible placeholder image, so an unknown id gives something to draw
        // and no exception.
        EXPECT_EQ(SmallImage(GetClassIcon(classId, true)), SmallImage(MakeIcon(QStringLiteral("missing.png"))));
        EXPECT_EQ(static_cast<int>(translator.GetHelpTopic(classId)), 0);
        EXPECT_EQ(translator.Find(classId), nullptr);
    }
}

TEST(ClassIdTranslatorTest, FadedIconIsOneTenthAsOpaque)
{
    const ClassIdType task = ToId("5b3a000f-0674-57e0-8456-d15af1877117");
    const QImage enabled = SmallImage(GetClassIcon(task, true));
    const QImage faded = SmallImage(GetClassIcon(task, false));
    // Checked first, so that the loops below read only pixels that exist.
    ASSERT_EQ(faded.size(), QSize(16, 16));
    int opaquePixels = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int alpha = qAlpha(enabled.pixel(x, y));
            // A fully opaque pixel has alpha 255, so 25.5 is expected and 24 to 27 pass. The
            // tolerance absorbs rounding when the icon is painted and converted.
            EXPECT_NEAR(qAlpha(faded.pixel(x, y)), alpha * 0.1, 2.0) << x << "," << y;
            opaquePixels += alpha == 255 ? 1 : 0;
        }
    }
    // A fully transparent image would pass every check in the loop, since a tenth of 0 is 0. At
    // least one opaque pixel proves that there was something to fade.
    EXPECT_GT(opaquePixels, 0);
}

TEST(ClassIdTranslatorTest, DatasetHasNamesButNoIcon)
{
    EXPECT_EQ(GetClassName(DatasetClassId, true), QStringLiteral("Datasets"));
    try {
        // The names of this id resolve, so the exception comes from its empty icon and not from an
        // unknown id; those get the placeholder.
        GetClassIcon(DatasetClassId, true);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The whole message is compared, so rewording it fails this test.
        EXPECT_STREQ(error.what(), "!icon.pixmap(16, 16).isNull()");
    }
}

TEST(ClassIdTranslatorTest, IdentifierComesFromTheClassFactory)
{
    // Settings has no row and is named "Unknown" above, yet it has an identifier, so the two
    // lookups are independent.
    EXPECT_EQ(GetClassIdentifier(presentation::Settings::GetStaticClassId()), QStringLiteral("Settings"));
    EXPECT_EQ(GetClassIdentifier(ToId("2b47317a-5c5d-5a59-ad56-bee4ea0d93b9")), QStringLiteral("Calendar"));
    // The identifier is the name of the class and differs from the displayed name, which is "Gantt
    // View" for this id.
    EXPECT_EQ(GetClassIdentifier(ToId("e3af64e9-ccfd-4f79-b1f7-21325d3fea48")), QStringLiteral("GanttViewSettings"));
    // The reverse case: the dataset has display names but no class behind it, which gives an empty
    // string and no exception.
    EXPECT_EQ(GetClassIdentifier(DatasetClassId), QString());
    // A row whose class lives in a library that is not registered here has no identifier.
    EXPECT_EQ(GetClassIdentifier(ToId("fe532b63-8750-41a5-b6fc-b24d7f7c0229")), QString());
}

TEST(ClassIdTranslatorTest, RowsSharingAFileShareTheImage)
{
    // Three rows name filter.png, so all three must look alike at 16 by 16 pixels. The task icon
    // serves as the counter-check: if each icon were the placeholder, the equal comparisons would
    // pass as well.
    const QImage filter = SmallImage(GetClassIcon(ToId("ba2eae67-77f6-5fa8-bba5-a982a3d7f852"), true));
    EXPECT_EQ(SmallImage(GetClassIcon(ToId("ea4aca43-dd85-57d9-80ac-1efc6eb661a2"), true)), filter);
    EXPECT_EQ(SmallImage(GetClassIcon(ToId("314b6307-093b-5ab7-bf96-c8392b455b6a"), true)), filter);
    // Different files give different pictures.
    EXPECT_NE(SmallImage(GetClassIcon(ToId("5b3a000f-0674-57e0-8456-d15af1877117"), true)), filter);
}

}  // namespace
}  // namespace mw::gui
