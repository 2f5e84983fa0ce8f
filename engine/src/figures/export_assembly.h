#pragma once

// What every figure that leaves the program is made of: the drawing (or the
// selection, made a document of its own) in black ink on the light theme,
// its SVG, the figure record the desktop shell draws PDFs and pasteboard
// pictures from, and the document file text the figure carries.

#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "scene/primitive.h"
#include "scene/text_measure.h"

namespace quorix::figures {

/// Points per drawing unit of every figure record the page sends.
inline constexpr double kFigureScale = 0.75;
/// The margin around an exported drawing, in drawing units.
inline constexpr double kExportPadding = 14;
/// The largest side of a rasterised figure, in pixels.
inline constexpr double kMaxRasterSide = 8192;

struct ExportOptions {
  /// What to export; none or an empty selection: the whole drawing.
  std::optional<model::Selection> selection;
  bool whiteBackground = false;
  std::optional<std::string> title;
  double padding = kExportPadding;
  /// The figure record is made only for the desktop shell (PDF, clipboard).
  bool figureRecord = true;
};

struct ExportBundle {
  std::string svg;  // without the embedded document
  double width = 1;
  double height = 1;
  std::string figureJson;  // the figure record, as JSON text ("" when not asked for)
  std::string document;    // the document file text of what is exported
};

/// The document to export: the document itself, or the selection copied into
/// a new document of the same style, centred on the origin.
model::DocumentPtr selectionDocument(const model::DocumentPtr& doc,
                                     const std::optional<model::Selection>& selection);

/// The bundle, or nothing when nothing would be drawn.
std::optional<ExportBundle> buildExport(const model::DocumentPtr& doc, const ExportOptions& options,
                                        scene::TextMeasure* measure);

struct PreviewSvg {
  std::string svg;
  double width = 1;
  double height = 1;
};

/// The export SVG alone, for the export popover's preview.
std::optional<PreviewSvg> previewSvg(const model::DocumentPtr& doc, const ExportOptions& options,
                                     scene::TextMeasure* measure);

struct FigureTexts {
  std::optional<std::string> title;
  std::optional<std::string> background;
  std::optional<std::string> document;
};

/// The figure record of primitives shown in a rectangle, as JSON text: every
/// number finite (non-finite ones sent as 0), width and height at least 1,
/// scale 0.75, each text only when given and not empty.
std::string nativeFigureJson(const std::vector<scene::Primitive>& prims, const model::Rect& rect,
                             const FigureTexts& texts);

/// One primitive as the figure record's `Prim`, appended as JSON to `out`.
void appendNativePrim(std::string& out, const scene::Primitive& prim);

/// The number when finite, else 0.
double finiteOrZero(double value);

/// The pixel size a figure of `width` by `height` drawing units is
/// rasterised to at `scale` pixels per unit: the factor lowered for both
/// sides alike so that neither passes 8,192 pixels.
struct RasterSize {
  double width = 1;
  double height = 1;
  double factor = 1;    // pixels per drawing unit
  bool lowered = false;  // the factor is below the scale asked for
};
RasterSize rasterSize(double width, double height, double scale);

}  // namespace quorix::figures
