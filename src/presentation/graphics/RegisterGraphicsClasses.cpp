/*
 * Tells the one shared object factory which C++ type belongs to which class id, for the graphics
 * base class and the concrete layer types.
 */
#include "presentation/RegisterClasses.h"
#include "presentation/graphics/Ellipse.h"
#include "presentation/graphics/GraphicsObject.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Line.h"
#include "presentation/graphics/Map.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "serialization/ObjectFactory.h"

namespace mw::presentation {

void RegisterGraphicsClasses()
{
    auto& factory = serialization::ObjectFactory::Instance();
    // In each call the type argument and the class that supplies the id must be the same, or an id
    // would be tied to the wrong type. A further graphics class needs its own line here and its
    // header above.
    factory.Register<GraphicsObject>(GraphicsObject::GetStaticClassId());
    factory.Register<Polygon>(Polygon::GetStaticClassId());
    factory.Register<Rectangle>(Rectangle::GetStaticClassId());
    factory.Register<Ellipse>(Ellipse::GetStaticClassId());
    factory.Register<TextBox>(TextBox::GetStaticClassId());
    factory.Register<Image>(Image::GetStaticClassId());
    factory.Register<Line>(Line::GetStaticClassId());
    factory.Register<Map>(Map::GetStaticClassId());
    factory.Register<WmsMap>(WmsMap::GetStaticClassId());
    factory.Register<TileMap>(TileMap::GetStaticClassId());
}

}  // namespace mw::presentation
