/*
 * Sets up what the tests of the object model share: class ids, registration with the factory,
 * documents and object ids. Constructing a Document registers the classes, so a test needs no
 * setup call before it creates objects. Ids are either random or parsed from a text.
 */
#include "TestObjects.h"

#include <mutex>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/string_generator.hpp>

#include "serialization/ObjectFactory.h"

namespace mw::test {

const ClassIdType Item::kClassId = Item::GetStaticClassId();
const ClassIdType Node::kClassId = Node::GetStaticClassId();
const ClassIdType Other::kClassId = Other::GetStaticClassId();
const ClassIdType Pruner::kClassId = Pruner::GetStaticClassId();

void RegisterTestClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mw::serialization::RegisterClasses();
        auto& factory = ObjectFactory::Instance();
        factory.Register<Item>(Item::kClassId);
        factory.Register<Node>(Node::kClassId);
        factory.Register<Other>(Other::kClassId);
        factory.Register<Pruner>(Pruner::kClassId);
    });
}

Document::Document(std::uint8_t logMode, const ClassIdType& rootClassId) : manager(rootClassId, logMode)
{
    RegisterTestClasses();
    // A fixed time, 2024-03-05 07:00, gives the manager the same starting time in each run.
    manager.SetCurrentTime(boost::posix_time::ptime(boost::gregorian::date(2024, 3, 5), boost::posix_time::hours(7)));
}

ObjectIdType Document::MakeId()
{
    static boost::uuids::random_generator generator;
    return generator();
}

ObjectIdType Id(const char* text)
{
    return boost::uuids::string_generator()(text);
}

}  // namespace mw::test
