/*
 * Builds the program's window and keeps it in step with the open document. The constructor taking
 * StartOptions makes translations, tool bars, ribbon, panes and view manager in that order, as
 * later steps use earlier ones; the plain constructor makes little more than the status bar, so
 * many methods test members for null. SetDocument swaps documents in and out. Committed changes
 * gather in m_documentChanges until a zero-delay timer hands them to the views, panes and command
 * states. The focus picks the current view, whose selection feeds the panes.
 */
#include "gui/shell/MainWindow.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <tuple>

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QInputDialog>
#include <QItemEditorFactory>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <QUrl>
#include <QWidgetAction>

#include "dock/CentralDropArea.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "domain/core/DynamicType.h"
#include "domain/core/Object.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "geometry/CoordinateSystemManager.h"
#include "gui/document/Document.h"
#include "gui/document/HistoryToolButton.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/FileDialog.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/foundation/WaitCursor.h"
#include "gui/foundation/WidgetUtils.h"
#include "gui/charts/ChartView.h"
#include "gui/charts/ResourceGraphView.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicsListWidget.h"
#include "gui/graphics/ZoomIndicatorWidget.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/map/MapView.h"
#include "gui/masshaul/MassCurveView.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/schedule/GanttView.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/schedule/TimeLocationView.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/services/Help.h"
#include "gui/services/PaneCommandRouter.h"
#include "gui/shell/QuickAccessToolbar.h"
#include "gui/shell/Server.h"
#include "gui/shell/StartupDialog.h"
#include "gui/crash/CrashDialog.h"
#include "gui/dialogs/AboutDialog.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/dialogs/WindowLayoutDialog.h"
#include "gui/dialogs/print/PrintDialog.h"
#include "gui/panels/hauls/HaulWidget.h"
#include "gui/panels/panes/MessageWidget.h"
#include "gui/shell/ViewFactories.h"
#include "gui/views/ProjectView.h"
#include "gui/panels/panes/QuantityWidget.h"
#include "gui/reports/ReportView.h"
#include "gui/reports/ReportWidget.h"
#include "gui/views/DocumentView.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/FindWidget.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/View.h"
#include "gui/widgets/ColorToolButton.h"
#include "gui/widgets/DateSpanWidget.h"
#include "gui/widgets/ItemEditorFactory.h"
#include "gui/widgets/PositionIndicatorWidget.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Filter.h"
#include "presentation/reports/Report.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "presentation/views/ViewSettings.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/StringConversion.h"

namespace mw::gui {

namespace {

// Names of the contexts that commands are registered under. SetDocument switches the document
// context on and off and OnSelectionChanged the object context; the text here must equal the one
// used at registration.
const QString kDocumentContext = QStringLiteral("Document");
const QString kObjectContext = QStringLiteral("Object");
const QString kGlobalContext = QStringLiteral("Global");


/// The fixed keys of ribbon commands and the dock frames' Ctrl+W, which closes the tab that
/// has the focus. A platform's standard key of another command that falls on one of them
/// would make both ambiguous, so the ribbon command or the frame keeps it.
const QList<QKeySequence>& GetRibbonKeys()
{
    static const QList<QKeySequence> keys = [] {
        QList<QKeySequence> list{QKeySequence(Qt::Key_Escape),
                                 QKeySequence(Qt::CTRL | Qt::Key_W),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y),
                                 QKeySequence(Qt::CTRL | Qt::Key_G),
                                 QKeySequence(Qt::CTRL | Qt::Key_D)};
        // Adds Ctrl+1 to Ctrl+7, one for each entry of GetViewKinds. A further view kind would get
        // its key from CreateHomeTab but would not be reserved here until this bound grows with
        // it.
        for (int digit = 1; digit <= 7; ++digit) {
            list.append(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + digit)));
        }
        return list;
    }();
    return keys;
}

QString Tr(const char* text)
{
    // The context string must stay equal to the one the translation file uses for these texts; a
    // different one makes the lookup fall back to the source text.
    return QCoreApplication::translate("mw::gui::MainWindow", text);
}

QSettings MakeSettings()
{
    // A default QSettings finds its store through the organisation and application names of
    // QCoreApplication, so those have to be set before the first call.
    return QSettings();
}

/// An action that shows, in every tool bar that holds it, a widget its function makes.
class FunctionWidgetAction : public QWidgetAction {
public:
    using Factory = std::function<QWidget*(QWidget*)>;

    FunctionWidgetAction(const QIcon& icon, const QString& text, QObject* parent) : QWidgetAction(parent)
    {
        setIcon(icon);
        setText(text);
    }
    // Separate from the constructor because the function may capture the action itself, as the
    // history buttons' one does; it has to be set before the action is added to a tool bar.
    void SetFactory(Factory factory) { m_factory = std::move(factory); }

protected:
    /// An empty factory is a programming error: std::bad_function_call.
    QWidget* createWidget(QWidget* parent) override { return m_factory(parent); }

private:
    Factory m_factory;
};

/// Closes a dock widget on Escape while the focus is inside it. Escape is also the Select
/// mode's key, and two shortcuts on one key are ambiguous wherever both are live, so the
/// pane claims the key before any shortcut sees it (the override reaches the dock widget
/// from the focused child) and closes on the key press that follows.
class EscapeCloser : public QObject {
public:
    // The dock widget is the parent, so the filter dies with it and the reference cannot dangle.
    // Creating the object does not install it; the caller passes it to installEventFilter.
    explicit EscapeCloser(QWidget& dockWidget) : QObject(&dockWidget), m_dockWidget(dockWidget) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape with a modifier such as Shift is left to the normal handling.
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) {
            return QObject::eventFilter(watched, event);
        }
        // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary key press
        // instead of matching it against shortcuts; the press then comes through this same filter
        // and closes the pane.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            m_dockWidget.close();
        }
        return true;
    }

private:
    QWidget& m_dockWidget;
};

/// The view kinds of the ribbon's Views group, in the order of their keys Ctrl+1 to Ctrl+7.
const std::vector<ClassIdType>& GetViewKinds()
{
    // The position sets the key: the first entry gets Ctrl+1, the seventh Ctrl+7. NewView also
    // consults this list to tell these views from grids and single objects, and NewGenericView
    // must have a branch for each entry.
    static const std::vector<ClassIdType> kinds = {
        presentation::MassHaulViewSettings::GetStaticClassId(),
        presentation::MassCurveViewSettings::GetStaticClassId(),
        presentation::TimeLocationViewSettings::GetStaticClassId(),
        presentation::GanttViewSettings::GetStaticClassId(),
        presentation::ResourceGraphViewSettings::GetStaticClassId(),
        presentation::MapViewSettings::GetStaticClassId(),
        presentation::ChartViewSettings::GetStaticClassId(),
    };
    return kinds;
}

/// Where a pane is: closed, floating in a window of the geometry, or docked.
struct PanePlacement {
    // Guarded, because a layout is restored between recording the placement and applying it; a
    // pane deleted meanwhile reads as null and is skipped.
    QPointer<dock::DockWidget> pane;
    bool closed = false;
    bool floating = false;
    QRect geometry;
};

PanePlacement GetPanePlacement(dock::DockWidget& pane)
{
    PanePlacement placement{&pane, pane.IsClosed(), pane.IsFloating(), QRect()};
    // The frame is asked for its window only in the floating case; a closed pane may have no frame
    // to ask.
    if (placement.floating) {
        placement.geometry = pane.GetFrame()->window()->geometry();
    }
    return placement;
}

/// Puts the pane back where the placement says, once a restored layout moved it.
void KeepPanePlacement(const PanePlacement& placement)
{
    dock::DockWidget* pane = placement.pane;
    if (pane == nullptr) {
        return;
    }
    // Closed is handled first and ends the work: floating and geometry have no meaning for a pane
    // that is not shown.
    if (placement.closed) {
        if (!pane->IsClosed()) {
            pane->close();
        }
        return;
    }
    // The restored layout may have closed a pane the user had open; it has to be shown again
    // before it can be floated or docked.
    if (pane->IsClosed()) {
        pane->show();
    }
    if (placement.floating) {
        pane->Float();
        // The frame is fetched after Float, since floating may have put the pane into another one.
        // The geometry is set only if the pane really floats, otherwise it would resize the window
        // that holds the dock area.
        if (dock::Frame* frame = pane->GetFrame(); frame != nullptr && pane->IsFloating()) {
            frame->window()->setGeometry(placement.geometry);
        }
    } else if (pane->IsFloating()) {
        pane->Dock();
    }
}

/// Says who holds the lock that kept `message`'s file from opening, and offers to open it
/// read-only, as office programs do; true when the user takes the offer.
bool AskOpenReadOnly(QWidget* parent, const QString& message, const Document::LockHolder& holder)
{
    const QString unknown = Tr("(unknown)");
    QMessageBox box(QMessageBox::Warning, Tr("File in Use"), QString(), QMessageBox::NoButton, parent);
    // One multi-argument arg: a "%2" inside a name stays text.
    box.setText(Tr("%1\n\nLocked by %2 on %3 since %4.\n\nDo you want to open it read-only?")
                    .arg(message, holder.user.isEmpty() ? unknown : holder.user,
                         holder.host.isEmpty() ? unknown : holder.host,
                         holder.since.isValid() ? ToString(holder.since, QString()) : unknown));
    QPushButton* readOnly = box.addButton(Tr("Open Read-Only"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Enter takes the read-only offer; Escape or closing the box counts as Cancel and gives false.
    box.setDefaultButton(readOnly);
    box.exec();
    return box.clickedButton() == readOnly;
}

/// Whether the changes reach what the status summary of the selection reads besides the
/// selected objects themselves (hauls are replaced, never changed): the project's length unit
/// and the materials of the selected tasks and hauls. Visits the selection only.
bool ReachesSelectionSummary(const serialization::DiffStats& changes, const ObjectSet& selection,
                             const domain::Project* project)
{
    // Compares by object id in the set of changed objects and accepts null, so callers can pass an
    // optional material without testing it.
    const auto isChanged = [&changes](const serialization::StateObject* object) {
        return object != nullptr && changes.changed.count(object->GetObjectId()) != 0;
    };
    // Either set being empty means there is nothing to find, which spares the walk over the
    // selection.
    if (changes.changed.empty() || selection.empty()) {
        return false;
    }
    if (isChanged(project)) {
        return true;
    }
    // A null entry is skipped. For a task its material counts, for a haul the material it has at
    // its source; objects of other types contribute nothing here.
    return std::any_of(selection.begin(), selection.end(), [&isChanged](const domain::Object* object) {
        if (object == nullptr) {
            return false;
        }
        if (domain::IsOfType<domain::Task>(*object)) {
            return isChanged(static_cast<const domain::Task&>(*object).GetMaterial());
        }
        const auto* haul = dynamic_cast<const domain::Haul*>(object);
        return haul != nullptr && isChanged(haul->sourceMaterial());
    });
}

}  // namespace

namespace {

// Not owned. The constructor sets it and the destructor clears it as its last step, so code that
// runs while the window is being torn down can still find it.
MainWindow* g_mainWindow = nullptr;

}  // namespace

void SetMainWindow(MainWindow* mainWindow)
{
    g_mainWindow = mainWindow;
    // The services used by code that does not know this class are switched together with the
    // pointer, so that the two always name the same window.
    SetMainWindowServices(mainWindow);
}

MainWindow* GetMainWindow()
{
    return g_mainWindow;
}

QList<QKeySequence> MainWindow::MakeStandardShortcuts(QKeySequence::StandardKey key)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    // Drops the reserved keys from the platform's list. The result may be empty, and the command
    // then simply has no key: if a platform binds Close to Ctrl+W alone, nothing is left for the
    // Close command.
    keys.removeIf([](const QKeySequence& sequence) { return GetRibbonKeys().contains(sequence); });
    return keys;
}

QList<QKeySequence> MainWindow::MakeRedoShortcuts(QList<QKeySequence> platformKeys)
{
    // On X11 the platform's Redo is Ctrl+Shift+Z alone, the Zoom mode's key: Ctrl+Y, Redo on
    // the other platforms, answers everywhere, first so that the tooltip names it.
    const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y);
    // Removes Ctrl+Y before it is put in front, so it does not appear twice. Ctrl+Y, Ctrl+Shift+Z
    // becomes just Ctrl+Y; a list holding only Ctrl+Shift+Z also becomes Ctrl+Y, as that key is
    // reserved.
    platformKeys.removeIf([&ctrlY](const QKeySequence& sequence) {
        return sequence == ctrlY || GetRibbonKeys().contains(sequence);
    });
    platformKeys.prepend(ctrlY);
    return platformKeys;
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    // Registered first, so that widgets made below can already find the window.
    SetMainWindow(this);
    // A single-shot timer of zero delay fires once control is back in the event loop. However many
    // commits a command makes, they cause one refresh.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { UpdateChangedUi(); });
    // A worker's run changed the model without the views seeing it: one full refresh.
    connect(&ModelWorkNotifier::Instance(), &ModelWorkNotifier::Released, this, &MainWindow::UpdateLater);
    // The router's callback asks the current view to set its commands again, for when a pane gives
    // them up; the view is looked up at that moment because it may have changed or gone.
    m_paneCommands = new PaneCommandRouter(
        [this] {
            if (m_currentView != nullptr) {
                m_currentView->UpdateActions();
            }
        },
        this);
    CreateStatusBar();
}

