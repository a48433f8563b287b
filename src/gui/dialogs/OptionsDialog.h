#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

#include "gui/foundation/Preferences.h"
#include "gui/services/DialogBase.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace mw::gui {

class ActionSelectionWidget;
class ColorToolButton;
class DateTimeFormatWidget;
class PropertySelectionWidget;

/// The program options: general behaviour, the date format, the context-menu commands and
/// properties per object class and the cache sizes. It edits the process's preferences
/// record, which it writes only on OK; the settings store is written when the main window
/// closes. Changes no project data.
class OptionsDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    /// The user-interface languages, in the order the list is filled.
    static constexpr const char* LANGUAGES[] = {"en", "fi", "sv", "nb", "de", "es", "it", "nl"};

    explicit OptionsDialog(QWidget* parent);
    ~OptionsDialog() override;

    /// Stores the edits (or, after the settings reset was asked for, resets the whole store)
    /// and closes with Accepted.
    void accept() override;

    /// An entry of the page list with its empty page; the page is returned.
    QWidget* AddPage(const QString& title, const QIcon& icon);
    void AddGeneralPage();
    void AddWorkDatesPage();
    void AddContextMenuPage();
    void AddAdvancedPage();
    /// Shows the working context-menu lists of the class at `index` of the class box.
    void OnClassChanged(int index);

    QListWidget& GetPageList() const { return *m_pageList; }
    QStackedWidget& GetPageStack() const { return *m_pageStack; }
    QComboBox& GetLanguageBox() const { return *m_languageBox; }
    QComboBox& GetUpdateChannelBox() const { return *m_updateChannelBox; }
    QComboBox& GetClassBox() const { return *m_classBox; }
    DateTimeFormatWidget& GetDateTimeFormatWidget() const { return *m_dateTimeFormatWidget; }
    ActionSelectionWidget& GetActionChooser() const { return *m_actionChooser; }
    PropertySelectionWidget& GetPropertyChooser() const { return *m_propertyChooser; }
    const ContextMenuMap& GetContextMenuActions() const { return m_contextMenuActions; }
    const ContextMenuMap& GetContextMenuProperties() const { return m_contextMenuProperties; }

private:
    serialization::ClassIdType GetCurrentClassId() const;
    /// The map's list of the class, empty without an entry (which is not created).
    static QStringList Lookup(const ContextMenuMap& map, const serialization::ClassIdType& classId);
    void ShowActions(const serialization::ClassIdType& classId);
    void ShowProperties(const serialization::ClassIdType& classId);
    void RegisterFileTypes();

    QListWidget* m_pageList;
    QStackedWidget* m_pageStack;
    QCheckBox* m_startupCheckBox = nullptr;
    DateTimeFormatWidget* m_dateTimeFormatWidget = nullptr;
    /// The stored format the Work dates page opened with.
    QString m_shownDateTimeFormat;
    QComboBox* m_languageBox = nullptr;
    QCheckBox* m_autoSaveCheckBox = nullptr;
    QSpinBox* m_autoSaveTimeSpinBox = nullptr;
    ColorToolButton* m_actualsColorButton = nullptr;
    QSpinBox* m_recentFileCountSpinBox = nullptr;
    bool m_resetRequested = false;
    QSpinBox* m_rendererCacheSpinBox = nullptr;
    QSpinBox* m_tileCacheSpinBox = nullptr;
    QSpinBox* m_diskCacheSpinBox = nullptr;
    QCheckBox* m_invertZoomCheckBox = nullptr;
    QCheckBox* m_updateCheckBox = nullptr;
    QComboBox* m_updateChannelBox = nullptr;
    ContextMenuMap m_contextMenuProperties;
    ContextMenuMap m_contextMenuActions;
    PropertySelectionWidget* m_propertyChooser = nullptr;
    ActionSelectionWidget* m_actionChooser = nullptr;
    QComboBox* m_classBox = nullptr;
};

}  // namespace mw::gui
