/*
 * Builds the two search pages and passes their input to the document view that is active when a
 * button or Return is used. An edit on one page runs through UpdateOthers and UpdateTabs into
 * CopyFrom on the other, and m_updatingOthers stops the echo that this causes. After each search
 * or replacement the texts go to the front of the lists in QSettings, from which both pages refill
 * their combo boxes. Refilling blocks signals, so it never counts as an edit.
 */
#include "gui/views/FindWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/views/DocumentView.h"
#include "utils/Exception.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

// Settings keys shared by both pages; whatever one page stores the other reads back in
// LoadHistory.
const QString kFindHistory = QStringLiteral("findHistory");
const QString kReplaceHistory = QStringLiteral("replaceHistory");

// FindWidgetImpl has no Q_OBJECT, so its inherited tr() would look in the context of QWidget.
// Naming the context here keeps the texts of both classes together under FindWidget.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::FindWidget", text);
}

/// The view that a search goes to: the active document view at the moment of the action.
DocumentView* GetSearchedView()
{
    // Null without main window services or without an active document view. The callers then skip
    // the search but still record the texts in the history.
    MainWindowServices* services = GetMainWindowServices();
    return services != nullptr ? qobject_cast<DocumentView*>(services->FindActiveDocumentView()) : nullptr;
}

QComboBox* MakeHistoryCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // The lists are the settings' histories; Return searches instead of adding a row.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

/// Refills the combo's list from the settings key without touching the text being edited:
/// clearing an editable combo would otherwise replace it by the list's first entry.
void RefillCombo(QComboBox& combo, const QString& key)
{
    QLineEdit* field = combo.lineEdit();
    const QString text = field->text();
    // Both objects are blocked because each has signals of its own: the field's textChanged would
    // otherwise call UpdateOthers in the middle of the refill, with the text temporarily cleared.
    const QSignalBlocker comboBlocker(combo);
    const QSignalBlocker fieldBlocker(field);
    combo.clear();
    combo.insertItems(combo.count(), QSettings().value(key).toStringList());
    field->setText(text);
}

}  // namespace

FindWidget::FindWidget(QWidget* parent) : QWidget(parent), m_tabs(new QTabWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    m_tabs->addTab(new FindWidgetImpl(0, this), tr("Find"));
    m_tabs->addTab(new FindWidgetImpl(1, this), tr("Replace"));
}

FindWidgetImpl* FindWidget::GetPage(int index) const
{
    // The constructor adds nothing but FindWidgetImpl pages, which makes the static cast valid;
    // qobject_cast is not available for a class without Q_OBJECT. An index outside the tabs gives
    // null.
    return static_cast<FindWidgetImpl*>(m_tabs->widget(index));
}

void FindWidget::ShowTab(int index)
{
    // Any other index, such as -1, keeps the tab that is current and just moves the focus to its
    // search text.
    if (index == 0 || index == 1) {
        m_tabs->setCurrentIndex(index);
    }
    FindWidgetImpl* page = GetPage(m_tabs->currentIndex());
    page->GetFindCombo()->setFocus(Qt::OtherFocusReason);
    page->GetFindCombo()->lineEdit()->selectAll();
    page->GetFindNextButton()->setDefault(true);
}

void FindWidget::FindNext()
{
    // Page 0 can stand in for whichever page is shown, since UpdateTabs keeps the search text and
    // options equal on both.
    GetPage(0)->FindNext();
}

void FindWidget::FindPrevious()
{
    GetPage(0)->FindPrevious();
}

void FindWidget::UpdateTabs(const FindWidgetImpl* source)
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        FindWidgetImpl* page = GetPage(i);
        if (page != source) {
            page->CopyFrom(*source);
        }
    }
}

FindWidgetImpl::FindWidgetImpl(int mode, FindWidget* parent)
    : QWidget(parent),
      m_findWidget(parent),
      m_findCombo(MakeHistoryCombo(this)),
      m_wholeWordCheck(new QCheckBox(Tr("Match whole word only"), this)),
      m_matchCaseCheck(new QCheckBox(Tr("Match case"), this)),
      m_findNextButton(new QPushButton(Tr("Find next"), this)),
      m_findPreviousButton(new QPushButton(Tr("Find previous"), this))
{
    auto* layout = new QHBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(Tr("Find what:"), m_findCombo);
    if (mode == 1) {
        m_replaceCombo = MakeHistoryCombo(this);
        form->addRow(Tr("Replace with:"), m_replaceCombo);
    }
    form->addRow(m_wholeWordCheck);
    form->addRow(m_matchCaseCheck);
    layout->addLayout(form, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findNextButton);
    buttons->addWidget(m_findPreviousButton);
    if (mode == 1) {
        m_replaceButton = new QPushButton(Tr("Replace"), this);
        m_replaceAllButton = new QPushButton(Tr("Replace all"), this);
        buttons->addWidget(m_replaceButton);
        buttons->addWidget(m_replaceAllButton);
    }
    buttons->addStretch();
    layout->addLayout(buttons, 0);

    // These are connected before LoadHistory below, which is harmless to the other page because
    // RefillCombo blocks the field's signals. A page under construction therefore never calls
    // UpdateOthers, at a time when the tabs do not yet hold it.
    connect(GetFindField(), &QLineEdit::textChanged, this, [this] { UpdateOthers(); });
    connect(m_wholeWordCheck, &QCheckBox::stateChanged, this, [this] { UpdateOthers(); });
    connect(m_matchCaseCheck, &QCheckBox::stateChanged, this, [this] { UpdateOthers(); });
    // Return is taken before the field sees it: the field leaves the key to its combo box,
    // which hands it back to the field, and each pass would search once more.
    GetFindField()->installEventFilter(this);
    connect(m_findNextButton, &QPushButton::clicked, this, &FindWidgetImpl::FindNext);
    connect(m_findPreviousButton, &QPushButton::clicked, this, &FindWidgetImpl::FindPrevious);
    if (mode == 1) {
        // Return in the replacement field searches; replacing takes a button.
        GetReplaceField()->installEventFilter(this);
        connect(m_replaceButton, &QPushButton::clicked, this, &FindWidgetImpl::Replace);
        connect(m_replaceAllButton, &QPushButton::clicked, this, &FindWidgetImpl::ReplaceAll);
    }

    LoadHistory(true);
    m_findCombo->setFocus(Qt::OtherFocusReason);
    GetFindField()->selectAll();
    m_findNextButton->setDefault(true);
}

