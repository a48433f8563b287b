#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <unordered_set>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include <QPoint>
#include <QRectF>
#include <QSizeF>
#include <QVariant>

#include "date/Date.h"
#include "gui/graphics/Legend.h"
#include "gui/views/DocumentView.h"

class QAction;
class QColor;
class QGraphicsItem;
class QGraphicsScene;
class QSplitter;

namespace mw::gui {

class Axis;
class AxisSceneWidget;
class GraphicsItem;
class InputHandler;
class ObjectComboBox;
class PanInputHandler;
class SceneWidget;
class TaskItem;

/// The base of every view that shows the plan as a graphics scene framed by axes, as a grid
/// of rows, or both side by side, with a legend and selector bar below. Owns the current
/// input handler and routes the scene widget's events to it, keeps the registry between
/// scene items and domain objects, rebuilds the scene from the model and mirrors the
/// selection onto the items. GUI thread only.
class GraphicalView : public DocumentView {
    Q_OBJECT

public:
    class Table;

    /// Feature bits of the constructor.
    enum Feature { SceneFeature = 1, GridFeature = 2, LegendFeature = 4 };
    /// Scoped: the names would hide the zoom commands.
    enum class InputMode : int { Select = 0, Zoom = 1, Pan = 2, Split = 3, Count = 4, None = -1 };
    enum SelectFlag { Extend = 1, Toggle = 2, KeepIfSelected = 4 };
    using SelectFlags = int;
    /// The document view's kinds under the names the graphical views use.
    static constexpr CoordinateType Value = NUMBER;
    static constexpr CoordinateType Date = DATE_TIME;

    using ObjectPointerSet = std::unordered_set<const domain::Object*>;

    /// `features` ORs the Feature bits; none, or a legend alone, fails its internal check.
    /// Registers with the manager, which must outlive the view.
    GraphicalView(DocumentViewManager& manager, const ViewIdType& id, int features);
    ~GraphicalView() override;

    bool HasScene() const { return m_graphics != nullptr; }
    bool HasGrid() const { return m_grid != nullptr; }
    QGraphicsScene& GetScene() const { return *m_scene; }
    /// Only with a scene (internal check "m_graphics").
    AxisSceneWidget& GetAxisSceneWidget() const;
    SceneWidget& GetSceneWidget() const;
    Table* GetGrid() const { return m_grid; }
    Legend* GetLegend() const { return m_legend; }
    QSplitter* GetSplitter() const { return m_splitter; }
    ObjectComboBox* GetLocationComboBox() const { return m_locationComboBox; }
    ObjectComboBox* GetFilterComboBox() const { return m_filterComboBox; }
    ObjectComboBox* GetHighlightComboBox() const { return m_highlightComboBox; }
    Axis* GetHorizontalAxis() const;
    Axis* GetVerticalAxis() const;
    /// Install an axis made with this view; the scene side owns it from then on.
    void SetHorizontalAxis(Axis* axis);
    void SetVerticalAxis(Axis* axis);

    // Input handling.
    InputHandler* GetInputHandler() const { return m_inputHandler.get(); }
    /// Null installs a fresh selection handler (with a scene). Takes ownership; without a
    /// scene only null is accepted (internal check "newHandler == nullptr").
    void SetInputHandler(InputHandler* newHandler);
    /// The mode of the current handler's class; None for handlers of no mode.
    InputMode GetMode() const;
    /// Installs a new handler of the mode unless it is current or not offered here.
    virtual void SetMode(InputMode mode);
    virtual bool IsModeAvailable(InputMode mode) const;
    /// The main window's action of the mode; null when none is registered.
    virtual QAction* GetActionForMode(InputMode mode) const;
    /// Starts the drawing tool of the class; false for classes this view cannot insert.
    bool InsertObject(const ClassIdType& classId) override;
    bool CancelInsertObject(const ClassIdType& classId) override;

    // Zoom.
    /// Sets the scene widget's zoom (scene extent over view extent) about the view's centre.
    virtual void Zoom(double zoom);
    virtual void ZoomToExtents();
    virtual void ZoomIn();
    virtual void ZoomOut();
    /// Fits the view to the items of the selection, with one zoom-out step of margin.
    virtual void ZoomToSelection();

