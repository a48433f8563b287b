#include "gui/shell/MainWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "geometry/CoordinateSystemManager.h"
#include "gui/document/Document.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/WaitCursor.h"
#include "gui/foundation/WidgetUtils.h"
#include "gui/shell/ActionManager.h"
#include "gui/shell/ContextManager.h"
#include "gui/shell/Preferences.h"
#include "gui/views/View.h"
#include "gui/widgets/ColorToolButton.h"
#include "gui/widgets/DateSpanWidget.h"
#include "domain/project/Project.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

const QString kDocumentContext = QStringLiteral("Document");
const QString kObjectContext = QStringLiteral("Object");
const QString kGlobalContext = QStringLiteral("Global");

/// The fixed keys of ribbon commands. A platform's standard key of another command that
/// falls on one of them would make both ambiguous, so the ribbon command keeps it.
const QList<QKeySequence>& GetRibbonKeys()
{
    static const QList<QKeySequence> keys = [] {
        QList<QKeySequence> list{QKeySequence(Qt::Key_Escape),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y),
                                 QKeySequence(Qt::CTRL | Qt::Key_G),
                                 QKeySequence(Qt::CTRL | Qt::Key_D)};
        for (int digit = 1; digit <= 7; ++digit) {
            list.append(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + digit)));
        }
        return list;
    }();
    return keys;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::MainWindow", text);
}

QSettings MakeSettings()
{
    return QSettings();
}

}  // namespace

QList<QKeySequence> MainWindow::MakeStandardShortcuts(QKeySequence::StandardKey key)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    keys.removeIf([](const QKeySequence& sequence) { return GetRibbonKeys().contains(sequence); });
    return keys;
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    SetMainWindow(this);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { UpdateUi(); });
    CreateStatusBar();
}

MainWindow::MainWindow(const StartOptions& options) : MainWindow(static_cast<QWidget*>(nullptr))
{
    m_startOptions = options;
    m_programWindow = true;
    // The coordinate systems are read once, before any map is shown.
    geometry::CoordinateSystemManager::SetDataFilePath(GetDataPath(QStringLiteral("proj.db")).toStdString());
    geometry::CoordinateSystemManager::GetInstance();
    setWindowTitle(QCoreApplication::applicationName());
    setAcceptDrops(true);
    setCentralWidget(new QWidget(this));
    CreateHistoryActions();
    CreateRibbon();
    RestoreSettings();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { OnClipboardChanged(); });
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
    }
}

MainWindow::~MainWindow()
{
    // The document goes while the window is still registered, so that its destruction
    // can reach the main window.
    SetDocument(nullptr);
    if (m_programWindow) {
        ActionManager::GetInstance()->Clear();
    }
    SetMainWindow(nullptr);
}

// --- Construction ----------------------------------------------------------------------

void MainWindow::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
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
    m_positionLabel = new QLabel(bar);
    bar->addPermanentWidget(m_positionLabel);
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
}

void MainWindow::CreateHistoryActions()
{
    ActionManager& actions = *ActionManager::GetInstance();
    m_undoAction = new QAction(MakeIcon(QStringLiteral("arrow_undo.png")), Tr("Undo"), this);
    connect(m_undoAction, &QAction::triggered, this, [this] { UndoSteps(1); });
    m_undoAction->setShortcuts(MakeStandardShortcuts(QKeySequence::Undo));
    actions.Register(QStringLiteral("Undo"), m_undoAction, kDocumentContext);

    m_redoAction = new QAction(MakeIcon(QStringLiteral("arrow_redo.png")), Tr("Redo"), this);
    connect(m_redoAction, &QAction::triggered, this, [this] { RedoSteps(1); });
    // On X11 Redo is also Ctrl+Shift+Z, the Zoom mode's key; Ctrl+Y stays.
    m_redoAction->setShortcuts(MakeStandardShortcuts(QKeySequence::Redo));
    actions.Register(QStringLiteral("Redo"), m_redoAction, kDocumentContext);

    m_repeatAction = new QAction(this);
    m_repeatAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y));
    connect(m_repeatAction, &QAction::triggered, this, [this] { Repeat(); });
    UpdateRepeatAction(m_lastCommand);
    actions.Register(QStringLiteral("Repeat"), m_repeatAction, kDocumentContext);
}

