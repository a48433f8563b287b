/*
 * Implements the common base of views that show a scene, a grid or both side by side, with a bar
 * for the legend, location, filter and highlight below. Scene events arrive through an event
 * filter and go to the current input handler, which falls back to selecting when an entry ends. An
 * update clears the scene, fills the grid, aligns the scene with the rows and then builds the
 * items. A two-way registry links items and domain objects and must be cleared together with the
 * scene. Parts that a view lacks are null pointers, tested before use.
 */
#include "gui/graphics/GraphicalView.h"

#include <algorithm>
#include <limits>

#include <boost/uuid/uuid_io.hpp>

#include <QApplication>
#include <QCoreApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "domain/core/Object.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/Preferences.h"
#include "gui/graphics/Axis.h"
#include "gui/graphics/AxisSceneWidget.h"
#include "gui/graphics/BasicInputHandlers.h"
#include "gui/graphics/EllipseGraphicsItem.h"
#include "gui/graphics/GraphicalScene.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/ImageGraphicsItem.h"
#include "gui/graphics/LineGraphicsItem.h"
#include "gui/graphics/PolygonGraphicsItem.h"
#include "gui/graphics/RectangleGraphicsItem.h"
#include "gui/graphics/TextBoxGraphicsItem.h"
#include "gui/graphics/TileMapGraphicsItem.h"
#include "gui/graphics/WmsMapGraphicsItem.h"
#include "gui/services/ContextManager.h"
#include "gui/views/SceneWidget.h"
#include "gui/widgets/ObjectComboBox.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/Ellipse.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Line.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/views/ViewSettings.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// These contexts are registered with the `ContextManager` while the view is active, one for the
// scene and one for the grid.
const QString kGraphicalViewContext = QStringLiteral("GraphicalView");
const QString kGridContext = QStringLiteral("Grid");
/// The smallest view extent on any axis, so that zooming never reaches a zero-sized rect.
constexpr double kMinimumExtent = 1.0 / 2147483647.0;
// Used by `RestoreState` when no grid width has been stored.
constexpr int kDefaultGridWidth = 300;

/// Creates the item of a drawn object by class; null for classes without an item.
QGraphicsItem* MakeGraphicsObjectItem(presentation::GraphicsObject& object, GraphicalView& view)
{
    // Reached only through `GetSceneWidget`, which asserts that the view has a scene, so callers
    // must check for one first.
    SceneWidget* scene = &view.GetSceneWidget();
    if (auto* image = dynamic_cast<presentation::Image*>(&object)) {
        return new ImageGraphicsItem(image, scene, false, nullptr);
    }
    if (auto* polygon = dynamic_cast<presentation::Polygon*>(&object)) {
        return new PolygonGraphicsItem(polygon, scene, nullptr);
    }
    if (auto* map = dynamic_cast<presentation::WmsMap*>(&object)) {
        return new WmsMapGraphicsItem(map, scene, nullptr);
    }
    if (auto* line = dynamic_cast<presentation::Line*>(&object)) {
        return new LineGraphicsItem(line, scene, nullptr);
    }
    if (auto* rectangle = dynamic_cast<presentation::Rectangle*>(&object)) {
        return new RectangleGraphicsItem(rectangle, scene, nullptr);
    }
    if (auto* ellipse = dynamic_cast<presentation::Ellipse*>(&object)) {
        return new EllipseGraphicsItem(ellipse, scene, nullptr);
    }
    if (auto* textBox = dynamic_cast<presentation::TextBox*>(&object)) {
        auto* item = new TextBoxGraphicsItem(textBox, view, nullptr);
        // A box that still holds the placeholder text opens its editor as soon as its item is
        // made. Items are made anew on every rebuild of the scene, so the editor opens again as
        // long as the text is unchanged.
        if (textBox->text() == "<empty>") {
            item->StartEditing();
        }
        return item;
    }
    if (auto* map = dynamic_cast<presentation::TileMap*>(&object)) {
        return new TileMapGraphicsItem(map, scene, nullptr);
    }
    return nullptr;
}

}  // namespace

