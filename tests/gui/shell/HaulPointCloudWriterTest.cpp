/*
 * Checks how hauls between tasks become text lines of six numbers, a position and a colour. The
 * fixture builds roads, materials and tasks anew for each test, and the tests then add the hauls
 * they need inside transactions. A single haul is turned into text by a static call and parsed
 * back into numbers, so that shape, spacing and colours can be compared with computed values.
 * Whole-project exports go to a temporary folder instead, where the bytes on disk, cancellation
 * and write failures are checked.
 */
#include <atomic>
#include <charconv>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Exception.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/HaulPointCloudWriter.h"
#include "gui/shell/MainWindow.h"
#include "serialization/Color.h"

namespace mw::gui {
namespace {

using domain::Haul;
using domain::Location;
using domain::Material;
using domain::Task;
using domain::test::Create;

// One parsed line; the members stand in the order in which the numbers are written, since
// ParseLines fills them by position.
struct Line {
    double x, y, z, red, green, blue;
};

// Splits the text at line feeds and reads six numbers from each piece. Mismatches are recorded as
// non-fatal failures, so a malformed line still yields an entry, with zeros for the numbers that
// were not read. Empty text gives an empty vector.
std::vector<Line> ParseLines(const std::string& text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "the last line has no line feed";
        const std::string line = text.substr(start, end - start);
        // Read in the C locale, as the file is written: a decimal comma would stop a number.
        double numbers[6] = {};
        const char* next = line.data();
        const char* const last = line.data() + line.size();
        int read = 0;
        for (double& number : numbers) {
            // from_chars ignores the process locale and accepts no leading blank, so the separator
            // has to be stepped over by hand below.
            const auto result = std::from_chars(next, last, number);
            if (result.ec != std::errc()) {
                break;
            }
            ++read;
            next = result.ptr;
            // Steps over a single space only: with two spaces the next from_chars call fails and
            // the count stays below six.
            if (next != last && *next == ' ') {
                ++next;
            }
        }
        EXPECT_EQ(read, 6) << line;
        // Catches anything left behind the sixth number, such as a seventh column.
        EXPECT_EQ(next, last) << line;
        const Line values{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
        lines.push_back(values);
        start = end + 1;
    }
    return lines;
}

// Opened without the text flag, so line endings reach the comparison unchanged. A failed open is
// recorded and the test goes on with an empty string.
std::string ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

/// A straight road along x from 0 to 1000 and a second one along y from (2000, 0); a cut of
/// red earth on the first, a fill of blue sand and a task on a location without geometry.
class HaulPointCloudWriterTest : public test::GuiTest {
protected:
    HaulPointCloudWriterTest()
    {
        InTransaction([&] {
            road = &Create<Location>(Project());
            // The arguments are the station, then x and y. On the second road, station 200
            // therefore lies at (2000, 200).
            road->SetCenterlinePoint(0.0, 0.0, 0.0);
            road->SetCenterlinePoint(1000.0, 1000.0, 0.0);
            side = &Create<Location>(Project());
            side->SetCenterlinePoint(0.0, 2000.0, 0.0);
            side->SetCenterlinePoint(1000.0, 2000.0, 1000.0);
            nowhere = &Create<Location>(Project());
            earth = &Create<Material>(Project());
            // Opaque red here, and blue with a zero top byte for the sand, so that the colour
            // checks also show that the top byte has no influence.
            earth->SetProperty("color", serialization::Color(0xFFFF0000u));
            sand = &Create<Material>(Project());
            sand->SetProperty("color", serialization::Color(0x000000FFu));
            sand->AddOrUpdateSource(*earth, 1.0);
            cut = &Create<Task>(*Project().rootTask(), earth, road, 0.0, 200.0, 100.0);
            fill = &Create<Task>(*Project().rootTask(), sand, road, 600.0, 800.0, 100.0);
            // Covers the same stations of the same road as the cut, so a haul between the two can
            // have both centres at station 100 and thus no length.
            nearFill = &Create<Task>(*Project().rootTask(), sand, road, 0.0, 200.0, 100.0);
            sideFill = &Create<Task>(*Project().rootTask(), sand, side, 0.0, 200.0, 100.0);
            lost = &Create<Task>(*Project().rootTask(), sand, nowhere, 0.0, 200.0, 100.0);
        });
    }

