// The context menu that every view shows: open and properties, the commands and property
// toggles that the preferences list per class, "Show in" and the edit commands.

#include "gui/views/ViewContextMenu.h"

#include <array>
#include <optional>
#include <typeindex>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLocale>
#include <QMenu>
#include <QPointer>

#include "domain/core/Object.h"
#include "domain/core/Variant.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ActionManager.h"
#include "gui/views/View.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Property.h"

namespace mw::gui {

namespace {

// Free functions have no tr() of their own, so the texts are looked up in the View class's
// context, the one that tr() inside View's methods uses.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::View", text);
}

// Null when no action manager exists, so callers test the result before adding it to a menu.
QAction* FindMainWindowAction(const QString& id)
{
    const ActionManager* actions = ActionManager::GetInstance();
    return actions ? actions->GetAction(id) : nullptr;
}

void AddMainWindowAction(QMenu& menu, const char* id)
{
    // An id without an action is left out of the menu without any notice. The menu does not take
    // ownership of an action added this way, so the main window's action outlives the popup.
    if (QAction* action = FindMainWindowAction(QString::fromLatin1(id))) {
        menu.addAction(action);
    }
}

/// The view's selection and, when it has them, its view settings: what the property entries act on.
ObjectSet GetPropertyObjects(View& view)
{
    // A copy, so that inserting the view settings below does not change the view's selection.
    ObjectSet objects = view.GetSelection();
    if (presentation::ViewSettings* settings = view.GetViewSettings()) {
        objects.insert(settings);
    }
    return objects;
}

/// An enumeration's number; none for a value of no enumeration or an object without it.
std::optional<std::int64_t> GetEnumNumber(const domain::Object& object, const QString& name)
{
    // Both the missing property and the property without an enumerator end as an empty optional,
    // which callers read as "not an enumeration here".
    const serialization::Property* property = object.FindProperty(name.toStdString());
    return property ? property->GetEnumNumber() : std::nullopt;
}

/// Cell values are equal by the domain's rule; enumerators, which it does not read, by number.
bool AreCommonValuesEqual(const std::any& a, const std::any& b, const std::optional<std::int64_t>& enumA,
                          const std::optional<std::int64_t>& enumB)
{
    // One number is enough to choose this branch: 3 against 3 is equal, while 3 against none is
    // different.
    if (enumA || enumB) {
        return enumA == enumB;
    }
    return domain::AreValuesEqual(a, b);
}

/// Runs a menu command on the view's selection at the moment it is triggered.
void SetFromMenu(const QPointer<View>& view, const serialization::ClassIdType& classId, const QString& name,
                 const std::any& value)
{
    // The guarded pointer is tested when the command runs, since the view may have been destroyed
    // after the menu was built. The objects are gathered at that moment too, and
    // SetPropertyOnObjects passes over those of another class.
    RunBehindBarrier([&] {
        if (view) {
            SetPropertyOnObjects(classId, name, value, GetPropertyObjects(*view));
        }
    });
}

/// The views "Show in" offers, in menu order.
const std::array<serialization::ClassIdType, 5>& GetShowInTargets()
{
    // Built at the first call, so the class ids are not asked for during static initialisation.
    static const std::array<serialization::ClassIdType, 5> kTargets{
        presentation::ProjectViewSettings::GetStaticClassId(),
        presentation::MassHaulViewSettings::GetStaticClassId(),
        presentation::TimeLocationViewSettings::GetStaticClassId(),
        presentation::GanttViewSettings::GetStaticClassId(),
        presentation::MapViewSettings::GetStaticClassId(),
    };
    return kTargets;
}

}  // namespace

