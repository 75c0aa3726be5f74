/*
 * Loads SVG text into a librsvg handle, finds the art's own size and renders it through cairo into
 * the memory of a QImage. Each public call parses the text anew, and no handle is kept between
 * calls. The C objects are held by unique pointers, so the early returns release them as well.
 */
#include "jigsaw/service/jigsaw_svg_rasterizer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <memory>

#include "jigsaw/data/svg_art_edit.h"

namespace {

struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using RsvgHandlePtr = std::unique_ptr<RsvgHandle, GObjectRelease>;

struct ErrorRelease {
  void operator()(GError* error) const { g_error_free(error); }
};

// Takes ownership of the error and frees it once the text is copied. A null error is accepted and
// gives a fixed message, since unique_ptr does not call its deleter on null.
QString takeMessage(GError* raw) {
  const std::unique_ptr<GError, ErrorRelease> error(raw);
  return error ? QString::fromUtf8(error->message) : QStringLiteral("librsvg 未给出原因");
}

// Every handle is made from the re-serialised text: librsvg would expand the entities a DOCTYPE declares
// (one used as a width resizes the art, nested ones multiply), so the text it gets carries none.
std::expected<RsvgHandlePtr, QString> load(const QString& svgText) {
  const auto safe = svgTextForRendering(svgText);
  if (!safe) return std::unexpected(safe.error());
  // The length passed below counts UTF-8 bytes, not the characters of the QString.
  const QByteArray utf8 = safe->toUtf8();
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(utf8.constData()), gsize(utf8.size()), &error);
  if (!handle) return std::unexpected(takeMessage(error));
  return RsvgHandlePtr(handle);
}

QSizeF intrinsicSize(RsvgHandle* handle) {
  gdouble width = 0, height = 0;
  // This fails when the size cannot be turned into pixels, as with percentages or no width and
  // height; the view box is then used.
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0)
    return QSizeF(width, height);
  gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
  RsvgLength w, h;
  RsvgRectangle viewBox;
  rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) return QSizeF(viewBox.width, viewBox.height);
  // A default QSizeF is empty, which tells callers that the art states no usable size. It is a
  // normal result and not an error.
  return QSizeF();
}

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoRelease {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

}  // namespace

std::expected<QSizeF, QString> jigsawSvgIntrinsicSize(const QString& svgText) {
  auto handle = load(svgText);
  if (!handle) return std::unexpected(handle.error());
  return intrinsicSize(handle->get());
}

std::expected<QImage, QString> rasterizeJigsawSvg(const QString& svgText, int width, int height) {
  auto handle = load(svgText);
  if (!handle) return std::unexpected(handle.error());
  QSizeF own = intrinsicSize(handle->get());
  // Art without a size is laid out at the output size, which makes both scale factors 1.
  if (own.isEmpty()) own = QSizeF(width, height);
  // The surface borrows this image's pixels without copying them, so the image is declared first
  // and outlives both the surface and the context.
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::unexpected(QStringLiteral("无法分配 %1x%2 的底图").arg(width).arg(height));
  // A new QImage holds undefined pixels, and the places the art leaves empty must stay
  // transparent.
  image.fill(Qt::transparent);
  // Cairo's ARGB32 is Qt's premultiplied ARGB32 in native byte order: cairo draws straight into the image.
  const std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(cairo_image_surface_create_for_data(
      image.bits(), CAIRO_FORMAT_ARGB32, width, height, int(image.bytesPerLine())));
  const std::unique_ptr<cairo_t, CairoRelease> cairo(cairo_create(surface.get()));
  // Art of 400 × 300 drawn to 1200 × 600 is scaled by 3 across and 2 down. The viewport below is
  // in the art's own units because this scale is already in force.
  cairo_scale(cairo.get(), width / own.width(), height / own.height());
  const RsvgRectangle viewport{0, 0, own.width(), own.height()};
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(handle->get(), cairo.get(), &viewport, &error);
  // Flushing completes any pending drawing before the pixels are read through the QImage.
  cairo_surface_flush(surface.get());
  if (!drawn) return std::unexpected(takeMessage(error));
  return image;
}