MainWindow::MainWindow(const StartOptions& options) : MainWindow(static_cast<QWidget*>(nullptr))
{
    // Stored before anything is built: CreateRibbon reads the debug option, and m_programWindow
    // decides whether settings are written and commands in the shared ActionManager are touched.
    m_startOptions = options;
    m_programWindow = true;
    // ICU's data beyond what its library carries is looked for with the program's data.
    utils::SetIcuDataDirectory(GetDataPath(QStringLiteral(".")).toStdString());
    setWindowTitle(QCoreApplication::applicationName());
    // Texts are translated when the widgets are made, so the translator has to be installed before
    // the first tool bar, menu or pane.
    LoadTranslations(GetPreferences().language);
    // The coordinate systems are read once, on a thread of their own while the window and its
    // document are made; the first look at them waits for the read.
    geometry::CoordinateSystemManager::SetDataFilePath(GetDataPath(QStringLiteral("proj.db")).toStdString());
    geometry::CoordinateSystemManager::GetInstance();
    m_centralDropArea = new dock::CentralDropArea(nullptr);
    setCentralWidget(m_centralDropArea);
    // Made before the ribbon, so it gets the upper tool bar row. It also creates the Undo, Redo
    // and Repeat actions, which later updates rely on.
    CreateQuickAccessToolbar();
    // The ribbon goes on a row of its own below the quick access toolbar.
    addToolBarBreak(Qt::TopToolBarArea);
    CreateRibbon();
    // The status bar came before the commands that its zoom buttons run.
    m_zoomIndicator->UpdateButtonActions();
    // Comes after the ribbon because each pane adds its check box to the group that CreateViewTab
    // made, and after the central drop area because the default layout splits that area.
    CreateDockPanes();
    for (QToolButton* count : {m_warningCount, m_messageCount}) {
        connect(count, &QToolButton::clicked, m_analysisDock, [this] { RunCommand([this] { m_analysisDock->show(); }); });
    }
    m_documentViewManager = new DocumentViewManager(this);
    connect(m_documentViewManager, &DocumentViewManager::ActiveViewChanged, this, [this] { OnActiveViewChanged(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    setAcceptDrops(true);
    // The saved state is matched to tool bars and docks by their names, so all of them must exist
    // by now; the quick access ids likewise need their commands registered.
    RestoreSettings();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { OnClipboardChanged(); });
    // Qt takes ownership.
    QItemEditorFactory::setDefaultFactory(new ItemEditorFactory);
    // Establishes the no-document state of views and commands before the window appears; opening a
    // file below runs the same update again through SetDocument.
    UpdateUi();
    UpdateWindowTitle();
    ActionManager::GetInstance()->ApplyContexts();
    if (options.maximized) {
        showMaximized();
    } else {
        show();
    }
    if (!options.file.isEmpty()) {
        Open(options.file);
    } else {
        // With no document to replace, this runs the same steps as closing one: the document
        // context is removed and the title reset.
        SetDocument(nullptr);
    }
    // Posted, not called: the dialogs of the start-up wait until the event loop runs and the
    // window is on screen.
    QTimer::singleShot(0, this, [this] { DeferredStartup(); });
    QTimer::singleShot(0, this, [this] { m_server = new Server(this); });
    if (!options.noUpdate && GetPreferences().autoUpdate) {
        StartUpdateCheckTimer();
    }
}

MainWindow::~MainWindow()
{
    // Destroying the children moves the focus and may change the clipboard; the handlers
    // must not reach a window that is half gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Counterpart of the clipboard connection in the constructor, for the same reason as the focus
    // one above it.
    disconnect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, nullptr);
    // The document goes while the window is still registered, so that its destruction
    // can reach the main window.
    SetDocument(nullptr);
    // The rest concerns the shared dock and action managers, which a window made by the plain
    // constructor never filled; it must not clear them for another window.
    if (m_programWindow) {
        // Panes that are closed have no frame to take them along.
        const std::vector<QPointer<dock::DockWidget>> panes = [] {
            std::vector<QPointer<dock::DockWidget>> list;
            for (const char* name : {"projectExplorer", "quantityPane", "propertyPane", "haulPane", "graphicsPane",
                                     "analysisPane", "findPane", "reportPane"}) {
                list.emplace_back(dock::DockManager::GetInstance().FindDockWidget(QLatin1String(name)));
            }
            return list;
        }();
        for (const QPointer<dock::DockWidget>& pane : panes) {
            delete pane.data();
        }
        // Deleted here rather than left to the QMainWindow base, so that it goes while the members
        // it may call back into still exist.
        delete m_centralDropArea;
        m_centralDropArea = nullptr;
        // A floating window takes its own top-level children (the drop indicators) along:
        // the floating windows are picked out first and then deleted through guards.
        std::vector<QPointer<dock::FloatingWindow>> floatingWindows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* floating = qobject_cast<dock::FloatingWindow*>(widget)) {
                floatingWindows.emplace_back(floating);
            }
        }
        for (const QPointer<dock::FloatingWindow>& floating : floatingWindows) {
            delete floating.data();
        }
        // Forgets the registered commands; most of the actions are children of this window and are
        // about to be destroyed with it.
        ActionManager::GetInstance()->Clear();
    }
    // Last, because the deletions above can still ask for the main window.
    SetMainWindow(nullptr);
}

// --- Construction ----------------------------------------------------------------------

void MainWindow::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    // Ignored makes the layout disregard the bar's width hint, so a long message cannot force the
    // window to grow.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_backgroundProgress = new QProgressBar(bar);
    // A range of 0 to 0 is Qt's busy indicator.
    m_backgroundProgress->setRange(0, 0);
    m_backgroundProgress->setFixedWidth(100);
    m_backgroundProgress->setTextVisible(false);
    m_backgroundProgress->setVisible(false);
    bar->addPermanentWidget(m_backgroundProgress);
    m_statusLabel = new QLabel(bar);
    bar->addPermanentWidget(m_statusLabel);
    m_positionIndicator = new PositionIndicatorWidget(bar);
    bar->addPermanentWidget(m_positionIndicator);
    // Builds one of the two counters: a flat button with an icon beside its number. They open the
    // Analysis pane, but that connection is made in the constructor once the pane exists.
    const auto makeCount = [bar](QStyle::StandardPixmap pixmap) {
        auto* button = new QToolButton(bar);
        button->setIcon(bar->style()->standardIcon(pixmap));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addPermanentWidget(button);
        return button;
    };
    m_warningCount = makeCount(QStyle::SP_MessageBoxWarning);
    m_messageCount = makeCount(QStyle::SP_MessageBoxInformation);
    SetAnalysisCounts(0, 0);
    m_zoomIndicator = new ZoomIndicatorWidget(bar);
    // Disabled until SetCurrentView meets a graphical view that has a scene.
    m_zoomIndicator->setEnabled(false);
    bar->addPermanentWidget(m_zoomIndicator);
}

void MainWindow::CreateQuickAccessToolbar()
{
    ActionManager& actions = *ActionManager::GetInstance();
    // Makes the Undo or Redo command as an action that yields a button with a list of steps in
    // each tool bar. `steps` is the member function that carries out a given number of steps,
    // shared by the button's list and the plain command.
    const auto makeHistoryAction = [this](int kind, const QString& icon, const QString& text,
                                          void (MainWindow::*steps)(int)) {
        auto* action = new FunctionWidgetAction(MakeIcon(icon), text, this);
        action->SetFactory([this, action, kind, steps](QWidget* parent) -> QWidget* {
            const auto getHistory = [this]() -> const serialization::HistoryManager& {
                // The buttons are disabled with their actions while no document is open.
                ASSERT(m_document);
                return m_document->GetStateManager().GetHistoryManager();
            };
            auto* button = new HistoryToolButton(kind, action, getHistory, parent);
            // The list index counts from zero with the nearest step first, so index 2 means three
            // steps. A negative index means that no row was chosen.
            connect(button, &HistoryToolButton::ListClicked, this, [this, steps](int index) {
                if (index >= 0) {
                    (this->*steps)(index + 1);
                }
            });
            return button;
        });
        // Triggering the action itself, by its key for instance, goes exactly one step.
        ConnectCommand(action, this, [this, steps] { (this->*steps)(1); });
        return action;
    };
    m_undoAction = makeHistoryAction(1, QStringLiteral("arrow_undo.png"), Tr("Undo"), &MainWindow::UndoSteps);
    m_undoAction->setShortcuts(MakeStandardShortcuts(QKeySequence::Undo));
    actions.Register(QStringLiteral("Undo"), m_undoAction, kDocumentContext);

    m_redoAction = makeHistoryAction(0, QStringLiteral("arrow_redo.png"), Tr("Redo"), &MainWindow::RedoSteps);
    m_redoAction->setShortcuts(MakeRedoShortcuts(QKeySequence::keyBindings(QKeySequence::Redo)));
    actions.Register(QStringLiteral("Redo"), m_redoAction, kDocumentContext);

    m_repeatAction = new QAction(this);
    m_repeatAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y));
    ConnectCommand(m_repeatAction, this, [this] { Repeat(); });
    // Must follow the creation of Redo, whose text and icon are copied while something can be
    // redone; before m_repeatAction exists the call would return at once.
    UpdateRepeatAction(m_lastCommand);
    actions.Register(QStringLiteral("Repeat"), m_repeatAction, kDocumentContext);

    m_quickAccessToolbar = new QuickAccessToolbar(this);
    m_quickAccessToolbar->setWindowTitle(Tr("Quick Access Toolbar"));
    // The saved window state refers to the tool bar by this name.
    m_quickAccessToolbar->setObjectName(QStringLiteral("qat"));
    m_quickAccessToolbar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, m_quickAccessToolbar);
}

QAction* MainWindow::MakeCommand(ribbon::RibbonGroup& group, const QString& id, const QString& text,
                                 const QString& icon, const QList<QKeySequence>& shortcuts, const QString& context,
                                 bool checkable)
{
    // The group owns the action. The function wires up no behaviour: the caller has to connect the
    // returned action, as the mode buttons do after all four have been made.
    auto* action = new QAction(MakeIcon(icon), text, &group);
    group.AddAction(action, -1);
    // An empty list leaves the action without a key, for instance when the reserved keys used up a
    // platform's whole list.
    if (!shortcuts.isEmpty()) {
        action->setShortcuts(shortcuts);
    }
    action->setCheckable(checkable);
    ActionManager::GetInstance()->Register(id, action, context);
    return action;
}

void MainWindow::CreateRibbon()
{
    auto* ribbon = new ribbon::Ribbon(this);
    QToolBar* toolBar = addToolBar(QStringLiteral("Ribbon"));
    // The saved window state refers to the tool bar by this name.
    toolBar->setObjectName(QStringLiteral("ribbon"));
    // Added while it is empty: the tool bar takes a widget by reparenting it twice, and each
    // move of a filled ribbon would carry its hundreds of buttons along.
    toolBar->addWidget(ribbon);
    toolBar->setMovable(false);
    // Has to precede the corner action, because the Help command that it fetches is registered
    // while the file menu is built.
    CreateFileMenu(ribbon->SetFileButton(Tr("File")));
    ribbon->SetCornerAction(ActionManager::GetInstance()->GetAction(QStringLiteral("Help")));
    CreateHomeTab(*ribbon->AddTab(QStringLiteral("home"), Tr("Home")));
    CreateInsertTab(*ribbon->AddTab(QStringLiteral("insert"), Tr("Insert")));
    CreateProjectTab(*ribbon->AddTab(QStringLiteral("project"), Tr("Project")));
    CreateDataTab(*ribbon->AddTab(QStringLiteral("data"), Tr("Data")));
    CreateViewTab(*ribbon->AddTab(QStringLiteral("view"), Tr("View")));
    // The developers' commands are not even created, and so not registered, without the debug
    // option.
    if (m_startOptions.debug) {
        CreateDebugTab(*ribbon->AddTab(QStringLiteral("debug"), Tr("Debug")));
    }
    ContextManager::Instance().AddWidgetContext(toolBar, QStringLiteral("Ignore"));
}

