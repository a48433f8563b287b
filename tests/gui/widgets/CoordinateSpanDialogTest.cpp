/*
 * Tests a modal dialog that maps the stations of a location's centreline onto a new start and end.
 * The fixture builds a centreline of three points in a transaction, and Run drives one dialog from
 * opening to closing. Because a modal dialog blocks its caller, the typing and clicking happen in
 * a timer callback inside the dialog's own event loop. The tests then compare the stations and the
 * message at the head of the history to see whether a change was made.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/widgets/CoordinateSpanDialog.h"
#include "gui/widgets/NumberEdit.h"
#include "panels/PanelTableTest.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

class CoordinateSpanDialogTest : public test::GuiTest {
protected:
    CoordinateSpanDialogTest()
    {
        // Stations 100 to 400 along 300 m, through a point 150 m along.
        InTransaction([this] {
            m_location = &domain::test::Create<domain::Location>(Project());
            m_location->SetCenterlinePoints({{100.0, {0.0, 0.0}}, {250.0, {150.0, 0.0}}, {400.0, {300.0, 0.0}}});
        });
    }
    std::vector<double> Stations() const
    {
        std::vector<double> stations;
        for (const auto& [station, point] : m_location->centerline()) {
            stations.push_back(station);
        }
        return stations;
    }
    /// Runs the dialog, typing the two entries (null: left as they are) and pressing OK
    /// when it is enabled, else Cancel; whether OK was enabled.
    bool Run(const char* start, const char* end, bool* accepted = nullptr)
    {
        bool okEnabled = false;
        CoordinateSpanDialog dialog(m_location, nullptr);
        // The timer is started before exec but fires only once its event loop runs. The captured
        // locals stay valid, as exec returns or throws only after the callback has closed the
        // dialog.
        QTimer::singleShot(0, &dialog, [&] {
            if (start != nullptr) {
                dialog.GetStartEdit()->lineEdit()->setText(QString::fromUtf8(start));
            }
            if (end != nullptr) {
                dialog.GetEndEdit()->lineEdit()->setText(QString::fromUtf8(end));
            }
            // Read after both entries are typed, since the button's state depends on the two
            // together.
            okEnabled = dialog.GetOkButton()->isEnabled();
            if (okEnabled) {
                dialog.GetOkButton()->click();
            }
            // A refusal's box belongs to the dialog, and goes with it.
            m_messages = test::TakeMessageBoxes();
            // With OK disabled or the input refused, the dialog is still open here. Without this
            // call exec would never return and the test would hang.
            if (dialog.isVisible()) {
                dialog.reject();
            }
        });
        bool ok = false;
        // Cancelling leaves exec through an exception, so ok becomes true only when exec returns
        // normally.
        try {
            dialog.exec();
            ok = true;
        } catch (const utils::UserCancelledException&) {
        }
        if (accepted != nullptr) {
            *accepted = ok;
        }
        return okEnabled;
    }

    // Set inside the constructor's transaction, before a test body runs.
    domain::Location* m_location = nullptr;
    /// The message boxes the last Run's dialog showed.
    QStringList m_messages;
};

TEST_F(CoordinateSpanDialogTest, StartsAtTheCentrelineAndRemapsItOnOk)
{
    // This dialog is never executed; it only shows the initial values. Run creates its own.
    CoordinateSpanDialog dialog(m_location, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change Coordinate Station Span"));
    EXPECT_EQ(dialog.GetStartEdit()->GetValue(), std::optional<double>(100.0));
    EXPECT_EQ(dialog.GetEndEdit()->GetValue(), std::optional<double>(400.0));
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());

    bool accepted = false;
    Run("1000", "1600", &accepted);
    EXPECT_TRUE(accepted);
    // The mapping is linear: 300 old units become 600 new ones, a factor of 2, so station 250
    // moves to 1000 + (250 - 100) * 2 = 1300.
    EXPECT_EQ(Stations(), (std::vector<double>{1000.0, 1300.0, 1600.0}));
    EXPECT_EQ(History().GetHead().GetMessage(), "Change Coordinate Station Span");
}

TEST_F(CoordinateSpanDialogTest, OkWaitsForTwoNumbersAndEqualStationsAreRefused)
{
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        bool okEnabled;
    };
    const Case cases[] = {
        {"an emptied start", "", nullptr, false},
        {"a mistyped end", nullptr, "12a", false},
        {"both emptied", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true, so that the check below passes only if Run has really stored a refusal.
        bool accepted = true;
        EXPECT_EQ(Run(c.start, c.end, &accepted), c.okEnabled);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(Stations(), (std::vector<double>{100.0, 250.0, 400.0}));
    }

    bool accepted = true;
    // Two equal numbers still enable OK. The comparison comes with the click, which shows the
    // message and keeps the dialog open until Run rejects it.
    EXPECT_TRUE(Run("500", "500", &accepted));
    EXPECT_EQ(m_messages, QStringList{"Start station is equal to end station"});
    EXPECT_FALSE(accepted);
    EXPECT_EQ(Stations(), (std::vector<double>{100.0, 250.0, 400.0}));
    // The head still carries the earlier message and not the dialog's title, so the refused input
    // left no entry in the history.
    EXPECT_EQ(History().GetHead().GetMessage(), "test");
}

}  // namespace
}  // namespace mw::gui
