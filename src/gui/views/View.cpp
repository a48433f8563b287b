#include "gui/views/View.h"

#include <any>
#include <ostream>
#include <stdexcept>

#include <boost/uuid/uuid_io.hpp>

#include <QAction>
#include <QCloseEvent>
#include <QShowEvent>
#include <QTimer>

#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/WaitCursor.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/shell/ActionManager.h"
#include "gui/shell/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Help.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

const QString kViewContext = QStringLiteral("View");

std::string ToStd(const QString& text)
{
    return text.toStdString();
}

}  // namespace

View::View(const ViewIdType& id, QWidget* parent) : QFrame(parent), m_id(id)
{
    SetHelpTopic(*this, ClassIdTranslator::GetInstance().GetHelpTopic(id));
    UpdateWindowTitle();
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { Refresh(); });
    MW_LOG(utils::Severity::Info) << ToStd(GetViewName()) << ": Create";
}

View::~View()
{
    MW_LOG(utils::Severity::Info) << ToStd(GetViewName()) << ": Destroy";
}

QString View::GetViewName() const
{
    QString text = GetClassIdentifier(m_id);
    if (text.isEmpty()) {
        return QString::fromStdString(boost::uuids::to_string(m_id));
    }
    static const QString settings = QStringLiteral("Settings");
    if (text.endsWith(settings)) {
        text.chop(settings.size());
        return text;
    }
    if (text.endsWith(QLatin1String("View"))) {
        return text;
    }
    return text + QLatin1String("View");
}

void View::SetSelection(const ObjectSet& objects)
{
    if (objects == m_selection) {
        return;
    }
    ObjectSet previous = std::move(m_selection);
    m_selection = objects;
    m_selectionIds.clear();
    m_selectionIds.reserve(m_selection.size());
    for (domain::Object* object : m_selection) {
        m_selectionIds.emplace(object->GetObjectId(), object);
    }
    if (utils::IsLogEnabled(utils::Severity::Info)) {
        utils::LogStream record(utils::Severity::Info);
        record.Get() << ToStd(GetViewName()) << ": Select: ";
        WriteObjectSet(record.Get(), m_selection);
    }
    OnSelectionChanged(m_selection, previous);
}

void View::ResetSelection()
{
    SetSelection(ObjectSet());
}

bool View::IsSelected(const domain::Object* object) const
{
    return m_selection.count(const_cast<domain::Object*>(object)) != 0;
}

bool View::IsActiveView() const
{
    const MainWindow* window = GetMainWindow();
    return window != nullptr && window->GetCurrentView() == this;
}

void View::ScheduleRefresh()
{
    m_refreshTimer->start(0);
}

void View::SetClipboard(const ObjectSet& objects, bool cut)
{
    m_clipboard = objects;
    m_cut = cut;
    m_clipboardIds.clear();
    for (domain::Object* object : m_clipboard) {
        m_clipboardIds.emplace(object->GetObjectId(), object);
    }
}

void View::ClearClipboard()
{
    SetClipboard(ObjectSet(), false);
}

void View::SetFontBold(bool) {}
void View::SetFontItalic(bool) {}
void View::SetFontUnderline(bool) {}
void View::SetFontFamily(const QString&) {}
void View::SetFontSize(int) {}
void View::SetFontColor(const QColor&) {}
void View::SetFillColor(const QColor&) {}
void View::OnProperties() {}
void View::OnDelete() {}
void View::OnDuplicate() {}

bool View::InsertObject(const ClassIdType&)
{
    return false;
}

bool View::CancelInsertObject(const ClassIdType&)
{
    return false;
}

void View::OnCopy() {}
void View::OnCut() {}
void View::OnPaste() {}
void View::OnObjectsPasted(const ObjectSet&) {}

QString View::MakeSettingsKey(const QString& key) const
{
    return GetViewName() + QLatin1Char('/') + key;
}

void View::OnRename() {}

ObjectSet View::Revalidate(ObjectMap& ids)
{
    ObjectSet found;
    found.reserve(ids.size());
    for (auto entry = ids.begin(); entry != ids.end();) {
        if (domain::Object* object = FindObject(entry->first)) {
            entry->second = object;
            found.insert(object);
            ++entry;
        } else {
            entry = ids.erase(entry);
        }
    }
    return found;
}

bool View::Update()
{
    MW_LOG(utils::Severity::Info) << ToStd(GetViewName()) << ": Update";
    m_waitCursor.reset();
    m_waitCursor = std::make_unique<WaitCursor>(false);
    if (GetProject() != nullptr) {
        SetSelection(Revalidate(m_selectionIds));
        const ObjectSet clipboard = Revalidate(m_clipboardIds);
        SetClipboard(clipboard, m_cut);
    }
    return true;
}