void MainWindow::CreateFileMenu(QMenu* menu)
{
    ActionManager& actions = *ActionManager::GetInstance();
    // Makes one menu entry: the menu owns the action, the handler runs with this window as
    // context, and UnknownKey stands for a command without a standard key. The returned action
    // lets callers adjust it further, as Support does with its tool tip.
    const auto add = [&](const QString& id, const QString& text, const QString& icon, QKeySequence::StandardKey key,
                         const QString& context, auto handler, QMenu* target) {
        auto* action = new QAction(MakeIcon(icon), text, target);
        target->addAction(action);
        ConnectCommand(action, this, handler);
        if (key != QKeySequence::UnknownKey) {
            action->setShortcuts(MakeStandardShortcuts(key));
        }
        actions.Register(id, action, context);
        return action;
    };
    add(QStringLiteral("New"), Tr("New"), QStringLiteral("page_white.png"), QKeySequence::New, kGlobalContext,
        [this] { NewDocument(); }, menu);
    add(QStringLiteral("NewFromTemplate"), Tr("New from template..."), QString(), QKeySequence::UnknownKey,
        kGlobalContext, [this] { OpenWithDialog(); }, menu);
    add(QStringLiteral("Open"), Tr("Open"), QStringLiteral("folder_page_white.png"), QKeySequence::Open,
        kGlobalContext, [this] { Open(QString()); }, menu);
    // Gets its submenu from SetRecentFiles, which rebuilds it on each change of the list and does
    // nothing to the menu until this pointer is set.
    m_openRecentAction = menu->addAction(Tr("Open recent"));
    // MaybeSave both asks and closes: a true result means the document is gone, so nothing more is
    // needed here.
    add(QStringLiteral("Close"), Tr("Close"), QString(), QKeySequence::Close, kDocumentContext,
        [this] { MaybeSave(nullptr); }, menu);
    m_saveAction = add(QStringLiteral("Save"), Tr("Save"), QStringLiteral("diskette.png"), QKeySequence::Save,
                       kDocumentContext, [this] { SaveAs(false); }, menu);
    // On X11 Save As is Ctrl+Shift+S, the Split mode's key: the ribbon keeps it.
    add(QStringLiteral("SaveAs"), Tr("Save as"), QStringLiteral("save_as.png"), QKeySequence::SaveAs,
        kDocumentContext, [this] { SaveAs(true); }, menu);
    menu->addSeparator();
    add(QStringLiteral("Print"), Tr("Print..."), QStringLiteral("printer.png"), QKeySequence::Print,
        QStringLiteral("DocumentView"),
        [this] {
            DocumentView* view = GetActiveDocumentView();
            presentation::Settings* settings = GetSettings();
            // Both are looked up when the command runs; without a document view or without
            // settings there is nothing to print and no dialog appears.
            if (view == nullptr || settings == nullptr) {
                return;
            }
            PrintDialog dialog(*settings->printSettings(), view, this);
            dialog.exec();
        },
        menu);
    menu->addSeparator();
    add(QStringLiteral("Import"), Tr("Import..."), QStringLiteral("document_import.png"), QKeySequence::UnknownKey,
        kDocumentContext, [this] { Import(); }, menu);
    menu->addSeparator();

    QMenu* help = menu->addMenu(Tr("Help"));
    add(QStringLiteral("Help"), Tr("Help"), QStringLiteral("help.png"), QKeySequence::HelpContents, kGlobalContext,
        [] { ShowHelp(); }, help);
    const QString address = QStringLiteral("support@marlowen.fi");
    QAction* support = add(
        QStringLiteral("Support"), Tr("Support"), QString(), QKeySequence::UnknownKey, kGlobalContext,
        [this, address] {
            // False means that the desktop found no handler for the mail address; the user then
            // gets the address as text to use by hand.
            if (!QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address))) {
                QMessageBox::warning(this, Tr("Support"),
                                     Tr("Could not open your email application. Contact %1.").arg(address));
            }
        },
        help);
    support->setToolTip(Tr("Email %1").arg(address));
    help->addSeparator();
    add(QStringLiteral("UpdateCheck"), Tr("Check for updates"), QString(), QKeySequence::UnknownKey,
        kGlobalContext, [this] { StartUpdater(false); }, help);
    help->addSeparator();
    add(QStringLiteral("About"), Tr("About"), QString(), QKeySequence::UnknownKey, kGlobalContext,
        [this] {
            AboutDialog dialog(this);
            dialog.exec();
        },
        help);
    menu->addSeparator();

    add(QStringLiteral("Options"), Tr("Options"), QStringLiteral("cog.png"), QKeySequence::Preferences,
        kGlobalContext,
        [this] {
            OptionsDialog dialog(this);
            // Preferences are picked up where they matter: the views refresh in full, the empty
            // path trims the recent files to a possibly smaller count, and an open document
            // restarts its auto-save settings. A cancelled dialog skips all of it.
            if (dialog.exec() == QDialog::Accepted) {
                UpdateViews();
                AddRecentFile(QString());
                if (m_document) {
                    m_document->ApplyAutoSavePreferences();
                }
            }
        },
        menu);
    // close() goes through closeEvent, so quitting asks about unsaved changes and can be cancelled
    // like closing the window.
    add(QStringLiteral("Quit"), Tr("Quit"), QString(), QKeySequence::Quit, kGlobalContext, [this] { close(); },
        menu);
}

void MainWindow::CreateHomeTab(ribbon::RibbonTab& tab)
{
    ActionManager& actions = *ActionManager::GetInstance();
    const auto standard = [](QKeySequence::StandardKey key) { return MakeStandardShortcuts(key); };
    const auto fixed = [](const QKeySequence& key) { return QList<QKeySequence>{key}; };
    // Turns a member function of View into a handler. The current view is read when the command
    // runs, not when it is connected, and without one the command does nothing.
    const auto onView = [this](void (View::*operation)()) {
        return [this, operation] {
            if (m_currentView != nullptr) {
                (m_currentView->*operation)();
            }
        };
    };
    // The same for the active document view. It can differ from the current view: with the
    // explorer focused, Select all still means the document view in front.
    const auto onDocumentView = [this](void (DocumentView::*operation)()) {
        return [this, operation] {
            if (DocumentView* view = GetActiveDocumentView()) {
                (view->*operation)();
            }
        };
    };
    // Wraps a handler so that the router can give the command to a pane instead. The panes'
    // selection handlers and OnFocusChanged call ApplyPaneCommands to keep that choice up to date.
    const auto orInPane = [this](std::function<void()> run, PaneCommand command) {
        return m_paneCommands->Route(std::move(run), command);
    };

    ribbon::RibbonGroup& clipboard = *tab.AddGroup(QStringLiteral("clipboard"), Tr("Clipboard"), false);
    QAction* paste = MakeCommand(clipboard, QStringLiteral("Paste"), Tr("Paste"), QStringLiteral("page_white_paste.png"),
                                 standard(QKeySequence::Paste), kDocumentContext);
    ConnectCommand(paste, paste, onView(&View::OnPaste));
    // Paste waits until a view with something on its clipboard asks for it.
    actions.SetEnabled(paste, false);
    QAction* cut = MakeCommand(clipboard, QStringLiteral("Cut"), Tr("Cut"), QStringLiteral("cut.png"),
                               standard(QKeySequence::Cut), kObjectContext);
    ConnectCommand(cut, cut, orInPane(onView(&View::OnCut), PaneCommand::Cut));
    QAction* copy = MakeCommand(clipboard, QStringLiteral("Copy"), Tr("Copy"), QStringLiteral("page_white_copy.png"),
                                standard(QKeySequence::Copy), kObjectContext);
    ConnectCommand(copy, copy, orInPane(onView(&View::OnCopy), PaneCommand::Copy));

    const ContextSet fontContexts{QStringLiteral("Grid"), kObjectContext};
    ribbon::RibbonGroup& font = *tab.AddGroup(QStringLiteral("font"), Tr("Font"), true);
    m_fontFamilyBox = new QFontComboBox();
    m_fontFamilyBox->setFixedWidth(100);
    // Until a selection tells otherwise, the box shows the family new text gets.
    m_fontFamilyBox->setCurrentFont(QFont(GetPreferences().fontFamily));
    QAction* family = font.AddWidget(m_fontFamilyBox, 0);
    family->setText(Tr("Font family"));
    actions.Register(QStringLiteral("FontFamily"), family, fontContexts);
    // One half of a two-way link: a choice in the box goes to the view. The other half, below,
    // brings the selection's font back through the action's data.
    connect(m_fontFamilyBox, &QFontComboBox::currentFontChanged, this, [this](const QFont& chosen) {
        if (m_currentView != nullptr) {
            m_currentView->SetFontFamily(chosen.family());
        }
    });
    // The action serves as a mailbox: whoever sets its data makes `changed` fire, and the box
    // follows. Without the blocker the box would report the shown font as the user's choice and
    // write it into the selection.
    connect(family, &QAction::changed, this, [this, family] {
        const QSignalBlocker blocker(m_fontFamilyBox);
        QString name = family->data().toString();
        if (name.isEmpty()) {
            name = GetPreferences().fontFamily;
        }
        m_fontFamilyBox->setCurrentFont(QFont(name));
    });

    m_fontSizeBox = MakeFontSizeComboBox(this);
    QAction* size = font.AddWidget(m_fontSizeBox, 0);
    size->setText(Tr("Font size"));
    actions.Register(QStringLiteral("FontSize"), size, fontContexts);
    // Fires for rows of the list; a number that is typed and not listed arrives through
    // returnPressed below. ApplyFontSize ignores the empty text that index -1 gives.
    connect(m_fontSizeBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { ApplyFontSize(m_fontSizeBox->itemText(index)); });
    if (QLineEdit* edit = m_fontSizeBox->lineEdit()) {
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] { ApplyFontSize(edit->text()); });
    }
    connect(size, &QAction::changed, this, [this, size] {
        const QSignalBlocker blocker(m_fontSizeBox);
        int points = size->data().toInt();
        // No data, or data that is no number, reads as 0; the box then shows 11.
        if (points == 0) {
            points = 11;
        }
        const QString text = QString::number(points);
        // A size missing from the list gives index -1, which clears the selection; setting the
        // text afterwards still shows the number. Both calls run under the blocker, so neither
        // changes the view's font.
        m_fontSizeBox->setCurrentIndex(m_fontSizeBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_fontSizeBox->setCurrentText(text);
    });

    // One row per toggle. The text is the untranslated source string and is passed through Tr in
    // the loop; `set` is the View function that receives the button's new checked state.
    struct Style {
        const char* id;
        const char* text;
        const char* icon;
        QKeySequence::StandardKey key;
        void (View::*set)(bool);
    };
    for (const Style& style : {Style{"Bold", "Bold", "text_bold.png", QKeySequence::Bold, &View::SetFontBold},
                               Style{"Italic", "Italic", "text_italic.png", QKeySequence::Italic, &View::SetFontItalic},
                               Style{"Underline", "Underline", "text_underline.png", QKeySequence::Underline,
                                     &View::SetFontUnderline}}) {
        auto* action = new QAction(MakeIcon(QLatin1String(style.icon)), Tr(style.text), &font);
        // `set` is copied into the handler because the row it comes from is a temporary that ends
        // with the loop.
        ConnectCommand(action, action, [this, set = style.set](bool checked) {
            if (m_currentView != nullptr) {
                (m_currentView->*set)(checked);
            }
        });
        font.AddAction(action, 1);
        action->setShortcuts(standard(style.key));
        action->setCheckable(true);
        actions.Register(QLatin1String(style.id), action, fontContexts);
    }

    // Makes a colour button and its action. Picking another colour and pressing the button with
    // the present colour both reach the view through `set`; they need separate connections since
    // the second changes no colour.
    const auto addColor = [&](const char* id, const char* text, const char* icon, const QColor& initial,
                              void (View::*set)(const QColor&)) {
        auto* button = new ColorToolButton(true, this);
        button->setAutoRaise(true);
        button->setIcon(MakeIcon(QLatin1String(icon)));
        button->SetColor(initial);
        QAction* proxy = font.AddWidget(button, 1);
        proxy->setText(Tr(text));
        actions.Register(QLatin1String(id), proxy, fontContexts);
        connect(button, &ColorToolButton::CurrentColorChanged, this, [this, set](const QColor& color) {
            if (m_currentView != nullptr) {
                (m_currentView->*set)(color);
            }
        });
        ConnectCommand(proxy, this, [this, button, set] {
            if (m_currentView != nullptr) {
                (m_currentView->*set)(button->GetColor());
            }
        });
        // Brings the selection's colour back to the button, as with the font boxes.
        connect(proxy, &QAction::changed, button, [proxy, button] { button->SetColor(proxy->data().value<QColor>()); });
    };
    addColor("FontColor", "Font color", "font_color.png", GetPreferences().fontColor, &View::SetFontColor);
    addColor("ObjectColor", "Object color", "object_color.png", GetPreferences().objectColor, &View::SetFillColor);

    const QString documentView = QStringLiteral("DocumentView");
    ribbon::RibbonGroup& editing = *tab.AddGroup(QStringLiteral("editing"), Tr("Editing"), false);
    QAction* find = MakeCommand(editing, QStringLiteral("Find"), Tr("Find"), QStringLiteral("find.png"),
                                standard(QKeySequence::Find), documentView);
    ConnectCommand(find, this, [this] { ShowFindPane(0); });
    QAction* replace = MakeCommand(editing, QStringLiteral("Replace"), Tr("Replace"), QStringLiteral("text_replace.png"),
                                   standard(QKeySequence::Replace), documentView);
    ConnectCommand(replace, this, [this] { ShowFindPane(1); });
    QAction* goTo = MakeCommand(editing, QStringLiteral("GoTo"), Tr("Go to"), QStringLiteral("brick_go.png"),
                                fixed(QKeySequence(Qt::CTRL | Qt::Key_G)), QStringLiteral("View"));
    ConnectCommand(goTo, goTo, onView(&View::ShowObjectSelectionDialog));
    // The document view picks what to select: its grid's cells while the grid is in use, else
    // its scene's objects. The command holds Ctrl+A in every view; no grid sees that key itself.
    QAction* selectAll = MakeCommand(editing, QStringLiteral("SelectAll"), Tr("Select all"),
                                     QStringLiteral("select_restangular.png"), standard(QKeySequence::SelectAll),
                                     documentView);
    ConnectCommand(selectAll, selectAll, orInPane(onDocumentView(&DocumentView::SelectAll), PaneCommand::SelectAll));
    QAction* deselect = MakeCommand(editing, QStringLiteral("Deselect"), Tr("Deselect"), QStringLiteral("deselect.png"),
                                    fixed(QKeySequence(Qt::CTRL | Qt::Key_D)), documentView);
    ConnectCommand(deselect, deselect, orInPane(onDocumentView(&DocumentView::ClearSelection), PaneCommand::Deselect));
    // One row per command on the selected objects: the View function to run, and the PaneCommand
    // that the router uses in its place while a pane holds the commands.
    struct ObjectCommand {
        const char* id;
        const char* text;
        const char* icon;
        QKeySequence::StandardKey key;
        void (View::*run)();
        PaneCommand inPane;
    };
    for (const ObjectCommand& command :
         {ObjectCommand{"Delete", "Delete", "delete.png", QKeySequence::Delete, &View::OnDelete, PaneCommand::Delete},
          ObjectCommand{"Duplicate", "Duplicate", "bricks.png", QKeySequence::UnknownKey, &View::OnDuplicate,
                        PaneCommand::Duplicate},
          ObjectCommand{"Properties", "Properties", "table_edit.png", QKeySequence::UnknownKey, &View::OnProperties,
                        PaneCommand::Properties},
          ObjectCommand{"Rename", "Rename", "textfield_rename.png", QKeySequence::UnknownKey, &View::OnRename,
                        PaneCommand::Rename}}) {
        QAction* action = MakeCommand(
            editing, QLatin1String(command.id), Tr(command.text), QLatin1String(command.icon),
            command.key == QKeySequence::UnknownKey ? QList<QKeySequence>() : standard(command.key), kObjectContext);
        ConnectCommand(action, action, orInPane(onView(command.run), command.inPane));
    }
    // Not commands of their own: they work while the find pane is hidden.
    for (const auto& [key, run] : {std::pair{QKeySequence::FindNext, &MainWindow::FindNext},
                                   std::pair{QKeySequence::FindPrevious, &MainWindow::FindPrevious}}) {
        for (const QKeySequence& sequence : MakeStandardShortcuts(key)) {
            // One shortcut per key the platform has for the command, minus the reserved ones. They
            // belong to the window and need no button or registration.
            auto* shortcut = new QShortcut(sequence, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, run);
        }
    }

    const QString graphical = QStringLiteral("GraphicalView");
    ribbon::RibbonGroup& mode = *tab.AddGroup(QStringLiteral("mode"), Tr("Mode"), false);
    m_selectModeAction = MakeCommand(mode, QStringLiteral("SelectMode"), Tr("Select"), QStringLiteral("cursor.png"),
                                     fixed(QKeySequence(Qt::Key_Escape)), graphical, true);
    m_panModeAction = MakeCommand(mode, QStringLiteral("PanMode"), Tr("Pan"), QStringLiteral("hand.png"),
                                  fixed(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)), graphical, true);
    m_zoomModeAction = MakeCommand(mode, QStringLiteral("ZoomMode"), Tr("Zoom"), QStringLiteral("zoom.png"),
                                   fixed(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)), graphical, true);
    m_splitModeAction = MakeCommand(mode, QStringLiteral("SplitMode"), Tr("Split"), QStringLiteral("layouts_split.png"),
                                    fixed(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)), graphical, true);
    // The group is exclusive: checking one mode's button unchecks the other three.
    auto* modes = new QActionGroup(this);
    using Mode = GraphicalView::InputMode;
    for (const auto& [action, inputMode] : {std::pair{m_selectModeAction, Mode::Select},
                                            std::pair{m_zoomModeAction, Mode::Zoom},
                                            std::pair{m_panModeAction, Mode::Pan},
                                            std::pair{m_splitModeAction, Mode::Split}}) {
        modes->addAction(action);
        // The view checks the button of the mode it is in, whichever way the mode came.
        ConnectCommand(action, action, [this, mode = inputMode] {
            // The cast in GetActiveGraphicalView gives null for grids and reports, which have no
            // input mode.
            if (GraphicalView* view = GetActiveGraphicalView()) {
                view->SetMode(mode);
            }
        });
    }

    ribbon::RibbonGroup& views = *tab.AddGroup(QStringLiteral("views"), Tr("Views"), false);
    int digit = 1;
    for (const ClassIdType& classId : GetViewKinds()) {
        const QString identifier = GetClassIdentifier(classId);
        auto* action = new QAction(GetClassIcon(classId, true), GetClassName(classId, false), &views);
        ConnectCommand(action, this, [this, classId] { NewView(classId); });
        views.AddAction(action, -1);
        // The counter rises once per kind, so the keys follow the order of GetViewKinds; past the
        // ninth kind the sum would leave the digit keys.
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + digit++)));
        // Cuts the last eight characters, the length of "Settings": an identifier
        // "GanttViewSettings" is registered as "GanttView". The cut is by length alone, so each
        // kind's identifier has to end that way.
        actions.Register(identifier.left(identifier.size() - 8), action, kDocumentContext);
    }
    QAction* viewSettings = MakeCommand(views, QStringLiteral("ViewSettings"), Tr("View settings"),
                                        QStringLiteral("application_edit.png"), {}, graphical);
    ConnectCommand(viewSettings, viewSettings, onView(&View::ShowViewSettingsDialog));

    ribbon::RibbonGroup& dates = *tab.AddGroup(QStringLiteral("dates"), Tr("Dates"), false);
    m_dateSpanWidget = new DateSpanWidget(this);
    QAction* span = dates.AddLabeledWidget(MakeIcon(QStringLiteral("outlook_calendar_week.png")), Tr("Status:"),
                                           m_dateSpanWidget, -1);
    actions.Register(QStringLiteral("StatusDateSpan"), span, kDocumentContext);
}

