/*
 * Drives ExcelQuantityImportPage with workbooks written to a temporary folder and checks what it
 * lists, stores, colours and imports. MakeSheet() and Write() produce the files, and Open() builds
 * the page over them and initializes it. The tests then act on the sheet list, the spin boxes and
 * the type row of the preview, and read the outcome from the importer's settings, the label texts
 * and the cell colours. The lookup helpers dereference the page, so Open() has to come before any
 * of them.
 */
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "excel/ExcelTestFiles.h"
#include "gui/dialogs/import/ExcelQuantityImportPage.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/tables/TableWidget.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "GuiTestUtils.h"

namespace mw::gui {
namespace {

using importexport::test::CellValue;
using importexport::test::SheetSpec;
using Importer = importexport::ExcelQuantityImporter;
using ColumnType = Importer::ColumnType;

// Turns a literal into a std::string, so the cell lists hold strings and not character pointers.
std::string Text(const char* text)
{
    return text;
}

/// Stations in column A, one material in column B with its unit, `amounts` from row 3 on.
SheetSpec MakeSheet(const std::string& title, const std::vector<double>& amounts)
{
    // Rows and columns count from 1 here. Two heading rows come before the amounts, so a sheet
    // with n amounts has n + 2 rows, a sum many expected values below rely on.
    SheetSpec sheet(title);
    sheet.SetRow(1, 1, {Text("Station"), Text("Clay")}).Set(2, 2, Text("m3"));
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        // The amounts {10, 20, 5} fill rows 3 to 5 at stations 0, 50 and 100.
        sheet.SetRow(int(i) + 3, 1, {double(i) * 50.0, amounts[i]});
    }
    return sheet;
}

/// The page over workbooks written to a folder of the test, importing into a project of its
/// own in an open transaction, as the wizard's private project is; the open project of the
/// main window holds the locations to connect to.
class ExcelQuantityImportPageTest : public test::GuiTest {
protected:
    ExcelQuantityImportPageTest()
    {
        m_manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
        // The manager is set to require a transaction, so one is opened before the project is
        // built on it.
        m_manager->SetTransactionRequired(true);
        m_transaction = std::make_unique<serialization::Transaction>(m_manager->GetTransactionManager());
        m_project = new domain::Project(*m_manager);
        m_project->NotifyCreated();
    }
    // The page refers to the project and the transaction to the manager, so they are released in
    // that order, the manager last.
    ~ExcelQuantityImportPageTest() override
    {
        m_page.reset();
        m_transaction.reset();
        m_manager.reset();
    }

    // Returns the full path, which is also what the page keeps in each list item.
    QString Write(const std::string& name, const std::vector<SheetSpec>& sheets)
    {
        const QString path = m_dir.filePath(QString::fromStdString(name));
        importexport::test::WriteWorkbook(path.toStdString(), sheets);
        return path;
    }
    // Replaces any earlier page, so references taken from that one are no longer valid. No wizard
    // surrounds the page, so initializePage() is called by hand.
    ExcelQuantityImportPage& Open(const QStringList& files)
    {
        m_page = std::make_unique<ExcelQuantityImportPage>(*m_project, files);
        m_page->resize(900, 500);
        m_page->initializePage();
        return *m_page;
    }
    // Children are found by object name, so the names in these helpers have to match those the
    // page sets.
    QListWidget& List() const { return *m_page->findChild<QListWidget*>(QStringLiteral("sheets")); }
    QSpinBox& Spin(const char* name) const { return *m_page->findChild<QSpinBox*>(QString::fromLatin1(name)); }
    TableWidget& Table() const { return *m_page->findChild<TableWidget*>(QStringLiteral("preview")); }
    // Rebuilds the importer's key from the list item: the file path under Qt::UserRole and the
    // index of the sheet in its workbook, from 0, in the role after it.
    Importer::SheetId Sheet(int row) const
    {
        const QListWidgetItem& item = *List().item(row);
        return {item.data(Qt::UserRole).toString().toStdString(), std::size_t(item.data(Qt::UserRole + 1).toInt())};
    }
    // Takes a row of the list, which need not match the order in which the files were passed to
    // Open().
    const Importer::Settings& Settings(int row) const { return m_page->GetImporter().GetSettings(Sheet(row)); }
    /// The texts of the labels in the form, row by row.
    static QStringList FormTexts(const QFormLayout& form)
    {
        QStringList texts;
        for (int row = 0; row < form.rowCount(); ++row) {
            // Rows without a label in the field position are skipped, so an index in the result
            // can differ from the row in the form.
            const QLayoutItem* item = form.itemAt(row, QFormLayout::FieldRole);
            if (const auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr) {
                texts.append(label->text());
            }
        }
        return texts;
    }
    /// The upper form (heading and problems) and the lower one (summary).
    QFormLayout& Form(int which) const
    {
        // 0 picks the status form, any other number the summary.
        return *m_page->findChild<QFormLayout*>(which == 0 ? QStringLiteral("sheetStatus") : QStringLiteral("summary"));
    }
    void SelectAll() const { List().selectAll(); }