    // Z-order, visibility and locking of the selected objects, each in one transaction.
    virtual void BringToFront();
    virtual void SendToBack();
    virtual void BringForward();
    virtual void SendBackward();
    /// The objects of the class that the selection presents (without a selection: the
    /// active location and the view filter, where the view sets them) are shown or hidden.
    virtual void ShowObjectsOfClass(const ClassIdType& classId);
    virtual void HideObjectsOfClass(const ClassIdType& classId);
    virtual void ShowSelected();
    virtual void HideSelected();
    virtual void LockSelected();
    virtual void UnlockSelected();
    void SetObjectsVisible(const ObjectSet& objects, bool visible);
    void AddContextMenuActions(QMenu& menu, gui::Table* table) override;
    /// Ctrl with the wheel scrolls and the plain wheel zooms when the preference says so.
    bool IsZoomModifierInverted() const;
    /// Bit 1 draws a horizontal, bit 2 a vertical guide line through the cursor.
    void SetGuideLines(int flags);
    int GetGuideLines() const { return m_guideLines; }

    // Item registry.
    void AddObjectItem(QGraphicsItem* item, const domain::Object* object);
    void AddObjectItem(QGraphicsItem* item, domain::Object* object);
    domain::Object* FindObjectOfItem(const QGraphicsItem* item) const;
    ObjectPointerSet GetItemObjects(const QGraphicsItem* item) const;
    /// The object's first registered item (in the order added); null when it has none.
    QGraphicsItem* GetObjectItem(const domain::Object* object) const;
    /// The first item of the object that is a task item; null when it has none.
    TaskItem* GetTaskItem(const domain::Object* object) const;
    /// Shows the objects: the location or layout that presents the most of them becomes the
    /// active location, a filter among them the active filter (where the view can set them);
    /// then they are selected and zoomed to.
    virtual void LocateObject(const ObjectSet& objects);
    /// The first part of LocateObject: the active location and filter that the objects name.
    void ApplyLocationAndFilter(const ObjectSet& objects);
    /// The "Show in" command of other views: LocateObject.
    void ShowObjects(const ObjectSet& objects) override;
    std::unordered_set<const domain::Object*> GetShownObjects() const override;
    ObjectSet GetSelectableObjects() const override;

    // Update cycle.
    void UpdateContents() override;
    void FinishUpdate() override;
    virtual std::vector<LegendItem> GetLegendItems() const;
    virtual QRectF GetContentsRect() const;
    virtual QRectF GetViewLimitRect() const;
    virtual QSizeF GetMinimumViewSize() const;
    void SaveState() override;
    void RestoreState() override;
    void OnActivated() override;
    void OnDeactivated() override;
    bool IsHorizontallyZoomable() const override;
    bool IsVerticallyZoomable() const override;

    // Selection and navigation.
    /// As the base; a grid with the focus then shows the figures of its selected cells.
    void UpdateActions() override;
    void OnSelectionChanged(const ObjectSet& current, const ObjectSet& previous) override;
    /// Positions in scene-widget pixels; a null base means the current selection.
    void SelectObjects(const QRect& rect, SelectFlags flags, const ObjectSet* base);
    void SelectObjects(const QPoint& position, SelectFlags flags, const ObjectSet* base);
    void SelectAll() override;
    void ClearSelection() override;
    bool CanShowObject(const domain::Object& object) const override;
    /// Items of the objects (or the items) in the set fade to 0.1, all others are opaque;
    /// Emphasize does the reverse. Items that are no GraphicsItem are left alone.
    void DimObjects(const ObjectPointerSet& objects);
    void EmphasizeObjects(const ObjectPointerSet& objects);
    void DimItems(const std::unordered_set<const GraphicsItem*>& items);
    void EmphasizeItems(const std::unordered_set<const GraphicsItem*>& items);
    QPoint GetContextMenuPosition() const override;
    CoordinateType GetAxisCoordinateType(Qt::Orientation orientation) const override;
    double ToAxisCoordinate(Qt::Orientation orientation, const QVariant& value) const;
    QVariant FromAxisCoordinate(Qt::Orientation orientation, double coordinate) const;
    double GetAxisCoordinate(Qt::Orientation orientation, const QVariant& value) const override;
    QVariant GetAxisValue(Qt::Orientation orientation, double coordinate) const override;
    /// The status-bar text for a scene point; a scene view supplies it.
    virtual QString MakePositionIndicatorText(const QPointF& scenePoint) const;
    virtual void DrawBackground(QPainter& painter, const QRect& rect);
    virtual void DrawForeground(QPainter& painter, const QRect& rect);
    /// The date at a coordinate of the view's calendar axis; a view without one fails the
    /// internal check "false".
    virtual date::Date GetDateAtCoordinate(double coordinate) const;
    /// The value under the cursor, shown by views that have one (the base shows nothing).
    virtual void ShowCursorInfo(const QPointF& scenePoint);
    virtual void HideCursorInfo();
    /// The view's context menu at a global position.
    virtual void ShowContextMenu(const QPoint& globalPos);
    /// True while the grid's own context menu is being built.
    bool IsContextMenuFromGrid() const { return m_gridMenu; }

