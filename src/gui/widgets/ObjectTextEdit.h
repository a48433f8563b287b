#pragma once

#include <string>

#include <QTextDocument>
#include <QTextEdit>

#include "serialization/Types.h"

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// A rich-text document that loads only resources carried in the text itself (data:) or
/// built into the program (qrc:): rich text from a project file never makes the program
/// read a local file or reach out to the network.
class SafeTextDocument : public QTextDocument {
    Q_OBJECT

public:
    explicit SafeTextDocument(QObject* parent) : QTextDocument(parent) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

/// Stand-in for the text-field editor of an object's text property, without its formatting
/// bar and field list: a plain or rich text box on the property. Every change the user makes
/// is stored in its own step "Changed: <property>".
class ObjectTextEdit : public QTextEdit {
    Q_OBJECT

public:
    /// `type`: 0 a single line, 1 plain text, 2 rich text. The object is not owned.
    ObjectTextEdit(domain::Object& object, const std::string& property, int type, QWidget* parent);

    /// Reads the property from the object into the editor again.
    void UpdateText();

private:
    void OnTextChanged();

    domain::Object* m_object;
    std::string m_property;
    int m_type;
    bool m_updating = false;
};

/// The editor of the object's text property `property` (type as for ObjectTextEdit; the
/// field class names the properties its field list will offer); null when the object has no
/// text property of that name.
QWidget* CreateObjectTextEdit(domain::Object* object, const QString& property, int type,
                              const serialization::ClassIdType& fieldClass, QWidget* parent);

}  // namespace mw::gui