// `features` is a set of bits. The pointers of parts not asked for stay null, and the rest of the
// class decides by those pointers, not by the bits.
GraphicalView::GraphicalView(DocumentViewManager& manager, const ViewIdType& id, int features)
    : DocumentView(manager, id), m_scene(std::make_unique<GraphicalScene>())
{
    ASSERT_MSG(features != 0, "features");
    if ((features & SceneFeature) != 0) {
        m_graphics = new AxisSceneWidget(m_scene.get(), this);
        m_graphics->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        SceneWidget& sceneWidget = m_graphics->GetSceneWidget();
        // Lets `eventFilter` see the scene widget's events before the widget itself does.
        sceneWidget.installEventFilter(this);
        sceneWidget.SetBackgroundBrush(QBrush(Qt::white));
        connect(&sceneWidget, &SceneWidget::BackgroundRequested, this,
                [this](QPainter& painter, QRect rect) { RunBehindBarrier([&] { DrawBackground(painter, rect); }); });
        connect(&sceneWidget, &SceneWidget::ForegroundRequested, this,
                [this](QPainter& painter, QRect rect) { RunBehindBarrier([&] { DrawForeground(painter, rect); }); });
    }
    if ((features & GridFeature) != 0) {
        m_grid = new Table(*this);
        m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Whether pasting is possible depends on the clipboard, which can change without any event
        // in this view.
        connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
                [this] { RunBehindBarrier([this] { UpdatePasteAction(); }); });
    }
    QWidget* central = nullptr;
    if (m_graphics == nullptr && m_grid == nullptr) {
        // Reached when the bits are not zero but name neither a scene nor a grid, for example the
        // legend alone.
        ASSERT_MSG(false, "false");
    } else if (m_graphics != nullptr && m_grid != nullptr) {
        // One scroll bar at the scene's right edge scrolls the rows, and the scene with them.
        m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_graphics->SetVerticalScrollBar(m_grid->verticalScrollBar(), false);
        SceneWidget& sceneWidget = m_graphics->GetSceneWidget();
        // The rows dictate the vertical position and extent, so the scene must not zoom or pan
        // that way on its own, or its contents would drift away from their rows.
        sceneWidget.m_verticallyZoomable = false;
        sceneWidget.m_verticallyPannable = false;
        connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { RunBehindBarrier([this] { SyncSceneToGrid(); }); });
        m_splitter = new QSplitter(Qt::Horizontal, this);
        m_splitter->addWidget(m_grid);
        m_splitter->addWidget(m_graphics);
        // With stretch factors 0 and 1, extra width from a resize goes to the scene while the grid
        // keeps its width.
        m_splitter->setStretchFactor(0, 0);
        m_splitter->setStretchFactor(1, 1);
        m_splitter->setFocusProxy(m_grid);
        central = m_splitter;
    } else {
        central = m_graphics != nullptr ? static_cast<QWidget*>(m_graphics) : m_grid;
    }
    if ((features & LegendFeature) != 0) {
        m_legend = new Legend(this);
    }
    // Focus given to the view lands on the grid or the scene, where the keys are handled; with
    // both, the splitter passes it on to the grid.
    setFocusProxy(central);
    setFocusPolicy(Qt::ClickFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(central);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    if (m_legend != nullptr) {
        bar->addWidget(m_legend);
    }
    bar->addStretch(1);
    m_locationComboBox = new ObjectComboBox({domain::Location::GetStaticClassId(),
                                             presentation::LocationLayout::GetStaticClassId()},
                                            ObjectComboBox::AllowNone | ObjectComboBox::AllowNew, {}, this);
    m_locationComboBox->SetNoneText(tr("(All locations)"));
    m_filterComboBox = new ObjectComboBox({presentation::Filter::GetStaticClassId()}, ObjectComboBox::AllowNone, {}, this);
    m_filterComboBox->SetNoneText(tr("(No filter)"));
    m_highlightComboBox =
        new ObjectComboBox({presentation::Filter::GetStaticClassId()}, ObjectComboBox::AllowNone, {}, this);
    m_highlightComboBox->SetNoneText(tr("(No highlight)"));
    for (ObjectComboBox* box : {m_locationComboBox, m_filterComboBox, m_highlightComboBox}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The boxes stay disabled until the first `UpdateContents` finds out whether the view can
        // use them.
        box->setEnabled(false);
        bar->addWidget(box);
    }
    // Qt emits `activated` for a user's choice only, so filling the boxes and setting their
    // current object in an update does not come back as a new choice.
    connect(m_locationComboBox, &QComboBox::activated, this,
            [this] { RunBehindBarrier([this] { OnLocationComboBoxActivated(); }); });
    connect(m_filterComboBox, &QComboBox::activated, this, [this] {
        RunBehindBarrier([this] {
            SetActiveFilter(dynamic_cast<presentation::Filter*>(m_filterComboBox->GetCurrentObject()));
        });
    });
    connect(m_highlightComboBox, &QComboBox::activated, this, [this] {
        RunBehindBarrier([this] {
            SetActiveHighlight(dynamic_cast<presentation::Filter*>(m_highlightComboBox->GetCurrentObject()));
        });
    });
    layout->addLayout(bar);

    // Null installs the selecting handler, so a view with a scene has a handler before the first
    // event arrives. Without a scene the call does nothing.
    SetInputHandler(nullptr);
    SyncSceneToGrid();
}