QAction* MainWindow::MakeCommand(ribbon::RibbonGroup& group, const QString& id, const QString& text,
                                 const QString& icon, const QList<QKeySequence>& shortcuts, const QString& context,
                                 bool checkable)
{
    auto* action = new QAction(MakeIcon(icon), text, &group);
    group.AddAction(action, -1);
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
    CreateFileMenu(ribbon->SetFileButton(Tr("File")));
    ribbon->SetCornerAction(ActionManager::GetInstance()->GetAction(QStringLiteral("Help")));
    CreateHomeTab(*ribbon->AddTab(QStringLiteral("home"), Tr("Home")));

    QToolBar* toolBar = addToolBar(QStringLiteral("Ribbon"));
    // The saved window state refers to the tool bar by this name.
    toolBar->setObjectName(QStringLiteral("ribbon"));
    toolBar->addWidget(ribbon);
    toolBar->setMovable(false);
    ContextManager::Instance().AddWidgetContext(toolBar, QStringLiteral("Ignore"));
}

void MainWindow::CreateFileMenu(QMenu* menu)
{
    ActionManager& actions = *ActionManager::GetInstance();
    const auto add = [&](const QString& id, const QString& text, const QString& icon, QKeySequence::StandardKey key,
                         const QString& context, auto handler, QMenu* target) {
        auto* action = new QAction(MakeIcon(icon), text, target);
        target->addAction(action);
        connect(action, &QAction::triggered, this, handler);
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
    m_openRecentAction = menu->addAction(Tr("Open recent"));
    add(QStringLiteral("Close"), Tr("Close"), QString(), QKeySequence::Close, kDocumentContext,
        [this] { MaybeSave(nullptr); }, menu);
    m_saveAction = add(QStringLiteral("Save"), Tr("Save"), QStringLiteral("diskette.png"), QKeySequence::Save,
                       kDocumentContext, [this] { SaveAs(false); }, menu);
    // On X11 Save As is Ctrl+Shift+S, the Split mode's key: the ribbon keeps it.
    add(QStringLiteral("SaveAs"), Tr("Save as"), QStringLiteral("save_as.png"), QKeySequence::SaveAs,
        kDocumentContext, [this] { SaveAs(true); }, menu);
    menu->addSeparator();
    add(QStringLiteral("Print"), Tr("Print..."), QStringLiteral("printer.png"), QKeySequence::Print,
        QStringLiteral("DocumentView"), [] {}, menu);
    menu->addSeparator();
    add(QStringLiteral("Import"), Tr("Import..."), QStringLiteral("document_import.png"), QKeySequence::UnknownKey,
        kDocumentContext, [] {}, menu);
    menu->addSeparator();

    QMenu* help = menu->addMenu(Tr("Help"));
    add(QStringLiteral("Help"), Tr("Help"), QStringLiteral("help.png"), QKeySequence::HelpContents, kGlobalContext,
        [] {}, help);
    const QString address = QStringLiteral("support@marlowen.fi");
    QAction* support = add(
        QStringLiteral("Support"), Tr("Support"), QString(), QKeySequence::UnknownKey, kGlobalContext,
        [this, address] {
            if (!QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address))) {
                QMessageBox::warning(this, Tr("Support"),
                                     Tr("Could not open your email application. Contact %1.").arg(address));
            }
        },
        help);
    support->setToolTip(Tr("Email %1").arg(address));
    help->addSeparator();
    add(QStringLiteral("UpdateCheck"), Tr("Check for updates"), QString(), QKeySequence::UnknownKey,
        kGlobalContext, [] {}, help);
    help->addSeparator();
    add(QStringLiteral("About"), Tr("About"), QString(), QKeySequence::UnknownKey, kGlobalContext, [] {}, help);
    menu->addSeparator();

    add(QStringLiteral("Options"), Tr("Options"), QStringLiteral("cog.png"), QKeySequence::Preferences,
        kGlobalContext, [] {}, menu);
    add(QStringLiteral("Quit"), Tr("Quit"), QString(), QKeySequence::Quit, kGlobalContext, [this] { close(); },
        menu);
}