    // Grid side: the hooks the table forwards to, empty here.
    virtual void OnGridEdit(int row, int column);
    virtual void OnGridModify(int top, int bottom, int left, int right);
    virtual void OnGridInsert();
    virtual void OnGridDelete();
    virtual void UpdateGridActions();
    /// Whether a value typed into a selection passes over the grid row, as over the entry
    /// row: a row with nothing in it yet (none here).
    virtual bool IsGridEntryRow(int row) const;
    virtual void ExpandGridRow(int row);
    virtual void CollapseGridRow(int row);
    /// Positions in header coordinates.
    virtual void ShowColumnHeaderMenu(const QPoint& position);
    virtual void ShowRowHeaderMenu(const QPoint& position);
    virtual void OnGridColumnResized(int column);
    virtual void OnGridRowResized(int row);
    /// Visual indexes.
    virtual void OnGridColumnMoved(int from, int to);
    virtual void OnGridRowMoved(int from, int to);
    virtual void SetGridFontBold(bool bold);
    virtual void SetGridFontItalic(bool italic);
    virtual void SetGridFontUnderline(bool underline);
    virtual void SetGridFontFamily(const QString& family);
    virtual void SetGridFontSize(int size);
    virtual void SetGridFontColor(const QColor& color);
    virtual void SetGridFillColor(const QColor& color);
    /// The context "Grid" is active: the grid side has the keyboard focus.
    virtual bool IsGridActive() const;

    // Font and clipboard commands go to the grid while it is active.
    void SetFontBold(bool bold) override;
    void SetFontItalic(bool italic) override;
    void SetFontUnderline(bool underline) override;
    void SetFontFamily(const QString& family) override;
    void SetFontSize(int size) override;
    void SetFontColor(const QColor& color) override;
    void SetFillColor(const QColor& color) override;
    void OnCopy() override;
    void OnCut() override;
    void OnPaste() override;
    void UpdateEditActions() override;
    /// Paste alone, as the grid or the scene would paste: it reads the clipboards, never the
    /// selection, so it may follow a focus or a clipboard change at any time.
    void UpdatePasteAction();

    // Sorting, find and replace: on the grid when there is one, else on the scene's names.
    void SortAscending() override;
    void SortDescending() override;
    void FindNext(const QString& text, Qt::MatchFlags flags) override;
    void FindPrevious(const QString& text, Qt::MatchFlags flags) override;
    void Replace(const QString& text, const QString& replacement, Qt::MatchFlags flags) override;
    void ReplaceAll(const QString& text, const QString& replacement, Qt::MatchFlags flags) override;

    // Printing in pages and export of the grid.
    int CountPages(QPainter& painter, const QRectF& pageRect) const override;
    void PrintContents(QPainter& painter, const QRectF& pageRect, int page) const override;
    int CountAdditionalPages() const override;
    /// A view with a grid prints nothing, not even its scene, without a row to print.
    bool HasPrintableContents() const override;
    void PrintAdditionalPage(QPainter& painter, const QRectF& pageRect, int page) const override;
    void BeginPrinting() const override;
    void EndPrinting() const override;
    /// Asks for a workbook and writes the grid into it on a worker thread.
    virtual void OnExportToExcel();
    /// The table's export flags (TableWidget::ExportFlag).
    virtual int GetExcelExportFlags() const;

Q_SIGNALS:
    void ModeChanged();

protected:
    /// What OnSelectionChanged does short of repainting the whole view: for items that took
    /// the place of others, whose areas the scene repaints by itself.
    void ShowSelection(const ObjectSet& current, const ObjectSet& previous);
    /// Asks for an image file and hands it to the image tool, which places it where the user
    /// clicks or drags.
    void InsertImage();
    /// Adds the view's own items; a scene view supplies it.
    virtual void UpdateScene(QGraphicsScene& scene);
    /// The items of non-graphics objects that the view lists among its graphics objects.
    virtual void MakeObjectItem(QGraphicsScene& scene, domain::Object& object);
    /// A grid view supplies both.
    virtual void UpdateGridHeaders();
    virtual void UpdateGridContents();
    /// The next UpdateContents ends by zooming to the selection.
    void RequestZoomToSelection() { m_zoomToSelectionPending = true; }
    /// Refreshes the mode actions of the main window for this view.
    void UpdateModeActions(bool active);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    /// Selects the next object in object order whose name matches; `direction` +1 or -1.
    void FindInScene(const QString& text, Qt::MatchFlags flags, int direction);
    /// Rewrites the names of the selected object (or of all with items, `all`).
    void ReplaceInScene(const QString& text, const QString& replacement, Qt::MatchFlags flags, bool all);

