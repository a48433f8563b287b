/*
 * Drives the route criterion dialog through its own widgets and checks both the criterion it edits
 * and the state of the widgets. The fixture builds a gravel road, an asphalt ramp, a crossing and
 * one criterion, which the tests then edit through the helpers for picking an object and typing a
 * station. Two tests show the dialog without a modal loop and look at each edit as it lands. The
 * last one runs it modally, once cancelled and once accepted, and compares the criterion and the
 * head of the history with what was there before.
 */
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "panels/filters/RouteCriterionFixture.h"
#include "gui/foundation/Global.h"
#include "gui/panels/filters/RouteCriterionDialog.h"
#include "gui/panels/hauls/RoadClassWidget.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/ObjectComboBox.h"
#include "presentation/filters/RouteCriterion.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "shell/ModalAnswerer.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

using Direction = presentation::RouteCriterion::Direction;
using RoadClassSet = std::unordered_set<std::string>;

class RouteCriterionDialogTest : public test::GuiTest {
protected:
    // All of this happens in one transaction, which MakeRouteCriterion needs to be open. The three
    // names must differ because Pick finds its entry by text, and the two road classes differ so
    // that the list of classes has one to switch off and one to switch on.
    RouteCriterionDialogTest()
    {
        InTransaction([this] {
            m_road = domain::AnnounceCreated(new domain::Location(Project()));
            m_road->name.Set("Road");
            m_road->roadClass.Set("Gravel");
            m_ramp = domain::AnnounceCreated(new domain::Location(Project()));
            m_ramp->name.Set("Ramp");
            m_ramp->roadClass.Set("Asphalt");
            m_crossing = domain::AnnounceCreated(new domain::Intersection(Project()));
            m_crossing->name.Set("Crossing");
            m_criterion = test::MakeRouteCriterion();
        });
    }
    // Chooses the entry whose text is the object's name, or the box's own text for no object when
    // null is passed. A name that is not listed makes findText return -1, which clears the choice.
    // Events are processed so that posted updates have run before the caller checks anything.
    static void Pick(RouteCriterionDialog& dialog, const domain::Object* object)
    {
        ObjectComboBox& box = dialog.GetObjectBox();
        box.setCurrentIndex(box.findText(object != nullptr ? QString::fromStdString(object->GetName())
                                                           : box.GetNoneText()));
        QCoreApplication::processEvents();
    }
    // Setting the text from code does not send editingFinished, which a line edit sends on Return
    // or when it loses the focus, so the signal is sent by hand to end the edit.
    static void TypeStation(RouteCriterionDialog& dialog, const QString& text)
    {
        NumberEdit& edit = dialog.GetStationEdit();
        edit.lineEdit()->setText(text);
        Q_EMIT edit.editingFinished();
        QCoreApplication::processEvents();
    }

    domain::Location* m_road = nullptr;
    domain::Location* m_ramp = nullptr;
    domain::Intersection* m_crossing = nullptr;
    presentation::RouteCriterion* m_criterion = nullptr;
};

TEST_F(RouteCriterionDialogTest, EachControlWritesItsPropertyAndIsReadBack)
{
    RouteCriterionDialog dialog(*m_criterion, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Route Criterion");
    EXPECT_EQ(dialog.GetDirectionBox().count(), 3);
    EXPECT_EQ(dialog.GetDirectionBox().itemText(2), "Backward");

    Pick(dialog, m_road);
    EXPECT_EQ(m_criterion->object.Get(), m_road);
    EXPECT_TRUE(dialog.GetStationEdit().isEnabled());
    // Index 2 is the entry checked above as "Backward"; index 1, used in the cancel test, stands
    // for FORWARD.
    dialog.GetDirectionBox().setCurrentIndex(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_criterion->direction.Get(), Direction::BACKWARD);
    TypeStation(dialog, "125.5");
    EXPECT_EQ(m_criterion->station.Get(), std::optional<double>(125.5));

    // An intersection has no station: the box is disabled and the station stays stored.
    Pick(dialog, m_crossing);
    EXPECT_EQ(m_criterion->object.Get(), m_crossing);
    EXPECT_FALSE(dialog.GetStationEdit().isEnabled());
    EXPECT_EQ(m_criterion->station.Get(), std::optional<double>(125.5));
    Pick(dialog, m_ramp);
    EXPECT_TRUE(dialog.GetStationEdit().isEnabled());
    // The ramp is a location like the road, so the box comes back with the 125.5 typed for the
    // road.
    EXPECT_EQ(dialog.GetStationEdit().GetValue(), std::optional<double>(125.5));
    TypeStation(dialog, "");
    // An emptied box stores no station at all, which is not the same as station 0.
    EXPECT_EQ(m_criterion->station.Get(), std::nullopt);
    Pick(dialog, nullptr);
    EXPECT_EQ(m_criterion->object.Get(), nullptr);
    EXPECT_FALSE(dialog.GetStationEdit().isEnabled());
}

TEST_F(RouteCriterionDialogTest, TheModeButtonsSwitchBetweenTheRouteControlsAndTheRoadClasses)
{
    RouteCriterionDialog dialog(*m_criterion, nullptr);
    dialog.show();
    // A location has to be chosen first: without one the station box stays disabled in route mode
    // too, and the last checks below would fail.
    Pick(dialog, m_road);
    EXPECT_TRUE(dialog.GetRouteButton().isChecked());
    EXPECT_FALSE(dialog.GetRoadClassWidget().isEnabled());

    dialog.GetRoadClassButton().click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_criterion->useRoadClasses.Get());
    EXPECT_FALSE(dialog.GetObjectBox().isEnabled());
    EXPECT_FALSE(dialog.GetDirectionBox().isEnabled());
    EXPECT_FALSE(dialog.GetStationEdit().isEnabled());
    EXPECT_TRUE(dialog.GetRoadClassWidget().isEnabled());

    dialog.GetRouteButton().click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_criterion->useRoadClasses.Get());
    // Going back to the route brings the controls back with the road still chosen, which is why
    // the station box is enabled again.
    EXPECT_TRUE(dialog.GetObjectBox().isEnabled());
    EXPECT_TRUE(dialog.GetStationEdit().isEnabled());
    EXPECT_FALSE(dialog.GetRoadClassWidget().isEnabled());
}

