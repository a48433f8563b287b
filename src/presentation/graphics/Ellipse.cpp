#include "presentation/graphics/Ellipse.h"

#include <boost/uuid/string_generator.hpp>

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

const char* Ellipse::GetStaticClassName()
{
    return "mw::presentation::Ellipse";
}

const serialization::ClassIdType& Ellipse::GetStaticClassId()
{
    static const serialization::ClassIdType id = boost::uuids::string_generator{}("d6263e30-49d4-4103-b269-c93732e67db7");
    return id;
}

const char* Ellipse::GetClassName() const
{
    return GetStaticClassName();
}

serialization::ClassIdType Ellipse::GetClassId() const
{
    return GetStaticClassId();
}

serialization::VersionType Ellipse::GetClassVersion() const
{
    return GetStaticClassVersion();
}

bool Ellipse::IsKindOf(const serialization::ClassIdType& classId) const
{
    return classId == GetStaticClassId() || GraphicsObject::IsKindOf(classId);
}

Ellipse* Ellipse::Clone() const
{
    auto* copy = new Ellipse(*this);
    try {
        copy->NotifyCreated();
    } catch (...) {
        copy->Destroy();
        throw;
    }
    return copy;
}

Ellipse::Ellipse(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : GraphicsObject(manager, objectId)
{
}

Ellipse::Ellipse(double firstX, double firstY, double secondX, double secondY, ViewSettings& parent)
    : GraphicsObject(parent), x1{this, firstX}, y1{this, firstY}, x2{this, secondX}, y2{this, secondY}
{
}

Ellipse::Ellipse(const Ellipse& other)
    : GraphicsObject(other), x1{this, other.x1()}, y1{this, other.y1()}, x2{this, other.x2()}, y2{this, other.y2()}
{
}

Ellipse::~Ellipse() = default;

}  // namespace mw::presentation
