/*
 * Turns a drawing, or the selected part of it, into what an export needs: an SVG, its size, the
 * document text and a JSON figure record. buildExport and previewSvg both go through exportScene,
 * so a preview and an export with the same options come from the same steps. The record is written
 * by small append helpers that add to one growing string. They bring their own leading commas, so
 * the opening member of an object is written by hand before them.
 */
#include "figures/export_assembly.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/json.h"
#include "base/number_text.h"
#include "documents/document_file.h"
#include "model/fragments.h"
#include "scene/labels.h"
#include "scene/scene.h"
#include "scene/svg.h"

namespace quorix::figures {
namespace {

// Keeps the scene and the document beside the SVG, because buildExport still needs the primitives
// and bounds for the figure record and must serialize the very document that was drawn.
struct ExportScene {
  scene::Scene scene;
  model::DocumentPtr doc;
  scene::FigureSvg svg;
};

// Narrows the document to the selection first, so that bounds, SVG and record cover just what is
// exported.
std::optional<ExportScene> exportScene(const model::DocumentPtr& doc, const ExportOptions& options,
                                       scene::TextMeasure* measure) {
  model::DocumentPtr d = selectionDocument(doc, options.selection);
  scene::SceneOptions sceneOptions;
  sceneOptions.ink = "#000000";
  sceneOptions.dark = false;
  sceneOptions.measure = measure;
  scene::Scene built = scene::buildScene(*d, sceneOptions);
  // Callers rely on this check: buildExport dereferences the bounds without testing them again.
  if (!built.bounds || built.prims.empty()) return std::nullopt;
  scene::FigureSvgOptions svgOptions;
  svgOptions.bounds = built.bounds;
  svgOptions.padding = options.padding;
  if (options.whiteBackground) svgOptions.background = "#FFFFFF";
  svgOptions.title = options.title;
  scene::FigureSvg svg = scene::figureSvg(built.prims, svgOptions);
  // The moves come last because figureSvg reads the primitives out of `built`.
  return ExportScene{std::move(built), std::move(d), std::move(svg)};
}

// JSON has no notation for NaN or infinity, so such a value is written as 0 and the record stays
// parseable.
void appendNumber(std::string& out, double value) {
  out += base::numberToText(finiteOrZero(value));
}

// The comma comes with the key, so this may only follow an earlier member of the same object. The
// key is not escaped and must be plain text.
void appendKey(std::string& out, std::string_view key) {
  out += ",\"";
  out += key;
  out += "\":";
}

void appendTextMember(std::string& out, std::string_view key, std::string_view value) {
  appendKey(out, key);
  base::appendJsonString(out, value);
}

void appendNumberMember(std::string& out, std::string_view key, double value) {
  appendKey(out, key);
  appendNumber(out, value);
}

// Writes the runs as an array and leaves out empty ones. The `first` flag places the commas
// instead of an index: with runs "" and "H", an index test would put a comma before the only
// entry.
void appendRuns(std::string& out, const scene::TextPrim& t) {
  out += '[';
  bool first = true;
  for (const scene::TextRun& run : t.runs) {
    if (run.text.empty()) continue;
    if (!first) out += ',';
    first = false;
    double size = t.size;
    double dy = 0;
    // Both the reduced size and the offset are taken from the full text size, so the shift does
    // not shrink along with the script.
    if (run.shift == scene::RunShift::Sub) {
      size = t.size * scene::kScriptScale;
      dy = scene::kSubscriptShift * t.size;
    } else if (run.shift == scene::RunShift::Sup) {
      size = t.size * scene::kScriptScale;
      dy = scene::kSuperscriptShift * t.size;
    }
    out += "{\"text\":";
    base::appendJsonString(out, run.text);
    appendNumberMember(out, "size", size);
    appendNumberMember(out, "dy", dy);
    out += '}';
  }
  out += ']';
}

}  // namespace

double finiteOrZero(double value) {
  return std::isfinite(value) ? value : 0;
}

model::DocumentPtr selectionDocument(const model::DocumentPtr& doc,
                                     const std::optional<model::Selection>& selection) {
  // Without a selection the same pointer is returned, not a copy.
  if (!selection || model::isSelectionEmpty(*selection)) return doc;
  model::FragmentPtr fragment = model::extractFragment(*doc, *selection);
  // The new document is copied into a mutable object so that it can take over the source's style
  // before the fragment goes in.
  auto fresh = std::make_shared<model::Document>(*model::newDocument());
  fresh->style = doc->style;
  model::DocumentPtr empty = std::move(fresh);
  return model::insertFragment(empty, *fragment, model::Point{0, 0}).doc;
}

std::optional<ExportBundle> buildExport(const model::DocumentPtr& doc, const ExportOptions& options,
                                        scene::TextMeasure* measure) {
  std::optional<ExportScene> made = exportScene(doc, options, measure);
  if (!made) return std::nullopt;
  ExportBundle bundle;
  bundle.width = made->svg.width;
  bundle.height = made->svg.height;
  // Serializes the document made for the export, not `doc`, so a figure of a selection carries
  // that selection alone.
  bundle.document = documents::serializeDocument(*made->doc);
  // Without a record the work ends here and figureJson stays empty; the document text is filled in
  // either way.
  if (!options.figureRecord) {
    bundle.svg = std::move(made->svg.svg);
    return bundle;
  }
  const model::Rect& b = *made->scene.bounds;
  FigureTexts texts;
  texts.title = options.title;
  if (options.whiteBackground) texts.background = "#FFFFFF";
  texts.document = bundle.document;
  // The corner moves out by the padding so that the rectangle covers the margin as well: bounds
  // starting at x = 10 with a padding of 14 give a left edge of -4.
  bundle.figureJson = nativeFigureJson(
      made->scene.prims,
      {b.x - options.padding, b.y - options.padding, made->svg.width, made->svg.height}, texts);
  bundle.svg = std::move(made->svg.svg);
  return bundle;
}

std::optional<PreviewSvg> previewSvg(const model::DocumentPtr& doc, const ExportOptions& options,
                                     scene::TextMeasure* measure) {
  std::optional<ExportScene> made = exportScene(doc, options, measure);
  if (!made) return std::nullopt;
  return PreviewSvg{std::move(made->svg.svg), made->svg.width, made->svg.height};
}

// Each branch opens its object with the "t" tag, and the closing brace is shared. The keys must
// match the field tables in figure.cpp: a misspelled required key makes the reader fail, while a
// misspelled optional one is ignored there without a message.
void appendNativePrim(std::string& out, const scene::Primitive& prim) {
  std::visit(
      [&out](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, scene::LinePrim>) {
          out += "{\"t\":\"line\"";
          appendNumberMember(out, "x1", p.x1);
          appendNumberMember(out, "y1", p.y1);
          appendNumberMember(out, "x2", p.x2);
          appendNumberMember(out, "y2", p.y2);
          appendNumberMember(out, "w", p.w);
          appendTextMember(out, "color", p.color);
          // Round is what a reader assumes without a cap.
          if (p.cap != scene::LineCap::Round) appendTextMember(out, "cap", scene::toText(p.cap));
          if (p.dash) appendTextMember(out, "dash", *p.dash);
        } else if constexpr (std::is_same_v<T, scene::PolyPrim>) {
          out += "{\"t\":\"poly\"";
          appendKey(out, "pts");
          out += '[';
          for (std::size_t i = 0; i < p.pts.size(); ++i) {
            if (i) out += ',';
            appendNumber(out, p.pts[i]);
          }
          out += ']';
          appendTextMember(out, "fill", p.fill);
        } else if constexpr (std::is_same_v<T, scene::PathPrim>) {
          out += "{\"t\":\"path\"";
          appendTextMember(out, "d", p.d);
          appendTextMember(out, "color", p.color);
          appendNumberMember(out, "w", p.w);
          // The opacity is written only together with a fill.
          if (p.fill) {
            appendTextMember(out, "fill", *p.fill);
            if (p.fillOpacity) appendNumberMember(out, "fillOpacity", *p.fillOpacity);
          }
        } else {
          // This branch takes every type not named above, so a primitive type added to the variant
          // needs a branch of its own before it.
          out += "{\"t\":\"text\"";
          appendNumberMember(out, "x", p.x);
          appendNumberMember(out, "y", p.y);
          appendTextMember(out, "anchor", scene::toText(p.anchor));
          appendTextMember(out, "color", p.color);
          appendKey(out, "bold");
          out += p.bold ? "true" : "false";
          appendKey(out, "italic");
          out += p.italic ? "true" : "false";
          appendKey(out, "runs");
          appendRuns(out, p);
        }
        out += '}';
      },
      prim);
}

