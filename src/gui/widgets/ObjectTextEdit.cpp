#include "gui/widgets/ObjectTextEdit.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include "domain/core/Object.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/Transaction.h"
#include "serialization/Property.h"

namespace mw::gui {

namespace {

/// The property's display text, or its name where it has none (a view's dynamic keys).
QString GetPropertyDisplayText(const std::string& property)
{
    const QString name = QString::fromStdString(property);
    const QString text = GetPropertyPathText(name);
    return text.isEmpty() ? name : text;
}

}  // namespace

QVariant SafeTextDocument::loadResource(int type, const QUrl& name)
{
    const QString scheme = name.scheme();
    if (scheme.compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0) {
        QFile file(QLatin1Char(':') + name.path());
        return file.open(QIODevice::ReadOnly) ? QVariant(file.readAll()) : QVariant();
    }
    if (scheme.compare(QLatin1String("data"), Qt::CaseInsensitive) != 0) {
        return {};
    }
    return QTextDocument::loadResource(type, name);
}

ObjectTextEdit::ObjectTextEdit(domain::Object& object, const std::string& property, int type, QWidget* parent)
    : QTextEdit(parent), m_object(&object), m_property(property), m_type(type)
{
    setDocument(new SafeTextDocument(this));
    setAcceptRichText(type == 2);
    if (type == 0) {
        setLineWrapMode(QTextEdit::NoWrap);
        setFixedHeight(fontMetrics().height() + 2 * (frameWidth() + 4));
    }
    UpdateText();
    connect(this, &QTextEdit::textChanged, this, &ObjectTextEdit::OnTextChanged);
}

void ObjectTextEdit::UpdateText()
{
    m_updating = true;
    const auto text = QString::fromStdString(m_object->GetPropertyValue<std::string>(m_property, std::string()));
    if (m_type == 2) {
        setHtml(text);
    } else {
        setPlainText(text);
    }
    m_updating = false;
}

void ObjectTextEdit::OnTextChanged()
{
    if (m_updating) {
        return;
    }
    const std::string text = (m_type == 2 ? toHtml() : toPlainText()).toStdString();
    if (text == m_object->GetPropertyValue<std::string>(m_property, std::string())) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_object->SetProperty(m_property, text);
    transaction.Commit(QCoreApplication::translate("mw::gui::ObjectTextEdit", "Changed: %1")
                           .arg(GetPropertyDisplayText(m_property)));
}

QWidget* CreateObjectTextEdit(domain::Object* object, const QString& property, int type,
                              const serialization::ClassIdType& /*fieldClass*/, QWidget* parent)
{
    if (object == nullptr) {
        return nullptr;
    }
    const std::string name = property.toStdString();
    const serialization::Property* found = object->FindProperty(name);
    if (found == nullptr || found->GetType() != typeid(std::string)) {
        return nullptr;
    }
    return new ObjectTextEdit(*object, name, type, parent);
}

}  // namespace mw::gui
