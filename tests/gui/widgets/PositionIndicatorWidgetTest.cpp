/*
 * Sets position text on the main window and checks that the indicator in its status bar shows it
 * and that an empty string clears it. It also pins the indicator's look: a 16 by 16 icon next to a
 * text label, with a fixed width of 300.
 */
#include <algorithm>

#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/PositionIndicatorWidget.h"

namespace mw::gui {
namespace {

class PositionIndicatorWidgetTest : public test::GuiTest {};

TEST_F(PositionIndicatorWidgetTest, TheWindowsPositionTextGoesIntoTheIndicatorBesideTheRuler)
{
    // The indicator has no meta-object of its own, so findChild would take any widget.
    PositionIndicatorWidget* indicator = nullptr;
    for (QWidget* child : Window().statusBar()->findChildren<QWidget*>()) {
        // The cast gives null for other widgets, and the first match is kept.
        indicator = indicator != nullptr ? indicator : dynamic_cast<PositionIndicatorWidget*>(child);
    }
    ASSERT_NE(indicator, nullptr);
    Window().SetPositionText(QStringLiteral("Km 12+300; 4.5 m"));
    EXPECT_EQ(indicator->GetText(), QStringLiteral("Km 12+300; 4.5 m"));
    EXPECT_EQ(Window().GetPositionText(), QStringLiteral("Km 12+300; 4.5 m"));
    Window().SetPositionText(QString());
    EXPECT_TRUE(indicator->GetText().isEmpty());

    const QList<QLabel*> labels = indicator->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    // Of the two labels, the icon is the one whose pixmap is not null.
    const auto ruler = std::find_if(labels.begin(), labels.end(), [](const QLabel* label) { return !label->pixmap().isNull(); });
    ASSERT_NE(ruler, labels.end()) << "the ruler icon is drawn";
    EXPECT_EQ((*ruler)->pixmap().size(), QSize(16, 16));
    EXPECT_EQ(indicator->sizeHint(), QSize(300, 16));
    EXPECT_EQ(indicator->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

}  // namespace
}  // namespace mw::gui
