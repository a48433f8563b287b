/*
 * Drives two road class widgets, one over a route criterion and one over a haul resource, through
 * their tick list and their pair of radio buttons. The fixture creates the locations whose road
 * classes fill the list. Ticks and clicks must reach the stored fields as separate history steps,
 * while filling the widget from code must leave both fields and history alone. Head() gives the
 * message of the newest step, which shows whether an action was committed and by which handler.
 */
#include <string>
#include <unordered_set>

#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "gui/document/Document.h"
#include "panels/filters/RouteCriterionFixture.h"
#include "gui/foundation/Global.h"
#include "gui/panels/hauls/HaulResourceRoadClassWidget.h"
#include "gui/panels/hauls/RoadClassWidget.h"
#include "presentation/filters/RouteCriterion.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using RoadClassSet = std::unordered_set<std::string>;

QStringList ListTexts(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        texts.append(list.item(row)->text());
    }
    return texts;
}

// Collects in row order, so expected values must follow the order of the list and not the order of
// ticking.
QStringList Ticked(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->checkState() == Qt::Checked) {
            texts.append(list.item(row)->text());
        }
    }
    return texts;
}

// Changes the item itself, which makes the list emit its change signal as a user's click would.
// The text must match exactly one row. A failed ASSERT leaves only this helper, and the calling
// test runs on.
void Tick(QListWidget& list, const QString& text, bool on)
{
    const QList<QListWidgetItem*> items = list.findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    items.front()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

class RoadClassWidgetTest : public test::GuiTest {
protected:
    RoadClassWidgetTest()
    {
        InTransaction([this] {
            // The classes are deliberately out of display order. m_unclassified is overwritten on
            // each pass and ends at the location of the last entry, so reordering this list would
            // change which location the haul resource test checks.
            for (const char* roadClass : {"A10", "B1", "a2", ""}) {
                auto* location = domain::AnnounceCreated(new domain::Location(Project()));
                location->roadClass.Set(roadClass);
                m_unclassified = location;
            }
            m_criterion = test::MakeRouteCriterion();
            m_trucks = domain::AnnounceCreated(new domain::HaulResource(Project()));
        });
    }
    std::string Head() const { return History().GetHead().GetMessage(); }

    domain::Location* m_unclassified = nullptr;
    presentation::RouteCriterion* m_criterion = nullptr;
    domain::HaulResource* m_trucks = nullptr;
};

TEST_F(RoadClassWidgetTest, ListsTheProjectsRoadClassesInNaturalOrderAndTicksTheObjectsOwn)
{
    InTransaction([this] { m_criterion->roadClasses.Set({"A10"}); });
    RouteCriterionRoadClassWidget widget(*m_criterion, nullptr);
    // Natural order compares 2 with 10 as numbers and does not put capitals first: a2, A10, B1. A
    // plain byte comparison would give A10, B1, a2.
    EXPECT_EQ(ListTexts(widget.GetList()), (QStringList{"a2", "A10", "B1"}));
    EXPECT_EQ(Ticked(widget.GetList()), QStringList{"A10"});
    EXPECT_TRUE(widget.GetFirstButton().isChecked());
    EXPECT_FALSE(widget.GetSecondButton().isChecked());
}

TEST_F(RoadClassWidgetTest, FillingCallsNeitherHandler)
{
    // The stored values differ from those of the first Fill below in both the classes and the
    // rule, so a handler that wrote back would be noticed.
    InTransaction([this] {
        m_criterion->roadClasses.Set({"B1"});
        m_criterion->roadClassAllow.Set(false);
    });
    const std::string head = Head();
    RouteCriterionRoadClassWidget widget(*m_criterion, nullptr);
    widget.Fill({"a2"}, true);
    widget.Fill({"A10", "B1"}, false);
    // Gives any queued handler the chance to run before the fields and the history are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(Head(), head);
    EXPECT_EQ(m_criterion->roadClasses.Get(), RoadClassSet{"B1"});
    EXPECT_FALSE(m_criterion->roadClassAllow.Get());
    EXPECT_EQ(Ticked(widget.GetList()), (QStringList{"A10", "B1"}));
    EXPECT_TRUE(widget.GetSecondButton().isChecked());
}

TEST_F(RoadClassWidgetTest, TheCriterionsRuleAndTicksAreEachOneStep)
{
    RouteCriterionRoadClassWidget widget(*m_criterion, nullptr);
    widget.show();
    widget.GetSecondButton().click();
    EXPECT_FALSE(m_criterion->roadClassAllow.Get());
    EXPECT_EQ(Head(), "Edit road classes");
    widget.GetFirstButton().click();
    EXPECT_TRUE(m_criterion->roadClassAllow.Get());

    // Each tick stores the set at once: {B1}, then {B1, a2}, and on unticking {a2}, then {}.
    Tick(widget.GetList(), "B1", true);
    Tick(widget.GetList(), "a2", true);
    EXPECT_EQ(m_criterion->roadClasses.Get(), (RoadClassSet{"B1", "a2"}));
    EXPECT_EQ(Head(), "Change route criterion road classes");
    Tick(widget.GetList(), "B1", false);
    Tick(widget.GetList(), "a2", false);
    EXPECT_EQ(m_criterion->roadClasses.Get(), RoadClassSet{});
    // One undo takes back only the last untick, from {} to {a2}. Had both unticks shared a step,
    // the set would return to {B1, a2}.
    Doc().Undo();
    EXPECT_EQ(m_criterion->roadClasses.Get(), RoadClassSet{"a2"});
}

TEST_F(RoadClassWidgetTest, ARoadClassThatNothingElseUsesIsListedAndKeptThroughATick)
{
    // No location has the class Gravel, so its row can come only from the criterion's own set.
    // Were it not listed, storing the ticked rows after the next tick would lose it.
    InTransaction([this] { m_criterion->roadClasses.Set({"Gravel", "a2"}); });
    RouteCriterionRoadClassWidget widget(*m_criterion, nullptr);
    EXPECT_EQ(ListTexts(widget.GetList()), (QStringList{"a2", "A10", "B1", "Gravel"}));
    Tick(widget.GetList(), "B1", true);
    EXPECT_EQ(m_criterion->roadClasses.Get(), (RoadClassSet{"Gravel", "a2", "B1"}));
}

TEST_F(RoadClassWidgetTest, AHaulResourceExcludesTheTickedClassesOrAllowsOnlyThem)
{
    HaulResourceRoadClassWidget widget(*m_trucks, nullptr);
    widget.show();
    // The first button stands for suitable == true, where the ticked classes are exceptions. The
    // second turns the same list into the only classes allowed.
    EXPECT_TRUE(widget.GetFirstButton().isChecked());
    EXPECT_EQ(widget.GetFirstButton().text(), "Can be used for all road classes except:");
    EXPECT_EQ(Ticked(widget.GetList()), QStringList{});

    Tick(widget.GetList(), "A10", true);
    EXPECT_EQ(m_trucks->exceptions.Get(), RoadClassSet{"A10"});
    EXPECT_EQ(Head(), "Change haul resource exceptions");
    const domain::Location* a10 = nullptr;
    for (const domain::Location* location : Project().GetLocations(true)) {
        if (location->roadClass.Get() == "A10") {
            a10 = location;
        }
    }
    ASSERT_NE(a10, nullptr);
    // With suitable true and the exceptions {A10}, the A10 location is refused and the other one
    // accepted.
    EXPECT_FALSE(m_trucks->IsSuitable(*a10));
    EXPECT_TRUE(m_trucks->IsSuitable(*m_unclassified));

    // The list is emptied before the rule is switched. With suitable false and no exceptions
    // nothing is allowed, so both locations are refused below.
    Tick(widget.GetList(), "A10", false);
    widget.GetSecondButton().click();
    EXPECT_FALSE(m_trucks->suitable.Get());
    EXPECT_EQ(Head(), "Edit road classes");
    EXPECT_FALSE(m_trucks->IsSuitable(*a10));
    EXPECT_FALSE(m_trucks->IsSuitable(*m_unclassified));

    // The tab's refresh reads the haul resource again.
    InTransaction([this] {
        m_trucks->suitable.Set(true);
        m_trucks->exceptions.Set({"B1"});
    });
    // The fields were changed behind the widget's back, so it is asked to read them again, and the
    // events are run before the result is checked.
    widget.RequestUpdate();
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget.GetFirstButton().isChecked());
    EXPECT_EQ(Ticked(widget.GetList()), QStringList{"B1"});
}

}  // namespace
}  // namespace mw::gui