// Adds an entry only for mass curves, charts and reports. For any other class it adds nothing and
// returns null, which lets ShowContextMenu make Properties the default entry instead.
QAction* AddOpenAction(QMenu& menu, domain::Object& object)
{
    const serialization::ClassIdType classId = object.GetClassId();
    if (classId != presentation::MassCurve::GetStaticClassId() && classId != presentation::Chart::GetStaticClassId() &&
        classId != presentation::Report::GetStaticClassId()) {
        return nullptr;
    }
    QAction* action = menu.addAction(GetClassIcon(classId, true), Tr("Open %1").arg(GetClassName(classId, false)));
    // The command keeps the id and not the object, so it holds no reference that could dangle if
    // the object is destroyed before the entry is triggered.
    const serialization::ObjectIdType id = object.GetObjectId();
    ConnectCommand(action, &menu, [id] {
        RunBehindBarrier([&] {
            if (GetViewDialogs().newView) {
                GetViewDialogs().newView(id);
            }
        });
    });
    return action;
}

// Adds the actions listed for exactly this class id, in the order of the preferences; ids without
// an action are skipped. The closing separator is added even when nothing was listed, which does
// no harm because QMenu by default collapses adjacent separators and hides those at the ends.
void AddClassActions(QMenu& menu, const serialization::ClassIdType& classId)
{
    const ContextMenuMap& lists = GetPreferences().contextMenuActions;
    if (const auto found = lists.find(classId); found != lists.end()) {
        for (const QString& id : found->second) {
            if (QAction* action = FindMainWindowAction(id)) {
                menu.addAction(action);
            }
        }
    }
    menu.addSeparator();
}

// Each listed property becomes one of three entries: a checkable action for a bool, a submenu of
// options for an enumeration, or a disabled line showing the value for any other type. The
// commands capture the class id and name by value, because they outlive this call.
void AddPropertyActions(View& view, QMenu& menu, const serialization::ClassIdType& classId)
{
    const ContextMenuMap& lists = GetPreferences().contextMenuProperties;
    const auto found = lists.find(classId);
    if (found != lists.end()) {
        const PropertyManager& manager = PropertyManager::GetInstance();
        const QPointer<View> guarded(&view);
        for (const QString& name : found->second) {
            // A name is skipped when it does not resolve for this class or has no display text.
            // After the check below, both info and data can be dereferenced.
            const std::optional<serialization::PropertyInfo> info = ResolvePropertyPath(classId, name, true);
            const PropertyManager::PropertyData* data = info ? manager.FindPropertyText(name) : nullptr;
            if (!data) {
                continue;
            }
            const ObjectSet objects = GetPropertyObjects(view);
            bool editable = false;
            // Empty when the objects disagree or none is of this class; in the latter case
            // editable is false as well.
            const std::any common = GetCommonPropertyValue(classId, name, objects, &editable);
            if (*info->type == typeid(bool)) {
                // The pointer form of any_cast gives null for an empty value where the reference
                // form would throw, so disagreeing objects show as unchecked.
                const bool* flag = std::any_cast<bool>(&common);
                // The value to write is fixed here, while the menu is built: if all objects hold
                // true, the entry is checked and triggering it writes false to all of them.
                const bool checked = flag && *flag;
                QAction* action = menu.addAction(data->text);
                action->setCheckable(true);
                action->setChecked(checked);
                action->setEnabled(editable);
                // A mixed state sets true.
                ConnectCommand(action, &menu, [guarded, classId, name, checked] {
                    SetFromMenu(guarded, classId, name, std::any(!checked));
                });
            } else if (info->isEnum) {
                // A common value means that all objects of the class have the same number, so the
                // first one found speaks for the rest. Without a common value this stays empty:
                // the title has no value after the colon and no option is ticked.
                std::optional<std::int64_t> current;
                if (common.has_value()) {
                    for (const domain::Object* object : objects) {
                        if (object->GetClassId() == classId) {
                            current = GetEnumNumber(*object, name);
                            break;
                        }
                    }
                }
                const OptionItem::StringMap options = manager.GetOptionStrings(std::type_index(*info->type));
                QString currentText;
                if (current) {
                    // A number that has no option text leaves currentText empty, and no option is
                    // ticked then either.
                    if (const auto option = options.find(int(*current)); option != options.end()) {
                        currentText = option->second;
                    }
                }
                // The two-argument arg() replaces both places in one pass, so a "%1" or "%2"
                // inside a property text is not itself replaced.
                QMenu* submenu = menu.addMenu(QStringLiteral("%1: %2").arg(data->text, currentText));
                submenu->setEnabled(editable);
                for (const auto& [value, text] : options) {
                    QAction* action = submenu->addAction(text);
                    action->setCheckable(true);
                    action->setChecked(current && *current == value);
                    // The init-capture is needed because C++17 does not let a lambda capture a
                    // structured binding by its plain name.
                    ConnectCommand(action, &menu, [guarded, classId, name, value = value] {
                        SetFromMenu(guarded, classId, name, std::any(int(value)));
                    });
                }
            } else {
                // Other types can only be read here, so the entry is disabled whatever editable
                // says.
                const QVariant shown = PropertyValueToQVariant(*info, common, nullptr, nullptr);
                QAction* action = menu.addAction(QStringLiteral("%1: %2").arg(data->text, ToString(shown, QLocale())));
                action->setEnabled(false);
            }
        }
    }
    menu.addSeparator();
}