    // Declared first and so destroyed last of these members, after the page that was opened on its
    // files.
    QTemporaryDir m_dir;
    std::unique_ptr<serialization::StateManager> m_manager;
    std::unique_ptr<serialization::Transaction> m_transaction;
    domain::Project* m_project = nullptr;
    std::unique_ptr<ExcelQuantityImportPage> m_page;
};

TEST_F(ExcelQuantityImportPageTest, ListsEverySheetCheckedInFileOrderWithItsRowsAsRanges)
{
    const QString b = Write("b.xlsx", {MakeSheet("Cuts", {10, 20, 5}), MakeSheet("Fills", {1, 2, 3, 4, 5, 6})});
    const QString a = Write("a.xlsx", {MakeSheet("Main", {7, 8})});
    // b.xlsx is passed first but a.xlsx is expected on top, while the sheets of one workbook keep
    // their own order.
    Open({b, a});
    QListWidget& list = List();
    ASSERT_EQ(list.count(), 3);
    const char* const texts[] = {"a.xlsx: Main", "b.xlsx: Cuts", "b.xlsx: Fills"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list.item(row)->text(), QString::fromLatin1(texts[row]));
        EXPECT_EQ(list.item(row)->checkState(), Qt::Checked);
    }
    EXPECT_EQ(list.item(2)->data(Qt::UserRole).toString(), b);
    // "Fills" is the second sheet of b.xlsx, hence index 1, although its list row is 2.
    EXPECT_EQ(list.item(2)->data(Qt::UserRole + 1).toInt(), 1);
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_TRUE(m_page->isComplete());

    list.setCurrentRow(2);
    // Six amounts below two heading rows.
    const int rowCount = 8;
    // The rows that may be left out have minimum 0, which is displayed as the special text. The
    // last amount row starts at the actual row count and not at "Automatic".
    const struct {
        const char* name;
        int minimum;
        int value;
        const char* special;
    } spins[] = {
        {"materialRow", 1, 1, ""},    {"unitRow", 0, 2, "Not set"},      {"nameRow", 0, 0, "Not set"},
        {"firstAmountRow", 1, 3, ""}, {"lastAmountRow", 0, rowCount, "Automatic"},
    };
    for (const auto& spin : spins) {
        SCOPED_TRACE(spin.name);
        EXPECT_EQ(Spin(spin.name).minimum(), spin.minimum);
        EXPECT_EQ(Spin(spin.name).maximum(), rowCount);
        EXPECT_EQ(Spin(spin.name).value(), spin.value);
        EXPECT_EQ(Spin(spin.name).specialValueText(), QString::fromLatin1(spin.special));
    }
}

TEST_F(ExcelQuantityImportPageTest, EditsApplyToEverySelectedSheet)
{
    Open({Write("q.xlsx", {MakeSheet("One", {1, 2}), MakeSheet("Two", {1, 2, 3, 4}), MakeSheet("Three", {5})})});
    // Making row 0 current also decides which sheet the spin boxes show; the second sheet is then
    // added to the selection, and the third stays outside it.
    List().setCurrentRow(0);
    List().item(0)->setSelected(true);
    List().item(1)->setSelected(true);
    // Created after the selection is made, so only the edits below are counted.
    QSignalSpy complete(m_page.get(), &QWizardPage::completeChanged);

    // 0 in the spin box means "Not set" and is stored as -1, while other rows are stored as shown.
    Spin("unitRow").setValue(0);
    Spin("lastAmountRow").setValue(0);
    // The box already shows 0, and setting the same value again would emit no signal. Going to 1
    // and back makes the page store the cleared row.
    Spin("nameRow").setValue(1);
    Spin("nameRow").setValue(0);
    // Four edits give at least four signals; more are allowed.
    EXPECT_GE(complete.count(), 4);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Settings(row).unitRow, -1);
        EXPECT_EQ(Settings(row).nameRow, -1);
    }
    // "Automatic" stores each sheet's own row count.
    EXPECT_EQ(Settings(0).lastAmountRow, 4);
    // "One" has 2 + 2 = 4 rows and "Two" has 4 + 2 = 6, so one edit stores different numbers.
    EXPECT_EQ(Settings(1).lastAmountRow, 6);
    // The sheet that is not selected keeps its own.
    EXPECT_EQ(Settings(2).unitRow, 2);
    EXPECT_EQ(Settings(2).lastAmountRow, 3);
}

