/*
 * Tests the palette of colour swatches and the two controls that open it, an editable combo box
 * and a tool button. The palette tests fix the layout and the colour a click emits, and the tests
 * of the controls build on that signal, either by clicking in the open popup or by emitting it
 * directly. Signal spies count what reaches the outside, which separates a real change from a
 * repeated one. The button has no text to read, so its icon is rendered to an image and checked
 * pixel by pixel.
 */
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/foundation/ValueText.h"
#include "gui/widgets/ColorEdit.h"
#include "gui/widgets/ColorPickerWidget.h"
#include "gui/widgets/ColorToolButton.h"

namespace mw::gui {
namespace {

/// The swatches of a palette in layout order, row by row.
std::vector<QPushButton*> GetSwatches(ColorPickerWidget& picker)
{
    std::vector<QPushButton*> swatches;
    // The grid is looked up by type alone, so the swatches' layout must be the first grid layout
    // found below the picker.
    auto* grid = picker.findChild<QGridLayout*>();
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            // A last row that is not full leaves cells without an item; they are skipped, so an
            // index in the result counts swatches and not cells.
            if (QLayoutItem* item = grid->itemAtPosition(row, column)) {
                swatches.push_back(qobject_cast<QPushButton*>(item->widget()));
            }
        }
    }
    return swatches;
}

TEST(ColorPickerWidgetTest, DefaultPaletteInFourColumnsNamedAsTheCellsNameThem)
{
    ColorPickerWidget picker(true);
    ASSERT_EQ(picker.GetColors().size(), 16u);
    auto* grid = picker.findChild<QGridLayout*>();
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->columnCount(), 4);
    const std::vector<QPushButton*> swatches = GetSwatches(picker);
    // The loop below indexes the colours and the swatches together, so both sizes have to be
    // settled first or it would read past the end.
    ASSERT_EQ(swatches.size(), 16u);
    const char* const names[] = {"white", "silver", "gray",  "black", "red",  "maroon", "yellow",  "olive",
                                 "lime",  "green",  "aqua",  "teal",  "blue", "navy",   "fuchsia", "purple"};
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        const QColor color = QColor::fromString(QLatin1String(names[i]));
        EXPECT_EQ(picker.GetColors()[i], color) << names[i];
        EXPECT_EQ(swatches[i]->toolTip(), ToString(color)) << names[i];
        EXPECT_EQ(swatches[i]->size(), QSize(13, 13));
    }
    QSignalSpy picked(&picker, &ColorPickerWidget::Picked);
    // Swatch 4 is the first of the second row, since 4 / 4 = 1 with remainder 0, and the list
    // above names it red.
    QTest::mouseClick(swatches[4], Qt::LeftButton);
    QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("noColorButton")), Qt::LeftButton);
    ASSERT_EQ(picked.count(), 2);
    EXPECT_EQ(picked[0][0].value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(picked[1][0].value<QColor>(), QColor(Qt::transparent));
    EXPECT_EQ(ColorPickerWidget(false).findChild<QPushButton*>(QStringLiteral("noColorButton")), nullptr);
}

TEST(ColorPickerWidgetTest, OwnColorsFillRowsOfTheGivenWidth)
{
    ColorPickerWidget picker({Qt::red, Qt::green, Qt::blue}, 2, false);
    auto* grid = picker.findChild<QGridLayout*>();
    // Three colours at a width of two need two rows. The third has index 2, so it lands in row 2 /
    // 2 = 1, column 2 % 2 = 0.
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget()->toolTip(), ToString(QColor(Qt::blue)));
}

TEST(ColorEditTest, TypedColoursSignalAtTheEndOfTheEdit)
{
    ColorEdit edit;
    EXPECT_TRUE(edit.isEditable());
    EXPECT_EQ(edit.minimumContentsLength(), 9);
    QSignalSpy changed(&edit, &ColorEdit::ColorChanged);
    edit.lineEdit()->setFocus();
    QTest::keyClicks(edit.lineEdit(), QStringLiteral("#FF8000"));
    QTest::keyClick(edit.lineEdit(), Qt::Key_Return);
    // Seven typed characters and the Return key together give one signal, so the single keystrokes
    // stay silent.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edit.GetColor(), QColor(255, 128, 0));
    // The colour is the one already typed, but the text was in upper case. It is rewritten as
    // "#ff8000" and that counts as a change; the next identical call finds nothing to rewrite and
    // stays silent.
    edit.SetColor(QColor(255, 128, 0));
    EXPECT_EQ(edit.currentText(), QStringLiteral("#ff8000"));
    EXPECT_EQ(changed.count(), 2);
    edit.SetColor(QColor(255, 128, 0));
    EXPECT_EQ(changed.count(), 2);
    // The alpha of a colour without a name is not written.
    edit.SetColor(QColor(18, 52, 86, 100));
    // 18, 52 and 86 are 0x12, 0x34 and 0x56; the alpha of 100 leaves no trace in the text.
    EXPECT_EQ(edit.currentText(), QStringLiteral("#123456"));
    edit.setEditText(QStringLiteral("no colour"));
    EXPECT_FALSE(edit.GetColor().isValid());
}