GraphicalView::~GraphicalView()
{
    Close();
    // Handlers reach the scene widget and the scene when they go.
    m_panHandler.reset();
    m_inputHandler.reset();
    // The filter goes before the widget does, so that events sent while the widget is destroyed no
    // longer reach this half-dismantled view.
    if (m_graphics != nullptr) {
        m_graphics->GetSceneWidget().removeEventFilter(this);
    }
    // The grid's vertical scroll bar lives in the scene frame; the grid goes first, while
    // its bar still exists.
    delete m_grid;
    m_grid = nullptr;
    // The widget is deleted here, in the destructor's body, and so before `m_scene`, a member that
    // is destroyed after the body has run.
    delete m_graphics;
    m_graphics = nullptr;
}

// For callers that know there is a scene; a grid-only view fails the assertion. The axis getters
// below answer null instead, while the axis setters go through here.
AxisSceneWidget& GraphicalView::GetAxisSceneWidget() const
{
    ASSERT(m_graphics);
    return *m_graphics;
}

SceneWidget& GraphicalView::GetSceneWidget() const
{
    return GetAxisSceneWidget().GetSceneWidget();
}

Axis* GraphicalView::GetHorizontalAxis() const
{
    return m_graphics != nullptr ? m_graphics->GetHorizontalAxis() : nullptr;
}

Axis* GraphicalView::GetVerticalAxis() const
{
    return m_graphics != nullptr ? m_graphics->GetVerticalAxis() : nullptr;
}

void GraphicalView::SetHorizontalAxis(Axis* axis)
{
    GetAxisSceneWidget().SetHorizontalAxis(axis);
}

void GraphicalView::SetVerticalAxis(Axis* axis)
{
    GetAxisSceneWidget().SetVerticalAxis(axis);
}

// --- input handling ---

void GraphicalView::SetInputHandler(InputHandler* newHandler)
{
    // Ownership is taken at once, so the new handler is freed on the early ways out as well.
    std::unique_ptr<InputHandler> handler(newHandler);
    if (m_graphics == nullptr) {
        ASSERT(newHandler == nullptr);
        return;
    }
    // Null stands for the default, selecting. Each such call makes a fresh handler, even when the
    // current one selects already.
    if (!handler) {
        handler = std::make_unique<SelectInputHandler>(*this);
    }
    // If the current handler is passed in again, two smart pointers own it for a moment. Releasing
    // the local one keeps the handler from being deleted while still in use.
    if (handler.get() == m_inputHandler.get()) {
        (void)handler.release();
        return;
    }
    // The old handler is destroyed before the new one is activated, so whatever its destructor
    // resets cannot undo what `Activate` sets up.
    std::swap(handler, m_inputHandler);
    handler.reset();
    m_inputHandler->Activate();
    UpdateModeActions(true);
    Q_EMIT ModeChanged();
}

// Drawing tools and other handlers outside the four listed report `None`, as does a view without a
// handler. `ClearScene` relies on this to fall back to selecting.
GraphicalView::InputMode GraphicalView::GetMode() const
{
    InputHandler* handler = m_inputHandler.get();
    if (handler == nullptr) {
        return InputMode::None;
    }
    // Exact classes: a handler derived from one of these is a mode of its own.
    const std::type_info& type = typeid(*handler);
    if (type == typeid(SelectInputHandler)) {
        return InputMode::Select;
    }
    if (type == typeid(ZoomInputHandler)) {
        return InputMode::Zoom;
    }
    if (type == typeid(PanInputHandler)) {
        return InputMode::Pan;
    }
    if (type == typeid(SplitInputHandler)) {
        return InputMode::Split;
    }
    return InputMode::None;
}

bool GraphicalView::IsZoomModifierInverted() const
{
    return GetPreferences().invertZoomModifier;
}

void GraphicalView::SetGuideLines(int flags)
{
    if (flags == m_guideLines) {
        return;
    }
    // Stored even without a scene; only the repaint needs one.
    m_guideLines = flags;
    if (m_graphics != nullptr) {
        GetSceneWidget().update();
    }
}

bool GraphicalView::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other watched objects pass through untouched. The null test comes first because
    // the comparison dereferences `m_graphics`.
    if (m_graphics == nullptr || watched != &m_graphics->GetSceneWidget()) {
        return false;
    }
    bool consumed = false;
    // Nothing unwinds through Qt: an error in a handler ends at the barrier, and the event
    // counts as taken so the scene widget does not act on it as well.
    const bool succeeded = RunBehindBarrier([&] { consumed = HandleSceneEvent(event); });
    return consumed || !succeeded;
}