void View::UpdateContents()
{
    if (GetProject() == nullptr) {
        ResetSelection();
        ClearClipboard();
    }
}

void View::FinishUpdate()
{
    m_waitCursor.reset();
}

void View::ShowViewSettingsDialog() {}
void View::UpdateActions() {}

void View::UpdateWindowTitle()
{
    setWindowTitle(MakeTitle());
    setWindowIcon(MakeIcon());
}

void View::ShowObjects(const ObjectSet&) {}
void View::ExpandAll() {}
void View::CollapseAll() {}
void View::Expand() {}
void View::Collapse() {}

void View::OnActivated()
{
    const QString name = GetViewName();
    MW_LOG(utils::Severity::Info) << ToStd(name) << ": Activate";
    ContextManager& contexts = ContextManager::Instance();
    contexts.AddContext(kViewContext);
    contexts.AddContext(name);
    if (QAction* action = ActionManager::GetInstance()->GetAction(name)) {
        action->setCheckable(true);
        action->setChecked(true);
    }
}

void View::OnDeactivated()
{
    const QString name = GetViewName();
    MW_LOG(utils::Severity::Info) << ToStd(name) << ": Deactivate";
    ContextManager& contexts = ContextManager::Instance();
    contexts.RemoveContext(kViewContext);
    contexts.RemoveContext(name);
    if (QAction* action = ActionManager::GetInstance()->GetAction(name)) {
        action->setChecked(false);
        action->setCheckable(false);
    }
}

void View::ShowObjectSelectionDialog() {}

bool View::CanShowObject(const domain::Object&) const
{
    return false;
}

std::unordered_map<ClassIdType, std::vector<domain::Object*>, serialization::ObjectIdHash>
View::GetSelectionByClass() const
{
    std::unordered_map<ClassIdType, std::vector<domain::Object*>, serialization::ObjectIdHash> byClass;
    for (domain::Object* object : m_selection) {
        byClass[object->GetClassId()].push_back(object);
    }
    return byClass;
}

void View::OnSelectionChanged(const ObjectSet& selection, const ObjectSet& previous)
{
    if (IsActiveView()) {
        UpdateActions();
    }
    Q_EMIT SelectionChanged(selection, previous);
}

void View::AddContextMenuActions(QMenu&, Table*) {}
void View::AddShowInMenu(QMenu&) {}
void View::SaveState() {}
void View::RestoreState() {}

QPoint View::GetContextMenuPosition() const
{
    return QPoint(0, 0);
}

QString View::MakeStatusInfo(const ObjectSet&) const
{
    return QString();
}

void View::UpdateFontActions() {}

bool View::IsObjectShown(const domain::Object& object) const
{
    const std::any value = GetPropertyValue(object, MakeSettingsKey(QStringLiteral("visible")));
    const bool* visible = std::any_cast<bool>(&value);
    return visible == nullptr || *visible;
}

void View::UpdateEditActions() {}

QString View::MakeTitle() const
{
    if (const ClassIdTranslator::Entry* entry = ClassIdTranslator::GetInstance().Find(m_id)) {
        return entry->pluralName;
    }
    if (const domain::Object* object = FindObject(m_id)) {
        return QStringLiteral("%1: %2")
            .arg(GetClassName(object->GetClassId(), false), QString::fromStdString(object->GetName()));
    }
    MW_THROW(std::runtime_error("false"));
}

QIcon View::MakeIcon() const
{
    if (const ClassIdTranslator::Entry* entry = ClassIdTranslator::GetInstance().Find(m_id)) {
        return entry->icon;
    }
    if (const domain::Object* object = FindObject(m_id)) {
        return GetClassIcon(object->GetClassId(), true);
    }
    MW_THROW(std::runtime_error("false"));
}

void View::Refresh()
{
    if (Update()) {
        UpdateContents();
        FinishUpdate();
    }
}

void View::closeEvent(QCloseEvent* event)
{
    SaveState();
    if (MainWindow* window = GetMainWindow()) {
        window->SetPositionText(QString());
        window->SetStatusText(QString());
    }
    QFrame::closeEvent(event);
    Q_EMIT Closed();
}

void View::showEvent(QShowEvent* event)
{
    if (!m_stateRestored) {
        RestoreState();
        m_stateRestored = true;
    }
    QFrame::showEvent(event);
}

}  // namespace mw::gui