TEST(ColorEditTest, PickingNoColorShowsTransparentAndClosesThePalette)
{
    ColorEdit edit;
    // Set before the spies exist, so that only the pick is counted below.
    edit.SetColor(Qt::red);
    QSignalSpy changed(&edit, &ColorEdit::ColorChanged);
    QSignalSpy picked(&edit, &ColorEdit::ColorPicked);
    edit.showPopup();
    auto* popup = qobject_cast<ColorPickerWidget*>(edit.GetPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isWindow());
    EXPECT_TRUE(popup->testAttribute(Qt::WA_DeleteOnClose));
    QTest::mouseClick(popup->findChild<QPushButton*>(QStringLiteral("noColorButton")), Qt::LeftButton);
    // The edit must forget the popup as soon as it closes, although the object itself is deleted
    // later.
    EXPECT_EQ(edit.GetPopup(), nullptr);
    EXPECT_EQ(edit.currentText(), QStringLiteral("transparent"));
    EXPECT_EQ(edit.GetColor().alpha(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(picked.count(), 1);
    // Closing a window with WA_DeleteOnClose only posts its deletion. No event loop runs here, so
    // the posted event is delivered by hand, before the edit goes out of scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ColorToolButtonTest, WithoutIconShowsASwatch)
{
    ColorToolButton button(false);
    EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);
    ASSERT_NE(button.menu(), nullptr);
    button.SetColor(Qt::blue);
    EXPECT_EQ(button.GetColor(), QColor(Qt::blue));
    const QImage swatch = button.icon().pixmap(16, 16).toImage();
    EXPECT_EQ(swatch.size(), QSize(16, 16));
    EXPECT_EQ(swatch.pixelColor(8, 8), QColor(Qt::blue));
    // Later colours keep the swatch form.
    button.SetColor(Qt::green);
    EXPECT_EQ(button.icon().pixmap(16, 16).toImage().pixelColor(0, 0), QColor(Qt::green));
}

TEST(ColorToolButtonTest, WithIconPaintsABarUnderThePicture)
{
    ColorToolButton button(true);
    button.setIconSize(QSize(16, 16));
    QPixmap picture(16, 16);
    picture.fill(Qt::white);
    button.setIcon(QIcon(picture));
    button.SetColor(Qt::red);
    const QImage image = button.icon().pixmap(16, 16).toImage();
    // The bar takes the lowest three rows of the 16, 13 to 15, over the full width; row 12 still
    // belongs to the picture.
    EXPECT_EQ(image.pixelColor(0, 13), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(8, 12), QColor(Qt::white));
    // An equal cache key shows that setting the same colour again builds no new icon.
    const qint64 key = button.icon().cacheKey();
    button.SetColor(Qt::red);
    EXPECT_EQ(button.icon().cacheKey(), key);
    button.SetColor(Qt::blue);
    const QImage repainted = button.icon().pixmap(16, 16).toImage();
    EXPECT_EQ(repainted.pixelColor(8, 14), QColor(Qt::blue));
    // The new bar replaces the old one and leaves the picture above it as it was.
    EXPECT_EQ(repainted.pixelColor(8, 5), QColor(Qt::white));
}

TEST(ColorToolButtonTest, EveryPickSignalsAlsoTheSameColour)
{
    ColorToolButton button(true);
    QSignalSpy changed(&button, &ColorToolButton::CurrentColorChanged);
    // Emitting the palette's signal takes the place of a click. Picking the same colour twice must
    // report twice, because a user may want to apply it again elsewhere.
    Q_EMIT button.GetPicker()->Picked(Qt::red);
    Q_EMIT button.GetPicker()->Picked(Qt::red);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(button.GetColor(), QColor(Qt::red));
}

}  // namespace
}  // namespace mw::gui
