/*
 * Builds the options window from the process's preferences and writes the edits back on OK. The
 * constructor adds four pages, and AddPage appends to the page list and the page stack together,
 * so a list row is also a stack index. Simple edits stay in their widgets until accept reads them,
 * while the context-menu lists live in two working maps that follow the class box. accept checks
 * the date format before it writes the first field, so a refusal leaves the preferences as they
 * were. The file type registration stands apart: it acts at once, and Cancel does not take it
 * back.
 */
#include "gui/dialogs/OptionsDialog.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QUuid>
#include <QVBoxLayout>

#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"
#include "gui/widgets/ActionSelectionWidget.h"
#include "gui/widgets/ColorToolButton.h"
#include "gui/widgets/DateTimeFormatWidget.h"
#include "gui/widgets/PropertySelectionWidget.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// Whether dates written in `format` tell the day they are: two days apart in day, month and
/// year read differently. An empty format is the locale's.
bool ShowsDate(const QString& format)
{
    // The dates differ in day (1 and 2), month (3 and 4) and year (2027 and 2028), so a format
    // with just one of these fields passes: "yy" gives 27 and 28. A text without a date field,
    // such as "--", comes out the same twice and fails. Two dates sharing a field would refuse a
    // format made of that field alone.
    return format.isEmpty() || QDate(2027, 3, 1).toString(format) != QDate(2028, 4, 2).toString(format);
}

/// The list builder kind of both choosers: a filtered available side, a reset button and
/// an ordered selected list, side by side.
constexpr int kChooserFlags = 29;
// The preferences hold the disk cache size in bytes and the spin box shows megabytes: 256 << 20 is
// 268435456. AddAdvancedPage shifts right to show it, accept shifts left to store it.
constexpr int kMegabyteShift = 20;
// The position of "Stable" in the channel box, after Alpha 0, Beta 1 and Release Candidate 2. It
// has to follow the order in which AddGeneralPage adds the texts.
constexpr int kStableChannel = 3;

// The range comes before the value because a new spin box ends at 99: a value of 100 set first
// would be cut to 99. A value outside the given range is moved to its nearest end without notice,
// and accept then stores the moved value.
QSpinBox* MakeSpinBox(const char* objectName, int minimum, int maximum, int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

}  // namespace

// Each widget is filled from the preferences once, here; later changes to the preferences made
// elsewhere do not reach an open dialog.
OptionsDialog::OptionsDialog(QWidget* parent)
    : DialogBase<QDialog>(tr("%1 Options").arg(QGuiApplication::applicationDisplayName()), parent),
      m_pageList(new QListWidget(this)),
      m_pageStack(new QStackedWidget(this))
{
    SetHelpTopic(*this, HelpTopic::UiOverviewProgramOptions);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_pageList->setIconSize(QSize(32, 32));
    row->addWidget(m_pageList);
    m_pageStack->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    row->addWidget(m_pageStack, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The clicked row serves directly as the stack index. That holds as long as pages are added
    // through AddPage alone and the list is not sorted.
    connect(m_pageList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_pageStack->setCurrentIndex(m_pageList->row(item)); });

    AddGeneralPage();
    AddWorkDatesPage();
    AddContextMenuPage();
    AddAdvancedPage();

    // The width is measured from the entries, so it has to be set after the last page is added; a
    // longer title added later would not fit.
    m_pageList->setFixedWidth(m_pageList->sizeHintForColumn(0) + 2 * m_pageList->frameWidth());
    // Setting the current row from code emits no itemClicked, so the stack is set to the same page
    // by hand.
    m_pageList->setCurrentRow(0);
    m_pageStack->setCurrentIndex(0);
}

OptionsDialog::~OptionsDialog() = default;

QWidget* OptionsDialog::AddPage(const QString& title, const QIcon& icon)
{
    // The item appends itself to the list given as its parent, which then owns it.
    new QListWidgetItem(icon, title, m_pageList);
    auto* page = new QWidget(m_pageStack);
    m_pageStack->addWidget(page);
    return page;
}

