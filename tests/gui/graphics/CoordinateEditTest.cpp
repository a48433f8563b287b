/*
 * Checks that a coordinate edit translates between the coordinates its callers use and the axis
 * values its editor shows. A view with simple, fixed mappings supplies the conversion, so expected
 * results can be computed by hand; without a view the number passes through unchanged.
 */
#include <QDateTime>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/graphics/CoordinateEdit.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/NumberEdit.h"
#include "presentation/views/GanttViewSettings.h"
#include "views/TestDocumentView.h"

namespace mw::gui {
namespace {

const QDateTime kOrigin(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
// A hundred years of 365 days, leap days left out. It serves only as a scale, applied in both
// directions, so it need not match the calendar.
constexpr double kSpan = 100.0 * 365 * 86400;

/// A view whose horizontal axis is a calendar (coordinate = seconds since 2000 / span) and
/// whose vertical axis is stations scaled by 1/1000.
class AxisView : public test::TestDocumentView {
public:
    using TestDocumentView::TestDocumentView;

    CoordinateType GetAxisCoordinateType(Qt::Orientation orientation) const override
    {
        return orientation == Qt::Horizontal ? DATE_TIME : NUMBER;
    }
    double GetAxisCoordinate(Qt::Orientation orientation, const QVariant& value) const override
    {
        return orientation == Qt::Horizontal ? kOrigin.secsTo(value.toDateTime()) / kSpan : value.toDouble() / 1000.0;
    }
    QVariant GetAxisValue(Qt::Orientation orientation, double coordinate) const override
    {
        // The cast drops any fraction of a second.
        return orientation == Qt::Horizontal ? QVariant(kOrigin.addSecs(static_cast<qint64>(coordinate * kSpan)))
                                             : QVariant(coordinate * 1000.0);
    }
};

class CoordinateEditTest : public test::GuiTest {
protected:
    // Declared before the view, which takes it in its constructor and so must also be destroyed
    // first.
    DocumentViewManager m_manager{nullptr};
    AxisView m_view{m_manager, presentation::GanttViewSettings::GetStaticClassId()};
};

TEST_F(CoordinateEditTest, ADateAxisEditsAMomentAndGivesItsCoordinateBack)
{
    CoordinateEdit edit(&m_view, Qt::Horizontal, nullptr);
    auto* date = qobject_cast<DateTimeEdit*>(edit.GetEditor());
    ASSERT_NE(date, nullptr);
    const QDateTime march(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
    edit.SetValue(kOrigin.secsTo(march) / kSpan);
    EXPECT_EQ(date->GetQDateTime(), march);
    EXPECT_EQ(date->currentText(), QLocale().toString(march, QLocale::ShortFormat));

    QSignalSpy changed(&edit, &CoordinateEdit::ValueChanged);
    const QDateTime later(QDate(2025, 6, 2), QTime(7, 30), Qt::UTC);
    date->SetDateTime(later);
    // Setting a date may signal more than once, so only a minimum is required.
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(edit.GetValue().has_value());
    EXPECT_DOUBLE_EQ(*edit.GetValue(), kOrigin.secsTo(later) / kSpan);

    // Text that is no date gives an empty value, not the last valid one.
    date->setEditText(QStringLiteral("no date"));
    EXPECT_FALSE(edit.GetValue().has_value());
}

TEST_F(CoordinateEditTest, ANumberAxisEditsTheAxisValue)
{
    CoordinateEdit edit(&m_view, Qt::Vertical, nullptr);
    auto* number = qobject_cast<NumberEdit*>(edit.GetEditor());
    ASSERT_NE(number, nullptr);
    // Set before the value, since the text is formatted with these decimals: 1.25 times 1000 shows
    // as 1250.00.
    SetProjectSetting("decimalPlaces", 2);
    edit.SetValue(1.25);
    EXPECT_EQ(number->GetText(), QStringLiteral("1250.00"));
    number->lineEdit()->setText(QStringLiteral("300"));
    ASSERT_TRUE(edit.GetValue().has_value());
    // Typed text is an axis value, so 300 comes back as 300 / 1000.
    EXPECT_DOUBLE_EQ(*edit.GetValue(), 0.3);
    number->lineEdit()->setText(QString());
    EXPECT_FALSE(edit.GetValue().has_value());

    // Without a view a coordinate is its own value.
    CoordinateEdit bare(nullptr, Qt::Horizontal, nullptr);
    ASSERT_NE(qobject_cast<NumberEdit*>(bare.GetEditor()), nullptr);
    bare.SetValue(42.0);
    EXPECT_EQ(bare.GetValue(), std::optional<double>(42.0));
}

}  // namespace
}  // namespace mw::gui
