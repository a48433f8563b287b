/*
 * Checks the table that lists the links of one material, M, either to its predecessors or to its
 * successors as a flag selects. Column 0 holds the linked material and column 1 the delay, and an
 * empty last row adds a link. Since a link belongs to two materials, the tests look at it from
 * both ends after each edit or deletion. Edits run in a transaction that is never committed, so
 * each case starts again from the fixture's chain.
 */
#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/materials/MaterialDependencyWidget.h"
#include "panels/PanelTableTest.h"

namespace mw::gui {
namespace {

using test::Edit;
using test::Spin;

const date::TimeDuration kHour = date::Seconds(3600);
const date::TimeDuration kTwoHours = date::Seconds(7200);
const date::TimeDuration kThreeHours = date::Seconds(10800);

/// Materials E -> B -> M -> C -> D (each a predecessor of the next) and a free A.
class MaterialDependencyWidgetTest : public test::GuiTest {
protected:
    MaterialDependencyWidgetTest()
    {
        InTransaction([this] {
            // Goes through the addresses of the members, so each pointer is filled in place.
            for (domain::Material** material : {&m_a, &m_b, &m_c, &m_d, &m_e, &m_m}) {
                *material = domain::AnnounceCreated(new domain::Material(Project()));
            }
            m_a->name.Set("A");
            m_b->name.Set("B");
            m_c->name.Set("C");
            m_d->name.Set("D");
            m_e->name.Set("E");
            m_m->name.Set("M");
            // The call is made on the later material and names the earlier one: E comes before B,
            // with a delay of one hour.
            m_b->SetPredecessor(*m_e, kHour);
            m_m->SetPredecessor(*m_b, kHour);
            // The only delay of two hours, so M's successor row cannot be mistaken for its
            // predecessor row.
            m_c->SetPredecessor(*m_m, kTwoHours);
            m_d->SetPredecessor(*m_c, kHour);
        });
    }
    ~MaterialDependencyWidgetTest() override { test::TakeMessageBoxes(); }

    static date::TimeDuration Delay(const MaterialDependencyWidget& table, int row)
    {
        return table.GetValue<WorkTimeDurationItem>(row, 1, {}).duration;
    }

