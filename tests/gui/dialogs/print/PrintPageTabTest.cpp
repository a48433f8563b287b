/*
 * Drives the print dialog's page, view and header tabs through their real widgets and checks what
 * arrives in the print settings and in the undo history. An edit goes in at a widget found by its
 * label or caption, and is then judged by the stored value, the text of the history's head and, in
 * several tests, the count of Changed signals. The settings, the document and the views belong to
 * the fixture and are shared by the tabs built within a test. The table-driven edit tests
 * therefore undo after each case, so that the next one starts from "Start" again. One plain test
 * covers the short names of the page units.
 */
#include <functional>
#include <stdexcept>
#include <optional>
#include <string>
#include <type_traits>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLocale>
#include <QPrinterInfo>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "PrintFixture.h"
#include "gui/dialogs/print/PrintPageTab.h"
#include "gui/document/Document.h"
#include "gui/graphics/CoordinateEdit.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/TextEdit.h"

namespace mw::gui {
namespace {

using presentation::PrintSettings;

class PrintPageTabTest : public test::PrintFixture {
protected:
    // The default locale is process-wide and the margin test changes it. Resetting it here rather
    // than at the end of that test also covers a failed ASSERT, which returns early.
    ~PrintPageTabTest() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    /// The tab's margin group box and its field of the side labelled `label`.
    static QGroupBox* MarginGroup(const QWidget& tab)
    {
        for (QGroupBox* group : tab.findChildren<QGroupBox*>()) {
            // Matches the beginning alone, because the title goes on with the unit, as in "Margins
            // (mm)".
            if (group->title().startsWith(QStringLiteral("Margins"))) {
                return group;
            }
        }
        return nullptr;
    }

    /// The button or group box of `widget` with the title or text `text`; null when none has it.
    template <class W>
    static W* FindWithText(const QWidget& widget, const char* text)
    {
        for (W* candidate : widget.findChildren<W*>()) {
            // QGroupBox has a title() but no text(), and a check box the reverse. The branch is
            // chosen at compile time, so the call that W lacks is never instantiated.
            if constexpr (std::is_base_of_v<QGroupBox, W>) {
                if (candidate->title() == QString::fromLatin1(text)) {
                    return candidate;
                }
            } else if (candidate->text() == QString::fromLatin1(text)) {
                return candidate;
            }
        }
        return nullptr;
    }