// Takes the result of a handler's `Deliver` call: false means that the entry is over. The handler
// is replaced here, after its call has returned, so it is not destroyed while its own code is
// still running.
void GraphicalView::FinishEntry(bool goesOn)
{
    if (!goesOn) {
        SetInputHandler(nullptr);
    }
}

// Returns true when the event is used up and false when the scene widget should handle it too.
bool GraphicalView::HandleSceneEvent(QEvent* event)
{
    SceneWidget& sceneWidget = m_graphics->GetSceneWidget();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton) {
            // A held middle button pans on top of the current tool. `m_inputHandler` stays as it
            // is, so a polygon in progress, for instance, can go on after the pan.
            m_panHandler = std::make_unique<PanInputHandler>(*this);
            m_panHandler->DeliverMousePress(mouse);
            m_panHandler->Activate();
        } else {
            FinishEntry(m_inputHandler->DeliverMousePress(mouse));
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton) {
            m_panHandler.reset();
            // The tool was never replaced, only overlaid, so it is activated again to take back
            // what the pan handler had set.
            m_inputHandler->Activate();
        } else {
            FinishEntry(m_inputHandler->DeliverMouseRelease(mouse));
        }
        return true;
    }
    case QEvent::MouseButtonDblClick:
        FinishEntry(m_inputHandler->DeliverMouseDoubleClick(static_cast<QMouseEvent*>(event)));
        return true;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Runs ahead of the handlers and during a pan too, so the shown position follows each
        // move.
        UpdateCursorPosition(mouse->pos(), true);
        // During a pan the moves go to the pan handler alone; otherwise the tool beneath would
        // drag as well.
        if (m_panHandler) {
            m_panHandler->DeliverMouseMove(mouse);
        } else {
            FinishEntry(m_inputHandler->DeliverMouseMove(mouse));
        }
        return true;
    }
    case QEvent::KeyPress:
        FinishEntry(m_inputHandler->DeliverKeyPress(static_cast<QKeyEvent*>(event)));
        return true;
    case QEvent::KeyRelease:
        FinishEntry(m_inputHandler->DeliverKeyRelease(static_cast<QKeyEvent*>(event)));
        return true;
    case QEvent::FocusIn:
        // The grid's context goes while the scene has the focus, so that grid commands do not
        // compete with those of the scene.
        ContextManager::Instance().RemoveContext(kGridContext);
        // Paste goes to the scene's objects now.
        UpdatePasteAction();
        return true;
    case QEvent::Leave:
        // Keeps the last position but marks the pointer as no longer inside.
        UpdateCursorPosition(m_cursorPosition, false);
        // The scene widget passes it on, so that hovered items (a chart's cursor and its
        // tooltip) hear the pointer go.
        return false;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (IsZoomModifierInverted()) {
            // The exclusive or swaps the two meanings: a plain wheel turn gains Control, and a
            // turn with Control loses it. The event itself is changed, so the scene widget sees
            // the swapped modifier when it gets the event.
            wheel->setModifiers(wheel->modifiers() ^ Qt::ControlModifier);
        }
        // In a view with both parts a plain wheel turn scrolls the rows. The grid's scroll bar
        // then reports its new value, and `SyncSceneToGrid` moves the scene along.
        if (m_grid != nullptr && wheel->modifiers() == Qt::NoModifier) {
            QWheelEvent copy(wheel->position(), wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                             wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
            QApplication::sendEvent(m_grid->viewport(), &copy);
            return true;
        }
        (void)sceneWidget;
        return false;
    }
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver Escape as an ordinary key press, so the input
        // handler gets it instead of a shortcut elsewhere.
        if (key->key() == Qt::Key_Escape) {
            key->accept();
        }
        return true;
    }
    default:
        return false;
    }
}

// --- item registry ---

void GraphicalView::AddObjectItem(QGraphicsItem* item, const domain::Object* object)
{
    // Both lookups create an empty entry for a new key. The two references stay valid together
    // because they point into different maps. For an item with 500 objects and an object with one
    // item, the check below compares a single entry.
    RegisteredObjects& objects = m_itemObjects[item];
    RegisteredItems& items = m_objectItems[object];
    // A pair is in both lists or in neither: the shorter list tells. An arc of many hauls has a
    // long list of objects, a task drawn at many stations a long list of items.
    const bool known = objects.size() <= items.size()
                           ? std::find(objects.begin(), objects.end(), object) != objects.end()
                           : std::find(items.begin(), items.end(), item) != items.end();
    if (!known) {
        objects.push_back(object);
        items.push_back(item);
    }
}

void GraphicalView::AddObjectItem(QGraphicsItem* item, domain::Object* object)
{
    AddObjectItem(item, static_cast<const domain::Object*>(object));
}

