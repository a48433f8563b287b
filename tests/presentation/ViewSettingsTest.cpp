/*
 * Exercises the ordered layer list of ViewSettings and its references to a location, a filter and
 * a highlight. The list runs from bottom to top and holds a null entry among the objects, which
 * moves like any other. Short tests set a list from letters, run one operation in a transaction
 * and read the letters back, while a long random walk compares the map view with a simple model
 * after each step. Throughout, a destroyed object must leave the list and the references in the
 * same transaction, and Undo must bring back both. Further tests cover cloning and the repair of
 * stored forms.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "PresentationTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "presentation/charts/Chart.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/graphics/GraphicsObject.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Exception.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::presentation::test {
namespace {

using mw::test::ErrorOf;

using ObjectVector = ViewSettings::ObjectVector;

// The message ErrorOf is expected to return when a change is tried outside a transaction.
const std::string kNoTransaction = "no active transaction during NotifyChange";

/// A plain view settings object and three plain objects A, B, C (materials: neither
/// drawn objects, images, locations nor map layers) plus an unlisted D.
class ViewSettingsTest : public PresentationTest {
protected:
    ViewSettingsTest()
    {
        // All objects come from one transaction that ends before the test body begins, so an Undo
        // in a test takes back the test's own step first.
        InTransaction([this] {
            m_view = Create<ViewSettings>(static_cast<domain::Object&>(GetSettings()));
            for (const char name : std::string("ABCD")) {
                m_objects[name] = Create<domain::Material>(static_cast<domain::Object&>(GetProject()));
            }
        });
    }

    /// A list from letters, '0' standing for the null entry.
    ObjectVector List(const std::string& letters)
    {
        ObjectVector list;
        for (const char letter : letters) {
            // A letter outside A to D makes at() throw, so a typing mistake in a test does not
            // turn into a null entry.
            list.push_back(letter == '0' ? nullptr : m_objects.at(letter));
        }
        return list;
    }

    // The reverse of List, by comparing pointers: the list null, A, C gives "0AC".
    std::string Letters(const ObjectVector& list) const
    {
        std::string letters;
        for (const domain::Object* object : list) {
            // Stays in place for an object that is not one of the four, for example a location.
            char letter = '?';
            if (object == nullptr) {
                letter = '0';
            }
            for (const auto& [name, candidate] : m_objects) {
                if (candidate == object) {
                    letter = name;
                }
            }
            letters += letter;
        }
        return letters;
    }

    // Replaces the whole list at once and does not go through the checks of the single operations,
    // so a test can also build a list that breaks the rules, such as "0A0".
    void SetList(const std::string& letters)
    {
        InTransaction([&] { m_view->graphicsObjects.Set(List(letters)); });
    }

    domain::Object* Get(char name) { return m_objects.at(name); }

    // Both members only point to objects that the fixture does not delete itself.
    ViewSettings* m_view = nullptr;
    std::map<char, domain::Object*> m_objects;
};

TEST_F(ViewSettingsTest, NewObjectHasOnlyTheViewContentAndTheFallbacks)
{
    EXPECT_EQ(m_view->graphicsObjects(), ObjectVector{nullptr});
    // There is no location yet, so the active location falls back to the project's root, just as
    // the filter falls back to the default one.
    EXPECT_EQ(m_view->activeLocation(), GetProject().rootLocation());
    EXPECT_EQ(m_view->activeFilter(), GetSettings().defaultFilter());
    EXPECT_EQ(m_view->activeHighlight(), nullptr);
    EXPECT_TRUE(m_view->IsInvisible());
    EXPECT_NO_THROW(m_view->CheckObject());

    // With locations the first top-level location is the default.
    auto* view = InTransaction([&] {
        // Two locations at the top and one nested below the first, created before the view so that
        // it finds them.
        auto* first = Create<domain::Location>(GetProject());
        Create<domain::Location>(*first);
        Create<domain::Location>(GetProject());
        return Create<ViewSettings>(static_cast<domain::Object&>(GetSettings()));
    });
    EXPECT_EQ(view->activeLocation(), GetProject().GetLocations(false).front());
}

TEST_F(ViewSettingsTest, LayerOperationsMoveEntriesAndUndo)
{
    // In "A0BC" A lies at the bottom, index 0, and C at the top, index 3. The target index counts
    // in the finished list: moving 0 to 2 takes out A, leaving "0BC", and puts it back at index 2,
    // which gives "0BAC". Moving 3 to 1 gives "AC0B" in the same way.
    const struct {
        const char* name;
        std::function<void(ViewSettings&)> operation;
        const char* expected;
    } cases[] = {
        {"BringToFront(A)", [&](ViewSettings& view) { view.BringToFront(Get('A')); }, "0BCA"},
        {"SendToBack(C)", [&](ViewSettings& view) { view.SendToBack(Get('C')); }, "CA0B"},
        {"BringForward(null)", [&](ViewSettings& view) { view.BringForward(nullptr); }, "AB0C"},
        {"SendBackward(B)", [&](ViewSettings& view) { view.SendBackward(Get('B')); }, "AB0C"},
        {"MoveGraphicsObject(0, 2)", [&](ViewSettings& view) { view.MoveGraphicsObject(0, 2); }, "0BAC"},
        {"MoveGraphicsObject(3, 1)", [&](ViewSettings& view) { view.MoveGraphicsObject(3, 1); }, "AC0B"},
        {"MoveGraphicsObject(1, 1)", [&](ViewSettings& view) { view.MoveGraphicsObject(1, 1); }, "A0BC"},
        {"BringToFront(top)", [&](ViewSettings& view) { view.BringToFront(Get('C')); }, "A0BC"},
        {"SendToBack(bottom)", [&](ViewSettings& view) { view.SendToBack(Get('A')); }, "A0BC"},
        {"BringForward(top)", [&](ViewSettings& view) { view.BringForward(Get('C')); }, "A0BC"},
        {"SendBackward(bottom)", [&](ViewSettings& view) { view.SendBackward(Get('A')); }, "A0BC"},
        {"AddGraphicsObject(D)", [&](ViewSettings& view) { view.AddGraphicsObject(*Get('D')); }, "A0BCD"},
        {"RemoveGraphicsObject(B)", [&](ViewSettings& view) { view.RemoveGraphicsObject(*Get('B')); }, "A0C"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each row starts from the same list, set in a transaction of its own, so Undo after the
        // operation leads back exactly to it.
        SetList("A0BC");
        // Even an operation that changes nothing needs a transaction.
        EXPECT_EQ(ErrorOf([&] { entry.operation(*m_view); }), kNoTransaction);
        InTransaction([&] { entry.operation(*m_view); });
        EXPECT_EQ(Letters(m_view->graphicsObjects()), entry.expected);
        // A row that changes nothing adds no step to the history, so an Undo there would take back
        // something older.
        if (std::string(entry.expected) != "A0BC") {
            Undo();
            EXPECT_EQ(Letters(m_view->graphicsObjects()), "A0BC");
        }
    }
}

TEST_F(ViewSettingsTest, LayerOperationsCheckTheirArguments)
{
    // Four entries make 0 to 3 the valid indexes, so 4 lies just past the end. D exists but is not
    // listed, while A is listed already.
    const struct {
        const char* name;
        std::function<void(ViewSettings&)> operation;
        // The text of the condition that failed, so rewording a condition in the checked code
        // changes the expectation here.
        const char* error;
    } cases[] = {
        {"MoveGraphicsObject(4, 0)", [&](ViewSettings& view) { view.MoveGraphicsObject(4, 0); },
         "from >= 0 && from < boost::numeric_cast<int>(objects.size())"},
        {"MoveGraphicsObject(0, -1)", [&](ViewSettings& view) { view.MoveGraphicsObject(0, -1); },
         "to >= 0 && to < boost::numeric_cast<int>(objects.size())"},
        {"BringToFront(D)", [&](ViewSettings& view) { view.BringToFront(Get('D')); }, "it != objects.end()"},
        {"SendBackward(D)", [&](ViewSettings& view) { view.SendBackward(Get('D')); }, "it != objects.end()"},
        {"AddGraphicsObject(A)", [&](ViewSettings& view) { view.AddGraphicsObject(*Get('A')); },
         "std::find(objects.begin(), objects.end(), &object) == objects.end()"},
        {"RemoveGraphicsObject(D)", [&](ViewSettings& view) { view.RemoveGraphicsObject(*Get('D')); },
         "std::find(objects.begin(), objects.end(), &object) != objects.end()"},
        {"MoveUnder(D)", [&](ViewSettings& view) { view.MoveUnder(*Get('D'), true, true); }, "currentIndex >= 0"},
    };
    // Set once for all rows, which works because a refused operation must leave the list as it
    // was.
    SetList("A0BC");
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The exception passes out through InTransaction before ErrorOf catches it, so the list is
        // compared after the failed transaction has ended.
        EXPECT_EQ(ErrorOf([&] { InTransaction([&] { entry.operation(*m_view); }); }), entry.error);
        EXPECT_EQ(Letters(m_view->graphicsObjects()), "A0BC");
    }
    EXPECT_EQ(m_view->IndexOfGraphicsObject(Get('B')), 2);
    // The null entry can be looked up like an object and stands at index 1, so -1 means not listed
    // and not null.
    EXPECT_EQ(m_view->IndexOfGraphicsObject(nullptr), 1);
    EXPECT_EQ(m_view->IndexOfGraphicsObject(Get('D')), -1);
    EXPECT_TRUE(m_view->IsGraphicsObjectChild(*Get('C')));
    EXPECT_FALSE(m_view->IsGraphicsObjectChild(*Get('D')));
}

TEST_F(ViewSettingsTest, AddedEntriesAreFollowedAsAfterAFullRewiring)
{
    // An add follows only the new entry; what is followed must be what following every
    // subject again gives, and a subject that is also the active location reacts once.
    auto* location = InTransaction([&] { return Create<domain::Location>(GetProject()); });
    auto* highlight = InTransaction([&] { return Create<Filter>(GetSettings()); });
    // The location becomes both the active location and an entry, which gives the view two reasons
    // to follow it. The empty add at the end must be accepted and add nothing.
    InTransaction([&] {
        m_view->activeLocation.Set(location);
        m_view->AddGraphicsObject(*Get('A'));
        m_view->AddGraphicsObject(*location);
        m_view->AddGraphicsObjects({Get('B'), Get('C')});
        m_view->AddGraphicsObjects({});
    });
    // The null entry, A, the location, B and C.
    EXPECT_EQ(m_view->graphicsObjects().size(), 5U);
    // The flags expected below follow this order. D and the highlight are unused, and the root
    // location is not needed while another location is active, but the default filter is followed
    // because it is the active one.
    const std::vector<const domain::Object*> candidates{
        Get('A'), Get('B'), Get('C'), Get('D'), location, highlight, GetSettings().defaultFilter(),
        GetProject().rootLocation()};
    // Gives one flag for each candidate, telling whether the view is connected to its destroyed
    // signal.
    const auto followed = [&] {
        std::vector<bool> connected;
        for (const domain::Object* candidate : candidates) {
            connected.push_back(candidate->GetDestroyedSignal().IsConnected(*m_view));
        }
        return connected;
    };
    const std::vector<bool> afterAdds = followed();
    EXPECT_EQ(afterAdds, (std::vector<bool>{true, true, true, false, true, false, true, false}));
    // A full Set follows every subject again.
    InTransaction([&] { m_view->activeHighlight.Set(highlight); });
    // Clearing the highlight must also end the connection made for it, otherwise the flags would
    // differ from those after the adds.
    InTransaction([&] { m_view->activeHighlight.Set(nullptr); });
    EXPECT_EQ(followed(), afterAdds);

    InTransaction([&] {
        location->Destroy();
        Get('B')->Destroy();
    });
    EXPECT_EQ(m_view->activeLocation(), GetProject().rootLocation());
    // From null, A, location, B, C the two destroyed objects are gone and the rest keep their
    // order.
    EXPECT_EQ(Letters(m_view->graphicsObjects()), "0AC");
    EXPECT_NO_THROW(m_view->CheckObject());

    // A bulk add refuses what a single add refuses, before anything changes.
    EXPECT_EQ(ErrorOf([&] { InTransaction([&] { m_view->AddGraphicsObjects({Get('D'), Get('A')}); }); }),
              "object != nullptr && present.insert(object).second");
    // Here the repeat lies within the batch itself, while above it was an entry already listed. In
    // both cases D comes first and would be fine alone, so its absence below shows that nothing
    // was added before the refusal.
    EXPECT_EQ(ErrorOf([&] { InTransaction([&] { m_view->AddGraphicsObjects({Get('D'), Get('D')}); }); }),
              "object != nullptr && present.insert(object).second");
    EXPECT_EQ(Letters(m_view->graphicsObjects()), "0AC");
}

TEST_F(ViewSettingsTest, LayerListKeepsItsRulesThroughMixedChangesUndoAndRedo)
{
    // A seeded walk over the map view's list, each step a transaction of its own, against a
    // plain model of the list's rules. After every step (and after undoing and redoing it)
    // the list, the answers of the lookups and the followed objects must be what the rules
    // and a full rewiring (every entry and reference followed, nothing else) give.
    ViewSettings& view = *GetSettings().mapViewSettings();
    serialization::ObjectManager& objects = Manager().GetObjectManager();
    using Id = serialization::ObjectIdType;
    // The order must match the letters in "LIMO", which are indexed by these values to form names.
    enum Kind { LOCATION, IMAGE, MAP_LAYER, OTHER };
    // Some content for the images; the walk depends on their place in the list and not on what
    // they show.
    const std::uint8_t bytes[] = {1, 2, 3};

    // Entries stay here after their object is destroyed, so that the kind is still known when Undo
    // brings the object back under the same id.
    std::map<Id, Kind> kinds;
    // The objects whose connections are checked after each step. The root location and the default
    // filter are among them because the view falls back to them.
    std::vector<Id> candidates{GetProject().rootLocation()->GetObjectId(), GetSettings().defaultFilter()->GetObjectId()};
    // Created before the walk and not destroyed by it, so these pointers can be kept, unlike those
    // to the objects in the list.
    std::vector<Filter*> filters;
    InTransaction([&] {
        filters.push_back(Create<Filter>(GetSettings()));
        filters.push_back(Create<Filter>(GetSettings()));
    });
    for (const Filter* filter : filters) {
        candidates.push_back(filter->GetObjectId());
    }
    // Names for the ids, so that a failure reads: kind letter and number, 0 for the null entry.
    std::map<Id, std::string> names{{Id{}, "0"}};
    // Looks an object up by id and gives null once it is destroyed. The walk keeps ids between
    // steps because pointers would not outlast a destruction.
    const auto live = [&](const Id& id) { return dynamic_cast<domain::Object*>(objects.GetObject(id)); };
    // The nil id stands for the null entry, here and in the model.
    const auto listedIds = [&] {
        std::vector<Id> ids;
        for (const domain::Object* entry : view.graphicsObjects()) {
            ids.push_back(entry == nullptr ? Id{} : entry->GetObjectId());
        }
        return ids;
    };
    const auto namesOf = [&](const std::vector<Id>& ids) {
        std::string text;
        for (const Id& id : ids) {
            text += names.count(id) != 0 ? names.at(id) : "?";
            text += ' ';
        }
        return text;
    };
    // The model starts from the real list, which must hold just the null entry.
    std::vector<Id> model = listedIds();
    ASSERT_EQ(model, std::vector<Id>{Id{}});

    // The rules, written out once more on ids.
    const auto modelMove = [&](std::size_t from, std::size_t to) {
        // Shifts one entry and keeps the order of the others. On A0BC, 0 to 2 rotates the first
        // three into 0BA, giving 0BAC, and 3 to 1 rotates the last three into C0B, giving AC0B.
        // Equal positions change nothing.
        const auto first = model.begin();
        if (from < to) {
            std::rotate(first + from, first + from + 1, first + to + 1);
        } else if (from > to) {
            std::rotate(first + to, first + from, first + from + 1);
        }
    };
    // Scans from the bottom for the first entry that the moved one has to go under. Map layers and
    // the null entry do not stop the scan, images and locations do so when their flag is set, and
    // other objects always do. If nothing stops it, the entry stays where it is.
    const auto modelMoveUnder = [&](const Id& id, bool underImages, bool underLocations) {
        const auto current = static_cast<std::size_t>(std::find(model.begin(), model.end(), id) - model.begin());
        for (std::size_t position = 0; position < model.size(); ++position) {
            if (model[position].is_nil()) {
                continue;
            }
            const Kind kind = kinds.at(model[position]);
            if (kind == OTHER || (underImages && kind == IMAGE) || (underLocations && kind == LOCATION)) {
                // The entry being moved takes part in the scan as well. If it is itself the first
                // match, both positions are equal and nothing moves.
                modelMove(current, position);
                return;
            }
        }
    };
    // Registers a new object and puts it on top of the model. The caller then moves it to where
    // the view is expected to place it.
    const auto made = [&](const domain::Object* object, Kind kind) {
        kinds[object->GetObjectId()] = kind;
        // The object has already been counted in kinds at this point, so the first one made, if a
        // location, is called L1.
        names[object->GetObjectId()] = std::string(1, "LIMO"[kind]) + std::to_string(kinds.size());
        candidates.push_back(object->GetObjectId());
        model.push_back(object->GetObjectId());
    };
    const auto check = [&] {
        // Compares the readable names first, because a failure on bare ids would be hard to
        // follow. The ids are then compared exactly.
        ASSERT_EQ(namesOf(listedIds()), namesOf(model));
        ASSERT_EQ(listedIds(), model);
        // May contain null when no highlight is set, which does no harm since the objects looked
        // up in it exist.
        const std::set<const domain::Object*> references{view.activeLocation(), view.activeFilter(),
                                                         view.activeHighlight()};
        for (const Id& id : candidates) {
            const domain::Object* object = live(id);
            if (object == nullptr) {
                continue;
            }
            const auto it = std::find(model.begin(), model.end(), id);
            const bool listed = it != model.end();
            SCOPED_TRACE(listed ? "listed" : "unlisted");
            EXPECT_EQ(view.IsGraphicsObjectChild(*object), listed);
            EXPECT_EQ(view.IndexOfGraphicsObject(object), listed ? static_cast<int>(it - model.begin()) : -1);
            // Holds in both directions: a missing connection fails, and so does one left over
            // after an object has lost its last reason to be followed.
            EXPECT_EQ(object->GetDestroyedSignal().IsConnected(view), listed || references.count(object) != 0);
        }
        EXPECT_EQ(view.IndexOfGraphicsObject(nullptr), std::find(model.begin(), model.end(), Id{}) - model.begin());
        EXPECT_NO_THROW(view.CheckObject());
    };
    // Redo runs outside InTransaction, so the demand for a transaction is lifted for this one call
    // and put back right after it.
    const auto redo = [&] {
        Manager().SetTransactionRequired(false);
        History().Redo();
        Manager().SetTransactionRequired(true);
    };

    // The fixed seed makes a failure repeatable with the same standard library. The distributions
    // may give other numbers with another library.
    std::mt19937 random(20261227);
    // Gives an index from 0 to size - 1. The size must not be 0, as the subtraction would wrap
    // around, so callers deal with empty lists first.
    const auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
    // Without graphicsToo this leaves out the drawn objects and keeps locations and materials, the
    // entries the walk may take off the list without destroying them.
    const auto listedOf = [&](bool graphicsToo) {
        std::vector<domain::Object*> found;
        for (domain::Object* entry : view.graphicsObjects()) {
            if (entry != nullptr && (graphicsToo || dynamic_cast<GraphicsObject*>(entry) == nullptr)) {
                found.push_back(entry);
            }
        }
        return found;
    };
    // Finds living objects that an earlier step took off the list, so that they can be added
    // again.
    const auto unlisted = [&] {
        std::vector<domain::Object*> found;
        for (const auto& [id, kind] : kinds) {
            domain::Object* object = live(id);
            if (object != nullptr && (kind == LOCATION || kind == OTHER) && !view.IsGraphicsObjectChild(*object)) {
                found.push_back(object);
            }
        }
        return found;
    };

    // Stops at the first failure, because model and view would differ from then on and each
    // further step would fail as well.
    for (int step = 0; step < 400 && !HasFailure(); ++step) {
        const std::vector<Id> before = model;
        // The limits below act as weights: under 15 is chosen in 15 of 100 cases, 15 to 19 in 5 of
        // 100.
        const unsigned roll = std::uniform_int_distribution<unsigned>(0, 99)(random);
        SCOPED_TRACE("step " + std::to_string(step) + " (" + std::to_string(roll) + ") from " + namesOf(before));
        // Whether the step surely changes the list, and so is a step of the history.
        bool changes = true;
        // The whole step is one transaction, so one Undo takes it back. A return inside leaves
        // just this function, and the check after it still runs.
        InTransaction([&] {
            if (roll < 15) {
                // The map view lists a new location by itself, without a call to add it, and puts
                // it under the lowest object of the kind OTHER.
                made(Create<domain::Location>(GetProject()), LOCATION);
                modelMoveUnder(model.back(), false, false);
            } else if (roll < 20) {
                const std::vector<domain::Location*> parents = GetProject().GetLocations(false);
                domain::Object& parent = parents.empty() ? static_cast<domain::Object&>(GetProject())
                                                         : *parents[pick(parents.size())];
                made(Create<domain::Location>(parent), LOCATION);
                modelMoveUnder(model.back(), false, false);
            } else if (roll < 25) {
                // A new rectangle stays on top, so the model needs no move.
                made(Create<Rectangle>(0.0, 0.0, 1.0, 1.0, view), OTHER);
            } else if (roll < 28) {
                // A copy goes right above its source.
                std::vector<domain::Object*> drawn;
                for (domain::Object* entry : listedOf(true)) {
                    if (dynamic_cast<GraphicsObject*>(entry) != nullptr) {
                        drawn.push_back(entry);
                    }
                }
                if (drawn.empty()) {
                    changes = false;
                    return;
                }
                const domain::Object* source = drawn[pick(drawn.size())];
                // Computed before the copy is added to the model. The copy arrives at the end, so
                // the position stays valid and is the one right above the source.
                const auto above = std::find(model.begin(), model.end(), source->GetObjectId()) - model.begin() + 1;
                made(source->Clone(), kinds.at(source->GetObjectId()));
                modelMove(model.size() - 1, static_cast<std::size_t>(above));
            } else if (roll < 33) {
                made(Create<Image>(bytes, sizeof bytes, view), IMAGE);
                // An image goes under locations and other objects but stays above the images that
                // the scan passes on its way.
                modelMoveUnder(model.back(), false, true);
            } else if (roll < 37) {
                made(Create<WmsMap>(view), MAP_LAYER);
                // A map layer goes under images as well, so it ends up above other map layers and
                // below everything else that stops the scan.
                modelMoveUnder(model.back(), true, true);
            } else if (roll < 43) {
                auto* material = Create<domain::Material>(static_cast<domain::Object&>(GetProject()));
                // A material is not listed by itself and has to be added, unlike the locations
                // above.
                view.AddGraphicsObject(*material);
                made(material, OTHER);
            } else if (roll < 49) {
                const std::vector<domain::Object*> plain = listedOf(false);
                if (plain.empty()) {
                    changes = false;
                    return;
                }
                domain::Object* object = plain[pick(plain.size())];
                // The object leaves the list but lives on, so a later step can find it through
                // unlisted.
                std::erase(model, object->GetObjectId());
                view.RemoveGraphicsObject(*object);
            } else if (roll < 53) {
                const std::vector<domain::Object*> candidatesToAdd = unlisted();
                if (candidatesToAdd.empty()) {
                    changes = false;
                    return;
                }
                domain::Object* object = candidatesToAdd[pick(candidatesToAdd.size())];
                model.push_back(object->GetObjectId());
                view.AddGraphicsObject(*object);
            } else if (roll < 63) {
                // Several at once; a location takes the locations beneath it along.
                const std::vector<domain::Object*> all = listedOf(true);
                if (all.empty()) {
                    changes = false;
                    return;
                }
                // Collects ids and not pointers: the same entry may be picked twice, and
                // destroying a location may take another picked one with it.
                std::vector<Id> doomed;
                for (std::size_t n = 1 + pick(4); n > 0; --n) {
                    doomed.push_back(all[pick(all.size())]->GetObjectId());
                }
                for (const Id& id : doomed) {
                    if (domain::Object* object = live(id)) {
                        object->Destroy();
                    }
                }
                // Drops whatever no longer lives, so the model needs no knowledge of which
                // locations lay beneath a destroyed one.
                std::erase_if(model, [&](const Id& id) { return !id.is_nil() && live(id) == nullptr; });
            } else if (roll < 73) {
                // A move may lead to the same place, for example bringing the top entry to the
                // front, so the step does not count as a sure change.
                changes = false;
                const std::size_t size = model.size();
                const std::size_t position = pick(size);
                const domain::Object* entry = view.graphicsObjects()[position];
                switch (pick(5)) {
                case 0:
                    view.BringToFront(entry);
                    modelMove(position, size - 1);
                    break;
                case 1:
                    view.SendToBack(entry);
                    modelMove(position, 0);
                    break;
                case 2:
                    view.BringForward(entry);
                    // The top entry has nowhere to go and stays at size - 1.
                    modelMove(position, std::min(position + 1, size - 1));
                    break;
                case 3:
                    view.SendBackward(entry);
                    // Position 0 is treated apart because subtracting from an unsigned 0 would
                    // wrap around.
                    modelMove(position, position == 0 ? 0 : position - 1);
                    break;
                default: {
                    const std::size_t to = pick(size);
                    view.MoveGraphicsObject(static_cast<int>(position), static_cast<int>(to));
                    modelMove(position, to);
                }
                }
            } else if (roll < 80) {
                changes = false;
                const std::vector<domain::Object*> all = listedOf(true);
                if (all.empty()) {
                    return;
                }
                const domain::Object* object = all[pick(all.size())];
                // The flags are drawn without regard to the object's kind, so combinations that
                // the creation steps above do not use are tried as well.
                const bool underImages = pick(2) == 0;
                const bool underLocations = pick(2) == 0;
                view.MoveUnder(*object, underImages, underLocations);
                modelMoveUnder(object->GetObjectId(), underImages, underLocations);
            } else if (roll < 84) {
                changes = false;
                const std::vector<domain::Location*> locations = GetProject().GetLocations(true);
                // The test for an empty list comes first, so pick is not called with size 0. One
                // choice in four sets null and brings in the fallback.
                view.activeLocation.Set(locations.empty() || pick(4) == 0 ? nullptr : locations[pick(locations.size())]);
            } else if (roll < 87) {
                changes = false;
                view.activeHighlight.Set(pick(3) == 0 ? nullptr : filters[pick(filters.size())]);
            } else if (roll < 90) {
                // A full Set, which the list operations do not see coming.
                changes = false;
                ObjectVector shuffled = view.graphicsObjects();
                std::shuffle(shuffled.begin(), shuffled.end(), random);
                view.graphicsObjects.Set(shuffled);
                // The model takes over the shuffled order, and the check that follows tests the
                // lookups and connections against it.
                model = listedIds();
            } else {
                changes = false;
                // Destroying a reference that is also listed.
                domain::Object* location = view.activeLocation();
                // The root location is the fallback and must not be destroyed, and an unlisted
                // location would not test the case of two reasons at once.
                if (location != GetProject().rootLocation() && view.IsGraphicsObjectChild(*location)) {
                    location->Destroy();
                    std::erase_if(model, [&](const Id& id) { return !id.is_nil() && live(id) == nullptr; });
                }
            }
        });
        // An ASSERT inside check leaves only that function, so this wrapper is what ends the test.
        ASSERT_NO_FATAL_FAILURE(check());
        // About a third of the steps that surely changed the list are undone. The others might
        // have left no step in the history, and Undo would then take back an earlier one.
        if (changes && pick(3) == 0) {
            const std::vector<Id> after = model;
            Undo();
            model = before;
            ASSERT_NO_FATAL_FAILURE(check());
            // Half of the undone steps are redone. After the rest the walk goes on from the older
            // state, so new steps also follow directly on an Undo.
            if (pick(2) == 0) {
                redo();
                model = after;
                ASSERT_NO_FATAL_FAILURE(check());
            }
        }
    }
    // The walk went through every kind of entry.
    std::set<Kind> seen;
    for (const auto& [id, kind] : kinds) {
        seen.insert(kind);
    }
    // One for each value of Kind, so a change to the weights or the seed that leaves out a kind is
    // noticed.
    EXPECT_EQ(seen.size(), 4U);
}

TEST_F(ViewSettingsTest, AnEntryThatADerivedViewFollowsTooKeepsBothReactions)
{
    // The chart view follows its chart for a reason of its own. Listed, the chart must
    // still leave the list when it goes; unlisted, the chart view must still hear of it.
    ChartViewSettings& view = *GetSettings().chartViewSettings();
    auto* chart = InTransaction([&] { return Create<Chart>(static_cast<domain::Object&>(GetSettings())); });
    InTransaction([&] { view.chart.Set(chart); });
    InTransaction([&] { view.AddGraphicsObject(*chart); });
    // One destruction has to set off both reactions: the entry leaves the list and the stored
    // chart is cleared.
    InTransaction([&] { chart->Destroy(); });
    EXPECT_EQ(view.graphicsObjects(), ObjectVector{nullptr});
    EXPECT_EQ(view.chart.GetStored(), nullptr);

    Undo();
    ASSERT_EQ(view.graphicsObjects().size(), 2U);
    // The restored chart is taken from the list at index 1, above the null entry, and not from the
    // old pointer.
    domain::Object* restored = view.graphicsObjects()[1];
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(view.chart.GetStored(), restored);
    InTransaction([&] { view.RemoveGraphicsObject(*restored); });
    EXPECT_EQ(view.graphicsObjects(), ObjectVector{nullptr});
    // Taking the chart off the list must not cut the connection, as the stored reference still
    // needs it. The destruction below proves that it works.
    EXPECT_TRUE(restored->GetDestroyedSignal().IsConnected(view));
    InTransaction([&] { restored->Destroy(); });
    EXPECT_EQ(view.chart.GetStored(), nullptr);
    EXPECT_NO_THROW(view.CheckObject());
}

TEST_F(ViewSettingsTest, MoveUnderStopsAtTheKindsItsFlagsName)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    domain::Object* polygon = nullptr;
    domain::Object* image = nullptr;
    domain::Object* image2 = nullptr;
    domain::Object* map = nullptr;
    domain::Object* map2 = nullptr;
    domain::Object* location = nullptr;
    // The drawn objects enter the list of the view they are created in. The location belongs to
    // the project and this plain view does not pick it up, so it is added by hand.
    InTransaction([&] {
        polygon = Create<Rectangle>(0.0, 0.0, 1.0, 1.0, *m_view);
        image = Create<Image>(bytes, sizeof bytes, *m_view);
        image2 = Create<Image>(bytes, sizeof bytes, *m_view);
        map = Create<WmsMap>(*m_view);
        map2 = Create<WmsMap>(*m_view);
        location = Create<domain::Location>(GetProject());
        m_view->AddGraphicsObject(*location);
    });
    // In the third row the scan passes the map and image at 0 and 1 and the null entry at 2, then
    // stops at the location at 3, which is where image2 goes. In the last row the location lies
    // below the polygon at 2, so it moves up to that index and ends above it.
    const struct {
        const char* name;
        ObjectVector before;
        domain::Object* object;
        bool underImages;
        bool underLocations;
        ObjectVector after;
    } cases[] = {
        {"map under a drawn object", {nullptr, polygon, image, map}, map, true, true, {nullptr, map, polygon, image}},
        {"map over maps only", {nullptr, map2, map}, map, true, true, {nullptr, map2, map}},
        {"image under a location",
         {map, image, nullptr, location, polygon, image2},
         image2,
         false,
         true,
         {map, image, nullptr, image2, location, polygon}},
        {"location under a drawn object",
         {nullptr, image, polygon, location},
         location,
         false,
         false,
         {nullptr, image, location, polygon}},
        {"object below the entry found", {nullptr, location, polygon}, location, false, false, {nullptr, polygon, location}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        InTransaction([&] {
            // Each row sets its own starting list, so the rows do not depend on each other.
            m_view->graphicsObjects.Set(entry.before);
            m_view->MoveUnder(*entry.object, entry.underImages, entry.underLocations);
        });
        EXPECT_EQ(m_view->graphicsObjects(), entry.after);
    }
}

TEST_F(ViewSettingsTest, NullReferencesFallBack)
{
    auto* location = InTransaction([&] { return Create<domain::Location>(GetProject()); });
    auto* filter = InTransaction([&] { return Create<Filter>(GetSettings()); });
    InTransaction([&] {
        m_view->activeLocation.Set(location);
        m_view->activeFilter.Set(filter);
    });
    // A transaction of its own, so that Undo restores the location and filter set in the one
    // before.
    InTransaction([&] {
        m_view->activeLocation.Set(nullptr);
        m_view->activeFilter.Set(nullptr);
    });
    // Reading the property already gives the fallback and not null, and GetActiveLocation agrees
    // with it.
    EXPECT_EQ(m_view->activeLocation(), GetProject().rootLocation());
    EXPECT_EQ(m_view->GetActiveLocation(), GetProject().rootLocation());
    EXPECT_EQ(m_view->activeFilter(), GetSettings().defaultFilter());
    Undo();
    EXPECT_EQ(m_view->activeLocation(), location);
    EXPECT_EQ(m_view->activeFilter(), filter);
}

TEST_F(ViewSettingsTest, DestroyedReferencesAreClearedInTheSameTransaction)
{
    auto* location = InTransaction([&] { return Create<domain::Location>(GetProject()); });
    auto* filter = InTransaction([&] { return Create<Filter>(GetSettings()); });
    auto* highlight = InTransaction([&] { return Create<Filter>(GetSettings()); });
    InTransaction([&] {
        m_view->activeLocation.Set(location);
        m_view->activeFilter.Set(filter);
        m_view->activeHighlight.Set(highlight);
        m_view->AddGraphicsObject(*location);
        m_view->AddGraphicsObject(*Get('A'));
    });
    InTransaction([&] {
        location->Destroy();
        filter->Destroy();
        highlight->Destroy();
        // Read while the transaction is still open, so the references must be cleared by the
        // destruction itself and not later at its end.
        EXPECT_EQ(m_view->activeLocation(), GetProject().rootLocation());
        EXPECT_EQ(m_view->activeFilter(), GetSettings().defaultFilter());
        EXPECT_EQ(m_view->activeHighlight(), nullptr);
        // The list was null, the location, A.
        EXPECT_EQ(Letters(m_view->graphicsObjects()), "0A");
    });
    EXPECT_NO_THROW(m_view->CheckObject());
    Undo();
    ASSERT_EQ(m_view->graphicsObjects().size(), 3U);
    // The restored objects are reached through the view, here the entry at index 1, because the
    // old pointers are no longer good for use.
    const domain::Object* restoredLocation = m_view->graphicsObjects()[1];
    ASSERT_NE(restoredLocation, nullptr);
    EXPECT_EQ(m_view->activeLocation(), restoredLocation);
    // Without its old pointer the filter is recognised by its parent and by not being the default
    // one.
    EXPECT_EQ(m_view->activeFilter()->parent(), &GetSettings());
    EXPECT_NE(m_view->activeFilter(), GetSettings().defaultFilter());
    ASSERT_NE(m_view->activeHighlight(), nullptr);
    // Both are filters, so this makes sure that Undo did not give the two references the same
    // object.
    EXPECT_NE(m_view->activeHighlight(), m_view->activeFilter());

    // The restored references are observed again.
    InTransaction([&] { m_view->activeHighlight()->Destroy(); });
    EXPECT_EQ(m_view->activeHighlight(), nullptr);
}

TEST_F(ViewSettingsTest, CloneKeepsReferencesButNotTheLayers)
{
    auto* highlight = InTransaction([&] { return Create<Filter>(GetSettings()); });
    InTransaction([&] {
        m_view->activeHighlight.Set(highlight);
        Create<Rectangle>(0.0, 0.0, 1.0, 1.0, *m_view);
    });
    // The null entry and the rectangle, so there is a layer that the clone could wrongly have
    // taken over.
    ASSERT_EQ(m_view->graphicsObjects().size(), 2U);
    auto* clone = InTransaction([&] { return dynamic_cast<ViewSettings*>(m_view->Clone()); });
    ASSERT_NE(clone, nullptr);
    // The clone starts with a list of its own that holds just the null entry, while the references
    // below point to the same objects as those of the source.
    EXPECT_EQ(clone->graphicsObjects(), ObjectVector{nullptr});
    EXPECT_EQ(clone->parent(), m_view->parent());
    EXPECT_EQ(clone->activeLocation(), m_view->activeLocation());
    EXPECT_EQ(clone->activeFilter(), m_view->activeFilter());
    EXPECT_EQ(clone->activeHighlight(), highlight);
}

TEST_F(ViewSettingsTest, CheckObjectRejectsASecondNullEntry)
{
    // Set accepts such a list without complaint, and the rule is enforced when CheckObject runs.
    SetList("0A0");
    EXPECT_EQ(ErrorOf([&] { m_view->CheckObject(); }), "std::count(objects.begin(), objects.end(), nullptr) == 1");
    // This list has exactly one null entry and passes the first check. It fails the second one
    // because its three entries are only two different ones.
    SetList("A0A");
    EXPECT_EQ(ErrorOf([&] { m_view->CheckObject(); }),
              "graphicsObjects().size() == "
              "std::unordered_set<mw::domain::Object*>(graphicsObjects().begin(), graphicsObjects().end()).size()");
}

TEST_F(ViewSettingsTest, RestoreRepairsTheLayerList)
{
    // A list without the null entry is stored on purpose. Restoring puts the entry at the bottom,
    // so A and B move up to indexes 1 and 2 in their old order.
    SetList("AB");
    const auto id = m_view->GetObjectId();
    domain::Project& project = RoundTrip();
    auto* restored = dynamic_cast<ViewSettings*>(project.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->graphicsObjects().size(), 3U);
    EXPECT_EQ(restored->graphicsObjects()[0], nullptr);
    EXPECT_EQ(restored->graphicsObjects()[1]->GetObjectId(), Get('A')->GetObjectId());
    EXPECT_EQ(restored->graphicsObjects()[2]->GetObjectId(), Get('B')->GetObjectId());
    EXPECT_NO_THROW(restored->CheckObject());
}

TEST_F(ViewSettingsTest, RestoreOfAStoredFormWithoutLayerList)
{
    auto* rectangle = InTransaction([&] { return Create<Rectangle>(0.0, 0.0, 1.0, 1.0, *m_view); });
    const std::string id = boost::uuids::to_string(m_view->GetObjectId());
    std::string xml = SaveXml();
    // The view is located by its id, since other view settings in the same text have a
    // graphicsObjects element too.
    const auto element = xml.find("objectId=\"" + id + "\"");
    ASSERT_NE(element, std::string::npos);
    const auto begin = xml.find("<graphicsObjects", element);
    const std::string endTag = "</graphicsObjects>";
    // The elements carry the container's name too; its own end tag stands on a line of its own.
    auto end = xml.find(endTag, begin);
    // A tag that closes a single element follows its content directly, whereas the container's own
    // tag has the spaces of its indentation before it. The search goes on until the character
    // before the tag is a space.
    while (end != std::string::npos && xml[end - 1] != ' ') {
        end = xml.find(endTag, end + 1);
    }
    ASSERT_NE(end, std::string::npos);
    // The length runs from the opening tag through the last character of the end tag, so the whole
    // container disappears.
    xml.erase(begin, end + endTag.size() - begin);

    domain::Project& project = OpenXml(xml);
    auto* restored = dynamic_cast<ViewSettings*>(project.GetManager().GetObjectManager().GetObject(m_view->GetObjectId()));
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->graphicsObjects().size(), 2U);
    EXPECT_EQ(restored->graphicsObjects()[0], nullptr);
    // The list itself is gone from the text, so the rectangle can only return to it because it is
    // stored below the view.
    EXPECT_EQ(restored->graphicsObjects()[1]->GetObjectId(), rectangle->GetObjectId());
    EXPECT_NO_THROW(restored->CheckObject());
}

TEST_F(ViewSettingsTest, PlainViewSettingsOfClassVersionOneAreRefused)
{
    std::string xml = SaveXml();
    // The id is part of the search text so that the version of this one object is changed and not
    // that of another.
    const std::string stored = "objectId=\"" + boost::uuids::to_string(m_view->GetObjectId()) + "\" version=\"2\"";
    const auto position = xml.find(stored);
    ASSERT_NE(position, std::string::npos);
    // The search text ends with the digit and a quotation mark, so the digit stands two characters
    // before its end.
    xml.replace(position + stored.size() - 2, 1, "1");
    try {
        OpenXml(xml);
        // Reached when no exception is thrown, which would otherwise let the test pass without
        // having checked anything.
        ADD_FAILURE() << "opened";
    } catch (const serialization::Exception& error) {
        // The error code matters as well, since text that could not be read for some other reason
        // might also end in an Exception.
        EXPECT_EQ(error.GetCode(), serialization::ExceptionCode::UnsupportedClassVersion);
    }
}

}  // namespace
}  // namespace mw::presentation::test