// Compares each object of the class with the first one found and ignores objects of other classes.
// With the values 5, 5 and 7 the third sets differ and the result is an empty any; with 5, 5 and 5
// it is 5. The pointers in the set must not be null.
std::any GetCommonPropertyValue(const serialization::ClassIdType& classId, const QString& name,
                                const ObjectSet& objects, bool* editable)
{
    std::any result;
    std::optional<std::int64_t> resultNumber;
    bool first = true;
    // Starts false so that a set without an object of the class reports not editable; the first
    // match replaces it, and one object that is not editable turns it false for good.
    bool allEditable = false;
    bool differ = false;
    for (const domain::Object* object : objects) {
        if (object->GetClassId() != classId) {
            continue;
        }
        bool objectEditable = false;
        const std::any value = GetPropertyValue(*object, name, &objectEditable);
        const std::optional<std::int64_t> number = GetEnumNumber(*object, name);
        if (first) {
            result = value;
            resultNumber = number;
            allEditable = objectEditable;
            first = false;
            continue;
        }
        // Differing values give no common one, but editability still counts every object.
        if (!differ && !AreCommonValuesEqual(result, value, resultNumber, number)) {
            differ = true;
        }
        allEditable = allEditable && objectEditable;
    }
    // Callers that need only the value may pass null.
    if (editable) {
        *editable = allEditable;
    }
    return differ ? std::any() : result;
}

// Writes the value to each object of the class that has the property and passes over the others.
// All writes share one transaction, so they are committed together under one text.
void SetPropertyOnObjects(const serialization::ClassIdType& classId, const QString& name, const std::any& value,
                          const ObjectSet& objects)
{
    const PropertyManager::PropertyData* data = PropertyManager::GetInstance().FindPropertyText(name);
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : objects) {
        if (object->GetClassId() != classId) {
            continue;
        }
        if (serialization::Property* property = object->FindProperty(name.toStdString())) {
            property->SetValue(value);
        }
    }
    // Reached only when no write threw. A property without display text is named by its raw name.
    transaction.Commit(Tr("Changed: %1").arg(data ? data->text : name));
}

void View::contextMenuEvent(QContextMenuEvent* event)
{
    // Both positions are in view coordinates, so one mapToGlobal serves mouse and keyboard.
    const QPoint position = event->reason() == QContextMenuEvent::Mouse ? event->pos() : GetContextMenuPosition();
    ShowContextMenu(mapToGlobal(position), nullptr);
}