// Removes the item from both directions of the registry; the item itself is neither deleted nor
// taken out of the scene.
void GraphicalView::ForgetItem(QGraphicsItem* item)
{
    const auto it = m_itemObjects.find(item);
    if (it == m_itemObjects.end()) {
        return;
    }
    for (const domain::Object* object : it->second) {
        const auto items = m_objectItems.find(object);
        if (items == m_objectItems.end()) {
            continue;
        }
        RegisteredItems& list = items->second;
        if (const auto found = std::find(list.begin(), list.end(), item); found != list.end()) {
            list.erase(found);
        }
        // An object without items must not remain as a key, since `GetShownObjects` and
        // `GetSelectableObjects` report the keys without looking at the lists.
        if (list.empty()) {
            m_objectItems.erase(items);
        }
    }
    // Erased last, as the loop above walks the list stored in this entry.
    m_itemObjects.erase(it);
}

// Of several objects the one registered first is returned, so the order of the `AddObjectItem`
// calls matters. Null means that the item is not registered.
domain::Object* GraphicalView::FindObjectOfItem(const QGraphicsItem* item) const
{
    const auto it = m_itemObjects.find(item);
    if (it == m_itemObjects.end() || it->second.empty()) {
        return nullptr;
    }
    // The registry keeps objects const; the view's selection holds them mutable.
    return const_cast<domain::Object*>(*it->second.begin());
}

GraphicalView::ObjectPointerSet GraphicalView::GetItemObjects(const QGraphicsItem* item) const
{
    const auto it = m_itemObjects.find(item);
    return it == m_itemObjects.end() ? ObjectPointerSet() : ObjectPointerSet(it->second.begin(), it->second.end());
}

// The counterpart of `FindObjectOfItem`: the first item registered for the object, or null if it
// is not shown.
QGraphicsItem* GraphicalView::GetObjectItem(const domain::Object* object) const
{
    const auto it = m_objectItems.find(object);
    if (it == m_objectItems.end() || it->second.empty()) {
        return nullptr;
    }
    return *it->second.begin();
}

std::unordered_set<const domain::Object*> GraphicalView::GetShownObjects() const
{
    std::unordered_set<const domain::Object*> objects;
    for (const auto& [object, items] : m_objectItems) {
        objects.insert(object);
    }
    return objects;
}

ObjectSet GraphicalView::GetSelectableObjects() const
{
    ObjectSet objects;
    for (const auto& [object, items] : m_objectItems) {
        objects.insert(const_cast<domain::Object*>(object));
    }
    return objects;
}

// --- update cycle ---

void GraphicalView::UpdateScene(QGraphicsScene&)
{
    // A view with a scene must supply its own contents; this default is valid for grid-only views.
    // The two grid methods below assert the reverse, that there is no grid.
    ASSERT(!m_graphics);
}

// Does nothing by default, so a list entry that is not a `GraphicsObject` gets no item here.
void GraphicalView::MakeObjectItem(QGraphicsScene&, domain::Object&) {}

void GraphicalView::UpdateGridHeaders()
{
    ASSERT(!m_grid);
}

void GraphicalView::UpdateGridContents()
{
    ASSERT(!m_grid);
}

void GraphicalView::ClearScene()
{
    // Read before the handler goes, because the mode is derived from the handler's class.
    const InputMode mode = GetMode();
    // The handler may reach items when it is destroyed, so it must go while they still exist.
    m_inputHandler.reset();
    // The scene polishes new items from the event loop; clearing it before then looks each
    // removed item up in its pending list, quadratic in a rebuild's items.
    QCoreApplication::sendPostedEvents(m_scene.get(), QEvent::MetaCall);
    m_scene->clear();
    // A rect that an update in place held goes with its items: the new ones grow it again.
    m_scene->setSceneRect(QRectF());
    // `clear` has deleted the items, so the registry now holds dangling pointers. It is emptied
    // before a new handler hit-tests the scene and looks something up.
    m_itemObjects.clear();
    m_objectItems.clear();
    // After the clear: a new handler updates the cursor, which hit-tests the items under it.
    if (m_graphics != nullptr) {
        // `None` here mostly means a drawing tool whose preview has just been deleted with the
        // scene. The unfinished entry is dropped and selecting takes over, while the four plain
        // modes are restored.
        if (mode == InputMode::None) {
            SetInputHandler(nullptr);
        } else {
            SetMode(mode);
        }
    }
    if (m_graphics != nullptr) {
        m_graphics->RebuildAxes();
    }
}

// Rebuilds the scene's items but leaves the grid, the boxes and the title alone, which makes it
// the lighter choice when only the drawing has changed.
void GraphicalView::RedrawScene()
{
    ClearScene();
    SyncSceneToGrid();
    AddGraphicsObjectItems();
    // The new items know nothing of the selection, so the whole of it is passed on again, with an
    // empty set as the other argument.
    OnSelectionChanged(GetSelection(), ObjectSet());
}