std::string nativeFigureJson(const std::vector<scene::Primitive>& prims, const model::Rect& rect,
                             const FigureTexts& texts) {
  std::string out;
  // A starting capacity, not a limit: 10 primitives without a document reserve 1456 bytes, and the
  // string still grows if they need more.
  out.reserve(prims.size() * 120 + 256 + (texts.document ? texts.document->size() : 0));
  out += "{\"prims\":[";
  for (std::size_t i = 0; i < prims.size(); ++i) {
    if (i) out += ',';
    appendNativePrim(out, prims[i]);
  }
  out += ']';
  appendNumberMember(out, "x", rect.x);
  appendNumberMember(out, "y", rect.y);
  // An infinite side first becomes 0 and is then raised to 1.
  appendNumberMember(out, "width", std::max(1.0, finiteOrZero(rect.w)));
  appendNumberMember(out, "height", std::max(1.0, finiteOrZero(rect.h)));
  appendNumberMember(out, "scale", kFigureScale);
  if (texts.title && !texts.title->empty()) appendTextMember(out, "title", *texts.title);
  if (texts.background && !texts.background->empty())
    appendTextMember(out, "background", *texts.background);
  if (texts.document && !texts.document->empty())
    appendTextMember(out, "document", *texts.document);
  out += '}';
  return out;
}

RasterSize rasterSize(double width, double height, double scale) {
  RasterSize size;
  double w = std::max(1.0, finiteOrZero(width));
  double h = std::max(1.0, finiteOrZero(height));
  // A scale that is zero, negative or not finite counts as 1, and `lowered` is judged against that
  // value.
  double s = std::isfinite(scale) && scale > 0 ? scale : 1;
  // The smallest of the three factors wins: 2000 by 1000 units at scale 6 allow 4.096 and 8.192,
  // so the factor is 4.096 and the result is 8192 by 4096 pixels, marked as lowered.
  size.factor = std::min({s, kMaxRasterSide / w, kMaxRasterSide / h});
  size.lowered = size.factor < s;
  size.width = std::max(1.0, base::roundHalfUp(w * size.factor));
  // Keeps a thin side from vanishing: 81920 by 1 units give a factor of 0.1, and the height of 0.1
  // would round to 0.
  size.height = std::max(1.0, base::roundHalfUp(h * size.factor));
  return size;
}

}  // namespace quorix::figures
