#pragma once

#include <cstddef>
#include <memory>

#include <QString>

#include "gui/rendering/AsyncRenderer.h"

namespace mw::presentation {
class PdfPicture;
}

namespace mw::gui {

/// One page of a PDF file held in memory, rendered in the background for image items.
/// Works on its own copy of the bytes, so an undo that frees the image's bytes cannot pull
/// them from under a render. A file that fails to load still makes a document, whose
/// renders show the error's text on red.
class PdfDocument : public AsyncRenderer {
    Q_OBJECT

public:
    /// `pageNumber` counts from 1. The cache holds the preference "rendererCacheSize"
    /// pictures, kept within the renderer's bounds. The password goes to the PDF library
    /// only.
    PdfDocument(const void* data, std::size_t size, int pageNumber, const QString& password);
    ~PdfDocument() override;

    /// 0 when the page loaded; else 1 to 6 in the order of GetErrorText's texts.
    int GetError() const { return m_error; }
    /// The user's text of an error code; empty for 0, "Unknown error" for codes not known.
    static QString GetErrorText(int error);

    /// (0, 0, page width, page height) in points; 1000 x 1000 after a failure.
    QRectF GetBoundingRect() const;

    /// Pool thread. A transformation beyond scale and shift renders at its scale, and the
    /// painter turns, shears or mirrors the result.
    QImage Render(const QRectF& rect, const QTransform& transform) const override;
    /// The whole page at width x height pixels, on the calling thread.
    QImage Render(int width, int height) const;

private:
    std::unique_ptr<presentation::PdfPicture> m_picture;
    int m_error = 0;
};

}  // namespace mw::gui