TEST_F(RouteCriterionDialogTest, CancelRestoresEverythingAndOkCommitsOneStep)
{
    // Direction, mode and the allow flag are left at their defaults, so the cancelled round also
    // shows that those come back: ANY, false and true.
    InTransaction([this] {
        m_criterion->object.Set(m_road);
        m_criterion->station.Set(40.0);
        m_criterion->roadClasses.Set({"Gravel"});
    });
    const std::string head = History().GetHead().GetMessage();
    // The cancelled round must run first. It has to leave the values set above, and the accepted
    // round starts from them; after an accept the expected values of the cancelled round would no
    // longer hold.
    for (const bool accept : {false, true}) {
        test::ModalAnswerer answerer([this, accept](QWidget& modal) {
            auto* dialog = qobject_cast<RouteCriterionDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            Pick(*dialog, m_ramp);
            dialog->GetDirectionBox().setCurrentIndex(1);
            TypeStation(*dialog, "7");
            // The mode is switched after the object, direction and station are entered, since
            // those boxes are disabled while road classes are in use.
            dialog->GetRoadClassButton().click();
            QCoreApplication::processEvents();
            QListWidget& list = dialog->GetRoadClassWidget().GetList();
            // Every row is flipped. Starting from {"Gravel"}, Gravel is unchecked and Asphalt
            // checked, which gives the {"Asphalt"} expected after the accept.
            for (int row = 0; row < list.count(); ++row) {
                list.item(row)->setCheckState(list.item(row)->checkState() == Qt::Checked ? Qt::Unchecked
                                                                                           : Qt::Checked);
            }
            // The second button turns roadClassAllow from its default true to false.
            dialog->GetRoadClassWidget().GetSecondButton().click();
            accept ? dialog->accept() : dialog->reject();
            return true;
        });
        bool cancelled = false;
        {
            RouteCriterionDialog dialog(*m_criterion, nullptr);
            try {
                // A rejected dialog leaves exec by an exception and not by a return value, so the
                // flag records which way it ended.
                dialog.exec();
            } catch (const utils::UserCancelledException&) {
                cancelled = true;
            }
        }
        // The answerer is made anew in each round, so the count is 1 both times.
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_EQ(cancelled, !accept);
        if (!accept) {
            EXPECT_EQ(m_criterion->object.Get(), m_road);
            EXPECT_EQ(m_criterion->direction.Get(), Direction::ANY);
            EXPECT_EQ(m_criterion->station.Get(), std::optional<double>(40.0));
            EXPECT_FALSE(m_criterion->useRoadClasses.Get());
            EXPECT_TRUE(m_criterion->roadClassAllow.Get());
            EXPECT_EQ(m_criterion->roadClasses.Get(), RoadClassSet{"Gravel"});
            // The head still bears the message read before the dialog opened, so the cancelled
            // edits did not become the new head.
            EXPECT_EQ(History().GetHead().GetMessage(), head);
        } else {
            EXPECT_EQ(m_criterion->object.Get(), m_ramp);
            EXPECT_EQ(m_criterion->direction.Get(), Direction::FORWARD);
            EXPECT_EQ(m_criterion->station.Get(), std::optional<double>(7.0));
            EXPECT_TRUE(m_criterion->useRoadClasses.Get());
            EXPECT_FALSE(m_criterion->roadClassAllow.Get());
            EXPECT_EQ(m_criterion->roadClasses.Get(), RoadClassSet{"Asphalt"});
            EXPECT_EQ(History().GetHead().GetMessage(), "Route Criterion");
        }
    }
}

}  // namespace
}  // namespace mw::gui
