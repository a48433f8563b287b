/*
 * Stores and restores the cell values of a test class field by field, and registers the persistent
 * test classes with the object factory under their class ids.
 */
#include "CoreTestObjects.h"

#include <mutex>
#include <string>

#include "serialization/Memento.h"
#include "serialization/ObjectFactory.h"

namespace mw::domain::test {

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
        // A memento without a count restores to no cells.
        const int count = memento.GetOptional<int>("cellCount").value_or(0);
        // The vector gets its full size first, because RestoreVariant fills a cell that already
        // exists.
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
    // Several tests may call this in one process; the flag lets the registration run once.
    static std::once_flag once;
    std::call_once(once, [] {
        auto& factory = serialization::ObjectFactory::Instance();
        factory.Register<NumberingNode>(NumberingNode::GetStaticClassId());
        factory.Register<CellNode>(CellNode::GetStaticClassId());
    });
}

}  // namespace mw::domain::test