// The stored values are converted for display here, and accept converts them back; a change to a
// unit or an item order on one side has to be made on the other too.
void OptionsDialog::AddGeneralPage()
{
    const Preferences& preferences = GetPreferences();
    QWidget* page = AddPage(tr("General"), MakeIcon(QStringLiteral("cog.png")));
    auto* form = new QFormLayout(page);

    m_startupCheckBox = new QCheckBox(tr("Show startup dialog"), page);
    m_startupCheckBox->setObjectName(QStringLiteral("showStartupDialogCheckBox"));
    m_startupCheckBox->setChecked(preferences.showStartupDialog);
    form->addRow(m_startupCheckBox);

    // The display names by language code. The codes must be those of LANGUAGES: a language added
    // in one place only trips one of the two assertions below.
    const std::map<QString, QString> languageNames{
        {QStringLiteral("en"), tr("English (English)")},  {QStringLiteral("fi"), tr("Finnish (suomi)")},
        {QStringLiteral("sv"), tr("Swedish (svenska)")},  {QStringLiteral("nb"), tr("Norwegian (norsk)")},
        {QStringLiteral("de"), tr("German (Deutsch)")},   {QStringLiteral("es"), tr("Spanish (español)")},
        {QStringLiteral("it"), tr("Italian (italiano)")}, {QStringLiteral("nl"), tr("Dutch (Nederlands)")},
    };
    ASSERT(languageNames.size() == std::size(LANGUAGES));
    m_languageBox = new QComboBox(page);
    for (const char* code : LANGUAGES) {
        const QString language = QLatin1String(code);
        const auto name = languageNames.find(language);
        ASSERT(name != languageNames.end());
        m_languageBox->addItem(name->second, language);
        // A stored language that is not in LANGUAGES matches nothing. The box then stays on its
        // first entry, English, and OK stores "en" and announces the language change.
        if (language == preferences.language) {
            m_languageBox->setCurrentIndex(m_languageBox->count() - 1);
        }
    }
    // Sorting moves the items, not the current one: it is found again by its code.
    const QVariant current = m_languageBox->currentData();
    m_languageBox->model()->sort(0);
    m_languageBox->setCurrentIndex(m_languageBox->findData(current));
    form->addRow(tr("Language:"), m_languageBox);

    m_actualsColorButton = new ColorToolButton(false, page);
    m_actualsColorButton->setObjectName(QStringLiteral("actualsColorToolButton"));
    m_actualsColorButton->SetColor(preferences.actualsColor);
    form->addRow(tr("Actuals color:"), m_actualsColorButton);

    m_autoSaveCheckBox = new QCheckBox(tr("Save AutoRecover information every:"), page);
    m_autoSaveCheckBox->setObjectName(QStringLiteral("autoSaveCheckBox"));
    m_autoSaveCheckBox->setChecked(preferences.autoSave);
    // The interval is stored in seconds and shown in whole minutes. 90 seconds show as 1 minute
    // and go back as 60; 30 seconds divide to 0, which the range lifts to 1.
    m_autoSaveTimeSpinBox = MakeSpinBox("autoSaveTimeSpinBox", 1, 120, preferences.autoSaveTime / 60, page);
    m_autoSaveTimeSpinBox->setSuffix(tr(" minutes"));
    form->addRow(m_autoSaveCheckBox, m_autoSaveTimeSpinBox);

    m_recentFileCountSpinBox = MakeSpinBox("recentFileCountSpinBox", 1, 100, preferences.recentFileCount, page);
    form->addRow(tr("Recent projects:"), m_recentFileCountSpinBox);

    m_invertZoomCheckBox = new QCheckBox(tr("Invert zoom modifier (Ctrl)"), page);
    m_invertZoomCheckBox->setChecked(preferences.invertZoomModifier);
    form->addRow(m_invertZoomCheckBox);

    m_updateCheckBox = new QCheckBox(tr("Automatically check for updates:"), page);
    m_updateCheckBox->setObjectName(QStringLiteral("autoUpdate"));
    m_updateCheckBox->setChecked(preferences.autoUpdate);
    m_updateChannelBox = new QComboBox(page);
    m_updateChannelBox->setObjectName(QStringLiteral("updateChannel"));
    // The position in this list is the number the preferences store, so a changed order or an
    // entry put in the middle would give stored numbers another meaning.
    m_updateChannelBox->addItems({tr("Alpha"), tr("Beta"), tr("Release Candidate"), tr("Stable")});
    // A stored channel outside the four would leave the box empty and be stored as -1,
    // which no update check accepts: it shows, and is stored, as the stable channel.
    const int channel = preferences.updateChannel;
    m_updateChannelBox->setCurrentIndex(channel >= 0 && channel < m_updateChannelBox->count() ? channel
                                                                                               : kStableChannel);
    form->addRow(m_updateCheckBox, m_updateChannelBox);
}