// The order matters: the old items go first, then the grid gets its rows, then the scene is fitted
// to them, and only then are items built that may depend on row positions.
void GraphicalView::UpdateContents()
{
    DocumentView::UpdateContents();
    ClearScene();
    if (m_grid != nullptr) {
        m_grid->BeginUpdate();
        UpdateGridContents();
        m_grid->EndUpdate();
        UpdateGridHeaders();
        m_grid->doItemsLayout();
        // The rows have their heights only now, and with them the range the scroll bars reach.
        m_grid->RestoreUpdateScrollPosition();
        // -1 means that nothing is waiting. A position from `RestoreState` is applied after the
        // regular restore and so wins over it, once, and is then forgotten.
        if (m_pendingHorizontalScroll != -1) {
            m_grid->horizontalScrollBar()->setValue(m_pendingHorizontalScroll);
            m_pendingHorizontalScroll = -1;
        }
        if (m_pendingVerticalScroll != -1) {
            m_grid->verticalScrollBar()->setValue(m_pendingVerticalScroll);
            m_pendingVerticalScroll = -1;
        }
    }
    SyncSceneToGrid();
    AddGraphicsObjectItems();
    UpdateLocationComboBox();
    UpdateFilterComboBoxes();
    // A deleted filter or location, or an undone choice, changes the title without a choice here.
    UpdateWindowTitle();
    OnSelectionChanged(GetSelection(), ObjectSet());
    // A zoom asked for before the update has to wait until here, since the items it should show
    // have only now been built.
    if (m_zoomToSelectionPending) {
        m_zoomToSelectionPending = false;
        ZoomToSelection();
    }
}

// Adds items in the order of the settings' list, which for equal Z values is also the stacking
// order. A null entry marks where the view's own contents belong: with A, null, B, the contents
// cover A and are covered by B.
void GraphicalView::AddGraphicsObjectItems()
{
    const presentation::ViewSettings* settings = GetViewSettings();
    // Without settings there are no drawn objects, so the scene holds just the view's own
    // contents.
    if (settings == nullptr) {
        UpdateScene(*m_scene);
        return;
    }
    const presentation::Filter* filter = settings->activeFilter();
    // A copy: building items must not see the list change under it.
    const presentation::ViewSettings::ObjectVector entries = settings->graphicsObjects();
    for (domain::Object* object : entries) {
        if (object == nullptr) {
            UpdateScene(*m_scene);
            continue;
        }
        // The filter applies to drawn objects as well as domain objects, but not to the null
        // entry, which has been handled by now.
        if (filter != nullptr && !filter->IsPresent(*object)) {
            continue;
        }
        if (!IsObjectShown(*object)) {
            continue;
        }
        auto* graphics = dynamic_cast<presentation::GraphicsObject*>(object);
        if (graphics == nullptr) {
            MakeObjectItem(*m_scene, *object);
            continue;
        }
        if (!graphics->visible()) {
            continue;
        }
        // A drawing linked to a domain object disappears along with it.
        if (const domain::Object* link = graphics->link(); link != nullptr && !IsObjectShown(*link)) {
            continue;
        }
        // A grid-only view has to stop here, because making an item asks for the scene widget and
        // would fail its assertion.
        if (m_graphics == nullptr) {
            continue;
        }
        // The scene takes ownership with `addItem`, and `ClearScene` later deletes the item.
        // Classes without an item yield null and are skipped, so they are not registered either.
        if (QGraphicsItem* item = MakeGraphicsObjectItem(*graphics, *this)) {
            m_scene->addItem(item);
            AddObjectItem(item, object);
        }
    }
}

void GraphicalView::FinishUpdate()
{
    DocumentView::FinishUpdate();
    if (IsStale() && !isVisible()) {
        // A hidden view that waits with its scene sizes it and fills its legend once it is
        // shown and brought up to date.
        return;
    }
    if (m_graphics != nullptr) {
        SceneWidget& sceneWidget = GetSceneWidget();
        // Done at the end of the update because the contents rect and the axes' smallest extents
        // can depend on what has just been built.
        sceneWidget.SetSceneRect(GetContentsRect());
        sceneWidget.SetMaximumRect(GetViewLimitRect());
        sceneWidget.SetMinimumSize(GetMinimumViewSize());
    }
    if (m_legend != nullptr) {
        m_legend->SetItems(GetLegendItems());
    }
}

std::vector<LegendItem> GraphicalView::GetLegendItems() const
{
    return {};
}

