// The graphical view's drawing tools and the showing and hiding of objects by class.

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "domain/core/Object.h"
#include "domain/locations/Haul.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/DrawingInputHandlers.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/HaulInputHandler.h"
#include "gui/graphics/ImageMarkersWidget.h"
#include "gui/views/DocumentView.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/Ellipse.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Line.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/graphics/TextBox.h"

namespace mw::gui {

namespace {

/// The objects of the class that the scope presents; the scope is the selection, or
/// without one the active location and the view filter where the view sets them.
std::vector<domain::Object*> FindObjectsOfClass(GraphicalView& view, const ClassIdType& classId)
{
    const domain::Project* project = GetProject();
    if (project == nullptr) {
        return {};
    }
    domain::Project::ObjectPointerSet scope(view.GetSelection().begin(), view.GetSelection().end());
    if (scope.empty()) {
        // Which views set an active location or filter is the document view's to tell.
        if (auto* documentView = dynamic_cast<DocumentView*>(&view)) {
            if (documentView->CanSetActiveLocation()) {
                if (domain::Object* location = documentView->GetActiveLocation()) {
                    scope.insert(location);
                }
            }
            if (documentView->CanSetActiveFilter()) {
                if (presentation::Filter* filter = documentView->GetFilter()) {
                    scope.insert(filter);
                }
            }
        }
    }
    if (scope.empty()) {
        return {};
    }
    return project->GetPresentObjects(scope, classId);
}

}  // namespace

bool GraphicalView::InsertObject(const ClassIdType& classId)
{
    if (!HasScene()) {
        return false;
    }
    InputHandler* handler = nullptr;
    if (classId == presentation::Polygon::GetStaticClassId()) {
        handler = new PolygonInputHandler(*this);
    } else if (classId == presentation::Image::GetStaticClassId()) {
        InsertImage();
        return true;
    } else if (classId == presentation::Line::GetStaticClassId()) {
        handler = new LineInputHandler(*this);
    } else if (classId == presentation::Rectangle::GetStaticClassId()) {
        handler = new RectangleInputHandler(*this);
    } else if (classId == presentation::Ellipse::GetStaticClassId()) {
        handler = new EllipseInputHandler(*this);
    } else if (classId == presentation::TextBox::GetStaticClassId()) {
        handler = new TextBoxInputHandler(*this);
    } else if (classId == domain::Haul::GetStaticClassId()) {
        // A haul runs between task items; without one there is nothing to draw it to.
        if (!HaulInputHandler::IsAvailable(*this)) {
            return false;
        }
        handler = new HaulInputHandler(*this);
    } else {
        return false;
    }
    SetInputHandler(handler);
    return true;
}

void GraphicalView::InsertImage()
{
    const std::unique_ptr<QFile> file = ImageMarkersWidget::OpenImage(this);
    const QByteArray data = file->isOpen() ? file->readAll() : QByteArray();
    if (data.isEmpty()) {
        return;
    }
    // Every view, the map too, places the image where the user clicks or drags: made at once
    // without corners, it would lie at the origin whatever the view showed.
    auto* handler = new ImageInputHandler(*this);
    handler->SetImage(QFileInfo(file->fileName()).fileName(), data);
    SetInputHandler(handler);
}

void GraphicalView::ShowObjectsOfClass(const ClassIdType& classId)
{
    const std::vector<domain::Object*> objects = FindObjectsOfClass(*this, classId);
    // Nothing in scope leaves no empty step in the history.
    if (!objects.empty()) {
        SetObjectsVisible(ObjectSet(objects.begin(), objects.end()), true);
    }
}

void GraphicalView::HideObjectsOfClass(const ClassIdType& classId)
{
    const std::vector<domain::Object*> objects = FindObjectsOfClass(*this, classId);
    if (!objects.empty()) {
        SetObjectsVisible(ObjectSet(objects.begin(), objects.end()), false);
    }
}

}  // namespace mw::gui