void OptionsDialog::AddWorkDatesPage()
{
    QWidget* page = AddPage(tr("Work dates"), MakeIcon(QStringLiteral("date.png")));
    auto* layout = new QVBoxLayout(page);
    m_dateTimeFormatWidget = new DateTimeFormatWidget(page);
    // Kept so that accept can tell an edited format from an untouched one by comparing texts.
    m_shownDateTimeFormat = GetPreferences().GetDateFormat();
    m_dateTimeFormatWidget->SetFormat(m_shownDateTimeFormat);
    layout->addWidget(m_dateTimeFormatWidget);
}

// Both choosers show one class at a time. Their edits go into the working copies of the two maps
// under the class then current, so changing the class loses nothing, and Cancel drops the copies
// with the dialog.
void OptionsDialog::AddContextMenuPage()
{
    QWidget* page = AddPage(tr("Context menu"), MakeIcon(QStringLiteral("menu.png")));
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("View/Object:"), page));
    m_classBox = new QComboBox(page);
    row->addWidget(m_classBox, 1);
    layout->addLayout(row);

    const ClassIdTranslator& translator = ClassIdTranslator::GetInstance();
    // The pointers lead into the translator's own entries, which saves copying names and icons for
    // the sort. They are used only within this method.
    std::vector<std::pair<serialization::ClassIdType, const ClassIdTranslator::Entry*>> classes;
    for (const auto& [classId, entry] : translator) {
        if (classId != DatasetClassId) {
            classes.emplace_back(classId, &entry);
        }
    }
    const Collator collator;
    std::sort(classes.begin(), classes.end(),
              [&collator](const auto& a, const auto& b) { return collator.Compare(a.second->name, b.second->name) < 0; });
    for (const auto& [classId, entry] : classes) {
        // The class id travels as the item's data, so the order of the names does not matter:
        // GetCurrentClassId and OnClassChanged read it back from there.
        m_classBox->addItem(entry->icon, entry->name, ToQUuid(classId));
    }

    auto* actions = new QGroupBox(tr("Actions"), page);
    m_actionChooser = new ActionSelectionWidget(kChooserFlags, actions);
    (new QVBoxLayout(actions))->addWidget(m_actionChooser);
    layout->addWidget(actions);
    auto* properties = new QGroupBox(tr("Properties"), page);
    m_propertyChooser = new PropertySelectionWidget(kChooserFlags, properties);
    (new QVBoxLayout(properties))->addWidget(m_propertyChooser);
    layout->addWidget(properties);

    const Preferences& preferences = GetPreferences();
    m_contextMenuProperties = preferences.contextMenuProperties;
    m_contextMenuActions = preferences.contextMenuActions;

    // Takes the ids in the order of the selected list, which thereby becomes the stored order.
    const auto selectedIds = [](const ListBuilderWidget& chooser) {
        QStringList ids;
        for (const ListBuilderWidget::Item& item : chooser.GetSelectedItems()) {
            ids << item.data.toString();
        }
        return ids;
    };
    // The subscript creates an entry for a class that had none. A list the user emptied is kept as
    // an empty entry.
    connect(m_actionChooser, &ListBuilderWidget::Changed, this, [this, selectedIds] {
        m_contextMenuActions[GetCurrentClassId()] = selectedIds(*m_actionChooser);
    });
    connect(m_propertyChooser, &ListBuilderWidget::Changed, this, [this, selectedIds] {
        m_contextMenuProperties[GetCurrentClassId()] = selectedIds(*m_propertyChooser);
    });
    // A reset concerns the shown class alone and changes the working map, not the preferences:
    // Cancel still undoes it. A class without defaults gets an empty list.
    connect(m_actionChooser, &ListBuilderWidget::ItemsReset, this, [this] {
        const serialization::ClassIdType classId = GetCurrentClassId();
        m_contextMenuActions[classId] = Lookup(MakeDefaultContextMenuActions(), classId);
        ShowActions(classId);
    });
    connect(m_propertyChooser, &ListBuilderWidget::ItemsReset, this, [this] {
        const serialization::ClassIdType classId = GetCurrentClassId();
        m_contextMenuProperties[classId] = Lookup(MakeDefaultContextMenuProperties(), classId);
        m_propertyChooser->SetSelectedProperties(Lookup(m_contextMenuProperties, classId));
    });

    m_classBox->setCurrentIndex(0);
    // The first item added to the box already made row 0 current, so setting index 0 signals
    // nothing and the first fill is called by hand. The connection comes last because the box is
    // filled before the choosers exist: connected earlier, OnClassChanged would run with null
    // choosers.
    OnClassChanged(0);
    connect(m_classBox, &QComboBox::currentIndexChanged, this, &OptionsDialog::OnClassChanged);
}