void View::ShowContextMenu(const QPoint& globalPosition, Table* table)
{
    QMenu menu(this);
    // The menu is shown only if building it succeeded, so a failure halfway does not leave the
    // user with a partial menu.
    const bool built = RunBehindBarrier([&] {
        if (!m_selection.empty()) {
            QAction* defaultAction = nullptr;
            if (m_selection.size() == 1) {
                defaultAction = AddOpenAction(menu, **m_selection.begin());
                QAction* properties = FindMainWindowAction(QStringLiteral("Properties"));
                if (properties) {
                    menu.addAction(properties);
                }
                // Opening the object takes precedence over Properties. If neither exists, null is
                // passed and the menu has no default entry.
                menu.setDefaultAction(defaultAction ? defaultAction : properties);
            }
            menu.addSeparator();
        }
        AddContextMenuActions(menu, table);
        menu.addSeparator();
        AddShowInMenu(menu);
    });
    // QMenu counts a menu that holds nothing but separators as empty, so such a menu does not pop
    // up.
    if (built && !menu.isEmpty()) {
        menu.exec(globalPosition);
    }
}

void View::AddContextMenuActions(QMenu& menu, Table*)
{
    // GetPropertyObjects adds the view settings to the selection, which is why these entries can
    // act on the settings even when nothing is selected.
    if (const presentation::ViewSettings* settings = GetViewSettings()) {
        AddClassActions(menu, settings->GetClassId());
        AddPropertyActions(*this, menu, settings->GetClassId());
    }
    menu.addSeparator();
}

void View::AddShowInMenu(QMenu& menu)
{
    if (!m_selection.empty()) {
        // The gui:: qualifier is needed because the member View::MakeIcon would otherwise hide the
        // free function.
        QMenu* showIn = menu.addMenu(gui::MakeIcon(QStringLiteral("show_in_view.png")), tr("Show in"));
        const ViewDialogs& hooks = GetViewDialogs();
        for (const serialization::ClassIdType& target : GetShowInTargets()) {
            QAction* action = showIn->addAction(GetClassIcon(target, true), GetClassName(target, true));
            // Only a view that is already open can be asked whether it shows the objects. Without
            // one, the entry stays enabled.
            if (View* open = hooks.findView ? hooks.findView(target) : nullptr) {
                // One object that the open view cannot show is enough to disable the entry.
                bool showsAll = true;
                for (const domain::Object* object : m_selection) {
                    showsAll = showsAll && open->CanShowObject(*object);
                }
                action->setEnabled(showsAll);
            }
            const QPointer<View> self(this);
            ConnectCommand(action, &menu, [self, target] {
                RunBehindBarrier([&] {
                    if (!self || !GetViewDialogs().newView) {
                        return;
                    }
                    // The selection is read when the entry is triggered, and nothing is shown if
                    // the hook returns no view.
                    if (View* shown = GetViewDialogs().newView(target)) {
                        shown->ShowObjects(self->GetSelection());
                    }
                });
            });
        }
        menu.addSeparator();
    }
    // Each class in the selection gets its own group of entries: three objects of one class and
    // two of another give two groups, in no fixed order because the map is unordered.
    for (const auto& [classId, objects] : GetSelectionByClass()) {
        // The project explorer reports a heading without an object as one null object.
        if (objects.size() == 1 && objects.front() == nullptr) {
            continue;
        }
        AddClassActions(menu, classId);
        AddPropertyActions(*this, menu, classId);
    }
    menu.addSeparator();
    AddEditActions(menu);
}

// The entries are the main window's own actions, so each appears with the enabled state and
// shortcut it has there.
void View::AddEditActions(QMenu& menu)
{
    const bool selected = !m_selection.empty();
    if (selected) {
        AddMainWindowAction(menu, "Copy");
        AddMainWindowAction(menu, "Cut");
    }
    AddMainWindowAction(menu, "Paste");
    if (selected) {
        menu.addSeparator();
        AddMainWindowAction(menu, "Duplicate");
        AddMainWindowAction(menu, "Delete");
        AddMainWindowAction(menu, "Rename");
    }
    menu.addSeparator();
}

}  // namespace mw::gui
