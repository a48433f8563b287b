#pragma once

#include <QString>

#include "gui/widgets/TextEdit.h"
#include "serialization/Types.h"

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// A TextEdit on one text property of one object: it shows the property's value and stores
/// every change at once, each in its own step "Changed: <property>". A value the object
/// refuses is reported and rolled back; the editor keeps what the user typed.
class ObjectTextEdit : public TextEdit {
    Q_OBJECT

public:
    /// The object is not owned; it outlives the editor, which lives in a dialog of it.
    ObjectTextEdit(domain::Object* object, const QString& propertyName, Type type,
                   const serialization::ClassIdType& classId, QWidget* parent);

    /// Shows the property's current value again without storing anything.
    void UpdateText();

protected:
    void OnTextChanged() override;

private:
    domain::Object* m_object;
    QString m_propertyName;
    bool m_updating = false;
};

/// The editor of the object's text property `propertyName` (its own, else the presentation
/// property of its class, which the first change makes its own), its "Fields:" list
/// offering the fields of `classId` (the document's and the project's for a nil id); null
/// when the property holds no text.
QWidget* CreateObjectTextEdit(domain::Object* object, const QString& propertyName, TextEdit::Type type,
                              const serialization::ClassIdType& classId, QWidget* parent);

}  // namespace mw::gui
