/*
 * Tests a widget that keeps a date and time format text in step with a set of choices, nine combo
 * boxes and a check box. A typed text sets the choices, and changed choices write a new text, so
 * each table row is run in both directions on separate widgets. Two helpers move all the choices
 * in or out as one comparable value. The last test covers the sample field and formats that are
 * partly or wholly empty.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/widgets/DateTimeFormatWidget.h"

namespace mw::gui {
namespace {

/// The choices as item indexes: order, date separator, year, month, day, time separator,
/// hour, minute, second, and the 24-hour check.
struct Choices {
    // For the parts of date and time, index 0 hides the part. For day and month the index is the
    // number of letters, so "ddd" is 3, while the year counts "yy" as 1 and "yyyy" as 2.
    int order, dateSeparator, year, month, day, timeSeparator, hour, minute, second;
    bool twentyFourHour;

    bool operator==(const Choices&) const = default;
};

// GoogleTest finds this function through the argument's namespace and uses it in failure messages,
// which then show the indexes instead of raw bytes.
void PrintTo(const Choices& c, std::ostream* stream)
{
    *stream << '{' << c.order << ", " << c.dateSeparator << ", " << c.year << ", " << c.month << ", " << c.day << ", "
            << c.timeSeparator << ", " << c.hour << ", " << c.minute << ", " << c.second << ", " << c.twentyFourHour
            << '}';
}

Choices Read(const DateTimeFormatWidget& widget)
{
    // The values must stand in the order in which Choices declares its fields. Nearly all are int,
    // so two swapped entries would still compile.
    return {widget.GetOrderCombo().currentIndex(),  widget.GetDateSeparatorCombo().currentIndex(),
            widget.GetYearCombo().currentIndex(),   widget.GetMonthCombo().currentIndex(),
            widget.GetDayCombo().currentIndex(),    widget.GetTimeSeparatorCombo().currentIndex(),
            widget.GetHourCombo().currentIndex(),   widget.GetMinuteCombo().currentIndex(),
            widget.GetSecondCombo().currentIndex(), widget.GetTwentyFourHourCheck().isChecked()};
}

void Choose(DateTimeFormatWidget& widget, const Choices& c)
{
    // The text follows the boxes by itself, so it passes through intermediate forms here, and only
    // the form after the last line is compared.
    widget.GetOrderCombo().setCurrentIndex(c.order);
    widget.GetDateSeparatorCombo().setCurrentIndex(c.dateSeparator);
    widget.GetYearCombo().setCurrentIndex(c.year);
    widget.GetMonthCombo().setCurrentIndex(c.month);
    widget.GetDayCombo().setCurrentIndex(c.day);
    widget.GetTimeSeparatorCombo().setCurrentIndex(c.timeSeparator);
    widget.GetHourCombo().setCurrentIndex(c.hour);
    widget.GetMinuteCombo().setCurrentIndex(c.minute);
    widget.GetSecondCombo().setCurrentIndex(c.second);
    widget.GetTwentyFourHourCheck().setChecked(c.twentyFourHour);
}

using DateTimeFormatWidgetTest = test::GuiTest;

TEST_F(DateTimeFormatWidgetTest, ChoicesAndFormatsGoBothWays)
{
    struct Case {
        const char* typed;
        Choices choices;
        const char* built;
    };
    // Typed and built differ where the widget has one way to write a thing: "HH" comes back as
    // "hh", since without "AP" Qt counts that in 24 hours too, and the quoted word is dropped. As
    // an example, "M/d/yy h:mm AP" gives order 0, slash 3, then 1 for each of yy, M and d, colon
    // 1, hour 1, minute 2, no second and the check off.
    const Case cases[] = {
        {"dd.MM.yyyy hh:mm", {1, 2, 2, 2, 2, 1, 2, 2, 0, true}, "dd.MM.yyyy hh:mm"},
        {"dd.MM.yyyy hh:mm AP", {1, 2, 2, 2, 2, 1, 2, 2, 0, false}, "dd.MM.yyyy hh:mm AP"},
        {"yyyy-MM-dd HH:mm:ss", {2, 1, 2, 2, 2, 1, 2, 2, 2, true}, "yyyy-MM-dd hh:mm:ss"},
        {"M/d/yy h:mm AP", {0, 3, 1, 1, 1, 1, 1, 2, 0, false}, "M/d/yy h:mm AP"},
        {"dddd/MMMM/yyyy", {1, 3, 2, 4, 4, 0, 0, 0, 0, true}, "dddd/MMMM/yyyy"},
        // A blank between the parts of the date is the space separator, as in the default.
        {"ddd MMM yyyy", {1, 4, 2, 3, 3, 0, 0, 0, 0, true}, "ddd MMM yyyy"},
        {"d MMM yyyy hh:mm", {1, 4, 2, 3, 1, 1, 2, 2, 0, true}, "d MMM yyyy hh:mm"},
        {"h.m.s", {0, 0, 0, 0, 0, 2, 1, 1, 1, true}, "h.m.s"},
        // A literal word with an "a" means a 12-hour clock.
        {"d.M.yy 'at' hh:mm", {1, 2, 1, 1, 1, 1, 2, 2, 0, false}, "d.M.yy hh:mm AP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DateTimeFormatWidget typed(nullptr);
        typed.GetFormatEdit().setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(Read(typed), c.choices);
        // GetFormat is put together from the choices, so it may differ from the text, which keeps
        // what the user typed.
        EXPECT_EQ(typed.GetFormat(), QString::fromUtf8(c.built));
        EXPECT_EQ(typed.GetFormatEdit().text(), QString::fromUtf8(c.typed)) << "reading back writes no text";

        // A fresh widget, so that nothing left from the typed text can help the opposite
        // direction.
        DateTimeFormatWidget chosen(nullptr);
        Choose(chosen, c.choices);
        EXPECT_EQ(chosen.GetFormatEdit().text(), QString::fromUtf8(c.built));
        // Writing the built text must not feed back and alter the choices that produced it.
        EXPECT_EQ(Read(chosen), c.choices);
    }
}

TEST_F(DateTimeFormatWidgetTest, TheSampleFollowsTheFormatAndAnEmptyFormatUsesTheLocale)
{
    DateTimeFormatWidget widget(nullptr);
    EXPECT_TRUE(widget.GetFormatEdit().text().isEmpty());
    EXPECT_TRUE(widget.GetFormat().isEmpty());
    widget.SetFormat(QStringLiteral("yyyy"));
    EXPECT_EQ(widget.GetSampleEdit().text(), QString::number(QDate::currentDate().year()));
    EXPECT_TRUE(widget.GetSampleEdit().isReadOnly());
    // Every part hidden: an empty format, the sample in the locale's short format.
    widget.GetYearCombo().setCurrentIndex(0);
    EXPECT_TRUE(widget.GetFormat().isEmpty());
    EXPECT_TRUE(widget.GetFormatEdit().text().isEmpty());
    // The sample shows the current time, which the test cannot know exactly, so it only checks
    // that the locale's short format can read it.
    const QDateTime sample = QLocale().toDateTime(widget.GetSampleEdit().text(), QLocale::ShortFormat);
    EXPECT_TRUE(sample.isValid()) << widget.GetSampleEdit().text().toStdString();
    // "AP" comes only with a time.
    widget.GetTwentyFourHourCheck().setChecked(false);
    widget.GetDayCombo().setCurrentIndex(1);
    // The 12-hour clock is already chosen, but with the hour hidden no "AP" is written.
    EXPECT_EQ(widget.GetFormat(), QStringLiteral("d"));
    widget.GetHourCombo().setCurrentIndex(1);
    // One blank joins the date to the time, and the marker follows the last part of the time.
    EXPECT_EQ(widget.GetFormat(), QStringLiteral("d h AP"));
}

}  // namespace
}  // namespace mw::gui
