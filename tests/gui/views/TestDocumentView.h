/*
 * Supplies a DocumentView that can be constructed in tests by answering its overrides with fixed
 * values. Axis coordinates and values convert straight into each other, so a number survives the
 * round trip unchanged.
 */
#pragma once

#include <unordered_set>

#include <QVariant>

#include "gui/views/DocumentView.h"

namespace mw::gui::test {

/// The least concrete document view: no settings, nothing shown, one empty page on a
/// numeric axis.
class TestDocumentView : public DocumentView {
public:
    TestDocumentView(DocumentViewManager& manager, const ViewIdType& id) : DocumentView(manager, id) {}
    // Close() runs here, while this class's overrides can still be reached by virtual calls. Once
    // this body ends the object is only a DocumentView.
    ~TestDocumentView() override { Close(); }

    const presentation::ViewSettings* GetViewSettings() const override { return nullptr; }
    presentation::ViewSettings* GetViewSettings() override { return nullptr; }
    ObjectSet GetSelectableObjects() const override { return ObjectSet(); }
    std::unordered_set<const domain::Object*> GetShownObjects() const override { return {}; }
    CoordinateType GetAxisCoordinateType(Qt::Orientation) const override { return NUMBER; }
    double GetAxisCoordinate(Qt::Orientation, const QVariant& value) const override { return value.toDouble(); }
    QVariant GetAxisValue(Qt::Orientation, double coordinate) const override { return coordinate; }
    int CountPages(QPainter&, const QRectF&) const override { return 1; }
    void PrintContents(QPainter&, const QRectF&, int) const override {}
};

}  // namespace mw::gui::test