void MainWindow::CreateViewTab(ribbon::RibbonTab& tab)
{
    // The pane builder adds one check box per pane.
    m_panesGroup = tab.AddGroup(QStringLiteral("show"), Tr("Panes"), false);
    // The panes group above stays empty until CreateDockPanes runs, which the constructor does
    // after the ribbon.
    CreateGraphicalCommands(*tab.AddGroup(QStringLiteral("zoom"), Tr("Zoom"), false), true);

    ribbon::RibbonGroup& layout = *tab.AddGroup(QStringLiteral("layout"), Tr("Layout"), false);
    QAction* save = MakeCommand(layout, QStringLiteral("SaveWindowLayout"), Tr("Save window layout"),
                                QStringLiteral("layout_add.png"), {}, kGlobalContext);
    ConnectCommand(save, this, [this] { SaveWindowLayout(); });
    QAction* apply = layout.AddMenuAction(MakeIcon(QStringLiteral("layout.png")), Tr("Apply window layout"), -1);
    ActionManager::GetInstance()->Register(QStringLiteral("ApplyWindowLayout"), apply, kGlobalContext);
    QAction* manage = MakeCommand(layout, QStringLiteral("ManageWindowLayouts"), Tr("Manage window layouts"),
                                  QStringLiteral("layout_edit.png"), {}, kGlobalContext);
    ConnectCommand(manage, this, [this] { ManageWindowLayouts(); });
    QAction* reset = MakeCommand(layout, QStringLiteral("ResetWindowLayout"), Tr("Reset window layout"),
                                 QStringLiteral("reset_windows_position.png"), {}, kGlobalContext);
    ConnectCommand(reset, this, [this] { ResetWindowLayout(); });
    // Needs the ApplyWindowLayout action registered a few lines above; the function asserts that
    // it finds it.
    UpdateWindowLayoutsMenu();
    CreateShowHideGroup(tab);
}

template <class W, class... Args>
std::pair<W*, dock::DockWidget*> MainWindow::CreateDockPane(const QString& name, const QString& title,
                                                            Args&&... args)
{
    // Makes the widget with this window as its first argument and leaves the docking to
    // AddDockPane, which also takes widgets made elsewhere, such as the quantity pane.
    return AddDockPane(new W(this, std::forward<Args>(args)...), name, title);
}

template <class W>
std::pair<W*, dock::DockWidget*> MainWindow::AddDockPane(W* content, const QString& name, const QString& title)
{
    content->setWindowTitle(title);
    auto* dockWidget = new dock::DockWidget(name);
    dockWidget->SetWidget(content);
    auto* checkBox = new QCheckBox(title, this);
    QAction* toggle = dockWidget->GetToggleAction();
    // A new dock widget's action is checked although it has no place yet; placing it would
    // then not tell the check box.
    toggle->setChecked(!dockWidget->IsClosed());
    // The check box follows the pane, however that was opened or closed.
    connect(toggle, &QAction::toggled, checkBox,
            [checkBox](bool checked) { checkBox->setCheckState(checked ? Qt::Checked : Qt::Unchecked); });
    // Listens to clicked, which only the user's action emits, not to toggled: the state set by the
    // connection above would otherwise show or close the pane a second time.
    connect(checkBox, &QCheckBox::clicked, dockWidget, [dockWidget](bool checked) {
        RunCommand([dockWidget, checked] {
            if (checked) {
                dockWidget->show();
            } else {
                dockWidget->close();
            }
        });
    });
    m_panesGroup->AddWidget(checkBox, -1);
    // RestoreViews records and puts back the placement of the panes in this list.
    m_panes.push_back(dockWidget);
    return {content, dockWidget};
}

void MainWindow::CreateDockPanes()
{
    std::tie(m_projectView, m_projectExplorerDock) =
        CreateDockPane<ProjectView>(QStringLiteral("projectExplorer"), Tr("Project Explorer"));
    m_quantityWidget = AddDockPane(CreateQuantityWidget(this), QStringLiteral("quantityPane"), Tr("Quantities")).first;
    // Panes whose rows can be selected report each change, because what Copy or Delete means for
    // the pane that holds the focus depends on its selection.
    connect(m_quantityWidget, &TableWidget::SelectionChanged, this, [this] { ApplyPaneCommands(); });
    m_propertyWidget = CreateDockPane<PropertyWidget>(QStringLiteral("propertyPane"), Tr("Properties")).first;
    SetHelpTopic(*m_propertyWidget, PanesPropertiesPane);
    m_haulWidget = CreateDockPane<HaulWidget>(QStringLiteral("haulPane"), Tr("Hauls")).first;
    // The selected hauls go to the Properties pane only while the haul pane has the focus; a
    // refill of the tree from elsewhere must not replace what Properties shows.
    connect(m_haulWidget->GetTree(), &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_haulPaneFocused) {
            ApplyHaulPaneSelection();
        }
        ApplyPaneCommands();
    });
    m_graphicsListWidget = CreateDockPane<GraphicsListWidget>(QStringLiteral("graphicsPane"), Tr("Graphics")).first;
    // After the pane's own handler, which hands the rows to the view as its selection.
    connect(m_graphicsListWidget->GetTree(), &QTreeWidget::itemSelectionChanged, this, [this] { ApplyPaneCommands(); });
    std::tie(m_messageWidget, m_analysisDock) =
        CreateDockPane<MessageWidget>(QStringLiteral("analysisPane"), Tr("Analysis"));
    connect(&m_messageWidget->GetTree(), &QTreeWidget::itemSelectionChanged, this, [this] { ApplyPaneCommands(); });
    std::tie(m_findWidget, m_findDock) =
        CreateDockPane<FindWidget>(QStringLiteral("findPane"), Tr("Find and Replace"));
    m_reportWidget = CreateDockPane<ReportWidget>(QStringLiteral("reportPane"), Tr("Report"), false)
                         .first;

    // The explorer feeds the panes whether or not it is the current view.
    connect(m_projectView, &View::SelectionChanged, this,
            [this](const ObjectSet& selection, const ObjectSet&) { OnSelectionChanged(selection); });
    // The explorer can be the current view although it is no document view, so its closing has to
    // clear that too.
    connect(m_projectView, &View::Closed, this, [this] { SetCurrentView(nullptr); });
    m_findDock->installEventFilter(new EscapeCloser(*m_findDock));
    // Last, since the default layout looks up the panes by name and asserts that each one it asks
    // for exists.
    ResetWindowLayout();
}

void MainWindow::ApplyFontSize(const QString& text)
{
    // A text that is no size at all must not shrink the selection's font to nothing.
    const int points = text.trimmed().toInt();
    if (points <= 0 || m_currentView == nullptr) {
        return;
    }
    m_currentView->SetFontSize(points);
}

void MainWindow::RestoreSettings()
{
    QSettings settings = MakeSettings();
    // A first start has no stored values: the empty byte arrays are refused and the window keeps
    // its default size and tool bars.
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    // The 0 is a version number and has to equal the one SaveSettings gives to saveState,
    // otherwise Qt refuses the state.
    restoreState(settings.value(QStringLiteral("windowState")).toByteArray(), 0);
    m_workingDirectory = settings
                             .value(QStringLiteral("workingDirectory"),
                                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .toString();
    m_recentFiles = settings.value(QStringLiteral("recentFiles")).toStringList();
    // With nothing stored the tool bar starts with Undo and Redo; a list that the user emptied is
    // stored as such and is not replaced by the default.
    m_quickAccessToolbar->SetActionIds(
        settings.value(QStringLiteral("quickAccessToolbar"), QStringList{QStringLiteral("Undo"), QStringLiteral("Redo")})
            .toStringList());
    dock::DockManager::GetInstance().RestoreState(settings.value(QStringLiteral("dockState")).toString());
    // An empty path adds nothing but trims the loaded list to the preferred count and builds its
    // menu.
    AddRecentFile(QString());
}

void MainWindow::SaveSettings() const
{
    // Writes the keys that RestoreSettings reads; the two have to change together. The preferences
    // are kept in their own object and saved along with them.
    QSettings settings = MakeSettings();
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("windowState"), saveState(0));
    settings.setValue(QStringLiteral("workingDirectory"), m_workingDirectory);
    settings.setValue(QStringLiteral("recentFiles"), m_recentFiles);
    settings.setValue(QStringLiteral("quickAccessToolbar"), m_quickAccessToolbar->GetActionIds());
    settings.setValue(QStringLiteral("dockState"), dock::DockManager::GetInstance().SaveState());
    GetPreferences().Save();
}

