#pragma once

#include <memory>

#include <QWidget>

#include "gui/rendering/WmsClient.h"
#include "gui/widgets/ListBuilderWidget.h"
#include "signals/Signal.h"

class QComboBox;
class QLineEdit;

namespace mw::presentation {
class WmsMap;
}

namespace mw::gui {

/// The page of a map-service layer: its address, the layers listed by the server (after
/// Connect) and the chosen ones in order, the version and the image format. Everything is
/// written into the map's address and bounds inside the dialog's transaction. GUI thread
/// only.
class WmsWidget : public QWidget, public signals::Observer {
    Q_OBJECT

public:
    /// The map outlives the page.
    WmsWidget(presentation::WmsMap& map, QWidget* parent);
    ~WmsWidget() override;

    /// Shows the map's address.
    void Update();
    /// Writes the page into the map's address.
    void Apply();
    /// Reads the server's layers and formats under a progress dialog of ten seconds.
    void Connect();
    /// The bounds of the chosen layers; nothing before a Connect.
    void UpdateBounds();
    /// What Connect does with the server's answer.
    void SetCapabilities(const WmsClient::Capabilities& capabilities);

    QLineEdit* GetUrlEdit() const { return m_urlEdit; }
    QComboBox* GetVersionComboBox() const { return m_versionComboBox; }
    QComboBox* GetFormatComboBox() const { return m_formatComboBox; }
    ListBuilderWidget* GetLayerList() const { return m_layerList; }

private:
    void AddLayerItem(std::vector<ListBuilderWidget::Item>& parent, const WmsClient::Layer& layer) const;

    presentation::WmsMap& m_map;
    QLineEdit* m_urlEdit = nullptr;
    QComboBox* m_versionComboBox = nullptr;
    QComboBox* m_formatComboBox = nullptr;
    ListBuilderWidget* m_layerList = nullptr;
    std::unique_ptr<WmsClient::Capabilities> m_capabilities;
};

}  // namespace mw::gui
