#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "presentation/graphics/GraphicsObject.h"

namespace mw::presentation {

/// The value of a bracketed field ("[name]") of a text box, or nothing to leave the field
/// as written. The values are plain text; they are escaped when they enter the HTML.
using TextFieldResolver = std::function<std::optional<std::string>(const std::string& field)>;

/// A box of rich text (HTML) centred on a point of the view's data space, its size in device
/// pixels; -1 for either size fits the box to its text. A text of exactly "<empty>" (the
/// drawing tool's) makes the view open the in-place editor.
class TextBox : public GraphicsObject {
public:
    /// The text the drawing tool gives a new box.
    static constexpr const char* kEmptyText = "<empty>";

    TextBox(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// On top of the parent's layer list.
    TextBox(const std::string& text, double x, double y, int width, int height, ViewSettings& parent);
    TextBox(const TextBox& other);
    TextBox& operator=(const TextBox&) = delete;
    ~TextBox() override;

    MW_OBJECT_CLASS(TextBox, GraphicsObject, "mw::presentation::TextBox", "c4d88027-f613-42fc-b81a-93abfe234839", 1)

    /// Either size is -1: the view sizes the box to its text in both directions.
    bool IsFitToText() const;

    /// The HTML that a view may hand to a rich-text document: `text` with every resource
    /// reference that is not http or https removed (images, links, style sheets, CSS urls),
    /// active elements dropped, and the bracketed fields of the text content replaced by
    /// the resolver's values, HTML-escaped. A project file cannot so make the program read
    /// local files.
    std::string MakeSafeHtml(const TextFieldResolver& resolver = {}) const;

    /// The station of the first station marker ("@150", "@-2,5") in the text's content,
    /// for pointing at a linked location; nothing when there is none.
    std::optional<double> FindStationMarker() const;

    domain::ValueProperty<double, "x"> x{this, 0.0};
    domain::ValueProperty<double, "y"> y{this, 0.0};
    domain::ValueProperty<int, "width"> width{this, 0};
    domain::ValueProperty<int, "height"> height{this, 0};
    domain::ValueProperty<std::string, "text"> text{this};
};

/// `text` with &, <, >, " and ' written as character references.
std::string EscapeHtml(std::string_view text);

/// Whether a rich text may refer to this address as a resource or link: an absolute http or
/// https address, after character references, white space and control characters are
/// taken out as a browser would. Relative addresses count as local and are refused; so are
/// file:, qrc:, data: and every other scheme.
bool IsSafeResourceUrl(std::string_view url);

/// The sanitising and field substitution of TextBox::MakeSafeHtml, for any HTML.
std::string MakeSafeHtml(std::string_view html, const TextFieldResolver& resolver = {});

/// The text content of HTML: tags dropped, character references decoded.
std::string HtmlToPlainText(std::string_view html);

/// The number of the first match of "@([+-]?(?:[0-9]*[.,])?[0-9]+)" in plain text, a comma
/// read as the decimal separator; independent of the user's locale.
std::optional<double> FindStationMarker(std::string_view plainText);

}  // namespace mw::presentation
