#include "CoreTestObjects.h"

#include <mutex>
#include <string>

#include <boost/uuid/string_generator.hpp>

#include "serialization/Memento.h"
#include "serialization/ObjectFactory.h"

namespace mw::domain::test {

const Object::ClassIdType& NumberingNode::GetStaticClassId()
{
    static const ClassIdType classId = boost::uuids::string_generator()("7d1e4f0a-3c2b-4e59-9a61-0b8f2c3d4e51");
    return classId;
}

const Object::ClassIdType& CellNode::GetStaticClassId()
{
    static const ClassIdType classId = boost::uuids::string_generator()("2a9b6c1d-5e4f-4a38-8b27-c6d5e4f3a2b1");
    return classId;
}

void CellNode::ManageState(Memento& memento)
{
    Object::ManageState(memento);
    switch (memento.GetOperation()) {
    case Memento::STORE:
        memento.Set("cellCount", static_cast<int>(cells.size()));
        for (std::size_t i = 0; i < cells.size(); ++i) {
            StoreVariant(memento, "cell" + std::to_string(i), cells[i]);
        }
        break;
    case Memento::RESTORE: {
        const int count = memento.GetOptional<int>("cellCount").value_or(0);
        cells.assign(static_cast<std::size_t>(count), Variant());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            RestoreVariant(memento, "cell" + std::to_string(i), cells[i]);
        }
        break;
    }
    case Memento::RESET:
        cells.clear();
        break;
    case Memento::VALIDATE:
        break;
    }
}

void RegisterCoreTestClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& factory = serialization::ObjectFactory::Instance();
        factory.Register<NumberingNode>(NumberingNode::GetStaticClassId());
        factory.Register<CellNode>(CellNode::GetStaticClassId());
    });
}

}  // namespace mw::domain::test
