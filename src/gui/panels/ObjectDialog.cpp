/*
 * Builds the properties dialog for one model object. The constructor fills a tab widget with a
 * property tree, the pages that dynamic casts on the object call for, and a comment editor. Many
 * pages ask for their contents as deferred updates; the constructor cancels those of the hidden
 * pages and notes the widgets, and RefreshPage asks again once a page becomes current. The current
 * tab is read from the settings on opening and written back by the destructor. At program start,
 * InstallObjectDialogHooks sets the callbacks through which combo boxes and views open this dialog
 * and its neighbours.
 */
#include "gui/panels/ObjectDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

#include "domain/core/Object.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/KernelWidgetBase.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/graphics/GraphicsListWidget.h"
#include "gui/graphics/ImageMarkersWidget.h"
#include "gui/map/CoordinateSystemWidget.h"
#include "gui/map/TileMapWidget.h"
#include "gui/map/WmsWidget.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/panels/calendars/CalendarGeneratorsWidget.h"
#include "gui/panels/charts/ChartPanels.h"
#include "gui/panels/charts/MassCurveWidget.h"
#include "gui/panels/filters/ObjectFilterWidget.h"
#include "gui/panels/hauls/AddHaulDialog.h"
#include "gui/panels/hauls/AllowedHaulsWidget.h"
#include "gui/panels/hauls/HaulResourceCapacityWidget.h"
#include "gui/panels/hauls/HaulResourceRoadClassWidget.h"
#include "gui/panels/hauls/HaulWidget.h"
#include "gui/panels/locations/LocationCenterlineWidget.h"
#include "gui/panels/locations/LocationLayoutWidget.h"
#include "gui/panels/locations/LocationPolygonWidget.h"
#include "gui/panels/locations/PolygonPointsWidget.h"
#include "gui/panels/materials/MaterialDependencyWidget.h"
#include "gui/panels/materials/MaterialResourceWidget.h"
#include "gui/panels/materials/MaterialWidget.h"
#include "gui/panels/materials/UnitsWidget.h"
#include "gui/panels/panes/QuantityWidget.h"
#include "gui/panels/resources/ResourceLevelingWidget.h"
#include "gui/panels/resources/ResourceUnitsWidget.h"
#include "gui/panels/resources/ResourceWidget.h"
#include "gui/panels/settings/DefaultNamesWidget.h"
#include "gui/panels/settings/ObjectGridViewColumnsWidget.h"
#include "gui/panels/settings/ResourceSelectionWidget.h"
#include "gui/panels/tasks/ActualsWidget.h"
#include "gui/panels/tasks/BaselineTasksWidget.h"
#include "gui/panels/tasks/DependencyWidget.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/properties/RenameDialog.h"
#include "gui/reports/ReportWidget.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/Help.h"
#include "gui/tables/KernelTableWidget.h"
#include "gui/views/View.h"
#include "gui/views/ViewDialogs.h"
#include "gui/widgets/ObjectComboBox.h"
#include "gui/widgets/ObjectTextEdit.h"
#include "gui/widgets/RemoveDialog.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/reports/Report.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/ViewSettings.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// An invisible object is titled by its class name alone. For others the name goes into the
// translated pattern: an object named "Pier 3" gives "Pier 3 Properties".
QString MakeTitle(const domain::Object& object)
{
    if (object.IsInvisible()) {
        return GetClassName(object.GetClassId(), false);
    }
    return QCoreApplication::translate("mw::gui::ObjectDialog", "%1 Properties")
        .arg(QString::fromStdString(object.GetName()));
}

// The class identifier leads the key, so objects of one class share a stored tab while classes
// stay apart: an identifier "Task" would give "TaskObjectDialog/currentIndex".
QString MakeCurrentIndexKey(const domain::Object& object)
{
    return GetClassIdentifier(object.GetClassId()) + QStringLiteral("ObjectDialog/currentIndex");
}