bool FindWidgetImpl::eventFilter(QObject* watched, QEvent* event)
{
    // On the Find page GetReplaceField() is null and matches no watched object. Returning true
    // consumes the key, so neither the field nor its combo box handles it again.
    if (event->type() == QEvent::KeyPress && (watched == GetFindField() || watched == GetReplaceField())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FindNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QLineEdit* FindWidgetImpl::GetFindField() const
{
    return m_findCombo->lineEdit();
}

QLineEdit* FindWidgetImpl::GetReplaceField() const
{
    return m_replaceCombo != nullptr ? m_replaceCombo->lineEdit() : nullptr;
}

Qt::MatchFlags FindWidgetImpl::GetMatchFlags() const
{
    // Wrapping is always on. With both boxes checked the result is MatchWrap, MatchFixedString and
    // MatchCaseSensitive; with neither it is MatchWrap and MatchContains, which ignores case.
    Qt::MatchFlags flags = Qt::MatchWrap;
    flags |= m_wholeWordCheck->isChecked() ? Qt::MatchFixedString : Qt::MatchContains;
    if (m_matchCaseCheck->isChecked()) {
        flags |= Qt::MatchCaseSensitive;
    }
    return flags;
}

void FindWidgetImpl::FindNext()
{
    if (DocumentView* view = GetSearchedView()) {
        view->FindNext(GetFindField()->text(), GetMatchFlags());
    }
    AddFindHistory(false);
}

void FindWidgetImpl::FindPrevious()
{
    if (DocumentView* view = GetSearchedView()) {
        view->FindPrevious(GetFindField()->text(), GetMatchFlags());
    }
    AddFindHistory(false);
}

void FindWidgetImpl::Replace()
{
    if (DocumentView* view = GetSearchedView()) {
        // A refused replacement is said here, where the user asked for it.
        RunCommand([&] { view->Replace(GetFindField()->text(), GetReplaceField()->text(), GetMatchFlags()); });
    }
    AddFindHistory(true);
}

void FindWidgetImpl::ReplaceAll()
{
    if (DocumentView* view = GetSearchedView()) {
        RunCommand([&] { view->ReplaceAll(GetFindField()->text(), GetReplaceField()->text(), GetMatchFlags()); });
    }
    AddFindHistory(true);
}

void FindWidgetImpl::AddFindHistory(bool withReplace)
{
    // The settings are written first, then this page's lists are reloaded from them, and last the
    // other page is told; a different order would show lists without the newest entry.
    AddToHistory(GetFindField(), kFindHistory);
    if (withReplace && GetReplaceField() != nullptr) {
        AddToHistory(GetReplaceField(), kReplaceHistory);
    }
    LoadHistory(withReplace);
    // The other page refills its lists when it takes this page's state.
    UpdateOthers();
}

void FindWidgetImpl::AddToHistory(const QLineEdit* field, const QString& key)
{
    QSettings settings;
    QStringList history = settings.value(key).toStringList();
    // Removing before prepending moves a repeated text to the front: with a, b, c stored,
    // searching b gives b, a, c. A new text on a full list makes 21 entries, and the erase drops
    // the oldest.
    history.removeAll(field->text());
    history.prepend(field->text());
    if (history.size() > kHistorySize) {
        history.erase(history.begin() + kHistorySize, history.end());
    }
    settings.setValue(key, history);
}

void FindWidgetImpl::LoadHistory(bool withReplace)
{
    RefillCombo(*m_findCombo, kFindHistory);
    if (withReplace && m_replaceCombo != nullptr) {
        RefillCombo(*m_replaceCombo, kReplaceHistory);
    }
}

void FindWidgetImpl::UpdateOthers() const
{
    // The flag belongs to the page that starts the copy. When page A changes, B copies from it,
    // B's field emits textChanged, and B calls UpdateOthers in turn; A's CopyFrom then sees its
    // own flag and returns. Without that return A would call UpdateOthers again and hit this
    // assertion.
    ASSERT(!m_updatingOthers);
    const utils::ScopedValueRollback updating(m_updatingOthers, true);
    m_findWidget->UpdateTabs(this);
}

void FindWidgetImpl::CopyFrom(const FindWidgetImpl& source)
{
    if (m_updatingOthers) {
        return;
    }
    // Each setter that changes something triggers a complete echo before the next one runs. The
    // source ignores these echoes, so it is not overwritten with the half-copied state.
    GetFindField()->setText(source.GetFindField()->text());
    m_wholeWordCheck->setChecked(source.m_wholeWordCheck->isChecked());
    m_matchCaseCheck->setChecked(source.m_matchCaseCheck->isChecked());
    LoadHistory(true);
}

}  // namespace mw::gui