    domain::Material* m_a = nullptr;
    domain::Material* m_b = nullptr;
    domain::Material* m_c = nullptr;
    domain::Material* m_d = nullptr;
    domain::Material* m_e = nullptr;
    domain::Material* m_m = nullptr;
};

// As predecessors of M, C and D would close a cycle, B is linked already and M is the material
// itself, which leaves A and E. E is allowed because it precedes M only through B. For successors
// the picture is mirrored: B and E would close a cycle, C is linked, and A and D remain.
TEST_F(MaterialDependencyWidgetTest, OffersOnlyMaterialsThatCloseNoCycleAndAreNotLinkedYet)
{
    struct Case {
        bool predecessors;
        std::vector<domain::Material*> offered;
        domain::Material* row;
        date::TimeDuration delay;
    };
    for (const Case& c : {Case{true, {m_a, m_e}, m_b, kHour}, Case{false, {m_a, m_d}, m_c, kTwoHours}}) {
        SCOPED_TRACE(c.predecessors);
        MaterialDependencyWidget table(*m_m, c.predecessors, nullptr);
        Spin();
        // One existing link and the empty row. The filter is asked for row 1, where a new link
        // would be chosen.
        ASSERT_EQ(table.GetRowCount(), 2);
        EXPECT_EQ(ToObject(table.GetData(0, 0)), c.row);
        EXPECT_EQ(Delay(table, 0), c.delay);
        const auto* delegate = qobject_cast<const ItemDelegate*>(table.itemDelegateForColumn(0));
        ASSERT_NE(delegate, nullptr);
        const ItemDelegate::ObjectFilter offered = delegate->GetObjectFilter(table.GetModel().index(1, 0));
        ASSERT_TRUE(offered);
        std::vector<domain::Material*> found;
        // Runs in the same order as the expected lists are written, because the vectors are
        // compared element by element.
        for (domain::Material* material : {m_a, m_b, m_c, m_d, m_e, m_m}) {
            if (offered(*material)) {
                found.push_back(material);
            }
        }
        EXPECT_EQ(found, c.offered);
    }
}

TEST_F(MaterialDependencyWidgetTest, EditsChangeTheLinksSeenFromEitherEnd)
{
    struct Case {
        const char* name;
        bool predecessors;
        int row;
        int column;
        QVariant value;
        /// M's predecessors and C's delay for M afterwards.
        domain::Material::PredecessorMap predecessorsOfM;
        domain::Material::PredecessorMap predecessorsOfA;
        date::TimeDuration delayOfC;
    };
    // Row 1 is the empty row and adds a link with zero delay; row 0 is the existing link, whose
    // material or delay is replaced. A new successor shows up in A's map and not in M's. The
    // refused cases would close the loops E, B, M, E and M, C, D, M.
    const Case cases[] = {
        {"a new predecessor", true, 1, 0, MakeObjectItemVariant(m_a), {{m_b, kHour}, {m_a, date::Seconds(0)}}, {},
         kTwoHours},
        {"a new successor", false, 1, 0, MakeObjectItemVariant(m_a), {{m_b, kHour}}, {{m_m, date::Seconds(0)}},
         kTwoHours},
        {"another predecessor keeps the delay", true, 0, 0, MakeObjectItemVariant(m_a), {{m_a, kHour}}, {},
         kTwoHours},
        {"the delay of a successor", false, 0, 1, QVariant::fromValue(WorkTimeDurationItem{kThreeHours, nullptr}),
         {{m_b, kHour}}, {}, kThreeHours},
        {"a successor refused for a cycle", false, 0, 0, MakeObjectItemVariant(m_e), {{m_b, kHour}}, {}, kTwoHours},
        {"a predecessor refused for a cycle", true, 0, 0, MakeObjectItemVariant(m_d), {{m_b, kHour}}, {},
         kTwoHours},
    };
    // Takes the expected text from the translator, so the test does not depend on its wording.
    const QString refusal =
        ExceptionCodeTranslator::GetString(domain::Exception(domain::ExceptionCode::CIRCULAR_DEPENDENCY));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialDependencyWidget table(*m_m, c.predecessors, nullptr);
        Spin();
        {
            // Ends with the inner block without a commit, which restores the links before the
            // checks that follow.
            Transaction dialog = StartTransaction(TransactionFlags::None);
            Edit(table, c.row, c.column, c.value);
            // The name of a case decides whether a message is expected, so a case that is to be
            // refused needs "refused" in its name.
            const bool refused = std::string(c.name).find("refused") != std::string::npos;
            EXPECT_EQ(test::TakeMessageBoxes(), refused ? QStringList{refusal} : QStringList{});
            EXPECT_EQ(m_m->predecessors(), c.predecessorsOfM);
            EXPECT_EQ(m_a->predecessors(), c.predecessorsOfA);
            EXPECT_EQ(m_c->GetPredecessorDelay(*m_m), c.delayOfC);
            // B must list M as a successor exactly when M lists B as a predecessor. The link to B
            // disappears when A replaces it.
            EXPECT_EQ(m_b->HasSuccessor(*m_m, false), c.predecessorsOfM.contains(m_b));
            // The rebuilt rows show the links of the mode.
            const std::size_t links = c.predecessors ? m_m->predecessors().size() : m_m->successors().size();
            // Adding a link gives 2 + 1 = 3 rows. Replacing one, changing a delay or being refused
            // leaves 1 + 1 = 2.
            EXPECT_EQ(table.GetRowCount(), static_cast<int>(links) + 1);
        }
        // Cancelling the dialog takes every link back.
        EXPECT_EQ(m_m->predecessors(), (domain::Material::PredecessorMap{{m_b, kHour}}));
        EXPECT_EQ(m_c->GetPredecessorDelay(*m_m), kTwoHours);
        EXPECT_TRUE(m_a->predecessors().empty());
    }
}

TEST_F(MaterialDependencyWidgetTest, DeleteRemovesTheLinksOfTheSelectedRows)
{
    struct Case {
        bool predecessors;
        domain::Material* linked;
    };
    for (const Case& c : {Case{true, m_b}, Case{false, m_c}}) {
        SCOPED_TRACE(c.predecessors);
        MaterialDependencyWidget table(*m_m, c.predecessors, nullptr);
        Spin();
        // Rolled back at the end of each pass, so M has both its links again when the second case
        // begins.
        Transaction dialog = StartTransaction(TransactionFlags::None);
        // Two cells of row 0 stand for one link, and row 1 is the empty row, which has none to
        // remove.
        test::DeleteCells(table, {{0, 0}, {0, 1}, {1, 0}});
        // A link is looked up at its later material, so M is asked about B, but C is asked about
        // M.
        EXPECT_FALSE(c.predecessors ? m_m->HasPredecessor(*c.linked, false) : c.linked->HasPredecessor(*m_m, false));
        EXPECT_EQ(table.GetRowCount(), 1);
        // The other end keeps its own links.
        EXPECT_TRUE(m_b->HasPredecessor(*m_e, false));
        // E to B and C to D are the links next to the deleted ones, and must survive in both
        // modes.
        EXPECT_TRUE(m_d->HasPredecessor(*m_c, false));
    }
}

}  // namespace
}  // namespace mw::gui