// --- Qt events -------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A true result means that the document has been closed, its views included, so the dock state
    // stored next no longer contains them. The project has kept its own layout through SaveViews.
    if (!MaybeSave(nullptr)) {
        event->ignore();
        return;
    }
    if (m_programWindow) {
        SaveSettings();
    }
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts whatever is dragged in; dropEvent decides what is usable and ignores the rest.
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return;
    }
    // Of several dropped files just the first is opened, as the window holds one document.
    // Addresses that are not local files are ignored.
    const QUrl url = data->urls().constFirst();
    if (url.isLocalFile()) {
        Open(url.toLocalFile());
    }
}

QMenu* MainWindow::createPopupMenu()
{
    // Null suppresses Qt's default context menu for hiding tool bars and docks; the panes have
    // their own check boxes for this.
    return nullptr;
}

void MainWindow::OnClipboardChanged()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Contents that another program put on the clipboard are not logged.
    if (!clipboard->ownsClipboard()) {
        return;
    }
    // Copied cells may hold anything of the project: the log gets only what kind and how much.
    const QMimeData* data = clipboard->mimeData();
    qsizetype length = 0;
    QStringList formats;
    if (data != nullptr) {
        formats = data->formats();
        for (const QString& format : formats) {
            // Asking for the data makes the owner produce it, once for each format; the sum
            // therefore counts the same contents in each of its forms.
            length += data->data(format).size();
        }
    }
    MW_LOG(utils::Severity::Debug) << "Clipboard: " << formats.join(QStringLiteral(", ")).toStdString() << ", "
                                   << length << " bytes";
}

// --- Document commands -----------------------------------------------------------------

void MainWindow::SetDocument(std::unique_ptr<Document> document)
{
    // Deactivates the view first, while its document is still alive, and empties the panes that
    // point at its objects.
    SetCurrentView(nullptr);
    if (m_document && m_documentViewManager != nullptr) {
        // The layout has to be saved before the views are closed, or the project would remember an
        // empty document area.
        SaveViews(*m_document->GetProject());
    }
    if (m_documentViewManager != nullptr) {
        m_documentViewManager->CloseAllViews();
    }
    // The old document is destroyed after the member has been switched, so a handler that runs
    // during its destruction finds the new document or none, not a half-destroyed one.
    std::unique_ptr<Document> previous = std::move(m_document);
    m_document = std::move(document);
    previous.reset();
    if (m_document) {
        // Each commit, undo or redo reported by the history adds to the collected changes. This
        // alone refreshes nothing: the Modified signal connected below starts the timer whose
        // handler uses them up.
        m_document->GetStateManager().GetHistoryManager().GetChangesSignal().Connect(
            m_changesObserver, ModelCallback(this, [this](const serialization::DiffStats& changes) {
                m_documentChanges.Merge(changes);
            }));
    }
    // A full refresh, which also discards changes left from the previous document, before any view
    // of the new one is restored.
    UpdateUi();
    UpdateWindowTitle();
    if (m_document) {
        if (m_documentViewManager != nullptr) {
            RestoreViews(*m_document->GetProject());
            // If the project brought back no view, the explorer becomes current, provided it is
            // open, so that commands have something to act on.
            if (m_currentView == nullptr && !m_projectExplorerDock->IsClosed()) {
                SetCurrentView(m_projectView);
            }
        }
        // Failed auto-saves put the recovery of the user's work at risk: say so where it is seen.
        connect(m_document.get(), &Document::AutoSaveFailed, this,
                [this](const QString& message) { statusBar()->showMessage(message); });
        connect(m_document.get(), &Document::Modified, this, [this] { OnDocumentModified(); });
        ContextManager::Instance().AddContext(kDocumentContext);
        // A damaged file that validation repaired must not open silently.
        m_document->ShowRepairs();
    } else if (QApplication::instance() != nullptr) {
        ContextManager::Instance().RemoveContext(kDocumentContext);
    }
}

void MainWindow::Open(const QString& requested)
{
    QString path = requested;
    if (path.isEmpty()) {
        const QString filters =
            FormatManager::GetFilters({FormatManager::Project, FormatManager::Xml, FormatManager::LegacyProject,
                                       FormatManager::MsProjectXml},
                                      Tr("All projects"));
        path = FileDialog::GetOpenFileName(this, Tr("Open"), m_workingDirectory, filters);
        // The dialog was cancelled; nothing has been touched yet.
        if (path.isEmpty()) {
            return;
        }
    }
    // Its lock, auto-save and recovery must not depend on the folder the program runs in.
    path = Document::MakeAbsoluteName(path);
    RunCommandBehindBarrier(
        Tr("Unable to open file"),
        [this, &path] {
            // Comes before MaybeSave so that a file of an unsupported kind does not cost the user
            // the document that is open.
            FormatManager::CheckSupported(path);
            // A true result has already closed the current document, so if reading the new file
            // fails after this the window stays without one.
            if (!MaybeSave(nullptr)) {
                return;
            }
            m_workingDirectory = QFileInfo(path).absolutePath();
            std::unique_ptr<Document> document;
            try {
                document = std::make_unique<Document>(path, m_startOptions.noLock);
            } catch (const Exception& error) {
                // Only the lock's own failure is helped by reading the file read-only.
                if (error.GetCode() != ExceptionCode::FileInUse) {
                    throw;
                }
                const std::optional<Document::LockHolder> holder = Document::FindLockHolder(path);
                // With nobody to name as the holder there is nothing to offer, so the original
                // error is reported instead. `throw` without an operand keeps its type and code.
                if (!holder) {
                    throw;
                }
                if (!AskOpenReadOnly(this, error.GetMessage(), *holder)) {
                    return;
                }
                // A second attempt with the flag on, in place of the one from the start options;
                // if it fails as well, that error goes to the barrier.
                document = std::make_unique<Document>(path, true);
            }
            SetDocument(std::move(document));
            // Reached only when the file did open, so the recent files gain no failed ones.
            AddRecentFile(path);
        },
        CommandFailureText::WithReason);
}

void MainWindow::OpenRecent(const QString& path)
{
    // Also false for a folder that has taken the file's name. The question here lets the user drop
    // the dead entry instead of meeting a plain open error.
    if (QFileInfo(path).isFile()) {
        Open(path);
        return;
    }
    QMessageBox box(QMessageBox::Warning, Tr("Open recent"),
                    Tr("The file %1 was not found. It may have been moved, renamed or deleted.\n\n"
                       "Do you want to remove it from the recent files?")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() == QMessageBox::Yes) {
        // Works on a copy: SetRecentFiles compares the new list with m_recentFiles to decide
        // whether to store it, so changing the member here would hide the difference.
        QStringList files = m_recentFiles;
        files.removeAll(path);
        SetRecentFiles(std::move(files));
    }
}

void MainWindow::NewDocument()
{
    // False means that the user cancelled or that saving failed; the open document then stays.
    if (MaybeSave(nullptr)) {
        SetDocument(std::make_unique<Document>(QString(), false));
    }
}

void MainWindow::OpenWithDialog()
{
    const QString filters =
        FormatManager::GetFilters({FormatManager::Xml, FormatManager::Project}, Tr("All projects"));
    const QString path =
        FileDialog::GetOpenFileName(this, Tr("Open Template"), GetLanguageDataPath(QString(), true), filters);
    if (!path.isEmpty()) {
        NewFromTemplate(path);
    }
}

void MainWindow::NewFromTemplate(const QString& path)
{
    RunCommandBehindBarrier(
        Tr("Unable to open template file"),
        [this, &path] {
            // As in Open, the kind of file is checked before the current document is given up.
            FormatManager::CheckSupported(path);
            if (MaybeSave(nullptr)) {
                SetDocument(Document::NewFromTemplate(path));
            }
        },
        CommandFailureText::WithReason);
}

bool MainWindow::MaybeSave(QString* reopenPath)
{
    // The noConfirm option silences the question when closing, but not when a caller passes
    // reopenPath: that caller means to bring the file back, and unsaved changes would be missing
    // from it.
    if (m_document && m_document->IsModified() && (reopenPath != nullptr || !m_startOptions.noConfirm)) {
        QMessageBox box(QMessageBox::NoIcon, QString(), Tr("Do you want to save changes?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Save);
        const int answer = box.exec();
        if (answer == QMessageBox::Save) {
            SaveAs(false);
            // SaveAs reports no result, so the document's state tells. A cancelled dialog, a
            // failed write and an export to another program's format all leave it modified, and
            // closing is then called off.
            if (!m_document || m_document->IsModified()) {
                return false;
            }
        } else if (answer != QMessageBox::Discard) {
            return false;
        }
    }
    // Read after the save, because a first save gives the document its name; an unnamed one that
    // was discarded yields an empty path.
    if (reopenPath != nullptr && m_document) {
        *reopenPath = m_document->GetFileName();
    }
    // The other half of the contract: whenever the result is true, no document is open any more.
    SetDocument(nullptr);
    return true;
}

QString MainWindow::MakeSaveSuggestion(const QString& path, bool saveAs, const QString& workingDirectory,
                                       const QString& projectName)
{
    // A document without a name: "/home/u/plans" and project "Road" give
    // "/home/u/plans/Road.mwproj".
    if (path.isEmpty()) {
        return workingDirectory + QLatin1Char('/') + projectName + QStringLiteral(".mwproj");
    }
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    // Save as turns the three project extensions into the current one: "old.v2.kpq" becomes
    // "old.v2.mwproj", since completeBaseName cuts just the last extension. Other names, an XML
    // file's for example, are suggested unchanged.
    if (saveAs && (suffix == QLatin1String("mwproj") || suffix == QLatin1String("kpq") ||
                   suffix == QLatin1String("wzj"))) {
        return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".mwproj");
    }
    return path;
}

void MainWindow::SaveAs(bool saveAs)
{
    if (!m_document) {
        return;
    }
    // A read-only document is never written under its own name.
    QString path = m_document->IsReadOnly() ? QString() : m_document->GetFileName();
    QString filter;
    // Plain Save also arrives here when there is no usable name, for a new document or a read-only
    // one; `saveAs` asks even when there is.
    if (path.isEmpty() || saveAs) {
        const QString projectName = QString::fromStdString(m_document->GetProject()->GetName());
        const QString suggestion = MakeSaveSuggestion(path, saveAs, m_workingDirectory, projectName);
        // The dialog gives a name without one of the chosen type's extensions that type's
        // first, so that Open lists what was saved.
        path = FileDialog::GetSaveFileName(
            this, Tr("Save As"), suggestion,
            FormatManager::GetFilters({FormatManager::Project, FormatManager::Xml, FormatManager::MsProjectXml}),
            &filter);
        if (path.isEmpty()) {
            return;
        }
    }
    Save(path, filter);
}

void MainWindow::Save(const QString& path, const QString& selectedFilter)
{
    if (path.isEmpty() || !m_document) {
        return;
    }
    m_workingDirectory = QFileInfo(path).absolutePath();
    // Tells an export by the filter chosen in the dialog. Saving under the known name passes an
    // empty filter and so writes the document itself.
    const bool exporting = selectedFilter == FormatManager::GetFilter(FormatManager::MsProjectXml);
    RunCommandBehindBarrier(Tr("Unable to save file"), [this, &path, exporting] {
        FormatManager::CheckSupported(path);
        if (exporting) {
            // An export writes another program's file: the document keeps its own name, lock
            // and modified state.
            m_document->ExportMsProjectXml(path);
            return;
        }
        m_document->Save(path);
        // Follows the save at once, without waiting for the refresh timer.
        setWindowModified(m_document->IsModified());
        UpdateWindowTitle();
        AddRecentFile(path);
        // Keeps Save disabled right after a save. The next refresh of the commands clears the
        // flag, and until then focus changes check whether a cell editor needs Save back.
        m_saveHeldBack = true;
        UpdateSaveAction();
    }, CommandFailureText::WithReason);
}

void MainWindow::UpdateWindowTitle()
{
    QString title;
    if (m_document) {
        const QString& fileName = m_document->GetFileName();
        title = fileName.isEmpty() ? Tr("Untitled") : QFileInfo(fileName).fileName();
        // Qt shows an asterisk at this mark while the window is modified and hides it otherwise. A
        // read-only file reads as "Road.mwproj[*] [Read-Only] - " plus the program's name.
        title += QStringLiteral("[*]");
        if (m_document->IsReadOnly() && !fileName.isEmpty()) {
            title += QStringLiteral(" [") + Tr("Read-Only") + QLatin1Char(']');
        }
        title += QStringLiteral(" - ");
    }
    title += QCoreApplication::applicationName();
    setWindowTitle(title);
}

void MainWindow::AddRecentFile(const QString& path)
{
    QStringList files = m_recentFiles;
    if (!path.isEmpty()) {
        // The canonical path makes one file reached through different spellings or links a single
        // entry. It is empty for a file that does not exist, which is then not added.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty()) {
            files.removeAll(canonical);
            // Removed and put in front again, so the list runs from the latest to the oldest and
            // holds no duplicates.
            files.prepend(canonical);
        }
    }
    SetRecentFiles(std::move(files));
}

void MainWindow::SetRecentFiles(QStringList files)
{
    // A negative preference counts as 0, which empties the list and, just as important, lets the
    // loop below end.
    const int count = std::max(0, GetPreferences().recentFileCount);
    while (files.size() > count) {
        files.removeLast();
    }
    // Stored as it changes, so that a crash does not lose it with the rest of the settings.
    if (m_programWindow && files != m_recentFiles) {
        MakeSettings().setValue(QStringLiteral("recentFiles"), files);
    }
    m_recentFiles = std::move(files);
    // Without a file menu there is nothing to build; the list itself has been updated by now.
    if (m_openRecentAction == nullptr) {
        return;
    }
    auto* menu = new QMenu(this);
    for (const QString& file : std::as_const(m_recentFiles)) {
        const QFileInfo info(file);
        QAction* action = menu->addAction(NameOnlyIconProvider::GetInstance().icon(info), info.fileName());
        action->setToolTip(StartupDialog::MakeRecentFileToolTip(file));
        ConnectCommand(action, this, [this, file] { OpenRecent(file); });
    }
    if (QMenu* old = m_openRecentAction->menu()) {
        // Deleted later because this may run from one of the old menu's own entries: choosing a
        // recent file opens it, and opening updates the list.
        old->deleteLater();
    }
    m_openRecentAction->setMenu(menu);
}