// Without a grid this is a unit square. With one, the height is counted in row pixels and is at
// least the visible part. For a grid 500 high with a scroll bar of 20 and a header of 30, 450 are
// visible: rows of 1200 give 1200, rows of 300 give 450.
QRectF GraphicalView::GetContentsRect() const
{
    if (m_grid == nullptr) {
        return QRectF(0.0, 0.0, 1.0, 1.0);
    }
    const int visible = m_grid->height() - m_grid->horizontalScrollBar()->height() -
                        m_grid->horizontalHeader()->height();
    return QRectF(0.0, 0.0, 1.0, std::max(m_grid->verticalHeader()->length(), visible));
}

QRectF GraphicalView::GetViewLimitRect() const
{
    return GetContentsRect();
}

// Limits how far one can zoom in. A missing axis, or one that reports zero, falls back to
// `kMinimumExtent`.
QSizeF GraphicalView::GetMinimumViewSize() const
{
    const auto extent = [](const Axis* axis) {
        return axis == nullptr ? kMinimumExtent : std::max(axis->GetMinimumViewExtent(), kMinimumExtent);
    };
    return QSizeF(extent(GetHorizontalAxis()), extent(GetVerticalAxis()));
}

// Makes the scene show the same vertical stretch as the grid, one scene unit per row pixel, and
// keeps the horizontal range. Does nothing unless the view has both parts.
void GraphicalView::SyncSceneToGrid()
{
    if (m_grid == nullptr || m_graphics == nullptr) {
        return;
    }
    SceneWidget& sceneWidget = GetSceneWidget();
    sceneWidget.SetSceneRect(GetContentsRect());
    sceneWidget.SetMaximumRect(GetViewLimitRect());
    QRectF view = sceneWidget.GetViewRect();
    // `setTop` keeps the bottom edge and so changes the height, which is why the height is set
    // afterwards. A view from 0 to 450 scrolled to 100 is first 350 high and then 450 again.
    view.setTop(m_grid->verticalHeader()->offset());
    view.setHeight(m_grid->height() - m_grid->horizontalScrollBar()->height() - m_grid->horizontalHeader()->height());
    sceneWidget.SetViewRect(view);
}

// The project's id is part of the key, so the same view keeps separate state in each project.
QString GraphicalView::MakeStateKey(const QString& key) const
{
    const domain::Project* project = GetProject();
    const QString projectId =
        project != nullptr ? QString::fromStdString(boost::uuids::to_string(project->GetObjectId())) : QString();
    return QStringLiteral("Properties/%1/%2").arg(projectId, MakeSettingsKey(key));
}

void GraphicalView::SaveState()
{
    QSettings settings;
    if (m_graphics != nullptr) {
        settings.setValue(MakeStateKey(QStringLiteral("viewRect")), GetSceneWidget().GetViewRect());
    }
    // A view restored behind another tab and closed unseen was never built nor laid out: the
    // scroll positions it has not applied yet, and the width stored before, stay.
    if (m_grid != nullptr) {
        settings.setValue(MakeStateKey(QStringLiteral("horizontalScrollValue")),
                          m_pendingHorizontalScroll != -1 ? m_pendingHorizontalScroll
                                                          : m_grid->horizontalScrollBar()->value());
        settings.setValue(MakeStateKey(QStringLiteral("verticalScrollValue")),
                          m_pendingVerticalScroll != -1 ? m_pendingVerticalScroll
                                                        : m_grid->verticalScrollBar()->value());
    }
    // `value` returns 0 for a missing index, so a view without a splitter and a splitter not yet
    // laid out both give a sum of 0 and store nothing.
    if (const QList<int> sizes = m_splitter != nullptr ? m_splitter->sizes() : QList<int>();
        sizes.value(0) + sizes.value(1) > 0) {
        settings.setValue(MakeStateKey(QStringLiteral("gridWidth")), sizes.value(0));
    }
}

void GraphicalView::RestoreState()
{
    QSettings settings;
    if (m_graphics != nullptr) {
        GetSceneWidget().SetViewRect(settings.value(MakeStateKey(QStringLiteral("viewRect"))).toRectF());
    }
    if (m_grid != nullptr) {
        // The grid has no rows yet and could not scroll that far, so the positions wait for
        // `UpdateContents`. The default is 0 and not -1: with nothing stored, the first update
        // scrolls to the start.
        m_pendingHorizontalScroll = settings.value(MakeStateKey(QStringLiteral("horizontalScrollValue")), 0).toInt();
        m_pendingVerticalScroll = settings.value(MakeStateKey(QStringLiteral("verticalScrollValue")), 0).toInt();
    }
    if (m_splitter != nullptr) {
        const int width = settings.value(MakeStateKey(QStringLiteral("gridWidth")), kDefaultGridWidth).toInt();
        m_splitter->setSizes({width, std::numeric_limits<int>::max()});
    }
}