// ObjectDialog has no Q_OBJECT macro, so its inherited tr() would look texts up under a base
// class's context. Naming the context here keeps the tab titles together with the text that
// MakeTitle translates.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::ObjectDialog", text);
}

/// Gives the page the focus, or where the page takes none itself, its first widget that Tab
/// reaches: the focus on a page of no focus of its own leaves the keys with a widget that does
/// not read them.
void FocusPage(QWidget& page)
{
    // A page with a focus proxy counts as taking the focus even under Qt::NoFocus, since
    // setFocus() hands it on to the proxy.
    if (page.focusPolicy() == Qt::NoFocus && page.focusProxy() == nullptr) {
        // The focus chain is a ring through the whole window, so the walk ends when it comes back
        // to the page, and widgets of other pages turn up on the way.
        for (QWidget* widget = page.nextInFocusChain(); widget != nullptr && widget != &page;
             widget = widget->nextInFocusChain()) {
            // Qt::StrongFocus contains the TabFocus bit and passes, Qt::ClickFocus does not.
            // isVisibleTo(&page) is asked instead of isVisible(), because the constructor calls
            // this before the dialog is shown, when isVisible() is still false for each widget. A
            // widget with a proxy is passed over, as its focus would land on another widget.
            if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->focusProxy() == nullptr &&
                widget->isEnabled() && page.isAncestorOf(widget) && widget->isVisibleTo(&page)) {
                widget->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    // Reached when the page takes the focus itself, and also when no widget on it qualifies.
    page.setFocus(Qt::OtherFocusReason);
}

/// Stops the update that the widget has asked for and not had yet; false when it has none.
bool CancelPendingUpdate(QWidget& widget)
{
    // A kernel widget with nothing pending falls through to the table test instead of returning at
    // once, so true always means that an update was really cancelled. HoldBackHiddenPages relies
    // on that to note only widgets that are owed an update.
    if (auto* kernelWidget = dynamic_cast<KernelWidget*>(&widget); kernelWidget != nullptr &&
                                                                    kernelWidget->IsUpdatePending()) {
        kernelWidget->CancelUpdate();
        return true;
    }
    if (auto* table = qobject_cast<KernelTableWidget*>(&widget); table != nullptr && table->IsUpdatePending()) {
        table->CancelUpdate();
        return true;
    }
    return false;
}

/// Asks the widget for its deferred update; false when it has none.
bool RequestUpdate(QWidget& widget)
{
    // Here the type alone decides, unlike in CancelPendingUpdate: the update is asked for whether
    // or not one was pending, so each visit to a page reads the model again.
    if (auto* kernelWidget = dynamic_cast<KernelWidget*>(&widget)) {
        kernelWidget->RequestUpdate();
        return true;
    }
    if (auto* table = qobject_cast<KernelTableWidget*>(&widget)) {
        table->ScheduleUpdate();
        return true;
    }
    return false;
}

}  // namespace

// The order matters: all pages are added first, then the stored tab is restored, and only then are
// the hidden pages held back, because which pages are hidden is not settled earlier.
ObjectDialog::ObjectDialog(domain::Object& object, QWidget* parent)
    : KernelDialogBase<QDialog>(MakeTitle(object), parent), m_object(object)
{
    MainWindowServices* window = GetMainWindowServices();
    // Without a main window or an active view this stays null. The label tabs are then left out
    // and the graphics page is built without a view.
    View* activeView = window != nullptr ? window->GetActiveView() : nullptr;
    // Checked before anything is built: the columns page needs the grid's row class.
    if (dynamic_cast<presentation::ObjectGridViewSettings*>(&object) != nullptr) {
        const auto* objectGridView = dynamic_cast<const ObjectGridView*>(activeView);
        // The cast of a null view gives null too, so this one check covers a missing window, a
        // missing view and a view of another kind.
        ASSERT(objectGridView);
    }

    const ClassIdType classId = object.GetClassId();
    const HelpTopic topic = ClassIdTranslator::GetInstance().GetHelpTopic(classId);
    // A class without a help topic of its own yields the default value and gets the general topic
    // on property dialogs.
    SetHelpTopic(*this, topic != HelpTopic{} ? topic : UiOverviewPropertiesDialog);
    setWindowIcon(GetClassIcon(classId, true));

    m_propertyWidget = new PropertyWidget(GetClassIdentifier(classId) + QStringLiteral("PropertyWidget"), this);
    m_propertyWidget->SetHeaderVisible(false);
    m_propertyWidget->SetModifyObjectVisible(false);
    m_propertyWidget->m_autoUpdate = true;
    m_propertyWidget->SetObjects(nullptr, {&object});

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(m_propertyWidget, Tr("Properties"));
    AddClassTabs(activeView);
    // Added after the class tabs, so it comes last; where no editor is made for the object, the
    // tab is left out.
    if (QWidget* comment =
            CreateObjectTextEdit(&object, QStringLiteral("comment"), TextEdit::RichText, classId, this)) {
        AddTab(comment, Tr("Comment"));
    }

    // Connected only after the pages are in, so the tab switches made by AddTab do not reach
    // RefreshPage. Restoring the stored tab below may still call it, but nothing is held back by
    // then, so it only asks the page for its own update.
    connect(m_tabs, &QTabWidget::currentChanged, this, &ObjectDialog::RefreshPage);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);

    // An index that no tab has leaves the current tab as it is.
    const int stored = QSettings().value(MakeCurrentIndexKey(object), m_tabs->currentIndex()).toInt();
    // The number of tabs can differ between openings. A task with label and comment editors has 10
    // tabs, so Comment is stored as index 9; opened without an active view it has no Label tab, 9
    // < 9 fails, and the dialog stays on the tab that was current.
    if (stored >= 0 && stored < m_tabs->count()) {
        m_tabs->setCurrentIndex(stored);
    }
    FocusPage(*m_tabs->currentWidget());
    if (m_tabs->currentWidget() == m_propertyWidget) {
        m_propertyWidget->SelectProperty(QStringLiteral("name"));
    }
    // Has to follow the restored tab: run earlier, it would cancel the updates of the page about
    // to be shown and leave those of a hidden page to run.
    HoldBackHiddenPages();
    // Copied before the rename callback is connected, so a rename made in this dialog changes the
    // window title but not the text of the committed step.
    m_stepText = windowTitle();
    // One callback serves both signals below, as a change of either property can alter the title.
    // It reads the object afresh through MakeTitle instead of taking a value from the signal.
    const auto retitle = ModelCallback(this, [this] { setWindowTitle(MakeTitle(m_object)); });
    object.name.GetChangedSignal().Connect(m_nameObserver, retitle);
    object.autoname.GetChangedSignal().Connect(m_nameObserver, retitle);
}