// --- Status bar, current view and refresh ----------------------------------------------

domain::Project* MainWindow::GetDocumentProject() const
{
    return m_document ? m_document->GetProject() : nullptr;
}

QString MainWindow::GetDocumentFileName() const
{
    return m_document ? m_document->GetFileName() : QString();
}

void MainWindow::NotifyBackgroundProgressStarted()
{
    // Counts the running tasks, so the indicator stays until the last of several overlapping ones
    // has finished. Each start needs exactly one matching finish, as the assertion in the other
    // function checks.
    ++m_backgroundTaskCount;
    m_backgroundProgress->setVisible(true);
}

void MainWindow::NotifyBackgroundProgressFinished()
{
    ASSERT(m_backgroundTaskCount > 0);
    --m_backgroundTaskCount;
    m_backgroundProgress->setVisible(m_backgroundTaskCount > 0);
}

void MainWindow::UpdatePendingChanges()
{
    // An active timer means that a refresh is due; it is done now for callers that cannot wait for
    // the event loop.
    if (m_refreshTimer->isActive()) {
        UpdateChangedUi();
    }
    // While a worker holds the model the views must not read it; the guard's release brings a full
    // refresh.
    if (ModelWorkGuard::IsHeld()) {
        return;
    }
    // Taken after the refresh above, which may have closed the former current view.
    View* const current = m_currentView;
    for (View* view : {static_cast<View*>(GetActiveDocumentView()), current}) {
        if (view != nullptr) {
            view->UpdateIfStale();
        }
    }
}

void MainWindow::SetStatusText(const QString& text)
{
    m_statusLabel->setText(text);
}

QString MainWindow::GetStatusText() const
{
    return m_statusLabel->text();
}

void MainWindow::SetPositionText(const QString& text)
{
    m_positionIndicator->SetText(text);
}

QString MainWindow::GetPositionText() const
{
    return m_positionIndicator->GetText();
}

void MainWindow::SetAnalysisCounts(int warnings, int messages)
{
    m_warningCount->setText(QString::number(warnings));
    m_messageCount->setText(QString::number(messages));
}

void MainWindow::OnFocusChanged(QWidget* now)
{
    // Moving into or out of a cell editor changes whether Save has anything to do just after a
    // save.
    if (m_saveHeldBack) {
        UpdateSaveAction();
    }
    // Acts on the transition only. The flag is set before the call because ApplyHaulPaneSelection
    // returns at once while the pane lacks the focus.
    if (const bool inHaulPane = IsHaulPaneFocused(); inHaulPane != m_haulPaneFocused) {
        m_haulPaneFocused = inHaulPane;
        ApplyHaulPaneSelection();
    }
    ApplyPaneCommands();
    // The hauls shown in Properties stay there while the user edits them, its editors' pop-ups
    // included; anywhere else Properties shows the current view's selection again.
    if (m_haulPropertiesShown && !m_haulPaneFocused) {
        bool inProperties = false;
        // Walks up through the parents to see whether the focus is within the Properties pane. A
        // null `now`, when the program loses the focus, counts as outside.
        for (const QWidget* widget = now; widget != nullptr && !inProperties; widget = widget->parentWidget()) {
            inProperties = widget == m_propertyWidget;
        }
        if (!inProperties) {
            m_haulPropertiesShown = false;
            ShowViewSelectionProperties();
        }
    }
    // The nearest enclosing View becomes current. If there is none, as in the ribbon or a plain
    // pane, the current view stays, so a button still acts on the view the user came from.
    for (QWidget* widget = now; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* view = qobject_cast<View*>(widget)) {
            SetCurrentView(view);
            return;
        }
    }
}

bool MainWindow::IsHaulPaneFocused() const
{
    const QWidget* focus = QApplication::focusWidget();
    return m_haulWidget != nullptr && focus != nullptr && (focus == m_haulWidget || m_haulWidget->isAncestorOf(focus));
}

void MainWindow::ShowViewSelectionProperties()
{
    // Without a current view the pane receives an empty set, which clears it.
    m_propertyWidget->SetObjects(m_currentView, m_currentView != nullptr ? m_currentView->GetSelection() : ObjectSet());
}

void MainWindow::ApplyHaulPaneSelection()
{
    if (m_propertyWidget == nullptr || !m_haulPaneFocused) {
        return;
    }
    const std::vector<domain::Haul*> hauls = m_haulWidget->GetSelectedHauls();
    // Selected hauls replace what Properties shows. An emptied selection restores the view's
    // objects, but only if hauls were shown before, which spares the pane a needless rebuild.
    if (!hauls.empty()) {
        m_propertyWidget->SetObjects(m_currentView, ObjectSet(hauls.begin(), hauls.end()));
    } else if (m_haulPropertiesShown) {
        ShowViewSelectionProperties();
    }
    m_haulPropertiesShown = !hauls.empty();
}

void MainWindow::ApplyPaneCommands()
{
    m_paneCommands->Apply();
}

void MainWindow::SetCurrentView(View* view)
{
    // A disabled view is refused. Repeating the current one ends here too, which keeps the many
    // focus changes inside a view cheap.
    if ((view != nullptr && !view->isEnabled()) || view == m_currentView) {
        return;
    }
    if (m_currentView != nullptr) {
        // The old view lets go before the new one is told, so they are not both active at once.
        m_currentView->OnDeactivated();
    }
    m_currentView = view;
    if (view != nullptr) {
        view->OnActivated();
        OnSelectionChanged(view->GetSelection());
    } else {
        // No view means no selection: the panes are emptied and the object commands lose their
        // context.
        OnSelectionChanged(ObjectSet());
    }
    auto* graphical = qobject_cast<GraphicalView*>(view);
    const bool zoomed = graphical != nullptr && graphical->HasScene();
    m_zoomIndicator->setEnabled(zoomed);
    m_zoomIndicator->SetZoom(zoomed ? graphical->GetSceneWidget().GetZoom() : 1.0);
    // Drops the link to the previous scene, whose zoom would otherwise keep moving the indicator.
    // On the first call the handle is empty and this does nothing.
    disconnect(m_zoomFollower);
    if (zoomed) {
        SceneWidget* scene = &graphical->GetSceneWidget();
        m_zoomFollower = connect(scene, &SceneWidget::ZoomChanged, m_zoomIndicator,
                                 [this, scene] { m_zoomIndicator->SetZoom(scene->GetZoom()); });
    }
    if (view != nullptr) {
        view->UpdateActions();
    }
    MW_LOG(utils::Severity::Debug) << "MainWindow: m_activeView = "
                                   << (view != nullptr ? view->GetViewName().toStdString() : std::string());
}

const presentation::Filter* MainWindow::GetSelectionFilter() const
{
    DocumentView* active = GetActiveDocumentView();
    // The filter belongs to the document view, so it applies only while that view is also the
    // current one; a selection made in the explorer is shown unfiltered.
    return active != nullptr && active == m_currentView ? active->GetFilter() : nullptr;
}

void MainWindow::OnSelectionChanged(const ObjectSet& selection)
{
    // The selection can still change while the program is shutting down, when neither widgets nor
    // contexts may be used.
    if (QApplication::instance() == nullptr) {
        return;
    }
    if (m_propertyWidget != nullptr) {
        const presentation::Filter* filter = GetSelectionFilter();
        // Reset before the pane is filled: Properties now shows the view's own objects, so losing
        // the haul pane's focus has nothing to restore.
        m_haulPropertiesShown = false;
        m_propertyWidget->SetObjects(m_currentView, selection);
        m_quantityWidget->SetObjects(selection, filter);
        m_haulWidget->SetObjects(selection, filter);
        DocumentView* active = GetActiveDocumentView();
        // The graphics pane lists the scene of the active document view and so follows that view's
        // selection, not the one passed in, which may be the explorer's.
        m_graphicsListWidget->SelectObjects(active != nullptr ? active->GetSelection() : ObjectSet());
    }
    if (selection.empty()) {
        ContextManager::Instance().RemoveContext(kObjectContext);
    } else {
        ContextManager::Instance().AddContext(kObjectContext);
    }
    // A selection made through a pane, the Graphics pane's, leaves its commands to it.
    ApplyPaneCommands();
}

void MainWindow::OnDocumentModified()
{
    // Starting a running timer begins it anew, so a burst of changes still ends in one refresh.
    m_refreshTimer->start(0);
}

void MainWindow::UpdateLater()
{
    // Marks the refresh as a full one, for when the collected changes do not tell everything;
    // UpdateChangedUi sees the flag and takes the other path.
    m_fullUpdatePending = true;
    m_refreshTimer->start(0);
}

void MainWindow::UpdateViews()
{
    UpdateViews(nullptr);
}

void MainWindow::UpdateViews(const serialization::DiffStats* changes)
{
    if (GetMainWindow() == nullptr) {
        return;
    }
    if (changes == nullptr) {
        // A full refresh covers whatever was collected, so the collection is dropped and not
        // applied a second time.
        m_documentChanges.Clear();
    } else if (changes->IsEmpty()) {
        // A commit that changed nothing leaves every view and pane as it is.
        return;
    }
    const WaitCursor wait;
    if (m_documentViewManager != nullptr) {
        // A view whose object is gone closes itself while it refreshes.
        std::vector<QPointer<DocumentView>> views;
        // Copies the views into guarded pointers first, since a view that closes during the loop
        // may leave the manager's map or be deleted.
        for (const auto& [id, view] : m_documentViewManager->GetViews()) {
            views.emplace_back(view);
        }
        for (const QPointer<DocumentView>& view : views) {
            if (view == nullptr) {
                continue;
            }
            if (changes != nullptr) {
                view->Refresh(*changes);
            } else {
                view->Refresh();
            }
            // Tested again after the refresh, which may have deleted the view. One that is closing
            // must stop being current and active now, before the panes below ask it for its
            // selection.
            if (view != nullptr && view->IsClosing()) {
                if (m_currentView == view) {
                    SetCurrentView(nullptr);
                }
                if (m_documentViewManager->GetActiveView() == view) {
                    m_documentViewManager->SetActiveView(nullptr);
                }
            }
        }
        if (changes != nullptr) {
            m_projectView->Refresh(*changes);
        } else {
            m_projectView->Refresh();
        }
    }
    if (m_dateSpanWidget != nullptr) {
        // Showing the project's span is no edit of it.
        const QSignalBlocker blocker(m_dateSpanWidget);
        if (m_document) {
            const domain::Project& project = *m_document->GetProject();
            m_dateSpanWidget->SetSpan(project.statusStartTime.Get(), project.statusFinishTime.Get());
        } else {
            m_dateSpanWidget->SetSpan(date::Date(), date::Date());
        }
    }
    // A window without a view manager has no panes either; at most its one current view is
    // refreshed.
    if (m_documentViewManager == nullptr) {
        if (m_currentView != nullptr) {
            m_currentView->Refresh();
        }
    } else {
        const ObjectSet selection =
            m_document && m_currentView != nullptr ? m_currentView->GetSelection() : ObjectSet();
        const presentation::Filter* filter = GetSelectionFilter();
        // The panes show the selected objects (the Properties pane the view's settings when
        // none is): they start again only when those, the selection or what exists changed.
        const auto isChanged = [changes](const serialization::StateObject* object) {
            return object != nullptr && changes->changed.count(object->GetObjectId()) != 0;
        };
        // The Properties pane also names the objects linked to a selected one.
        std::vector<domain::Object*> linked;
        const auto isLinkChanged = [&linked, &isChanged](const domain::Object* object) {
            linked.clear();
            AddLinkedObjects(*object, linked);
            return std::any_of(linked.begin(), linked.end(), isChanged);
        };
        // The project's own settings (its length unit, its currency) reach every text the
        // panes show with a unit.
        const domain::Project* project = m_document ? m_document->GetProject() : nullptr;
        // The test for null changes has to come first: the helpers after it read `changes` without
        // checking. The costly look at linked objects comes last and runs only if nothing cheaper
        // has decided the matter.
        const bool panesTouched =
            changes == nullptr || !changes->created.empty() || !changes->destroyed.empty() || isChanged(project) ||
            filter != m_quantityWidget->GetFilter() || selection != m_quantityWidget->GetObjects() ||
            std::any_of(selection.begin(), selection.end(), isChanged) || isChanged(filter) ||
            (selection.empty() && m_currentView != nullptr && isChanged(m_currentView->GetViewSettings())) ||
            std::any_of(selection.begin(), selection.end(), isLinkChanged);
        if (panesTouched) {
            // The panes go back to the view's selection; if the haul pane has the focus, its own
            // selection is applied again further down.
            m_haulPropertiesShown = false;
            m_propertyWidget->SetObjects(m_currentView, selection);
            m_quantityWidget->SetObjects(selection, filter);
            m_haulWidget->SetObjects(selection, filter);
        }
        // The status summary and the task commands read the selected objects: a split, an
        // undo or a redo changes them under an unchanged selection.
        if (m_currentView != nullptr && (panesTouched || ReachesSelectionSummary(*changes, selection, project))) {
            m_currentView->UpdateActions();
        }
        // The view's commands came back with the refresh; the pane that has the focus keeps its own.
        if (m_haulPaneFocused) {
            ApplyHaulPaneSelection();
        }
        ApplyPaneCommands();
        OnActiveViewChanged();
        m_messageWidget->Update();
        SelectNewObject();
    }
}