    /// Undoes the last step and tells whether the history was at `before` then.
    bool UndoesTo(const std::string& before)
    {
        // Takes back exactly one step. Had an edit recorded two, the head would now be the first
        // of them instead of `before`, so a true result also shows that the edit was a single
        // step. The document stays undone afterwards.
        Doc().Undo();
        return Head() == before;
    }
};

TEST(UnitToTextTest, EachUnitHasItsShortNameAndAnyOtherFails)
{
    const std::pair<QPageLayout::Unit, const char*> cases[] = {
        {QPageLayout::Millimeter, "mm"}, {QPageLayout::Point, "pt"},    {QPageLayout::Inch, "in"},
        {QPageLayout::Pica, "pc"},       {QPageLayout::Didot, "didot"}, {QPageLayout::Cicero, "cicero"},
    };
    for (const auto& [unit, text] : cases) {
        EXPECT_EQ(UnitToText(unit), QString::fromLatin1(text));
    }
    // Returning normally reaches ADD_FAILURE. An exception of another type is not caught here, and
    // GoogleTest reports it as a failure.
    try {
        UnitToText(static_cast<QPageLayout::Unit>(42));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "false");
    }
}

TEST_F(PrintPageTabTest, MarginsShowInTheSystemUnitWhateverTheDefaultLocaleAndAreStoredInWholePoints)
{
    // 36 points are 12.70 mm or 0.50 in; 10 mm is 28.35 points, 0.3 in 21.6.
    const bool metric = QLocale::system().measurementSystem() == QLocale::MetricSystem;
    const QString title = metric ? QStringLiteral("Margins (mm)") : QStringLiteral("Margins (in)");
    const double shown = metric ? 12.70 : 0.50;
    const double typed = metric ? 10.0 : 0.3;
    // Inches tell rounding from truncation: 21.6 is stored as 22. For millimetres both would give
    // 28.
    const double stored = metric ? 28.0 : 22.0;
    // One locale is metric and the other is not, so a tab that took its unit from the default
    // locale would fail in one of the two passes, whichever system runs the test.
    for (const QLocale& locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Must precede the tab, so that its widgets are created under this locale.
        QLocale::setDefault(locale);
        PrintPageTab tab(Print(), QPrinterInfo(), &Gantt(), nullptr);
        QGroupBox* margins = MarginGroup(tab);
        ASSERT_NE(margins, nullptr);
        EXPECT_EQ(margins->title(), title);
        auto* left = Field<QDoubleSpinBox>(tab, QStringLiteral("Left:"));
        ASSERT_NE(left, nullptr);
        EXPECT_DOUBLE_EQ(left->value(), shown);
        EXPECT_EQ(left->decimals(), 2);
        EXPECT_DOUBLE_EQ(left->maximum(), 99.99);
        left->setValue(typed);
        EXPECT_DOUBLE_EQ(Print().layoutPageMarginsLeft(), stored);
        EXPECT_EQ(Head(), "Change page left margin");
        // The field keeps what was typed, although the stored 28 points would read back as 9.88 mm
        // and 22 points as 0.31 in.
        EXPECT_DOUBLE_EQ(left->value(), typed);
        // Also puts the margin back to 36 points, which the next pass expects to see.
        EXPECT_TRUE(UndoesTo("Start"));
    }
}

TEST_F(PrintPageTabTest, AMarginBeyondThePageKeepsTheOldOneButIsStillAStep)
{
    // A page 200 points wide, narrower than the largest margin either unit's field takes.
    InTransaction([this] { Print().layoutPageSizeWidth.Set(200); }, QStringLiteral("Narrow"));
    PrintPageTab tab(Print(), QPrinterInfo(), &Gantt(), nullptr);
    auto* right = Field<QDoubleSpinBox>(tab, QStringLiteral("Right:"));
    ASSERT_NE(right, nullptr);
    // Wider than the page: the step changes nothing, so the history keeps none.
    const double wide = IsMetric() ? 99.0 : 20.0;
    // 99 mm are about 281 points and 20 in are 1440. Both exceed the 200 points of the page yet
    // stay below the field's maximum of 99.99, so the field itself does not clamp them.
    right->setValue(wide);
    EXPECT_DOUBLE_EQ(Print().layoutPageMarginsRight(), 36.0);
    EXPECT_EQ(Head(), "Narrow");
    // The field goes on showing the refused number while the settings hold 36 points.
    EXPECT_DOUBLE_EQ(right->value(), wide);
    // A margin within the page is taken after it.
    right->setValue(Shown(1.0));
    EXPECT_DOUBLE_EQ(Print().layoutPageMarginsRight(), 72.0);
    EXPECT_EQ(Head(), "Change page right margin");
}

TEST_F(PrintPageTabTest, EachEditIsOneStepWithItsTextAndOneChanged)
{
    // `stored` has to be true after the edit and false after the undo, so a case must choose a
    // value that differs from the fixture's initial one.
    struct Case {
        const char* what;
        std::function<void(QWidget&)> edit;
        std::string text;
        std::function<bool(const PrintSettings&)> stored;
    };
    // The helpers return closures that look the widget up when run, because a new tab is built for
    // every case. They keep the label as a bare pointer, which holds for the string literals
    // passed below.
    const auto combo = [](const char* label, int index) {
        return [label, index](QWidget& tab) { Field<QComboBox>(tab, QString::fromLatin1(label))->setCurrentIndex(index); };
    };
    const auto spin = [](const char* label, int value) {
        return [label, value](QWidget& tab) { Field<QSpinBox>(tab, QString::fromLatin1(label))->setValue(value); };
    };
    const auto margin = [](const char* label, double value) {
        return [label, value](QWidget& tab) {
            Field<QDoubleSpinBox>(tab, QString::fromLatin1(label))->setValue(value);
        };
    };
    // Lengths are given in inches and stored at 72 points each, so 0.25 becomes 18 and 1.5 becomes
    // 108. In millimetres they still fit two decimals (0.25 in is 6.35 mm). Scaling entries store
    // their index plus one: index 2 gives 3, index 4 gives 5. The magnification field is in
    // percent, so 250 is stored as 2.5.
    const Case cases[] = {
        {"size",
         [](QWidget& tab) {
             // One choice writes both width and height, 612 by 792 points for Letter, and must
             // still be one step.
             auto* size = Field<QComboBox>(tab, QStringLiteral("Size:"));
             size->setCurrentIndex(size->findText(QPageSize(QPageSize::Letter).name()));
         },
         "Change page size",
         [](const PrintSettings& print) { return print.layoutPageSizeWidth() == 612 && print.layoutPageSizeHeight() == 792; }},
        {"orientation", combo("Orientation:", 1), "Change page orientation",
         [](const PrintSettings& print) { return print.layoutPageOrientation() == 1; }},
        {"left", margin("Left:", Shown(1.0)), "Change page left margin", [](const PrintSettings& print) { return print.layoutPageMarginsLeft() == 72.0; }},
        {"top", margin("Top:", Shown(0.25)), "Change page top margin", [](const PrintSettings& print) { return print.layoutPageMarginsTop() == 18.0; }},
        {"right", margin("Right:", Shown(2.0)), "Change page right margin",
         [](const PrintSettings& print) { return print.layoutPageMarginsRight() == 144.0; }},
        {"bottom", margin("Bottom:", Shown(1.5)), "Change page bottom margin",
         [](const PrintSettings& print) { return print.layoutPageMarginsBottom() == 108.0; }},
        {"horizontal", combo("Horizontal:", 2), "Change page horizontal scaling",
         [](const PrintSettings& print) { return print.horizontalScaling() == 3; }},
        {"vertical", combo("Vertical:", 4), "Change page vertical scaling", [](const PrintSettings& print) { return print.verticalScaling() == 5; }},
        {"magnification", spin("Magnification:", 250), "Change magnification",
         [](const PrintSettings& print) { return print.magnification() == 2.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintPageTab tab(Print(), QPrinterInfo(), &Gantt(), nullptr);
        // Building the tab fills its widgets from the settings and must not record a step by doing
        // so.
        EXPECT_EQ(Head(), "Start");
        QSignalSpy changed(&tab, &PrintPageTab::Changed);
        c.edit(tab);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(Head(), c.text);
        EXPECT_TRUE(c.stored(Print()));
        EXPECT_TRUE(UndoesTo("Start"));
        EXPECT_FALSE(c.stored(Print()));
    }
}

TEST_F(PrintPageTabTest, PdfOutputListsTheStandardSizesAndReChoosingTheCurrentOneIsNoStep)
{
    // A default-constructed QPrinterInfo is null: it names no printer whose paper sizes could be
    // listed.
    PrintPageTab tab(Print(), QPrinterInfo(), &Gantt(), nullptr);
    auto* size = Field<QComboBox>(tab, QStringLiteral("Size:"));
    ASSERT_NE(size, nullptr);
    // The 118 identifiers less the custom size, in identifier order.
    ASSERT_EQ(size->count(), 117);
    EXPECT_EQ(size->itemText(0), QPageSize(static_cast<QPageSize::PageSizeId>(0)).name());
    // Entry 116 is identifier 117, since the custom size left out before it moves the later
    // entries down by one.
    EXPECT_EQ(size->itemText(116), QPageSize(static_cast<QPageSize::PageSizeId>(117)).name());
    EXPECT_EQ(size->findText(QPageSize(QPageSize::Custom).name()), -1);
    EXPECT_EQ(size->currentText(), QPageSize(QPageSize::A4).name());
    const int a4 = size->currentIndex();

    QSignalSpy changed(&tab, &PrintPageTab::Changed);
    {
        // Moves the combo box off A4 without the tab hearing of it. Setting the index it already
        // has would emit no signal, and the choice below would never reach the tab. The inner
        // scope ends the blocking before that choice.
        const QSignalBlocker blocker(size);
        size->setCurrentIndex(a4 + 1);
    }
    size->setCurrentIndex(a4);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(Head(), "Start");

    // A size that no entry has shows the first entry and stays as it is.
    InTransaction([this] { Print().layoutPageSizeWidth.Set(500); });
    // The settings were changed behind the tab's back, so it has to be told to read them again. No
    // entry is 500 points wide and 842 high.
    tab.Update(Print(), QPrinterInfo());
    EXPECT_EQ(size->currentIndex(), 0);
    // Falling back to the first entry must not write that entry's size into the settings.
    EXPECT_EQ(Print().layoutPageSizeWidth(), 500);
    EXPECT_EQ(size->count(), 117);
    InTransaction([this] {
        Print().layoutPageSizeWidth.Set(612);
        Print().layoutPageSizeHeight.Set(792);
    });
    tab.Update(Print(), QPrinterInfo());
    EXPECT_EQ(size->currentText(), QPageSize(QPageSize::Letter).name());
    // Neither Update counts as a user's edit, even though both moved the combo box.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PrintPageTabTest, ScalingIsOfferedAsTheViewZoomsAndShowsTheStoredValue)
{
    // The three values differ from one another, so a field wired to the wrong setting would show.
    // A magnification of 0.333 is 33.3 percent and appears as 33 in the whole-number field.
    InTransaction([this] {
        Print().horizontalScaling.Set(3);
        Print().verticalScaling.Set(2);
        Print().magnification.Set(0.333);
    });
    struct Case {
        const char* what;
        // The fixture owns the views and keeps them until its destructor, so these pointers hold
        // for the whole loop.
        DocumentView* view;
        bool across;
        bool down;
    };
    const Case cases[] = {
        // The Gantt scene zooms across only: its rows follow the grid.
        {"gantt", &Gantt(), true, false},
        {"report", &Report(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintPageTab tab(Print(), QPrinterInfo(), c.view, nullptr);
        auto* horizontal = Field<QComboBox>(tab, QStringLiteral("Horizontal:"));
        auto* vertical = Field<QComboBox>(tab, QStringLiteral("Vertical:"));
        auto* magnification = Field<QSpinBox>(tab, QStringLiteral("Magnification:"));
        ASSERT_TRUE(horizontal != nullptr && vertical != nullptr && magnification != nullptr);
        // Being disabled affects input alone: the stored 300% and 200% are expected below for both
        // views.
        EXPECT_EQ(horizontal->isEnabled(), c.across);
        EXPECT_EQ(vertical->isEnabled(), c.down);
        EXPECT_EQ(horizontal->count(), 10);
        EXPECT_EQ(horizontal->currentText(), QStringLiteral("300%"));
        EXPECT_EQ(horizontal->itemText(9), QStringLiteral("1000%"));
        EXPECT_EQ(vertical->currentText(), QStringLiteral("200%"));
        EXPECT_EQ(magnification->value(), 33);
        EXPECT_EQ(magnification->singleStep(), 10);
        EXPECT_EQ(magnification->minimum(), 10);
        EXPECT_EQ(magnification->maximum(), 1000);
    }
    // The head is still the setup transaction, which was given no text of its own, so building the
    // tabs recorded nothing.
    EXPECT_EQ(Head(), "test");
}

TEST_F(PrintPageTabTest, TheLegendPageIsOfferedOnlyForAViewWithALegend)
{
    InTransaction([this] { Print().printLegendPage.Set(true); }, QStringLiteral("Legend on"));
    struct Case {
        const char* what;
        DocumentView* view;
        bool offered;
    };
    const Case cases[] = {{"gantt", &Gantt(), true}, {"report", &Report(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintViewTab tab(Print(), c.view, nullptr);
        QCheckBox* legend = FindWithText<QCheckBox>(tab, "Print legend page");
        ASSERT_NE(legend, nullptr);
        EXPECT_EQ(legend->isEnabled(), c.offered);
        // For the report the box is unchecked although the setting is on.
        EXPECT_EQ(legend->isChecked(), c.offered);
        // That unchecked box must not be written back: the choice survives for views that do have
        // a legend.
        EXPECT_TRUE(Print().printLegendPage());
        EXPECT_EQ(Head(), "Legend on");
    }
}

TEST_F(PrintPageTabTest, EachViewTabEditIsOneStepWithItsText)
{
    struct Case {
        const char* what;
        std::function<void(QWidget&)> edit;
        std::string text;
        std::function<bool(const PrintSettings&)> stored;
    };
    // The first two cases share one history text, so their `stored` checks are what tells the
    // switch from the coordinate. Image quality is entered in percent: 150 is stored as 1.5.
    const Case cases[] = {
        {"region", [](QWidget& tab) { FindWithText<QGroupBox>(tab, "Use custom region")->setChecked(true); }, "Change page custom region",
         [](const PrintSettings& print) { return print.useCustomViewRect(); }},
        {"region top",
         [](QWidget& tab) {
             auto* top = Field<CoordinateEdit>(tab, QStringLiteral("Top:"));
             auto* number = qobject_cast<NumberEdit*>(top->GetEditor());
             number->SetValue(40.0);
             // Setting the value in code is not a finished edit, so the signal that Enter or
             // leaving the field would cause is emitted by hand.
             Q_EMIT number->editingFinished();
         },
         "Change page custom region", [](const PrintSettings& print) { return print.customViewRectTop() == 40.0; }},
        {"quality", [](QWidget& tab) { Field<QSpinBox>(tab, QStringLiteral("Image quality:"))->setValue(150); },
         "Change page rasterization quality", [](const PrintSettings& print) { return print.rasterizationQuality() == 1.5; }},
        {"legend", [](QWidget& tab) { FindWithText<QCheckBox>(tab, "Print legend page")->setChecked(true); }, "Change page legend",
         [](const PrintSettings& print) { return print.printLegendPage(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The Gantt view has a legend, so the legend case acts on an enabled box.
        PrintViewTab tab(Print(), &Gantt(), nullptr);
        QSignalSpy changed(&tab, &PrintViewTab::Changed);
        c.edit(tab);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(Head(), c.text);
        EXPECT_TRUE(c.stored(Print()));
        EXPECT_TRUE(UndoesTo("Start"));
        EXPECT_FALSE(c.stored(Print()));
    }
}

TEST_F(PrintPageTabTest, ARegionFieldWithoutAValueStoresZero)
{
    // Starts from a value other than zero, so that storing zero is a visible change and makes a
    // step.
    InTransaction([this] { Print().customViewRectTop.Set(25.0); });
    PrintViewTab tab(Print(), &Gantt(), nullptr);
    auto* top = Field<CoordinateEdit>(tab, QStringLiteral("Top:"));
    ASSERT_NE(top, nullptr);
    auto* number = qobject_cast<NumberEdit*>(top->GetEditor());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(top->GetValue(), std::optional<double>(25.0));
    number->clear();
    Q_EMIT number->editingFinished();
    EXPECT_EQ(Print().customViewRectTop(), 0.0);
    EXPECT_EQ(Head(), "Change page custom region");
}

TEST_F(PrintPageTabTest, HeaderTextsAreStoredPerKeystrokeAndAClearedEditorStoresNothing)
{
    InTransaction([this] { Print().SetHeader(PrintSettings::HEADER, PrintSettings::CENTER, "<b>Road</b>"); },
                  QStringLiteral("Header set"));
    PrintHeaderTab header(Print(), PrintSettings::HEADER, nullptr);
    auto* tabs = header.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Left"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Center"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Right"));
    auto* center = qobject_cast<TextEdit*>(tabs->widget(1));
    ASSERT_NE(center, nullptr);
    // The stored text is markup; the editor shows it rendered, without the tags.
    EXPECT_EQ(center->GetTextEdit()->toPlainText(), QStringLiteral("Road"));
    QSignalSpy changed(&header, &PrintHeaderTab::Changed);
    center->GetTextEdit()->clear();
    // An emptied QTextEdit still returns a skeleton document from toHtml(), so the empty string
    // shows that this skeleton is not what gets stored.
    EXPECT_EQ(Print().GetHeader(PrintSettings::HEADER, PrintSettings::CENTER), "");
    EXPECT_EQ(Head(), "Change page header");
    EXPECT_EQ(changed.count(), 1);

    // The footer's steps carry the header's text; one step per keystroke.
    PrintHeaderTab footer(Print(), PrintSettings::FOOTER, nullptr);
    auto* right = qobject_cast<TextEdit*>(footer.findChild<QTabWidget*>()->widget(2));
    ASSERT_NE(right, nullptr);
    QTest::keyClicks(right->GetTextEdit(), QStringLiteral("ab"));
    const std::string typed = Print().GetHeader(PrintSettings::FOOTER, PrintSettings::RIGHT);
    // The text is stored as HTML, so the search includes the brackets of the surrounding tags:
    // ">ab<" matches a run that is exactly "ab".
    EXPECT_NE(typed.find(">ab<"), std::string::npos) << typed;
    EXPECT_EQ(Head(), "Change page header");
    // Takes back the "b" alone.
    Doc().Undo();
    const std::string first = Print().GetHeader(PrintSettings::FOOTER, PrintSettings::RIGHT);
    EXPECT_NE(first.find(">a<"), std::string::npos) << first;
    // Takes back the "a" and lands on the step that cleared the center header. That step has the
    // same text, so the head cannot tell them apart and the empty footer below is the real proof.
    EXPECT_TRUE(UndoesTo("Change page header"));
    EXPECT_EQ(Print().GetHeader(PrintSettings::FOOTER, PrintSettings::RIGHT), "");
    // The last undo restores the center header, which leaves the setup step as the head.
    EXPECT_TRUE(UndoesTo("Header set"));
}

}  // namespace
}  // namespace mw::gui