void MainWindow::CreateHomeTab(ribbon::RibbonTab& tab)
{
    ActionManager& actions = *ActionManager::GetInstance();
    const auto standard = [](QKeySequence::StandardKey key) { return MakeStandardShortcuts(key); };
    const auto fixed = [](const QKeySequence& key) { return QList<QKeySequence>{key}; };
    const auto onView = [this](void (View::*operation)()) {
        return [this, operation] {
            if (m_currentView != nullptr) {
                (m_currentView->*operation)();
            }
        };
    };

    ribbon::RibbonGroup& clipboard = *tab.AddGroup(QStringLiteral("clipboard"), Tr("Clipboard"), false);
    QAction* paste = MakeCommand(clipboard, QStringLiteral("Paste"), Tr("Paste"), QStringLiteral("page_white_paste.png"),
                                 standard(QKeySequence::Paste), kDocumentContext);
    connect(paste, &QAction::triggered, paste, onView(&View::OnPaste));
    // Paste waits until a view with something on its clipboard asks for it.
    actions.SetEnabled(paste, false);
    QAction* cut = MakeCommand(clipboard, QStringLiteral("Cut"), Tr("Cut"), QStringLiteral("cut.png"),
                               standard(QKeySequence::Cut), kObjectContext);
    connect(cut, &QAction::triggered, cut, onView(&View::OnCut));
    QAction* copy = MakeCommand(clipboard, QStringLiteral("Copy"), Tr("Copy"), QStringLiteral("page_white_copy.png"),
                                standard(QKeySequence::Copy), kObjectContext);
    connect(copy, &QAction::triggered, copy, onView(&View::OnCopy));

    const ContextSet fontContexts{QStringLiteral("Grid"), kObjectContext};
    ribbon::RibbonGroup& font = *tab.AddGroup(QStringLiteral("font"), Tr("Font"), true);
    m_fontFamilyBox = new QFontComboBox();
    m_fontFamilyBox->setFixedWidth(100);
    // Until a selection tells otherwise, the box shows the family new text gets.
    m_fontFamilyBox->setCurrentFont(QFont(GetPreferences().fontFamily));
    QAction* family = font.AddWidget(m_fontFamilyBox, 0);
    family->setText(Tr("Font family"));
    actions.Register(QStringLiteral("FontFamily"), family, fontContexts);
    connect(m_fontFamilyBox, &QFontComboBox::currentFontChanged, this, [this](const QFont& chosen) {
        if (m_currentView != nullptr) {
            m_currentView->SetFontFamily(chosen.family());
        }
    });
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
    connect(m_fontSizeBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { ApplyFontSize(m_fontSizeBox->itemText(index)); });
    if (QLineEdit* edit = m_fontSizeBox->lineEdit()) {
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] { ApplyFontSize(edit->text()); });
    }
    connect(size, &QAction::changed, this, [this, size] {
        const QSignalBlocker blocker(m_fontSizeBox);
        int points = size->data().toInt();
        if (points == 0) {
            points = 11;
        }
        const QString text = QString::number(points);
        m_fontSizeBox->setCurrentIndex(m_fontSizeBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_fontSizeBox->setCurrentText(text);
    });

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
        connect(action, &QAction::triggered, action, [this, set = style.set](bool checked) {
            if (m_currentView != nullptr) {
                (m_currentView->*set)(checked);
            }
        });
        font.AddAction(action, 1);
        action->setShortcuts(standard(style.key));
        action->setCheckable(true);
        actions.Register(QLatin1String(style.id), action, fontContexts);
    }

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
        connect(proxy, &QAction::triggered, this, [this, button, set] {
            if (m_currentView != nullptr) {
                (m_currentView->*set)(button->GetColor());
            }
        });
        connect(proxy, &QAction::changed, button, [proxy, button] { button->SetColor(proxy->data().value<QColor>()); });
    };
    addColor("FontColor", "Font color", "font_color.png", GetPreferences().fontColor, &View::SetFontColor);
    addColor("ObjectColor", "Object color", "object_color.png", GetPreferences().objectColor, &View::SetFillColor);

    const QString documentView = QStringLiteral("DocumentView");
    ribbon::RibbonGroup& editing = *tab.AddGroup(QStringLiteral("editing"), Tr("Editing"), false);
    MakeCommand(editing, QStringLiteral("Find"), Tr("Find"), QStringLiteral("find.png"), standard(QKeySequence::Find),
                documentView);
    MakeCommand(editing, QStringLiteral("Replace"), Tr("Replace"), QStringLiteral("text_replace.png"),
                standard(QKeySequence::Replace), documentView);
    QAction* goTo = MakeCommand(editing, QStringLiteral("GoTo"), Tr("Go to"), QStringLiteral("brick_go.png"),
                                fixed(QKeySequence(Qt::CTRL | Qt::Key_G)), QStringLiteral("View"));
    connect(goTo, &QAction::triggered, goTo, onView(&View::ShowObjectSelectionDialog));
    MakeCommand(editing, QStringLiteral("SelectAll"), Tr("Select all"), QStringLiteral("select_restangular.png"),
                standard(QKeySequence::SelectAll), documentView);
    MakeCommand(editing, QStringLiteral("Deselect"), Tr("Deselect"), QStringLiteral("deselect.png"),
                fixed(QKeySequence(Qt::CTRL | Qt::Key_D)), documentView);
    struct ObjectCommand {
        const char* id;
        const char* text;
        const char* icon;
        QKeySequence::StandardKey key;
        void (View::*run)();
    };
    for (const ObjectCommand& command :
         {ObjectCommand{"Delete", "Delete", "delete.png", QKeySequence::Delete, &View::OnDelete},
          ObjectCommand{"Duplicate", "Duplicate", "bricks.png", QKeySequence::UnknownKey, &View::OnDuplicate},
          ObjectCommand{"Properties", "Properties", "table_edit.png", QKeySequence::UnknownKey, &View::OnProperties},
          ObjectCommand{"Rename", "Rename", "textfield_rename.png", QKeySequence::UnknownKey, &View::OnRename}}) {
        QAction* action = MakeCommand(
            editing, QLatin1String(command.id), Tr(command.text), QLatin1String(command.icon),
            command.key == QKeySequence::UnknownKey ? QList<QKeySequence>() : standard(command.key), kObjectContext);
        connect(action, &QAction::triggered, action, onView(command.run));
    }
    // Not commands of their own: they work while the find pane is hidden.
    for (const auto& [key, run] : {std::pair{QKeySequence::FindNext, &MainWindow::FindNext},
                                   std::pair{QKeySequence::FindPrevious, &MainWindow::FindPrevious}}) {
        for (const QKeySequence& sequence : MakeStandardShortcuts(key)) {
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
    auto* modes = new QActionGroup(this);
    for (QAction* action : {m_selectModeAction, m_zoomModeAction, m_panModeAction, m_splitModeAction}) {
        modes->addAction(action);
    }

    ribbon::RibbonGroup& views = *tab.AddGroup(QStringLiteral("views"), Tr("Views"), false);
    const ClassIdType viewClasses[] = {
        presentation::MassHaulViewSettings::GetStaticClassId(),
        presentation::MassCurveViewSettings::GetStaticClassId(),
        presentation::TimeLocationViewSettings::GetStaticClassId(),
        presentation::GanttViewSettings::GetStaticClassId(),
        presentation::ResourceGraphViewSettings::GetStaticClassId(),
        presentation::MapViewSettings::GetStaticClassId(),
        presentation::ChartViewSettings::GetStaticClassId(),
    };
    int digit = 1;
    for (const ClassIdType& classId : viewClasses) {
        const QString identifier = GetClassIdentifier(classId);
        auto* action = new QAction(GetClassIcon(classId, true), GetClassName(classId, false), &views);
        views.AddAction(action, -1);
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + digit++)));
        actions.Register(identifier.left(identifier.size() - 8), action, kDocumentContext);
    }
    QAction* viewSettings = MakeCommand(views, QStringLiteral("ViewSettings"), Tr("View settings"),
                                        QStringLiteral("application_edit.png"), {}, graphical);
    connect(viewSettings, &QAction::triggered, viewSettings, onView(&View::ShowViewSettingsDialog));

    ribbon::RibbonGroup& dates = *tab.AddGroup(QStringLiteral("dates"), Tr("Dates"), false);
    m_dateSpanWidget = new DateSpanWidget(this);
    QAction* span = dates.AddLabeledWidget(MakeIcon(QStringLiteral("outlook_calendar_week.png")), Tr("Status:"),
                                           m_dateSpanWidget, -1);
    actions.Register(QStringLiteral("StatusDateSpan"), span, kDocumentContext);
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
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    restoreState(settings.value(QStringLiteral("windowState")).toByteArray(), 0);
    m_workingDirectory = settings
                             .value(QStringLiteral("workingDirectory"),
                                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .toString();
    m_recentFiles = settings.value(QStringLiteral("recentFiles")).toStringList();
    AddRecentFile(QString());
}