void MainWindow::UpdateSaveAction()
{
    // A cell editor's value is a change that Save hands back first, also to a document
    // that was just saved.
    ActionManager::GetInstance()->SetEnabled(QStringLiteral("Save"),
                                             m_document != nullptr && (!m_saveHeldBack || IsCellEditorFocused()));
}

void MainWindow::UpdateFileActions()
{
    // Changes have arrived since the save, so Save is offered normally again.
    m_saveHeldBack = false;
    SetCommandEnabled(QStringLiteral("Save"), m_document != nullptr);
    SetCommandEnabled(QStringLiteral("SaveAs"), true);
    SetCommandEnabled(QStringLiteral("Print"), true);
}

void MainWindow::SetCommandEnabled(const QString& id, bool enabled)
{
    // The commands live in a shared manager; a window that registered none must not switch them.
    if (m_programWindow) {
        ActionManager::GetInstance()->SetEnabled(id, enabled);
    }
}

void MainWindow::UpdateUi()
{
    // A worker is using the model. The wish is noted in the flag, and the release of the guard
    // starts the timer through UpdateLater.
    if (ModelWorkGuard::IsHeld()) {
        m_fullUpdatePending = true;
        return;
    }
    // Stopped and cleared before the work, so that a request made during the refresh starts the
    // timer afresh and is not lost.
    m_refreshTimer->stop();
    m_fullUpdatePending = false;
    UpdateViews(nullptr);
    UpdateCommands();
}

void MainWindow::UpdateChangedUi()
{
    if (ModelWorkGuard::IsHeld()) {
        // The release of the guard refreshes.
        return;
    }
    // Something asked for a full refresh while changes were being collected; it replaces the
    // partial one.
    if (m_fullUpdatePending) {
        UpdateUi();
        return;
    }
    m_refreshTimer->stop();
    // Taken first: a refresh that commits collects its changes for the next one.
    const serialization::DiffStats changes = std::move(m_documentChanges);
    // A moved-from object is valid but of unspecified content; clearing makes sure that the next
    // changes are merged into an empty set.
    m_documentChanges.Clear();
    UpdateViews(&changes);
    UpdateCommands();
}

void MainWindow::UpdateCommands()
{
    UpdateFileActions();
    SetCommandEnabled(QStringLiteral("Undo"), m_document && m_document->CanUndo());
    SetCommandEnabled(QStringLiteral("Redo"), m_document && m_document->CanRedo());
    UpdateRepeatAction(m_lastCommand);
    // The last step that can be undone: not the start of an opened file's history, nor the
    // unnamed step of a transaction that a dialog holds open.
    if (m_document == nullptr) {
        statusBar()->showMessage(QString());
    } else if (m_document->GetStateManager().GetTransactionManager().GetTransactionCount() == 0) {
        statusBar()->showMessage(m_document->CanUndo() ? m_document->GetUndoText() : QString());
    }
    setWindowModified(m_document && m_document->IsModified());
}

void MainWindow::UpdateRepeatAction(const QString& commandId)
{
    // Undo, Redo and Repeat do not count as a last command, or Repeat would refer to itself. The
    // check for the action covers windows without a quick access tool bar.
    if (commandId == QLatin1String("Repeat") || commandId == QLatin1String("Undo") ||
        commandId == QLatin1String("Redo") || m_repeatAction == nullptr) {
        return;
    }
    m_lastCommand = commandId;
    const bool canRedo = m_document && m_document->CanRedo();
    // While something can be redone the command looks just like Redo, because redoing is all it
    // does; otherwise it shows its own text with its key and is disabled.
    if (canRedo) {
        m_repeatAction->setText(m_redoAction->text());
        m_repeatAction->setIcon(m_redoAction->icon());
        m_repeatAction->setToolTip(m_redoAction->toolTip());
    } else {
        m_repeatAction->setText(Tr("Repeat"));
        m_repeatAction->setIcon(MakeIcon(QStringLiteral("arrow_repeat.png")));
        m_repeatAction->setToolTip(
            Tr("Repeat (%1)").arg(m_repeatAction->shortcut().toString(QKeySequence::PortableText)));
    }
    ActionManager::GetInstance()->SetEnabled(m_repeatAction, canRedo);
}

void MainWindow::UndoSteps(int count)
{
    // Conditions are checked before each step: asking for ten steps with three left does three,
    // and a document that went away meanwhile ends the loop.
    for (int step = 0; step < count && m_document && m_document->CanUndo(); ++step) {
        m_document->Undo();
    }
}

void MainWindow::RedoSteps(int count)
{
    for (int step = 0; step < count && m_document && m_document->CanRedo(); ++step) {
        m_document->Redo();
    }
}

void MainWindow::Repeat()
{
    RedoSteps(1);
}

void MainWindow::FindNext()
{
    if (m_findWidget != nullptr) {
        m_findWidget->FindNext();
    }
}

void MainWindow::FindPrevious()
{
    if (m_findWidget != nullptr) {
        m_findWidget->FindPrevious();
    }
}

void MainWindow::ShowFindPane(int tab)
{
    if (m_findWidget == nullptr) {
        return;
    }
    m_findDock->show();
    // Showing is not enough when the pane shares its place with others; raising brings it to the
    // front before its tab is chosen.
    m_findDock->raise();
    m_findWidget->ShowTab(tab);
}

// --- Views and panes -------------------------------------------------------------------

DocumentView* MainWindow::GetActiveDocumentView() const
{
    return m_documentViewManager != nullptr ? m_documentViewManager->GetActiveView() : nullptr;
}

View* MainWindow::FindActiveDocumentView() const
{
    return GetActiveDocumentView();
}

GraphicalView* MainWindow::GetActiveGraphicalView() const
{
    return qobject_cast<GraphicalView*>(GetActiveDocumentView());
}

View* MainWindow::FindViewDock(const ViewIdType& id) const
{
    // Docks of document views are named after the view's id, as NewDocumentView does it. A dock
    // that holds something other than a View gives null.
    dock::DockWidget* dockWidget = dock::DockManager::GetInstance().FindDockWidget(ToString(id));
    return dockWidget != nullptr ? qobject_cast<View*>(dockWidget->GetWidget()) : nullptr;
}

void MainWindow::SetZoom(double zoom)
{
    m_zoomIndicator->SetZoom(zoom);
}

void MainWindow::OnActiveViewChanged()
{
    DocumentView* active = GetActiveDocumentView();
    m_graphicsListWidget->Update(active);
    // A report view is the one document view that shows a single report.
    presentation::Report* report = nullptr;
    // Most views carry the id of a class, for which the lookup finds no report; the pane is then
    // given null and shows none.
    if (active != nullptr && m_document) {
        report = dynamic_cast<presentation::Report*>(
            m_document->GetStateManager().GetObjectManager().GetObject(active->GetId()));
    }
    m_reportWidget->SetReport(report);
}

dock::DockWidget* MainWindow::NewDocumentView(const ViewIdType& id, const NewDocumentViewFunction& factory)
{
    // One view per id: an existing one is brought to the front and the dock around it is returned.
    // The dock is found by climbing the parents because the view may sit inside nested widgets.
    if (DocumentView* existing = m_documentViewManager->FindView(id)) {
        m_documentViewManager->SetActiveView(existing);
        for (QObject* object = existing->parent(); object != nullptr; object = object->parent()) {
            if (auto* dockWidget = qobject_cast<dock::DockWidget*>(object)) {
                return dockWidget;
            }
        }
        return nullptr;
    }
    // A view that fails the check must not stay registered with the manager.
    std::unique_ptr<DocumentView> made(factory());
    DocumentView* view = made.get();
    ASSERT(id == view->GetId());
    view->UpdateWindowTitle();
    connect(view, &View::SelectionChanged, this, [this, view](const ObjectSet& selection, const ObjectSet&) {
        // Views other than the current one may change their selection in the background; those
        // changes must not reach the panes.
        if (view == m_currentView) {
            OnSelectionChanged(selection);
        }
    });
    connect(view, &View::Closed, this, [this, view] {
        if (view == m_currentView) {
            SetCurrentView(nullptr);
        }
    });
    // The id as text becomes the dock's name and is written into saved layouts; RestoreDockState
    // turns it back into an id to make the view again.
    auto* dockWidget = new dock::DockWidget(ToString(id));
    dockWidget->setWindowTitle(view->windowTitle());
    dockWidget->setWindowIcon(view->windowIcon());
    dockWidget->SetWidget(made.release());
    // When the view goes, its dock follows, so no empty tab is left. deleteLater avoids deleting
    // the parent while its child is still being destroyed.
    connect(view, &QObject::destroyed, dockWidget, &QObject::deleteLater);
    if (dock::Frame* frame = m_centralDropArea->GetCentralFrame()) {
        frame->AddDockWidget(*dockWidget, -1);
        frame->SetCurrentDockWidget(*dockWidget);
    }
    // Active among the documents first, then current for the commands: SetCurrentView asks for the
    // active view when it chooses the filter for the panes.
    m_documentViewManager->SetActiveView(view);
    SetCurrentView(view);
    ASSERT(GetActiveView() == GetActiveDocumentView());
    if (m_restoredViews != nullptr) {
        // Where it ends up, and whether it is seen at all, is known when the restore is done.
        m_restoredViews->emplace_back(view);
    } else {
        view->Refresh();
    }
    return dockWidget;
}

dock::DockWidget* MainWindow::NewGenericView(const ViewIdType& id)
{
    // An override (a test's) takes precedence over the views made here.
    if (const GenericViewFactory factory = GetGenericViewFactory(id)) {
        // Captured by reference, which is sound because NewDocumentView calls the function before
        // it returns and does not keep it.
        return NewDocumentView(id, [this, &factory] { return factory(*m_documentViewManager); });
    }
    return NewDocumentView(id, [this, &id]() -> DocumentView* {
        DocumentViewManager& manager = *m_documentViewManager;
        if (id == presentation::MassHaulViewSettings::GetStaticClassId()) {
            return new MassHaulView(manager);
        }
        if (id == presentation::MassCurveViewSettings::GetStaticClassId()) {
            return new MassCurveView(manager);
        }
        if (id == presentation::TimeLocationViewSettings::GetStaticClassId()) {
            return new TimeLocationView(manager);
        }
        if (id == presentation::GanttViewSettings::GetStaticClassId()) {
            return new GanttView(manager);
        }
        if (id == presentation::ResourceGraphViewSettings::GetStaticClassId()) {
            return new ResourceGraphView(manager);
        }
        if (id == presentation::MapViewSettings::GetStaticClassId()) {
            return new MapView(manager);
        }
        // The last branch takes what is left, so a kind added to GetViewKinds without a branch of
        // its own stops here instead of opening a chart.
        ASSERT(id == presentation::ChartViewSettings::GetStaticClassId());
        return new ChartView(manager);
    });
}

dock::DockWidget* MainWindow::NewClassView(const ViewIdType& classId)
{
    // A registered factory (a test's) takes precedence over the object grid.
    const ClassViewFactory factory = GetClassViewFactory();
    // Flags 2: the grid of the class's objects as a document view of its own.
    return NewDocumentView(classId, [this, &factory, &classId]() -> DocumentView* {
        if (factory) {
            return factory(*m_documentViewManager, classId, 2);
        }
        return new ObjectGridView(*m_documentViewManager, classId, 2);
    });
}

dock::DockWidget* MainWindow::NewReportView(presentation::Report& report)
{
    // The view is registered under the report's own id, unlike the class ids of the other views,
    // so each report can have its own open view.
    const ViewIdType id = report.GetObjectId();
    // An override (a test's) takes precedence over the view made here.
    const ReportViewFactory factory = GetReportViewFactory();
    return NewDocumentView(id, [this, &factory, &report]() -> DocumentView* {
        if (factory) {
            return factory(*m_documentViewManager, report);
        }
        return new ReportView(*m_documentViewManager, report);
    });
}

dock::DockWidget* MainWindow::SwitchViewObject(const char* property, serialization::StateObject& object,
                                               const QString& undoText, const ViewIdType& viewId)
{
    {
        // The inner scope ends the transaction before the view is made, so building the view is
        // not part of the undoable step.
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        presentation::Settings* settings = GetSettings();
        ASSERT(settings);
        // The name selects which setting receives the object. The reference casts throw
        // std::bad_cast if the object does not fit the name.
        if (std::string_view(property) == "massCurve") {
            settings->massCurveViewSettings()->massCurve.Set(&dynamic_cast<presentation::MassCurve&>(object));
        } else {
            settings->chartViewSettings()->chart.Set(&dynamic_cast<presentation::Chart&>(object));
        }
        transaction.Commit(undoText);
    }
    // There is one mass curve view and one chart view; opening a curve or chart means pointing
    // that view at it and bringing it to the front.
    return NewView(viewId);
}

