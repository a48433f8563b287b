/*
 * Tests a combo box in which several options can be ticked at once, with its text listing them
 * separated by semicolons. A selection is a map from option value to wording, and the wording is
 * whatever was typed, such as "street: narrow", not necessarily the option's own text. Static and
 * free functions convert between text and map, and the widget tests then check that the text, the
 * ticks and GetSelected work together. Tests that depend on sorting set the default locale first
 * and put it back at the end.
 */
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include "domain/tasks/Task.h"
#include "gui/widgets/MultiOptionComboBox.h"
#include "GuiTestUtils.h"

namespace mw::gui {
namespace {

using OptionMap = MultiOptionComboBox::OptionMap;

// Value order and text order differ on purpose: "Cut 10" has the smaller value, but "cut 2" sorts
// before it.
const OptionMap kOptions = {
    {1, QStringLiteral("Rock")},
    {2, QStringLiteral("Clay (wet)")},
    {3, QStringLiteral("Sand")},
    {10, QStringLiteral("Cut 10")},
    {11, QStringLiteral("cut 2")},
};

TEST(MultiOptionComboBoxTest, ParseMatchesPartsAgainstTheOptions)
{
    struct Case {
        const char* text;
        OptionMap expected;
    };
    // The expected maps hold each part as typed, only trimmed: " rock " gives "rock" under value
    // 1, not "Rock". Parts that match no option, and empty parts, are left out.
    const Case cases[] = {
        {"Rock; Sand", {{1, "Rock"}, {3, "Sand"}}},
        {"  rock ;SAND  ", {{1, "rock"}, {3, "SAND"}}},
        // A part with a trailing bracket is matched once more without it.
        {"Rock (12.5 m3); Sand (3)", {{1, "Rock (12.5 m3)"}, {3, "Sand (3)"}}},
        // An option text that has brackets of its own matches whole first.
        {"clay (WET)", {{2, "clay (WET)"}}},
        {"Clay (wet) (2)", {{2, "Clay (wet) (2)"}}},
        {"Gravel; Rock; ; Stone (1)", {{1, "Rock"}}},
        {"", {}},
        {"cut 2;Cut 10", {{10, "Cut 10"}, {11, "cut 2"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MultiOptionComboBox::Parse(QString::fromUtf8(c.text), kOptions), c.expected) << c.text;
    }
}

TEST(MultiOptionComboBoxTest, TextListsTheSelectionInNaturalOrder)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // Numbers compare by value and case is ignored, so "cut 2" comes before "Cut 10", and "rock"
    // before "Sand".
    EXPECT_EQ(MultiOptionComboBox::MakeText({{10, "Cut 10"}, {3, "Sand"}, {11, "cut 2"}, {1, "rock"}}),
              QStringLiteral("cut 2; Cut 10; rock; Sand"));
    EXPECT_EQ(MultiOptionComboBox::MakeText({}), QString());
    // The text parses back to the same selection.
    const OptionMap selected = {{1, "Rock"}, {10, "Cut 10"}};
    EXPECT_EQ(MultiOptionComboBox::Parse(MultiOptionComboBox::MakeText(selected), kOptions), selected);
    // Reached even when a check above fails, because EXPECT macros do not end the test.
    QLocale::setDefault(QLocale::c());
}

TEST(MultiOptionComboBoxTest, KeepsOptionsAndSelection)
{
    MultiOptionComboBox box(kOptions, {{3, "Sand"}});
    EXPECT_EQ(box.GetOptions(), kOptions);
    EXPECT_EQ(box.GetSelected(), (OptionMap{{3, "Sand"}}));
    // Replaces the selection rather than adding to it: Sand is gone afterwards.
    box.SetSelected({{1, "Rock"}});
    EXPECT_EQ(box.GetSelected(), (OptionMap{{1, "Rock"}}));
    EXPECT_STREQ(box.metaObject()->className(), "mw::gui::MultiOptionComboBox");
}


const OptionMap kRoads = {{1, QStringLiteral("Motorway")}, {2, QStringLiteral("Road")}, {3, QStringLiteral("Street")}};

bool IsTicked(const MultiOptionComboBox& box, const QString& text)
{
    // A text that is not in the list gives row -1, which has no check state and so reads as not
    // ticked.
    const int row = box.findText(text);
    return box.itemData(row, Qt::CheckStateRole).toInt() == Qt::Checked;
}

TEST(MultiOptionComboBoxTest, SelectionShowsAsTextAndTicks)
{
    MultiOptionComboBox box(kRoads);
    // The selection is never expressed through the current index, which stays -1; the text and the
    // ticks carry it.
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_TRUE(box.currentText().isEmpty());
    box.SetSelected({{3, "Street"}, {1, "Motorway"}});
    EXPECT_EQ(box.currentText(), QStringLiteral("Motorway; Street"));
    EXPECT_TRUE(IsTicked(box, "Motorway"));
    EXPECT_FALSE(IsTicked(box, "Road"));
    EXPECT_TRUE(IsTicked(box, "Street"));
    // Rows toggle their mark but are never chosen as the current item.
    const Qt::ItemFlags flags = box.model()->flags(box.model()->index(0, 0));
    EXPECT_TRUE(flags & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(flags & Qt::ItemIsSelectable);
}

TEST(MultiOptionComboBoxTest, ParseFollowsColonsAndNeverChoosesMinusOne)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // Holds two special cases: an option with value -1, which no text selects, and "Road" and
    // "road", which differ only in case.
    const OptionMap options = {{-1, QStringLiteral("Other")}, {1, QStringLiteral("Motorway")},
                               {2, QStringLiteral("Road")}, {3, QStringLiteral("Street")}, {4, QStringLiteral("road")}};
    const struct {
        const char* text;
        OptionMap expected;
    } cases[] = {
        {"street ; MOTORWAY;; x", {{1, "MOTORWAY"}, {3, "street"}}},
        {"Road: two lanes", {{2, "Road: two lanes"}}},
        {"Road :", {{2, "Road :"}}},
        {"Other; Other: more", {}},
        // Texts differing only in case: the smaller value matches.
        {"ROAD", {{2, "ROAD"}}},
        // A later part of the same option wins.
        {"Road; road (2)", {{2, "road (2)"}}},
    };
    // A colon works like a trailing bracket: "Road: two lanes" matches Road by the part before the
    // colon, and the whole wording is kept.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseSelectedOptions(QString::fromUtf8(c.text), options), c.expected) << c.text;
    }
    // Numbers the texts from 0 in the order given.
    EXPECT_EQ(ToStringMap({"a", "b"}), (OptionMap{{0, "a"}, {1, "b"}}));
    EXPECT_EQ(SortOptionTexts({{1, "Class 10"}, {2, "class 2"}}), (QStringList{"class 2", "Class 10"}));
    QLocale::setDefault(QLocale::c());
}

TEST(MultiOptionComboBoxTest, TickingKeepsTypedWordingsAndDropsUnmatchedParts)
{
    MultiOptionComboBox box(kRoads);
    box.setEditText(QStringLiteral("street: narrow; Gravel"));
    // The selection is read from the text at once: Gravel matches no option, so it is missing here
    // although it still stands in the edit field.
    EXPECT_EQ(box.GetSelected(), (OptionMap{{3, "street: narrow"}}));
    // Typing does not tick: the check marks follow the next change.
    EXPECT_FALSE(IsTicked(box, "Street"));
    // Street is already in the text, so ticking it brings the mark into line and keeps the typed
    // wording. Road is then added under its option text.
    box.model()->setData(box.model()->index(box.findText("Street"), 0), Qt::Checked, Qt::CheckStateRole);
    box.model()->setData(box.model()->index(box.findText("Road"), 0), Qt::Checked, Qt::CheckStateRole);
    // The text is rebuilt from the selection, which is where Gravel disappears, and Road sorts
    // before street.
    EXPECT_EQ(box.currentText(), QStringLiteral("Road; street: narrow"));
    // Unticking removes the whole part, including the typed addition after the colon.
    box.model()->setData(box.model()->index(box.findText("Street"), 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(box.currentText(), QStringLiteral("Road"));
    EXPECT_EQ(box.GetSelected(), (OptionMap{{2, "Road"}}));
}

TEST(MultiOptionComboBoxTest, RowsSortNaturallyWithTheClassIcon)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    MultiOptionComboBox plain(OptionMap{{1, "Class 10"}, {2, "Class 2"}});
    // Value 2 comes first because 2 is less than 10; comparing character by character would put
    // "Class 10" first.
    EXPECT_EQ(plain.itemText(0), QStringLiteral("Class 2"));
    EXPECT_TRUE(plain.itemIcon(0).isNull());
    const serialization::ClassIdType task = domain::Task::GetStaticClassId();
    // Passing a class id gives the rows an icon; the constructor without one leaves them plain.
    MultiOptionComboBox withIcon(task, OptionMap{{1, "Class 10"}});
    EXPECT_FALSE(withIcon.itemIcon(0).isNull());
    QLocale::setDefault(QLocale::c());
}

TEST(MultiOptionComboBoxTest, ClickingARowInTheListTicksItAndKeepsTheListOpen)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "the drop-down list needs a real X server (run under xvfb-run)";
    }
    QWidget window;
    // The window owns the box, so it is freed with the window at the end of the test.
    auto* box = new MultiOptionComboBox(kRoads, &window);
    box->SetSelected({{3, "Street: narrow"}});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    QAbstractItemView* list = box->view();
    // The list opens in a window of its own, which must be on screen before its row positions can
    // be clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect road = list->visualRect(box->model()->index(box->findText("Road"), 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, road.center());
    EXPECT_EQ(box->currentText(), QStringLiteral("Road; Street: narrow"));
    EXPECT_TRUE(IsTicked(*box, "Road"));
    EXPECT_TRUE(list->isVisible());
    // The click ticked Road without making it the current item, which would have replaced the text
    // with that single option.
    EXPECT_EQ(box->currentIndex(), -1);
    // A click on the check box itself toggles once as well.
    const QRect street = list->visualRect(box->model()->index(box->findText("Street"), 0));
    // A point 6 pixels in from the row's left edge falls on the check box. Street starts ticked,
    // so a click handled twice would leave it ticked and the text unchanged.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(street.left() + 6, street.center().y()));
    EXPECT_EQ(box->currentText(), QStringLiteral("Road"));
    box->hidePopup();
}

}  // namespace
}  // namespace mw::gui