void MainWindow::SaveSettings() const
{
    QSettings settings = MakeSettings();
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("windowState"), saveState(0));
    settings.setValue(QStringLiteral("workingDirectory"), m_workingDirectory);
    settings.setValue(QStringLiteral("recentFiles"), m_recentFiles);
    GetPreferences().Save();
}

// --- Qt events -------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event)
{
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
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return;
    }
    const QUrl url = data->urls().constFirst();
    if (url.isLocalFile()) {
        Open(url.toLocalFile());
    }
}

QMenu* MainWindow::createPopupMenu()
{
    return nullptr;
}

void MainWindow::OnClipboardChanged()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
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
            length += data->data(format).size();
        }
    }
    MW_LOG(utils::Severity::Debug) << "Clipboard: " << formats.join(QStringLiteral(", ")).toStdString() << ", "
                                   << length << " bytes";
}

// --- Document commands -----------------------------------------------------------------

void MainWindow::SetDocument(std::unique_ptr<Document> document)
{
    SetCurrentView(nullptr);
    std::unique_ptr<Document> previous = std::move(m_document);
    m_document = std::move(document);
    previous.reset();
    UpdateUi();
    UpdateWindowTitle();
    if (m_document) {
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
        path = QFileDialog::getOpenFileName(this, Tr("Open"), m_workingDirectory, filters);
        if (path.isEmpty()) {
            return;
        }
    }
    RunCommandBehindBarrier(Tr("Unable to open file"), [this, &path] {
        FormatManager::CheckSupported(path);
        if (!MaybeSave(nullptr)) {
            return;
        }
        m_workingDirectory = QFileInfo(path).absolutePath();
        SetDocument(std::make_unique<Document>(path, m_startOptions.noLock));
        AddRecentFile(path);
    });
}