dock::DockWidget* MainWindow::NewView(const ViewIdType& id)
{
    // A name in a layout that is no valid id, a missing project and a window without views all
    // give null, meaning that no view was made.
    if (id.is_nil() || GetProject() == nullptr || m_documentViewManager == nullptr) {
        return nullptr;
    }
    // The id is tried as a view kind, as the explorer, as a class with a grid, and last as an
    // object of the project. Class ids are known without a search; just the last step looks into
    // the object manager.
    for (const ClassIdType& kind : GetViewKinds()) {
        if (id == kind) {
            return NewGenericView(id);
        }
    }
    if (id == presentation::ProjectViewSettings::GetStaticClassId()) {
        // The explorer exists for the whole life of the window, so its dock is returned as it is,
        // neither created nor shown.
        return m_projectExplorerDock;
    }
    for (const ClassIdType& gridClass : presentation::Settings::GetGridViewClassIds()) {
        if (id == gridClass) {
            return NewClassView(id);
        }
    }
    serialization::StateObject* object = m_document->GetStateManager().GetObjectManager().GetObject(id);
    if (auto* report = dynamic_cast<presentation::Report*>(object)) {
        return NewReportView(*report);
    }
    if (auto* curve = dynamic_cast<presentation::MassCurve*>(object)) {
        return SwitchViewObject("massCurve", *curve, Tr("Set view mass curve"),
                                presentation::MassCurveViewSettings::GetStaticClassId());
    }
    if (auto* chart = dynamic_cast<presentation::Chart*>(object)) {
        return SwitchViewObject("chart", *chart, Tr("Set view chart"),
                                presentation::ChartViewSettings::GetStaticClassId());
    }
    // For instance an object that has been deleted since the layout was saved.
    return nullptr;
}

void MainWindow::SaveViews(const domain::Project& project)
{
    // The layout is kept with the project, so that reopening it brings back its views;
    // RestoreViews reads the same key.
    SetDefaultPropertyValue(project, QStringLiteral("dockState"), dock::DockManager::GetInstance().SaveState());
}

void MainWindow::RestoreDockState(const QString& state)
{
    dock::DockManager& manager = dock::DockManager::GetInstance();
    // The dock manager calls this for names in the layout that it has no dock widget for. NewView
    // may return null, for a deleted report for example.
    manager.SetDockWidgetFactory([this](const QString& name) { return NewView(ToUuid(name)); });
    std::vector<QPointer<DocumentView>> restored;
    // While this pointer is set, NewDocumentView adds new views to the list instead of refreshing
    // them, so that hidden tabs cost nothing during the restore.
    m_restoredViews = &restored;
    // The factory must not outlive this restore, also when the restore throws.
    struct FactoryReset {
        MainWindow& window;
        ~FactoryReset()
        {
            dock::DockManager::GetInstance().SetDockWidgetFactory({});
            window.m_restoredViews = nullptr;
        }
    } reset{*this};
    manager.RestoreState(state);
    // Reset early, ahead of the guard: a view made from here on is refreshed at once, like one the
    // user opens.
    m_restoredViews = nullptr;
    // Each restored view was made the current one as it was made; the view in front of the
    // document area is the current one, whatever order the views came back in.
    DocumentView* front = nullptr;
    for (const QPointer<DocumentView>& view : restored) {
        auto* dockWidget = view != nullptr ? qobject_cast<dock::DockWidget*>(view->parent()) : nullptr;
        dock::Frame* frame = dockWidget != nullptr ? dockWidget->GetFrame() : nullptr;
        // Considers just the views in front within their frames. The first of these is taken, and
        // one in the central frame replaces it: with a floating view and a central one both
        // visible, the central one wins.
        if (frame != nullptr && frame->GetCurrentDockWidget() == dockWidget &&
            (front == nullptr || frame == m_centralDropArea->GetCentralFrame())) {
            front = view;
        }
    }
    if (front != nullptr) {
        m_documentViewManager->SetActiveView(front);
        SetCurrentView(front);
    }
    // The views behind others are built when they are first shown.
    for (const QPointer<DocumentView>& view : restored) {
        if (view != nullptr) {
            view->RefreshWhenShown();
        }
    }
}

void MainWindow::RestoreViews(const domain::Project& project)
{
    const QVariant state = GetDefaultPropertyValue(project, QStringLiteral("dockState"), QVariant());
    // A project that has no stored layout leaves the window as it is.
    if (!state.isValid()) {
        return;
    }
    // The project's layout was stored when the project was last closed; the panes may have
    // been floated, docked or closed since, and stay as the user left them.
    std::vector<PanePlacement> panes;
    panes.reserve(m_panes.size());
    for (dock::DockWidget* pane : m_panes) {
        panes.push_back(GetPanePlacement(*pane));
    }
    // Moves the panes along with the views, since the stored state describes all docks; the
    // placements recorded above undo that part.
    RestoreDockState(state.toString());
    for (const PanePlacement& placement : panes) {
        KeepPanePlacement(placement);
    }
}

void MainWindow::ResetWindowLayout()
{
    dock::DockManager& manager = dock::DockManager::GetInstance();
    // All the names used here must belong to panes that CreateDockPanes has made; a missing one
    // fails the assertion instead of giving a broken layout.
    const auto find = [&manager](const char* name) -> dock::DockWidget& {
        dock::DockWidget* dockWidget = manager.FindDockWidget(QLatin1String(name));
        ASSERT(dockWidget);
        return *dockWidget;
    };
    // Everything is taken out of its place first, and the default arrangement is then built from
    // nothing.
    manager.Clear();
    dock::DockWidget& quantities = find("quantityPane");
    m_centralDropArea->Split(quantities, Qt::BottomDockWidgetArea, nullptr);
    // Tabs join a pane that has a place already, so the quantity pane is placed before these
    // three, and the property pane before the report pane.
    for (const char* name : {"haulPane", "graphicsPane", "analysisPane"}) {
        quantities.AddTab(find(name));
    }
    m_centralDropArea->Split(find("projectExplorer"), Qt::LeftDockWidgetArea, nullptr);
    dock::DockWidget& properties = find("propertyPane");
    m_centralDropArea->Split(properties, Qt::RightDockWidgetArea, nullptr);
    properties.AddTab(find("reportPane"));
    // Placed first and closed afterwards, which leaves the explorer and the properties open. The
    // find pane gets no place in this layout.
    for (const char* name : {"graphicsPane", "quantityPane", "haulPane", "analysisPane", "reportPane"}) {
        find(name).close();
    }
}

// --- Window layouts --------------------------------------------------------------------

void MainWindow::UpdateWindowLayoutsMenu()
{
    // Sorted by name, which also decides the number keys below. A missing folder gives an empty
    // list.
    const QFileInfoList entries =
        QDir(GetWindowLayoutsDirectory()).entryInfoList({QStringLiteral("*.xml")}, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    QMenu* menu = nullptr;
    if (!entries.isEmpty()) {
        menu = new QMenu(this);
        int digit = 1;
        for (const QFileInfo& entry : entries) {
            QAction* action = menu->addAction(entry.baseName());
            // The handler copies the path, as the entry it comes from ends with the loop.
            const QString path = entry.canonicalFilePath();
            ConnectCommand(action, this, [this, path] { ApplyWindowLayout(path); });
            // The first nine layouts get Ctrl+Shift+1 to Ctrl+Shift+9; later ones are reached
            // through the menu alone.
            if (digit <= 9) {
                action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | static_cast<Qt::Key>(Qt::Key_0 + digit)));
                action->setShortcutContext(Qt::ApplicationShortcut);
                ++digit;
            }
        }
    }
    ActionManager& actions = *ActionManager::GetInstance();
    QAction* apply = actions.GetAction(QStringLiteral("ApplyWindowLayout"));
    ASSERT(apply);
    if (QMenu* old = apply->menu()) {
        // The old menu must go before the new one is set, as its entries hold the same
        // application-wide keys and two live ones would be ambiguous. Immediate deletion suits the
        // callers, none of which is an entry of this menu.
        delete old;
    }
    apply->setMenu(menu);
    // With no layouts the menu is null and the command is disabled.
    actions.SetEnabled(apply, menu != nullptr);
}

void MainWindow::ApplyWindowLayout(const QString& path)
{
    QFile file(path);
    // The file is opened and read before any view is closed, so one that cannot be read changes
    // nothing on screen.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw Exception(file.errorString());
    }
    const QString state = QString::fromUtf8(file.readAll());
    // Open views would be found again under their ids instead of being made afresh for the new
    // arrangement.
    m_documentViewManager->CloseAllViews();
    RestoreDockState(state);
}

void MainWindow::SaveWindowLayout()
{
    bool accepted = false;
    const QString name = QInputDialog::getText(this, Tr("Save Window Layout"), Tr("Name:"), QLineEdit::Normal,
                                               Tr("New layout"), &accepted);
    // Cancelling and confirming an empty name both end without a message.
    if (!accepted || name.isEmpty()) {
        return;
    }
    SaveWindowLayout(name);
}

void MainWindow::SaveWindowLayout(const QString& name)
{
    // The name becomes part of a path, so it is checked before the path is put together; an empty
    // answer means that nothing is wrong with it.
    const QString problem = CheckWindowLayoutName(name);
    if (!problem.isEmpty()) {
        throw Exception(problem);
    }
    const QString folder = GetWindowLayoutsDirectory();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".xml");
    const QFileInfo target(path);
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // asked for separately.
    if (target.exists() || target.isSymLink()) {
        // A link may lead out of the folder: the file written is where it points.
        const QString canonicalTarget = target.canonicalFilePath();
        // A dangling link has no canonical path and is refused. Otherwise the folder of the real
        // target must be the layouts folder itself, compared in canonical form on both sides.
        if (canonicalTarget.isEmpty() || QFileInfo(canonicalTarget).absolutePath() != QDir(folder).canonicalPath()) {
            throw Exception(Tr("The window layout \"%1\" is not a file in the layouts folder.").arg(name));
        }
        const QMessageBox::StandardButton answer =
            QMessageBox::warning(this, QString(), Tr("Window layout already exists.\n\nDo you want to replace it?"),
                                 QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            return;
        }
    }
    // The first saved layout creates the folder; for an existing one this does nothing.
    QDir().mkpath(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        throw Exception(file.errorString());
    }
    const QByteArray data = dock::DockManager::GetInstance().SaveState().toUtf8();
    // A short write at the flush is no error to QSaveFile, which would then commit the cut
    // file: the size on disk must be the whole text.
    if (file.write(data) != data.size() || !file.flush() || file.size() != data.size()) {
        QString error = file.errorString();
        // A short write can leave the file without an error of its own, and an exception with Qt's
        // text for "no error" would tell the user nothing.
        if (file.error() == QFileDevice::NoError) {
            error = Tr("Unable to write the whole window layout \"%1\".").arg(name);
        }
        // Without this a later commit could still replace the old layout; now the temporary file
        // is discarded and the old one stays.
        file.cancelWriting();
        throw Exception(error);
    }
    if (!file.commit()) {
        throw Exception(file.errorString());
    }
    // Adds the new layout to the menu, where its place by name can also shift the number keys of
    // others.
    UpdateWindowLayoutsMenu();
}

void MainWindow::ManageWindowLayouts()
{
    WindowLayoutDialog dialog(this);
    dialog.exec();
    // Refreshed whatever the dialog's result, since layouts may have been renamed or deleted while
    // it was open.
    UpdateWindowLayoutsMenu();
}

// --- Start-up --------------------------------------------------------------------------

void MainWindow::LoadTranslations(const QString& language)
{
    // The texts in the source are English already, so no translator is needed.
    if (language == QLatin1String("en")) {
        return;
    }
    if (m_translator == nullptr) {
        m_translator = new QTranslator(this);
    }
    if (!m_translator->load(GetLanguageDataPath(QStringLiteral("gui.qm"), false))) {
        QMessageBox box(QMessageBox::Critical, QString(), Tr("Unable to load translation file"), QMessageBox::Ok,
                        this);
        box.exec();
    }
    QCoreApplication::installTranslator(m_translator);
}

void MainWindow::DeferredStartup()
{
    if (m_startupDone) {
        return;
    }
    // Another dialog is in front, for instance an error from opening the file at start; the
    // start-up tries again every 100 ms until it has closed. With noDialog there is no waiting.
    if (!m_startOptions.noDialog && QApplication::activeModalWidget() != nullptr) {
        QTimer::singleShot(100, this, [this] { DeferredStartup(); });
        return;
    }
    // Set before the recovery, which may show dialogs of its own: their event loops could
    // otherwise let a second call in.
    m_startupDone = true;
    RecoverAutoSave();
    if (m_startOptions.noDialog || QApplication::activeModalWidget() != nullptr) {
        return;
    }
    // Offered only to a window that is still empty: the recovery may have opened a document, and a
    // file named at the start takes precedence even if it failed to open.
    if (!m_document && m_startOptions.file.isEmpty()) {
        ShowStartupDialog();
    }
    // The start-up dialog can have led to another dialog or to the window being closed, hence the
    // fresh test.
    if (isVisible() && QApplication::activeModalWidget() == nullptr) {
        ShowPendingCrashReport(this);
    }
}

void MainWindow::ShowStartupDialog()
{
    Preferences& preferences = GetPreferences();
    if (!preferences.showStartupDialog) {
        return;
    }
    StartupDialog dialog(m_recentFiles, this);
    // Cancelling also discards the tick that would suppress the dialog next time; it counts only
    // together with a choice.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Stored before the choice is carried out, so a failure or a cancelled file dialog does not
    // lose it. The preferences reach the disk with SaveSettings when the window closes.
    preferences.showStartupDialog = !dialog.GetDontShowAgain();
    switch (dialog.GetChoice()) {
    case StartupDialog::CreateBlank:
        NewDocument();
        break;
    case StartupDialog::CreateFromTemplate:
        OpenWithDialog();
        break;
    case StartupDialog::OpenExisting:
        Open(QString());
        break;
    case StartupDialog::OpenRecent:
        // Goes through the same check as the menu, so a file that has vanished brings up the offer
        // to remove it.
        OpenRecent(dialog.GetRecentFile());
        break;
    }
}

}  // namespace mw::gui
