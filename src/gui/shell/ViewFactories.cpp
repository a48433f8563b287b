#include "gui/shell/ViewFactories.h"

#include <unordered_map>

#include "gui/shell/MainWindow.h"
#include "gui/views/ViewDialogs.h"

namespace mw::gui {

namespace {

struct Factories {
    std::unordered_map<serialization::ClassIdType, GenericViewFactory, serialization::ObjectIdHash> generic;
    ClassViewFactory classView;
    ReportViewFactory reportView;
};

Factories& GetFactories()
{
    static Factories factories;
    return factories;
}

}  // namespace

void SetGenericViewFactory(const serialization::ClassIdType& settingsClassId, GenericViewFactory factory)
{
    if (factory) {
        GetFactories().generic[settingsClassId] = std::move(factory);
    } else {
        GetFactories().generic.erase(settingsClassId);
    }
}

GenericViewFactory GetGenericViewFactory(const serialization::ClassIdType& settingsClassId)
{
    const auto& generic = GetFactories().generic;
    const auto it = generic.find(settingsClassId);
    return it != generic.end() ? it->second : GenericViewFactory();
}

void SetClassViewFactory(ClassViewFactory factory)
{
    GetFactories().classView = std::move(factory);
}

ClassViewFactory GetClassViewFactory()
{
    return GetFactories().classView;
}

void SetReportViewFactory(ReportViewFactory factory)
{
    GetFactories().reportView = std::move(factory);
}

ReportViewFactory GetReportViewFactory()
{
    return GetFactories().reportView;
}

void InstallMainWindowViewHooks()
{
    GetViewDialogs().findView = [](const ViewIdType& id) -> View* {
        MainWindow* window = GetMainWindow();
        return window != nullptr ? window->FindViewDock(id) : nullptr;
    };
    GetViewDialogs().newView = [](const ViewIdType& id) -> View* {
        MainWindow* window = GetMainWindow();
        if (window == nullptr || window->NewView(id) == nullptr) {
            return nullptr;
        }
        return window->FindViewDock(id);
    };
}

}  // namespace mw::gui