    // Adds a haul from the cut's stations 0 to 200 to the destination's own range. The two centres
    // are passed separately because they fix the ends of the arc, and they need not be the middle
    // of either task. The destination must have stations, as both are dereferenced.
    Haul& MakeHaul(Task& destination, double sourceCenter, double destinationCenter)
    {
        Haul* haul = nullptr;
        InTransaction([&] {
            haul = &Create<Haul>(*cut, 0.0, sourceCenter, 200.0, destination, *destination.GetStartStation(),
                                 destinationCenter, *destination.GetEndStation(), 10.0, *earth, nullptr, 0.0,
                                 domain::Route{}, date::Date(), date::Date(), false);
        });
        return *haul;
    }

    // Plain pointers to objects created in the transaction above; the fixture never deletes them.
    Location* road = nullptr;
    Location* side = nullptr;
    Location* nowhere = nullptr;
    Material* earth = nullptr;
    Material* sand = nullptr;
    Task* cut = nullptr;
    Task* fill = nullptr;
    Task* nearFill = nullptr;
    Task* sideFill = nullptr;
    Task* lost = nullptr;
    QTemporaryDir folder;
};

TEST_F(HaulPointCloudWriterTest, AHaulIsAnArcOfAHundredPointsFromSourceToDestination)
{
    const Haul& haul = MakeHaul(*fill, 100.0, 700.0);
    const std::vector<Line> lines = ParseLines(HaulPointCloudWriter::MakeHaulLines(haul));
    ASSERT_EQ(lines.size(), 100u);
    const double distance = 600.0;
    // Ends at the two centres on the ground, within what the solver's tolerance leaves.
    EXPECT_NEAR(lines.front().x, 100.0, 1.0);
    EXPECT_NEAR(lines.back().x, 700.0, 1.0);
    // Twice the tolerance of x, because the parabola has slope 2 at its ends: an error of 1 along
    // the chord moves z by about 2.
    EXPECT_NEAR(lines.front().z, 0.0, 2.0);
    EXPECT_NEAR(lines.back().z, 0.0, 2.0);
    double highest = 0.0;
    std::vector<double> steps;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // Both centres lie on the road along x, so the arc must not leave it sideways.
        EXPECT_DOUBLE_EQ(line.y, 0.0);
        // On the parabola of height 2 d t (1 - t) over the chord.
        const double t = (line.x - 100.0) / distance;
        EXPECT_NEAR(line.z, 2.0 * distance * t * (1.0 - t), 1e-6) << i;
        highest = std::max(highest, line.z);
        if (i > 0) {
            steps.push_back(std::hypot(line.x - lines[i - 1].x, line.z - lines[i - 1].z));
        }
        // Red fades into blue, channel by channel.
        EXPECT_DOUBLE_EQ(line.red, 255.0 - 255.0 * static_cast<double>(i) / 99.0) << i;
        EXPECT_DOUBLE_EQ(line.green, 0.0);
        EXPECT_DOUBLE_EQ(line.blue, 255.0 * static_cast<double>(i) / 99.0) << i;
    }
    // The peak is 2 · 600 · 0.5 · 0.5 = 300. With an even number of points none falls exactly on
    // it; the middle two lie on either side, hence the tolerance.
    EXPECT_NEAR(highest, distance / 2.0, 1.0);
    // Equal steps along the arc, not along the chord: near the ends a chord step is short.
    const auto [shortest, longest] = std::minmax_element(steps.begin(), steps.end());
    // (Equal steps along the chord would differ by a factor of about 2.2.)
    EXPECT_LT(*longest / *shortest, 1.25);
    // The arc is about 887 long, so each of the 99 steps is about 9. At the top nearly all of that
    // is along x, at the steep start only about 4, which is well below 0.6 of the middle step.
    EXPECT_LT(std::abs(lines[1].x - lines[0].x), 0.6 * std::abs(lines[50].x - lines[49].x));
}

TEST_F(HaulPointCloudWriterTest, AnArcLeavesTheRoadAlongTheLineBetweenTheTwoCentres)
{
    const Haul& haul = MakeHaul(*sideFill, 100.0, 200.0);
    const std::vector<Line> lines = ParseLines(HaulPointCloudWriter::MakeHaulLines(haul));
    ASSERT_EQ(lines.size(), 100u);
    // From (100, 0) to (2000, 200): every point on that line in the plane.
    for (const Line& line : lines) {
        // Halfway along, for example, x = 1050 must give y = 100. The check uses each point's own
        // x, so it holds however the points are spaced.
        EXPECT_NEAR(line.y, (line.x - 100.0) * 200.0 / 1900.0, 1e-6);
    }
    EXPECT_NEAR(lines.back().x, 2000.0, 3.0);
    EXPECT_NEAR(lines.back().y, 200.0, 1.0);
}

TEST_F(HaulPointCloudWriterTest, HaulsWithoutGeometryOrLengthGiveNoLines)
{
    EXPECT_EQ(HaulPointCloudWriter::MakeHaulLines(MakeHaul(*nearFill, 100.0, 100.0)), "");
    // Doubles near 100 are about 1.4e-14 apart, so these centres do differ; a length this small
    // must still count as none.
    EXPECT_EQ(HaulPointCloudWriter::MakeHaulLines(MakeHaul(*nearFill, 100.0, 100.0 + 1e-12)), "");
    EXPECT_EQ(HaulPointCloudWriter::MakeHaulLines(MakeHaul(*lost, 100.0, 100.0)), "");
    // The counterpart to the cases above: a millimetre-scale difference of 0.001 is already a
    // length and gives the full hundred points.
    EXPECT_EQ(ParseLines(HaulPointCloudWriter::MakeHaulLines(MakeHaul(*nearFill, 100.0, 100.001))).size(), 100u);
}

TEST_F(HaulPointCloudWriterTest, ColoursComeFromTheMaterialOrTheTaskAndDefaultToWhite)
{
    Task* plain = nullptr;
    InTransaction([&] {
        // Without a material, the task's own colour is the one left to use.
        plain = &Create<Task>(*Project().rootTask(), nullptr, road, 600.0, 800.0, 0.0);
        plain->SetProperty("color", serialization::Color(0x12345678u));
        // A material colour wins over the task's own.
        fill->SetProperty("color", serialization::Color(0xFF00FF00u));
        // The cut has no colour of its own either, which leaves nothing but the default for the
        // source end.
        earth->RemoveDynamicProperty("color");
    });
    const std::vector<Line> toFill = ParseLines(HaulPointCloudWriter::MakeHaulLines(MakeHaul(*fill, 100.0, 700.0)));
    ASSERT_EQ(toFill.size(), 100u);
    // The source's material has no colour: white. The top byte of a colour is ignored.
    EXPECT_EQ((std::vector<double>{toFill.front().red, toFill.front().green, toFill.front().blue}),
              (std::vector<double>{255.0, 255.0, 255.0}));
    // Blue from the sand, not the green set on the task itself.
    EXPECT_EQ((std::vector<double>{toFill.back().red, toFill.back().green, toFill.back().blue}),
              (std::vector<double>{0.0, 0.0, 255.0}));
    const std::vector<Line> toPlain = ParseLines(HaulPointCloudWriter::MakeHaulLines(MakeHaul(*plain, 100.0, 700.0)));
    ASSERT_EQ(toPlain.size(), 100u);
    EXPECT_EQ((std::vector<double>{toPlain.back().red, toPlain.back().green, toPlain.back().blue}),
              (std::vector<double>{0x34, 0x56, 0x78}));
}

TEST_F(HaulPointCloudWriterTest, NumbersAreWrittenInTheCLocaleWithSeventeenDigits)
{
    // The returned reference is not kept; the haul is fetched below as the cut's first outgoing
    // one.
    MakeHaul(*fill, 100.0, 700.0);
    // Copied into a string because the buffer setlocale returns may be overwritten by the next
    // call, and the name is needed to restore the locale.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    const std::string lines = HaulPointCloudWriter::MakeHaulLines(*cut->GetOutgoingHauls().front());
    // The locale belongs to the whole process, so it is put back before the checks; otherwise
    // later tests would run with a decimal comma.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(lines.find(','), std::string::npos);
    // The second colour step: 255 - 255 / 99 with every digit "%.17g" gives.
    EXPECT_NE(lines.find(" 252.42424242424244 "), std::string::npos) << lines.substr(0, 400);
    // Whole numbers without a decimal point: the first line has the source's red, the last
    // the destination's blue.
    EXPECT_EQ(lines.substr(lines.find('\n') - 8, 8), " 255 0 0");
    EXPECT_EQ(lines.substr(lines.size() - 9), " 0 0 255\n");
}

TEST_F(HaulPointCloudWriterTest, TheFileHoldsEveryHaulOfTheProjectInTaskOrder)
{
    const QString path = folder.filePath("hauls.xyz");
    // The same writer is used before and after the hauls are added, so Write has to look at the
    // project's hauls at each call.
    HaulPointCloudWriter writer(Project());
    ASSERT_TRUE(writer.Write(path.toStdString()));
    EXPECT_EQ(ReadFile(path), "");  // a project without hauls

    Haul& first = MakeHaul(*fill, 100.0, 700.0);
    MakeHaul(*lost, 100.0, 100.0);  // skipped
    Haul& second = MakeHaul(*sideFill, 100.0, 150.0);
    ASSERT_TRUE(writer.Write(path.toStdString()));
    // The haul without geometry must leave no trace, not even an empty line, between the two
    // others.
    EXPECT_EQ(ReadFile(path),
              HaulPointCloudWriter::MakeHaulLines(first) + HaulPointCloudWriter::MakeHaulLines(second));
}

TEST_F(HaulPointCloudWriterTest, ACancelledExportLeavesNoFileAndAnOldOneUnchanged)
{
    MakeHaul(*fill, 100.0, 700.0);
    const QString path = folder.filePath("hauls.xyz");
    // Set before the export starts, so the result does not depend on timing. Cancelling is
    // reported by a false return, whereas a failed write throws.
    std::atomic<bool> cancelled{true};
    HaulPointCloudWriter writer(Project());
    EXPECT_FALSE(writer.Write(path.toStdString(), &cancelled));
    EXPECT_FALSE(QFile::exists(path));
    {
        // The inner scope closes the file, and so flushes it, before the next export touches the
        // same path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    EXPECT_FALSE(writer.Write(path.toStdString(), &cancelled));
    EXPECT_EQ(ReadFile(path), "old");
    // Listing the folder also shows any partial or temporary file the cancelled export might have
    // left beside the old one.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("hauls.xyz")});
}

TEST_F(HaulPointCloudWriterTest, AFileThatCannotBeWrittenIsReported)
{
    MakeHaul(*fill, 100.0, 700.0);
    HaulPointCloudWriter writer(Project());
    // The parent folder does not exist, so the file cannot be created there.
    const QString missingFolder = folder.filePath("missing/hauls.xyz");
    EXPECT_THROW(writer.Write(missingFolder.toStdString()), Exception);
    EXPECT_THROW(writer.Write(folder.path().toStdString()), Exception);  // a folder
}

}  // namespace
}  // namespace mw::gui
