#include "gui/widgets/ObjectTextEdit.h"

#include <any>
#include <string>

#include <QCoreApplication>

#include "domain/core/Object.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/Transaction.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

/// The property's display text, or its name where it has none (a view's dynamic keys).
QString GetPropertyDisplayText(const QString& name)
{
    const QString text = GetPropertyPathText(name);
    return text.isEmpty() ? name : text;
}

/// The text of the object's property, or of the presentation default of its class (the
/// project's name patterns live there until they are first changed); empty for none.
std::string ReadValue(const domain::Object& object, const QString& propertyName)
{
    const std::any value = GetPropertyValue(object, propertyName);
    const auto* text = std::any_cast<std::string>(&value);
    return text != nullptr ? *text : std::string();
}

QString ReadText(const domain::Object& object, const QString& propertyName)
{
    return QString::fromStdString(ReadValue(object, propertyName));
}

}  // namespace

ObjectTextEdit::ObjectTextEdit(domain::Object* object, const QString& propertyName, Type type,
                               const serialization::ClassIdType& classId, QWidget* parent)
    : TextEdit(ReadText(*object, propertyName), type, classId, parent), m_object(object), m_propertyName(propertyName)
{
}

void ObjectTextEdit::UpdateText()
{
    const utils::ScopedValueRollback updating(m_updating, true);
    SetText(ReadText(*m_object, m_propertyName));
}

void ObjectTextEdit::OnTextChanged()
{
    if (m_updating) {
        return;
    }
    const std::string text = GetText().toStdString();
    const std::string name = m_propertyName.toStdString();
    if (text == ReadValue(*m_object, m_propertyName)) {
        return;
    }
    // This runs from Qt's signal delivery: a refused value is shown and rolled back here.
    RunBehindBarrier([&] {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        m_object->SetProperty(name, text);
        transaction.Commit(QCoreApplication::translate("mw::gui::ObjectTextEdit", "Changed: %1")
                               .arg(GetPropertyDisplayText(m_propertyName)));
    });
}

QWidget* CreateObjectTextEdit(domain::Object* object, const QString& propertyName, TextEdit::Type type,
                              const serialization::ClassIdType& classId, QWidget* parent)
{
    if (object == nullptr) {
        return nullptr;
    }
    if (GetPropertyValue(*object, propertyName).type() != typeid(std::string)) {
        return nullptr;
    }
    return new ObjectTextEdit(object, propertyName, type, classId, parent);
}

}  // namespace mw::gui