// Runs however the dialog was closed, so the tab is remembered after Cancel as well. The key is
// made from m_object, which therefore still has to exist at this point.
ObjectDialog::~ObjectDialog()
{
    QSettings().setValue(MakeCurrentIndexKey(m_object), m_tabs->currentIndex());
}

void ObjectDialog::AddTab(QWidget* page, const QString& title, bool makeCurrent)
{
    // The tab widget takes ownership of the page, so the callers may create pages with a null
    // parent.
    const int index = m_tabs->addTab(page, title);
    if (makeCurrent) {
        m_tabs->setCurrentIndex(index);
    }
}

// The tests are separate ifs, not an else chain, so an object that passes several casts gets the
// tabs of each. When more than one of them asks to be current, the last one added wins. The order
// of the tests is also the order of the tabs, and the settings store a plain index: moving or
// inserting a tab changes which page an index stored earlier opens.
void ObjectDialog::AddClassTabs(View* activeView)
{
    domain::Object& object = m_object;
    if (auto* calendar = dynamic_cast<domain::Calendar*>(&object)) {
        AddTab(new CalendarGeneratorsWidget(*calendar, nullptr), Tr("Work times"), true);
    }
    if (auto* layout = dynamic_cast<presentation::LocationLayout*>(&object)) {
        AddTab(new LocationLayoutWidget(*layout, nullptr), Tr("Layout"), true);
    }
    if (auto* material = dynamic_cast<domain::Material*>(&object)) {
        AddTab(new MaterialWidget(*material, nullptr), Tr("Suitabilities"), true);
        AddTab(new MaterialResourceWidget(*material, nullptr), Tr("Resources"));
        AddTab(new UnitsWidget(*material, nullptr), Tr("Units"));
        // One widget class serves both directions: true lists the predecessors, false the
        // successors. The task's dependency pages below use the same pattern.
        AddTab(new MaterialDependencyWidget(*material, true, nullptr), Tr("Predecessors"));
        AddTab(new MaterialDependencyWidget(*material, false, nullptr), Tr("Successors"));
    }
    if (auto* resource = dynamic_cast<domain::Resource*>(&object)) {
        AddTab(new ResourceWidget(*resource, nullptr), Tr("Production rates"), true);
        AddTab(new ResourceUnitsWidget(*resource, nullptr), Tr("Resources"));
    }
    // Tasks and locations get a label editor for the active view's label key, when they have one.
    const auto addLabelTab = [this, activeView, &object] {
        // The label's settings key is made by the view, so without a view there is nothing to edit
        // the label under.
        if (activeView == nullptr) {
            return;
        }
        if (QWidget* label = CreateObjectTextEdit(&object, activeView->MakeSettingsKey(QStringLiteral("label")),
                                                  TextEdit::MultiLine,
                                                  object.GetClassId(), this)) {
            AddTab(label, Tr("Label"));
        }
    };
    if (auto* task = dynamic_cast<domain::Task*>(&object)) {
        AddTab(new QuantityWidget(task, true, nullptr), Tr("Quantities"));
        AddTab(new HaulWidget(task, true, nullptr), Tr("Hauls"));
        AddTab(new AllowedHaulsWidget(*task, nullptr), Tr("Allowed hauls"));
        AddTab(new ResourceUnitsWidget(*task, nullptr), Tr("Resources"));
        AddTab(new DependencyWidget(*task, true, nullptr), Tr("Predecessors"));
        AddTab(new DependencyWidget(*task, false, nullptr), Tr("Successors"));
        AddTab(new ActualsWidget(task, nullptr), Tr("Actuals"));
        addLabelTab();
    }
    if (auto* filter = dynamic_cast<presentation::Filter*>(&object)) {
        // A filter gets one page for each of these four classes, all editing the same filter
        // object. The pages go straight to the tab widget because AddTab takes no icon.
        for (const ClassIdType& classId :
             {domain::Task::GetStaticClassId(), domain::Location::GetStaticClassId(),
              domain::Material::GetStaticClassId(), domain::Haul::GetStaticClassId()}) {
            m_tabs->addTab(new ObjectFilterWidget(*filter, classId, nullptr), GetClassIcon(classId, true),
                           GetClassName(classId, true));
        }
    }
    if (auto* polygon = dynamic_cast<presentation::Polygon*>(&object)) {
        AddTab(new PolygonPointsWidget(*polygon, nullptr), Tr("Points"));
    }
    if (auto* image = dynamic_cast<presentation::Image*>(&object)) {
        AddTab(new ImageMarkersWidget(*image, nullptr), Tr("Image"), true);
    }
    if (auto* map = dynamic_cast<presentation::WmsMap*>(&object)) {
        AddTab(new WmsWidget(*map, nullptr), Tr("WMS"), true);
    }
    if (auto* tileMap = dynamic_cast<presentation::TileMap*>(&object)) {
        AddTab(new TileMapWidget(*tileMap, nullptr), Tr("Tile server"), true);
    }
    if (auto* project = dynamic_cast<domain::Project*>(&object)) {
        AddTab(new CoordinateSystemWidget(*project, nullptr), Tr("Coordinate system"));
        AddTab(new ResourceLevelingWidget(this), Tr("Resource leveling"));
        AddTab(new DefaultNamesWidget(*project, this), Tr("Default names"));
    }
    if (auto* textBox = dynamic_cast<presentation::TextBox*>(&object)) {
        // The class of the linked object is handed to the editor; an unlinked text box passes a
        // default class id instead.
        const domain::Object* linked = textBox->link();
        if (QWidget* text = CreateObjectTextEdit(textBox, QStringLiteral("text"), TextEdit::RichText,
                                                 linked != nullptr ? linked->GetClassId() : ClassIdType(), this)) {
            AddTab(text, Tr("Text"), true);
        }
    }
    if (auto* location = dynamic_cast<domain::Location*>(&object)) {
        AddTab(new LocationPolygonWidget(*location, nullptr), Tr("Polygon"));
        AddTab(new LocationCenterlineWidget(*location, nullptr), Tr("Centerline"));
        addLabelTab();
    }
    if (auto* haulResource = dynamic_cast<domain::HaulResource*>(&object)) {
        AddTab(new HaulResourceCapacityWidget(haulResource, nullptr), Tr("Capacities"));
        AddTab(new HaulResourceRoadClassWidget(*haulResource, nullptr), Tr("Road classes"));
    }
    if (auto* settings = dynamic_cast<presentation::ResourceGraphViewSettings*>(&object)) {
        AddTab(new ResourceSelectionWidget(*settings, nullptr), Tr("Resources"), true);
    }
    if (auto* massCurve = dynamic_cast<presentation::MassCurve*>(&object)) {
        AddTab(new MassCurveWidget(*massCurve, nullptr), Tr("Materials"), true);
    }
    if (auto* chart = dynamic_cast<presentation::Chart*>(&object)) {
        AddTab(new ChartMaterialsWidget(*chart, nullptr), Tr("Materials"));
        AddTab(new ChartLocationsWidget(*chart, nullptr), Tr("Locations"));
    }
    if (auto* settings = dynamic_cast<presentation::ObjectGridViewSettings*>(&object)) {
        // The constructor made sure that the active view is an object grid view.
        const auto& grid = dynamic_cast<const ObjectGridView&>(*activeView);
        // The class of the grid's rows comes from the active view, not from the settings object,
        // which is why the constructor insists on such a view.
        AddTab(new ObjectGridViewColumnsWidget(*settings, grid.GetClassId(), nullptr), Tr("Columns"), true);
    }
    if (dynamic_cast<presentation::ViewSettings*>(&object) != nullptr) {
        // Settings can be opened with no view active; the page then uses the constructor that
        // takes only a parent.
        AddTab(activeView != nullptr ? new GraphicsListWidget(*activeView, this) : new GraphicsListWidget(this),
               Tr("Graphics"));
    }
    if (auto* baseline = dynamic_cast<domain::Baseline*>(&object)) {
        AddTab(new BaselineTasksWidget(*baseline, this), Tr("Tasks"));
    }
    if (auto* report = dynamic_cast<presentation::Report*>(&object)) {
        auto* editor = new ReportWidget(this, true);
        editor->SetReport(report);
        AddTab(editor, Tr("Report"));
    }
}