    /// Calls `visit` with each object that has items, once each, in no set order: what
    /// GetShownObjects holds, without building the set.
    template <class Visit>
    void ForEachShownObject(Visit&& visit) const
    {
        for (const auto& entry : m_objectItems) {
            visit(*entry.first);
        }
    }

    void SyncSceneToGrid();
    void AddGraphicsObjectItems();
    /// The scene's items and axes made anew for the grid's rows as they stand, as a rebuild
    /// makes them after its rows.
    void RedrawScene();
    /// Takes every item out of the scene and makes its axes anew; the input mode stays.
    void ClearScene();
    /// Takes the item out of the registry; it stays in the scene, and the caller deletes it.
    void ForgetItem(QGraphicsItem* item);
    void UpdateCursorPosition(const QPoint& position, bool inside);

private:
    bool HandleSceneEvent(QEvent* event);
    /// Runs a handler entry; false ends the handler's mode.
    void FinishEntry(bool goesOn);
    void SelectItems(const QList<QGraphicsItem*>& items, SelectFlags flags, const ObjectSet* base);
    QString MakeStateKey(const QString& key) const;
    /// The printed area widened so that what the items within it draw in pixels past their
    /// scene geometry (GraphicsItem::GetDrawnExtent) is inside it when the scene widget shows
    /// it on that many device pixels across and down; with a grid only across.
    QRectF WidenToDrawnItems(const QRectF& area, double widthPixels, double heightPixels) const;
    void UpdateLocationComboBox();
    void UpdateFilterComboBoxes();
    /// Average, count and sum of the selected grid cells in the status bar, while the grid is
    /// in front.
    void UpdateCellStatistics();
    /// Sets the active location the user chose in the selector bar.
    void OnLocationComboBoxActivated();

    std::unique_ptr<InputHandler> m_inputHandler;
    std::unique_ptr<QGraphicsScene> m_scene;
    // Nearly every item presents one object and every object has a few items: each list holds
    // its first entry in place, and keeps the order in which the pairs were added.
    using RegisteredObjects = boost::container::small_vector<const domain::Object*, 1>;
    using RegisteredItems = boost::container::small_vector<QGraphicsItem*, 1>;
    boost::unordered_flat_map<const QGraphicsItem*, RegisteredObjects> m_itemObjects;
    boost::unordered_flat_map<const domain::Object*, RegisteredItems> m_objectItems;
    AxisSceneWidget* m_graphics = nullptr;
    Table* m_grid = nullptr;
    QSplitter* m_splitter = nullptr;
    int m_pendingHorizontalScroll = -1;
    int m_pendingVerticalScroll = -1;
    bool m_zoomToSelectionPending = false;
    Legend* m_legend = nullptr;
    ObjectComboBox* m_locationComboBox = nullptr;
    ObjectComboBox* m_filterComboBox = nullptr;
    ObjectComboBox* m_highlightComboBox = nullptr;
    int m_guideLines = 0;
    QPoint m_cursorPosition;
    bool m_cursorInside = false;
    QPoint m_previousCursorPosition;
    bool m_previousCursorInside = false;
    std::unique_ptr<PanInputHandler> m_panHandler;
    bool m_gridMenu = false;
    /// Scene rect printed on each (page column, page row); filled from page 1 on.
    mutable std::map<std::pair<int, int>, QRectF> m_pageCache;
    /// The printed area as the items' pixels widened it, for the pages of one printout.
    struct WidenedArea {
        QRectF area;
        QSizeF pixels;
        QRectF widened;
    };
    mutable std::optional<WidenedArea> m_widenedArea;

    friend class Table;
};

}  // namespace mw::gui