void OptionsDialog::AddAdvancedPage()
{
    const Preferences& preferences = GetPreferences();
    QWidget* page = AddPage(tr("Advanced"), MakeIcon(QStringLiteral("warning.png")));
    auto* form = new QFormLayout(page);

    auto* resetSettings = new QPushButton(tr("Reset"), page);
    resetSettings->setObjectName(QStringLiteral("resetSettingsButton"));
    // The reset takes the way of OK with a flag set. accept looks at the flag first and leaves out
    // the edits of all pages.
    connect(resetSettings, &QPushButton::clicked, this, [this] {
        m_resetRequested = true;
        accept();
    });
    form->addRow(tr("Reset program settings, window positions and window sizes:"), resetSettings);
    auto* resetFileTypes = new QPushButton(tr("Reset"), page);
    resetFileTypes->setObjectName(QStringLiteral("resetFileTypesButton"));
    connect(resetFileTypes, &QPushButton::clicked, this, [this] { RegisterFileTypes(); });
    form->addRow(tr("Reset file type associations:"), resetFileTypes);

    m_rendererCacheSpinBox = MakeSpinBox("rendererCacheSizeSpinBox", 1, 1024, preferences.rendererCacheSize, page);
    form->addRow(tr("Renderer cache size:"), m_rendererCacheSpinBox);
    m_tileCacheSpinBox = MakeSpinBox("tileCacheSizeSpinBox", 1, 1024, preferences.tileCacheSize, page);
    form->addRow(tr("Tile cache size:"), m_tileCacheSpinBox);
    // The right shift drops a part of a megabyte: 1572864 bytes show as 1 and are stored as
    // 1048576. The two caches above are stored in the number shown, without conversion.
    m_diskCacheSpinBox =
        MakeSpinBox("diskCacheSizeSpinBox", 1, 1024, preferences.diskCacheSize >> kMegabyteShift, page);
    m_diskCacheSpinBox->setSuffix(tr(" MB"));
    form->addRow(tr("Disk cache size:"), m_diskCacheSpinBox);
}

// The property chooser gets a new available side for each class, before the selected list is set;
// the action chooser gets only its list.
void OptionsDialog::OnClassChanged(int index)
{
    const serialization::ClassIdType classId = ToUuid(m_classBox->itemData(index).toUuid());
    ShowActions(classId);
    m_propertyChooser->SetAvailableProperties(classId);
    m_propertyChooser->SetSelectedProperties(Lookup(m_contextMenuProperties, classId));
}