TEST_F(ExcelQuantityImportPageTest, CheckingASelectedSheetChecksEverySelectedOne)
{
    Open({Write("q.xlsx", {MakeSheet("One", {1}), MakeSheet("Two", {2}), MakeSheet("Three", {3})})});
    QListWidget& list = List();
    list.setCurrentRow(0);
    list.item(1)->setSelected(true);
    // Rows 0 and 1 are selected, so unchecking one carries over to the other.
    list.item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(list.item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list.item(2)->checkState(), Qt::Checked);
    // Row 2 is not selected, so its check mark changes alone. With it gone no sheet is checked,
    // and the page becomes incomplete.
    list.item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(m_page->isComplete());
    EXPECT_EQ(FormTexts(Form(1)), QStringList{QStringLiteral("No sheets are selected")});
    // Checking it again must not bring back the two selected rows, and one checked sheet is enough
    // to complete the page.
    list.item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(m_page->isComplete());
    EXPECT_TRUE(FormTexts(Form(1)).isEmpty());
}

TEST_F(ExcelQuantityImportPageTest, NamesTheProblemsOfTheCurrentSheetAndKeepsNextDisabled)
{
    Open({Write("q.xlsx", {MakeSheet("Good", {1, 2}), MakeSheet("Zero", {0, 0}), MakeSheet("Minus", {3, -2})})});
    // Row 1 comes last on purpose of the steps below: it stays current, and the preview edit
    // further down applies to the current sheet.
    const struct {
        int row;
        QStringList problems;
    } cases[] = {
        {0, {}},
        {2, {QStringLiteral("Negative quantities found")}},
        {1, {QStringLiteral("No quantities found")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        List().setCurrentRow(c.row);
        // The first text is the heading with the sheet title, so the problems start at index 1.
        const QStringList texts = FormTexts(Form(0));
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.mid(1), c.problems);
    }
    EXPECT_FALSE(m_page->isComplete());
    EXPECT_EQ(FormTexts(Form(1)), QStringList{QStringLiteral("One of the selected sheets has problems")});
    EXPECT_EQ(List().item(0)->background().color(), QColor(Qt::white));
    EXPECT_EQ(List().item(1)->background().color(), QColor(255, 150, 150));

    // Choosing no quantity column adds that problem.
    OptionItem item = Table().GetValue<OptionItem>(0, 1, {});
    // Option 0 ignores the column. Column B is the only quantity column of the sheet, so none is
    // left afterwards.
    item.value = 0;
    // Writing through the model with Qt::EditRole is what an item editor does as well, so the page
    // reacts as it would to a user's choice.
    Table().GetModel().setData(Table().GetModel().index(0, 1), QVariant::fromValue(item), Qt::EditRole);
    EXPECT_TRUE(FormTexts(Form(0)).contains(QStringLiteral("Specify at least one quantity column")));

    // Only checked sheets count for completeness. The sheets keep their problems, but the
    // remaining one has none.
    List().item(1)->setCheckState(Qt::Unchecked);
    List().item(2)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(m_page->isComplete());
}

TEST_F(ExcelQuantityImportPageTest, ColorsThePreviewByTheRoleOfEachCell)
{
    Open({Write("q.xlsx", {MakeSheet("Good", {1, 2, 3})})});
    TableWidget& table = Table();
    ASSERT_EQ(table.GetColumnCount(), 2);
    // Index -1 addresses the headers. Preview row 0 holds the column types, so sheet row n is
    // preview row n, while sheet column B is preview column 1.
    EXPECT_EQ(table.GetData(0, -1, Qt::DisplayRole).toString(), QStringLiteral("Type"));
    EXPECT_EQ(table.GetData(-1, 1, Qt::DisplayRole).toString(), QStringLiteral("B"));
    EXPECT_EQ(table.GetData(1, 1).toString(), QStringLiteral("Clay"));
    EXPECT_EQ(table.GetValue<OptionItem>(0, 0, {}).GetShownText(), QStringLiteral("Station"));
    EXPECT_EQ(table.GetValue<OptionItem>(0, 1, {}).GetShownText(), QStringLiteral("Quantity"));
    EXPECT_TRUE(table.IsBold(0, 1));
    EXPECT_TRUE(table.IsEditable(0, 1));
    EXPECT_FALSE(table.IsEditable(3, 1));
    const QColor green = QColor(Qt::green).lighter(150);
    const QColor blue = QColor(Qt::blue).lighter(150);
    // Three amounts make rows 3 to 5 the amount rows. Cell (1, 1) is the material name and (2, 1)
    // its unit; (1, 0) is the heading "Station", which has no role and stays white.
    const struct {
        int row;
        int column;
        QColor color;
    } cells[] = {
        {0, 0, blue}, {0, 1, green}, {1, 1, Qt::magenta}, {2, 1, Qt::yellow}, {3, 1, green}, {5, 0, blue},
        {1, 0, Qt::white},
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(testing::Message() << cell.row << "," << cell.column);
        EXPECT_EQ(table.GetBackground(cell.row, cell.column).color(), cell.color);
    }
    // "(Ignore)" takes the colour off the column.
    OptionItem item = table.GetValue<OptionItem>(0, 1, {});
    item.value = 0;
    table.GetModel().setData(table.GetModel().index(0, 1), QVariant::fromValue(item), Qt::EditRole);
    // The importer counts columns from 1, so preview column 1 is its column 2; -1 means ignored.
    EXPECT_EQ(m_page->GetImporter().GetColumnType(Sheet(0), 2), -1);
    EXPECT_EQ(table.GetBackground(0, 1).color(), QColor(Qt::lightGray));
    EXPECT_EQ(table.GetBackground(3, 1).color(), QColor(Qt::white));
    // The material name also turns white, because a cell has a role only while its column is used.
    EXPECT_EQ(table.GetBackground(1, 1).color(), QColor(Qt::white));
}

TEST_F(ExcelQuantityImportPageTest, RecolorsThePreviewAfterEachChangeAndEachOtherSheet)
{
    Open({Write("q.xlsx", {MakeSheet("Good", {1, 2, 3}), MakeSheet("Other", {4, 5, 6})})});
    const QColor green = QColor(Qt::green).lighter(150);
    const QColor blue = QColor(Qt::blue).lighter(150);
    const QColor white(Qt::white);
    using Cells = std::vector<std::pair<std::pair<int, int>, QColor>>;
    // The steps build on one another and cannot be reordered. Ending the amounts at row 4 whitens
    // row 5 in both columns, station included. Row 2 first loses its unit colour and then turns
    // red as the name row. The second sheet still shows yellow there, as the edits touched only
    // the first, and going back has to show red again.
    const struct {
        const char* what;
        std::function<void()> change;
        Cells cells;
    } steps[] = {
        {"amount rows end at 4", [&] { Spin("lastAmountRow").setValue(4); },
         {{{4, 1}, green}, {{5, 1}, white}, {{5, 0}, white}, {{4, 0}, blue}}},
        {"no unit row", [&] { Spin("unitRow").setValue(0); }, {{{2, 1}, white}, {{1, 1}, Qt::magenta}}},
        {"names in row 2", [&] { Spin("nameRow").setValue(2); }, {{{2, 1}, Qt::red}}},
        {"amount rows to the end", [&] { Spin("lastAmountRow").setValue(0); },
         {{{5, 1}, green}, {{5, 0}, blue}, {{2, 1}, Qt::red}}},
        // A sheet of the same size: every cell is coloured anew, also where the colour is
        // the one the other sheet had.
        {"the other sheet", [&] { List().setCurrentRow(1); },
         {{{3, 1}, green}, {{5, 1}, green}, {{2, 1}, Qt::yellow}, {{1, 0}, white}, {{3, 0}, blue}}},
        {"the first sheet again", [&] { List().setCurrentRow(0); },
         {{{2, 1}, Qt::red}, {{5, 0}, blue}, {{1, 0}, white}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // The change runs before its cells are compared, and each lambda works on the page through
        // the fixture.
        step.change();
        for (const auto& [cell, color] : step.cells) {
            EXPECT_EQ(Table().GetBackground(cell.first, cell.second).color(), color)
                << cell.first << "," << cell.second;
        }
    }
}

TEST_F(ExcelQuantityImportPageTest, ShowsTheSheetTitleAsPlainText)
{
    // A QLabel left to detect the format itself would treat this title as rich text and not show
    // the tag, so the format is checked as well as the text.
    const std::string title = "<img src=x>";
    Open({Write("q.xlsx", {MakeSheet(title, {1, 2})})});
    QFormLayout& form = Form(0);
    const auto* heading = qobject_cast<QLabel*>(form.itemAt(0, QFormLayout::FieldRole)->widget());
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("q.xlsx: <img src=x>"));
    EXPECT_EQ(heading->textFormat(), Qt::PlainText);
    EXPECT_EQ(heading->font().weight(), QFont::Bold);
}

TEST_F(ExcelQuantityImportPageTest, NextAgainImportsIntoAnEmptiedProject)
{
    Open({Write("q.xlsx", {MakeSheet("Good", {1, 2, 3}), MakeSheet("Other", {4, 5})})});
    // The unchecked sheet is expected to be marked `skip` in its settings once validatePage() has
    // run.
    List().item(1)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(m_page->validatePage());
    const std::size_t tasks = m_project->GetTasks(true).size();
    const std::size_t materials = m_project->GetMaterials().size();
    // If nothing had been imported, the equal counts below would prove nothing.
    ASSERT_GT(tasks, 0U);
    EXPECT_TRUE(Settings(1).skip);
    // A second import on top of the first would add to the counts; equal ones show that the
    // earlier result was cleared.
    ASSERT_TRUE(m_page->validatePage());
    EXPECT_EQ(m_project->GetTasks(true).size(), tasks);
    EXPECT_EQ(m_project->GetMaterials().size(), materials);
}


TEST_F(ExcelQuantityImportPageTest, SaysWhenTheStationColumnOfAreasIsNotUsed)
{
    // Location, station, quantity and a spare number column, whose types each case sets.
    SheetSpec sheet("Areas");
    // SetRow() fills neighbouring cells from the given column, so the empty text keeps the units
    // under their own columns.
    sheet.SetRow(1, 1, {Text("Location"), Text("Station"), Text("Clay"), Text("Length")})
        .SetRow(2, 1, {Text(""), Text("m"), Text("m3"), Text("m")})
        .SetRow(3, 1, {Text("North"), 0.0, 10.0, 40.0})
        .SetRow(4, 1, {Text("South"), 100.0, 20.0, 60.0});
    Open({Write("q.xlsx", {sheet})});
    const QString note = QStringLiteral("The rows are read as areas: the station column is not used");
    const ColumnType ignore = ColumnType::IGNORE;
    // The note is expected only for a location with exactly one station column and no length
    // column. A length or a second station column gives the rows an extent, and without a location
    // they are not areas.
    const struct {
        const char* what;
        std::vector<ColumnType> types;
        bool said;
    } cases[] = {
        {"a location and one station column", {ColumnType::LOCATION, ColumnType::STATION, ColumnType::QUANTITY, ignore},
         true},
        {"a location, a station and a length column",
         {ColumnType::LOCATION, ColumnType::STATION, ColumnType::QUANTITY, ColumnType::LENGTH}, false},
        {"a location and two station columns",
         {ColumnType::LOCATION, ColumnType::STATION, ColumnType::QUANTITY, ColumnType::STATION}, false},
        {"a location without a station column", {ColumnType::LOCATION, ignore, ColumnType::QUANTITY, ignore}, false},
        {"one station column without a location", {ignore, ColumnType::STATION, ColumnType::QUANTITY, ignore}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every column is set in each case, so no type is left over from the case before.
        for (int column = 0; column < int(c.types.size()); ++column) {
            OptionItem item = Table().GetValue<OptionItem>(0, column, {});
            // The options are the column types shifted by one, which turns the -1 of an ignored
            // column into option 0.
            item.value = static_cast<int>(c.types[std::size_t(column)]) + 1;
            Table().GetModel().setData(Table().GetModel().index(0, column), QVariant::fromValue(item), Qt::EditRole);
        }
        EXPECT_EQ(FormTexts(Form(0)).contains(note), c.said) << FormTexts(Form(0)).join(QLatin1Char('|')).toStdString();
        // A note, no problem: every layout here can be imported.
        EXPECT_TRUE(m_page->isComplete());
    }
}

}  // namespace
}  // namespace mw::gui