// Only updates that are still pending can be cancelled, so this has to run before those that the
// pages asked for while being built are carried out. An update that a hidden page's widget asks
// for later is not held back.
void ObjectDialog::HoldBackHiddenPages()
{
    for (int index = 0; index < m_tabs->count(); ++index) {
        QWidget* page = m_tabs->widget(index);
        // The page on show keeps its pending updates, since no tab change will come to ask for
        // them again.
        if (index == m_tabs->currentIndex()) {
            continue;
        }
        // The page's own update is the refresh it gets when it is shown.
        CancelPendingUpdate(*page);
        std::vector<QPointer<QWidget>> held;
        // findChildren() searches all levels below the page but leaves out the page itself, which
        // is why the page was dealt with separately above.
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            if (CancelPendingUpdate(*widget)) {
                held.push_back(widget);
            }
        }
        // Pages that owe nothing get no entry, so RefreshPage finds the map empty for them and
        // goes straight to the page's own update.
        if (!held.empty()) {
            m_heldUpdates.emplace(page, std::move(held));
        }
    }
}

void ObjectDialog::RefreshPage(int index)
{
    QWidget* page = m_tabs->widget(index);
    // extract() takes the entry out of the map, so the held updates are asked for only at the
    // first showing; later visits refresh just the page itself. For a page without an entry the
    // node is empty and tests false.
    if (auto held = m_heldUpdates.extract(page)) {
        // A page may have let one of them go meanwhile.
        for (const QPointer<QWidget>& widget : held.mapped()) {
            if (widget != nullptr) {
                RequestUpdate(*widget);
            }
        }
    }
    // A page with a deferred update is done here, and its contents follow when that update runs.
    // Only pages that have none go on to the text editor case.
    if (RequestUpdate(*page)) {
        return;
    }
    // Text editors that reach this point have no deferred update, so the text is read at once. A
    // page of any other kind is left as it is.
    if (auto* text = qobject_cast<ObjectTextEdit*>(page)) {
        text->UpdateText();
    }
}

