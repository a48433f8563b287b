#include <QLocale>

#include <gtest/gtest.h>

#include "gui/widgets/MultiOptionComboBox.h"

namespace mw::gui {
namespace {

using OptionMap = MultiOptionComboBox::OptionMap;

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
    EXPECT_EQ(MultiOptionComboBox::MakeText({{10, "Cut 10"}, {3, "Sand"}, {11, "cut 2"}, {1, "rock"}}),
              QStringLiteral("cut 2; Cut 10; rock; Sand"));
    EXPECT_EQ(MultiOptionComboBox::MakeText({}), QString());
    // The text parses back to the same selection.
    const OptionMap selected = {{1, "Rock"}, {10, "Cut 10"}};
    EXPECT_EQ(MultiOptionComboBox::Parse(MultiOptionComboBox::MakeText(selected), kOptions), selected);
    QLocale::setDefault(QLocale::c());
}

TEST(MultiOptionComboBoxTest, KeepsOptionsAndSelection)
{
    MultiOptionComboBox box(kOptions, {{3, "Sand"}});
    EXPECT_EQ(box.GetOptions(), kOptions);
    EXPECT_EQ(box.GetSelected(), (OptionMap{{3, "Sand"}}));
    box.SetSelected({{1, "Rock"}});
    EXPECT_EQ(box.GetSelected(), (OptionMap{{1, "Rock"}}));
    EXPECT_STREQ(box.metaObject()->className(), "mw::gui::MultiOptionComboBox");
}

}  // namespace
}  // namespace mw::gui
