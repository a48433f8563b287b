#include "presentation/graphics/Rectangle.h"

#include <boost/uuid/string_generator.hpp>

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

const char* Rectangle::GetStaticClassName()
{
    return "mw::presentation::Rectangle";
}

const serialization::ClassIdType& Rectangle::GetStaticClassId()
{
    static const serialization::ClassIdType id = boost::uuids::string_generator{}("c793fef3-1483-403d-8280-bc58d5a1a9b7");
    return id;
}

const char* Rectangle::GetClassName() const
{
    return GetStaticClassName();
}

serialization::ClassIdType Rectangle::GetClassId() const
{
    return GetStaticClassId();
}

serialization::VersionType Rectangle::GetClassVersion() const
{
    return GetStaticClassVersion();
}

bool Rectangle::IsKindOf(const serialization::ClassIdType& classId) const
{
    return classId == GetStaticClassId() || GraphicsObject::IsKindOf(classId);
}

Rectangle* Rectangle::Clone() const
{
    auto* copy = new Rectangle(*this);
    try {
        copy->NotifyCreated();
    } catch (...) {
        copy->Destroy();
        throw;
    }
    return copy;
}

Rectangle::Rectangle(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : GraphicsObject(manager, objectId)
{
}

Rectangle::Rectangle(double firstX, double firstY, double secondX, double secondY, ViewSettings& parent)
    : GraphicsObject(parent), x1{this, firstX}, y1{this, firstY}, x2{this, secondX}, y2{this, secondY}
{
}

Rectangle::Rectangle(const Rectangle& other)
    : GraphicsObject(other), x1{this, other.x1()}, y1{this, other.y1()}, x2{this, other.x2()}, y2{this, other.y2()}
{
}

Rectangle::~Rectangle() = default;

}  // namespace mw::presentation