// Adds the contexts of both parts; `OnDeactivated` removes the same ones, so the two methods must
// be changed together.
void GraphicalView::OnActivated()
{
    DocumentView::OnActivated();
    if (m_graphics != nullptr) {
        ContextManager::Instance().AddContext(kGraphicalViewContext);
    }
    if (m_grid != nullptr) {
        ContextManager::Instance().AddContext(kGridContext);
    }
    UpdateModeActions(true);
}

void GraphicalView::OnDeactivated()
{
    DocumentView::OnDeactivated();
    if (m_graphics != nullptr) {
        ContextManager::Instance().RemoveContext(kGraphicalViewContext);
    }
    if (m_grid != nullptr) {
        ContextManager::Instance().RemoveContext(kGridContext);
    }
    UpdateModeActions(false);
}

// False without a scene. Vertically it is also false beside a grid, where the constructor has
// switched vertical zooming off.
bool GraphicalView::IsHorizontallyZoomable() const
{
    return m_graphics != nullptr && GetSceneWidget().m_horizontallyZoomable;
}

bool GraphicalView::IsVerticallyZoomable() const
{
    return m_graphics != nullptr && GetSceneWidget().m_verticallyZoomable;
}

void GraphicalView::UpdateLocationComboBox()
{
    // Emptied before the test, so that a box that is about to be hidden keeps no entries of
    // objects that may be gone.
    m_locationComboBox->clear();
    const bool enabled = CanSetActiveLocation() && GetViewSettings() != nullptr;
    // A view shows only the boxes it can use: an empty, disabled box would offer a choice
    // the view does not have.
    m_locationComboBox->setEnabled(enabled);
    m_locationComboBox->setHidden(!enabled);
    if (!enabled) {
        return;
    }
    m_locationComboBox->UpdateItems();
    // The root location is invisible and so not listed: the none entry stands for it.
    m_locationComboBox->SetCurrentObject(GetActiveLocation());
}

void GraphicalView::UpdateFilterComboBoxes()
{
    m_filterComboBox->clear();
    m_highlightComboBox->clear();
    // Filter and highlight share one condition, so the two boxes appear and disappear together.
    const bool enabled = CanSetActiveFilter() && GetViewSettings() != nullptr;
    m_filterComboBox->setEnabled(enabled);
    m_highlightComboBox->setEnabled(enabled);
    m_filterComboBox->setHidden(!enabled);
    m_highlightComboBox->setHidden(!enabled);
    if (!enabled) {
        return;
    }
    m_filterComboBox->UpdateItems();
    m_highlightComboBox->UpdateItems();
    // The default filter is invisible, so it reads as the none entry.
    m_filterComboBox->SetCurrentObject(GetFilter());
    m_highlightComboBox->SetCurrentObject(GetHighlight());
}

void GraphicalView::OnLocationComboBoxActivated()
{
    // Null comes from two kinds of entry: the none entry at index 0, which is a real choice, and a
    // creation entry further down that produced no object. Only the index tells them apart.
    domain::Object* location = m_locationComboBox->GetCurrentObject();
    if (location == nullptr && m_locationComboBox->currentIndex() != 0) {
        // A creation entry whose dialog was cancelled: the box shows the active location again.
        UpdateLocationComboBox();
        return;
    }
    // Null is the none entry, which the view settings read as the root location.
    SetActiveLocation(location);
}

// --- Qt overrides ---

void GraphicalView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
}

void GraphicalView::resizeEvent(QResizeEvent* event)
{
    DocumentView::resizeEvent(event);
    // The visible row height depends on the grid's size, so the scene has to be fitted anew after
    // each resize.
    RunBehindBarrier([this] { SyncSceneToGrid(); });
}

void GraphicalView::showEvent(QShowEvent* event)
{
    DocumentView::showEvent(event);
    // A hidden view may not have been laid out yet, so the sizes used before may be out of date
    // when it appears.
    RunBehindBarrier([this] { SyncSceneToGrid(); });
}

void GraphicalView::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button belongs to the input handler; only keyboard menus open here.
    if (event->reason() == QContextMenuEvent::Mouse) {
        event->ignore();
        return;
    }
    RunBehindBarrier([&] { ShowContextMenu(mapToGlobal(GetContextMenuPosition())); });
}

void GraphicalView::ShowContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    AddContextMenuActions(menu, nullptr);
    AddShowInMenu(menu);
    // With nothing to offer, no empty popup appears. `exec` returns once the menu has closed, so
    // the menu can live on the stack.
    if (!menu.isEmpty()) {
        menu.exec(globalPos);
    }
}

}  // namespace mw::gui