void MainWindow::NewDocument()
{
    if (MaybeSave(nullptr)) {
        SetDocument(std::make_unique<Document>(QString(), false));
    }
}

void MainWindow::OpenWithDialog()
{
    const QString filters =
        FormatManager::GetFilters({FormatManager::Xml, FormatManager::Project}, Tr("All projects"));
    const QString path =
        QFileDialog::getOpenFileName(this, Tr("Open Template"), GetLanguageDataPath(QString(), true), filters);
    if (!path.isEmpty()) {
        NewFromTemplate(path);
    }
}

void MainWindow::NewFromTemplate(const QString& path)
{
    RunCommandBehindBarrier(Tr("Unable to open template file"), [this, &path] {
        FormatManager::CheckSupported(path);
        if (MaybeSave(nullptr)) {
            SetDocument(Document::NewFromTemplate(path));
        }
    });
}

bool MainWindow::MaybeSave(QString* reopenPath)
{
    if (m_document && m_document->IsModified() && (reopenPath != nullptr || !m_startOptions.noConfirm)) {
        QMessageBox box(QMessageBox::NoIcon, QString(), Tr("Do you want to save changes?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Save);
        const int answer = box.exec();
        if (answer == QMessageBox::Save) {
            SaveAs(false);
            if (!m_document || m_document->IsModified()) {
                return false;
            }
        } else if (answer != QMessageBox::Discard) {
            return false;
        }
    }
    if (reopenPath != nullptr && m_document) {
        *reopenPath = m_document->GetFileName();
    }
    SetDocument(nullptr);
    return true;
}

QString MainWindow::MakeSaveSuggestion(const QString& path, bool saveAs, const QString& workingDirectory,
                                       const QString& projectName)
{
    if (path.isEmpty()) {
        return workingDirectory + QLatin1Char('/') + projectName + QStringLiteral(".mwproj");
    }
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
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
    if (path.isEmpty() || saveAs) {
        const QString projectName = QString::fromStdString(m_document->GetProject()->GetName());
        const QString suggestion = MakeSaveSuggestion(path, saveAs, m_workingDirectory, projectName);
        const QString filters = FormatManager::GetFilters(
            {FormatManager::Project, FormatManager::Xml, FormatManager::MsProjectXml});
        path = QFileDialog::getSaveFileName(this, Tr("Save As"), suggestion, filters, &filter);
    }
    Save(path, filter);
}

void MainWindow::Save(const QString& path, const QString& selectedFilter)
{
    if (path.isEmpty() || !m_document) {
        return;
    }
    m_workingDirectory = QFileInfo(path).absolutePath();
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
        setWindowModified(m_document->IsModified());
        UpdateWindowTitle();
        AddRecentFile(path);
        ActionManager::GetInstance()->SetEnabled(QStringLiteral("Save"), false);
    });
}