// Runs for the OK button and for the settings reset. The order matters: the reset first, then the
// format check, and only then the writes.
void OptionsDialog::accept()
{
    Preferences& preferences = GetPreferences();
    // Returning here keeps the widgets' values from being written over the preferences just reset.
    // The date format is not checked either, so a bad one cannot hold up the reset.
    if (m_resetRequested) {
        preferences.Reset();
        QDialog::accept();
        return;
    }
    // The format as shown, and only when the user changed it: the choices cannot spell every
    // stored format, so rebuilding it from them would rewrite one the user never touched.
    const QString format = m_dateTimeFormatWidget->GetFormatEdit().text();
    if (format != m_shownDateTimeFormat && !ShowsDate(format)) {
        // Every date in every view would read as the format's letters: refused, and the
        // dialog stays with the page.
        ReportException(std::make_exception_ptr(
            Exception(tr("\"%1\" shows no date. Type a date format, such as \"%2\".")
                          .arg(format, QStringLiteral("d MMM yyyy")))));
        // The base accept is not called, so the dialog stays open with its edits, and no
        // preference has been written yet.
        return;
    }
    // Nothing below returns early, so the fields are written together or, after a refusal above,
    // not at all.
    preferences.showStartupDialog = m_startupCheckBox->isChecked();
    if (format != m_shownDateTimeFormat) {
        preferences.dateTimeFormat = format;
    }
    preferences.autoSave = m_autoSaveCheckBox->isChecked();
    preferences.autoSaveTime = m_autoSaveTimeSpinBox->value() * 60;
    preferences.actualsColor = m_actualsColorButton->GetColor();
    preferences.recentFileCount = m_recentFileCountSpinBox->value();
    preferences.rendererCacheSize = m_rendererCacheSpinBox->value();
    preferences.tileCacheSize = m_tileCacheSpinBox->value();
    // The spin box ends at 1024, and 1024 << 20 is 1073741824, which fits in an int. A limit of
    // 2048 would overflow the shift.
    preferences.diskCacheSize = m_diskCacheSpinBox->value() << kMegabyteShift;
    preferences.invertZoomModifier = m_invertZoomCheckBox->isChecked();
    preferences.autoUpdate = m_updateCheckBox->isChecked();
    preferences.updateChannel = m_updateChannelBox->currentIndex();
    preferences.contextMenuProperties = m_contextMenuProperties;
    preferences.contextMenuActions = m_contextMenuActions;
    const QString language = m_languageBox->currentData().toString();
    // Compared before it is written, so the restart message appears only for a real change.
    if (language != preferences.language) {
        preferences.language = language;
        QMessageBox::information(this, QString(), tr("Restart the application for the language change to take effect."),
                                 QMessageBox::Ok);
    }
    QDialog::accept();
}

serialization::ClassIdType OptionsDialog::GetCurrentClassId() const
{
    return ToUuid(m_classBox->currentData().toUuid());
}

// Returns a copy of the list, which lets callers pass a map made just for the call, as the reset
// handlers do with the defaults.
QStringList OptionsDialog::Lookup(const ContextMenuMap& map, const serialization::ClassIdType& classId)
{
    const auto entry = map.find(classId);
    return entry != map.end() ? entry->second : QStringList();
}

void OptionsDialog::ShowActions(const serialization::ClassIdType& classId)
{
    m_actionChooser->SetActions(Lookup(m_contextMenuActions, classId));
}

void OptionsDialog::RegisterFileTypes()
{
    // Both run, so that one failure does not keep the other format unregistered.
    const bool project = FormatManager::RegisterFileTypes(FormatManager::Project, false);
    const bool legacy = FormatManager::RegisterFileTypes(FormatManager::LegacyProject, false);
    // One message covers either failure, and does not tell which of the two formats failed.
    if (!project || !legacy) {
        QMessageBox::warning(this, tr("Reset file type associations"),
                             tr("The file types could not be registered for this program."));
    }
}

}  // namespace mw::gui
