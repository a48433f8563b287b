#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace mw::gui {

class FindWidgetImpl;

/// The "Find and Replace" pane: collects the search text, the replacement and two options and
/// hands them to the active document view, which searches its own cells or texts. Its two
/// pages, "Find" and "Replace", stay in step; the last texts are kept in the settings
/// ("findHistory", "replaceHistory").
class FindWidget : public QWidget {
    Q_OBJECT

public:
    explicit FindWidget(QWidget* parent);

    /// Makes page `index` current when it is 0 or 1, then focuses and selects its search text.
    void ShowTab(int index);
    /// "Find next" and "Find previous" of the Find page, whichever page is shown.
    void FindNext();
    void FindPrevious();
    /// Copies the source page's search text and options into every other page.
    void UpdateTabs(const FindWidgetImpl* source);

    QTabWidget* GetTabs() const { return m_tabs; }
    /// Page 0 is "Find", page 1 "Replace".
    FindWidgetImpl* GetPage(int index) const;

private:
    QTabWidget* m_tabs;
};

/// One page of the find pane; the Replace page (mode 1) adds the replacement field and its
/// two buttons.
class FindWidgetImpl : public QWidget {
public:
    /// The longest a history list grows.
    static constexpr int kHistorySize = 20;

    /// `mode` 0 makes the Find page, 1 the Replace page.
    FindWidgetImpl(int mode, FindWidget* parent);

    void FindNext();
    void FindPrevious();
    void Replace();
    void ReplaceAll();
    /// Brings the other page in step with this one.
    void UpdateOthers() const;
    void CopyFrom(const FindWidgetImpl& source);
    /// Refills the find list (and with `withReplace` the replacement list) from the settings,
    /// keeping the texts being edited.
    void LoadHistory(bool withReplace);
    /// Puts the field's text at the front of the settings list `key`, once, at most
    /// kHistorySize entries.
    static void AddToHistory(const QLineEdit* field, const QString& key);
    /// The options the view receives: wrap, then a whole-cell or a contains match, then case.
    Qt::MatchFlags GetMatchFlags() const;

    QComboBox* GetFindCombo() const { return m_findCombo; }
    /// Null on the Find page.
    QComboBox* GetReplaceCombo() const { return m_replaceCombo; }
    QCheckBox* GetWholeWordCheck() const { return m_wholeWordCheck; }
    QCheckBox* GetMatchCaseCheck() const { return m_matchCaseCheck; }
    QPushButton* GetFindNextButton() const { return m_findNextButton; }
    QPushButton* GetFindPreviousButton() const { return m_findPreviousButton; }
    /// Null on the Find page.
    QPushButton* GetReplaceButton() const { return m_replaceButton; }
    QPushButton* GetReplaceAllButton() const { return m_replaceAllButton; }

protected:
    /// Return in the search or the replacement field searches.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* GetFindField() const;
    QLineEdit* GetReplaceField() const;
    void AddFindHistory(bool withReplace);

    FindWidget* m_findWidget;
    QComboBox* m_findCombo;
    QComboBox* m_replaceCombo = nullptr;
    QCheckBox* m_wholeWordCheck;
    QCheckBox* m_matchCaseCheck;
    QPushButton* m_findNextButton;
    QPushButton* m_findPreviousButton;
    QPushButton* m_replaceButton = nullptr;
    QPushButton* m_replaceAllButton = nullptr;
    mutable bool m_updatingOthers = false;
};

}  // namespace mw::gui