void MainWindow::UpdateWindowTitle()
{
    QString title;
    if (m_document) {
        const QString& fileName = m_document->GetFileName();
        title = fileName.isEmpty() ? Tr("Untitled") : QFileInfo(fileName).fileName();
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
    if (!path.isEmpty()) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty()) {
            m_recentFiles.removeAll(canonical);
            m_recentFiles.prepend(canonical);
        }
    }
    const int count = std::max(0, GetPreferences().recentFileCount);
    while (m_recentFiles.size() > count) {
        m_recentFiles.removeLast();
    }
    if (m_openRecentAction == nullptr) {
        return;
    }
    auto* menu = new QMenu(this);
    QFileIconProvider icons;
    for (const QString& file : std::as_const(m_recentFiles)) {
        const QFileInfo info(file);
        QAction* action = menu->addAction(icons.icon(info), info.fileName());
        action->setToolTip(info.canonicalFilePath());
        connect(action, &QAction::triggered, this, [this, file] { Open(file); });
    }
    if (QMenu* old = m_openRecentAction->menu()) {
        old->deleteLater();
    }
    m_openRecentAction->setMenu(menu);
}

// --- Status bar, current view and refresh ----------------------------------------------

void MainWindow::NotifyBackgroundProgressStarted()
{
    ++m_backgroundTaskCount;
    m_backgroundProgress->setVisible(true);
}

