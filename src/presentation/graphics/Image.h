#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "presentation/graphics/GraphicsObject.h"
#include "presentation/graphics/UserSecret.h"

class QImage;
class QRect;
class QSize;
class QTransform;

namespace mw::presentation {

/// A picture file (raster or PDF) kept inside the project and laid on a view by two
/// reference points: image point 1 and 2 on the picture and world point 1 and 2 where they
/// belong on the view. The object stores; the views place and draw (GetPlacement,
/// DecodeRaster, PdfPicture).
class Image : public GraphicsObject {
public:
    using Data = std::vector<std::uint8_t>;

    Image(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// On top of the parent's layer list, takes a copy of the bytes, then moves under the
    /// lowest entry that is neither an image, a map layer nor the view's own content.
    Image(const std::uint8_t* bytes, std::size_t size, ViewSettings& parent);
    /// Directly above the source, all values copied (bytes and password too).
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    ~Image() override;

    MW_OBJECT_CLASS(Image, GraphicsObject, "mw::presentation::Image", "070a4662-39bf-4e27-85b2-61628e4e7a5b", 1)

    /// Replaces the bytes: always records a change (no comparison), fires the changed signal
    /// of `data`, writes no log line.
    void SetData(const std::uint8_t* bytes, std::size_t size);

    /// The bytes start with "%PDF".
    bool IsPdf() const;
    /// The raster picture decoded by content; a null image when it is a PDF or undecodable.
    QImage DecodeRaster() const;

    /// The mapping of a point of the unmirrored picture (0..width, 0..height) to the view:
    /// mirroring by invertX/invertY, then the placement by the two reference point pairs
    /// (all image coordinates 0 stand for the picture's bounds; equal point pairs give the
    /// mirrored picture at its own coordinates).
    QTransform GetPlacement(double pictureWidth, double pictureHeight) const;

    domain::ValueProperty<double, "imageX1"> imageX1{this, 0.0};
    domain::ValueProperty<double, "imageY1"> imageY1{this, 0.0};
    domain::ValueProperty<double, "imageX2"> imageX2{this, 0.0};
    domain::ValueProperty<double, "imageY2"> imageY2{this, 0.0};
    domain::ValueProperty<double, "worldX1"> worldX1{this, 0.0};
    domain::ValueProperty<double, "worldY1"> worldY1{this, 0.0};
    domain::ValueProperty<double, "worldX2"> worldX2{this, 0.0};
    domain::ValueProperty<double, "worldY2"> worldY2{this, 0.0};
    /// Read-only: only the public constructor and SetData change it.
    domain::ReadValueProperty<Data, "data"> data{this};
    domain::ValueProperty<std::int32_t, "pageNumber"> pageNumber{this, 1};
    SecretProperty<"password"> password{this};
    domain::ValueProperty<bool, "invertX"> invertX{this, false};
    domain::ValueProperty<bool, "invertY"> invertY{this, false};
    domain::ValueProperty<bool, "grayscale"> grayscale{this, false};
    domain::ValueProperty<bool, "maintainAspectRatio"> maintainAspectRatio{this, false};
};

/// One page of PDF image data, opened for drawing. Works on its own copy of the bytes, so a
/// background renderer may keep it while the image changes. Not thread-safe itself.
class PdfPicture {
public:
    static constexpr const char* kFileNotFound = "File not found or could not be opened.";
    static constexpr const char* kInvalidFormat = "File not in PDF format or corrupted.";
    static constexpr const char* kPasswordRequired = "Password required or incorrect password.";
    static constexpr const char* kUnsupportedSecurity = "Unsupported security scheme.";
    static constexpr const char* kPageNotFound = "Page not found or content error.";
    static constexpr const char* kUnknownError = "Unknown error.";
    /// The page frame, in points, that a failed document takes.
    static constexpr double kFailedFrameSize = 1000.0;

    /// Opens `data` and checks that `pageNumber` (from 1) is one of its pages.
    PdfPicture(Image::Data data, int pageNumber, const std::string& password);
    /// The image's bytes, page number and password.
    explicit PdfPicture(const Image& image);
    PdfPicture(const PdfPicture&) = delete;
    PdfPicture& operator=(const PdfPicture&) = delete;
    ~PdfPicture();

    bool IsOk() const;
    /// One of the texts above; empty when the page opened.
    const std::string& GetError() const;
    int GetPageCount() const;
    /// The page's size in points, or kFailedFrameSize square after a failure.
    double GetWidth() const;
    double GetHeight() const;
    /// The page rendered to `size` pixels (in grey levels on request); a null image after a
    /// failure.
    QImage Render(const QSize& size, bool grayscale) const;
    /// Only the `clip` part of the page scaled to `pageSize` pixels: an image of the
    /// clip's size; a null image after a failure.
    QImage Render(const QSize& pageSize, const QRect& clip, bool grayscale) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace mw::presentation