void InstallObjectDialogHooks()
{
    ObjectComboBox::SetNewObjectHook([](const serialization::ClassIdType& classId, QWidget* parent) {
        // The object has to exist before the dialog opens, because the dialog edits it by
        // reference. The dialog is also destroyed before this function is left, either way, so its
        // destructor can still read the object's class.
        domain::Object* object = CreateObjectFromClassId(classId, ObjectSet());
        ObjectDialog dialog(*object, parent);
        // A cancelled dialog throws; the caller's transaction then takes the new object back.
        dialog.exec();
        return object;
    });
    GetViewDialogs().objectDialog = [](domain::Object& object, QWidget* parent) {
        ObjectDialog dialog(object, parent);
        dialog.exec();
    };
    // The result of exec() is not looked at: the dialog collects its selection only in accept(),
    // so a cancelled dialog has none to hand back.
    GetViewDialogs().chooseObjects = [](const serialization::ClassIdType& classId, const ConstObjectSet& candidates,
                                        int flags, QWidget* parent) {
        ObjectSelectionDialog dialog(classId, candidates, flags, parent);
        dialog.exec();
        return dialog.GetSelection();
    };
    // Unlike chooseObjects, this tells a cancelled dialog from an accepted one by returning
    // nullopt.
    GetViewDialogs().selectObjects = [](const ObjectSet& candidates) -> std::optional<ObjectSet> {
        // Candidates may be of different classes, so the id of the common base class is passed.
        // AllowNew is not among the flags, so the dialog offers no button for new objects.
        ObjectSelectionDialog dialog(domain::Object::GetStaticClassId(),
                                     ConstObjectSet(candidates.begin(), candidates.end()),
                                     ObjectSelectionDialog::MultipleSelection, nullptr);
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialog.GetSelection();
    };
    GetViewDialogs().addHaulDialog = [](const domain::Task* source, const domain::Task* destination, QWidget* parent) {
        AddHaulDialog dialog(source, destination, parent);
        dialog.exec();
    };
    GetViewDialogs().splitByStationDialog = [](GraphicalView& view, const QPointF& scenePosition) {
        SplitByStationDialog dialog(view, scenePosition);
        dialog.exec();
    };
    GetViewDialogs().removeObjects = &RemoveObjects;
    GetViewDialogs().confirmSumTasks = &ConfirmSumTasks;
    GetViewDialogs().renameDialog = [](const ObjectSet& objects, QWidget* parent) {
        RenameDialog dialog(objects, parent);
        dialog.exec();
    };
}

}  // namespace mw::gui