void MainWindow::NotifyBackgroundProgressFinished()
{
    ASSERT(m_backgroundTaskCount > 0);
    --m_backgroundTaskCount;
    m_backgroundProgress->setVisible(m_backgroundTaskCount > 0);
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
    m_positionLabel->setText(text);
}

QString MainWindow::GetPositionText() const
{
    return m_positionLabel->text();
}

void MainWindow::SetAnalysisCounts(int warnings, int messages)
{
    m_warningCount->setText(QString::number(warnings));
    m_messageCount->setText(QString::number(messages));
}

void MainWindow::OnFocusChanged(QWidget* now)
{
    for (QWidget* widget = now; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* view = qobject_cast<View*>(widget)) {
            SetCurrentView(view);
            return;
        }
    }
}

void MainWindow::SetCurrentView(View* view)
{
    if ((view != nullptr && !view->isEnabled()) || view == m_currentView) {
        return;
    }
    if (m_currentView != nullptr) {
        m_currentView->OnDeactivated();
    }
    m_currentView = view;
    if (view != nullptr) {
        view->OnActivated();
        OnSelectionChanged(view->GetSelection());
        view->UpdateActions();
    } else {
        OnSelectionChanged(ObjectSet());
    }
    MW_LOG(utils::Severity::Debug) << "MainWindow: m_activeView = "
                                   << (view != nullptr ? view->GetViewName().toStdString() : std::string());
}

void MainWindow::OnSelectionChanged(const ObjectSet& selection)
{
    if (QApplication::instance() == nullptr) {
        return;
    }
    if (selection.empty()) {
        ContextManager::Instance().RemoveContext(kObjectContext);
    } else {
        ContextManager::Instance().AddContext(kObjectContext);
    }
}

void MainWindow::OnDocumentModified()
{
    UpdateLater();
}

void MainWindow::UpdateLater()
{
    m_refreshTimer->start(0);
}

void MainWindow::UpdateViews()
{
    if (GetMainWindow() == nullptr) {
        return;
    }
    const WaitCursor wait;
    if (m_dateSpanWidget != nullptr) {
        if (m_document) {
            const domain::Project& project = *m_document->GetProject();
            m_dateSpanWidget->SetSpan(project.statusStartTime.Get(), project.statusFinishTime.Get());
        } else {
            m_dateSpanWidget->SetSpan(date::Date(), date::Date());
        }
    }
    if (m_currentView != nullptr) {
        m_currentView->Refresh();
    }
    update();
}

void MainWindow::UpdateFileActions()
{
    SetCommandEnabled(QStringLiteral("Save"), m_document != nullptr);
    SetCommandEnabled(QStringLiteral("SaveAs"), true);
    SetCommandEnabled(QStringLiteral("Print"), true);
}

void MainWindow::SetCommandEnabled(const QString& id, bool enabled)
{
    if (m_programWindow) {
        ActionManager::GetInstance()->SetEnabled(id, enabled);
    }
}

void MainWindow::UpdateUi()
{
    m_refreshTimer->stop();
    UpdateViews();
    UpdateFileActions();
    SetCommandEnabled(QStringLiteral("Undo"), m_document && m_document->CanUndo());
    SetCommandEnabled(QStringLiteral("Redo"), m_document && m_document->CanRedo());
    UpdateRepeatAction(m_lastCommand);
    statusBar()->showMessage(m_document ? m_document->GetUndoText() : QString());
    setWindowModified(m_document && m_document->IsModified());
}

void MainWindow::UpdateRepeatAction(const QString& commandId)
{
    if (commandId == QLatin1String("Repeat") || commandId == QLatin1String("Undo") ||
        commandId == QLatin1String("Redo") || m_repeatAction == nullptr) {
        return;
    }
    m_lastCommand = commandId;
    const bool canRedo = m_document && m_document->CanRedo();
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

void MainWindow::FindNext() {}

void MainWindow::FindPrevious() {}

}  // namespace mw::gui
