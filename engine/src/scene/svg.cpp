#include "scene/svg.h"

#include <algorithm>

#include <cmath>
#include <cstdint>

#include "base/number_text.h"
#include "base/text.h"
#include "scene/labels.h"
#include "scene/path_data.h"
#include "scene/text_measure.h"

namespace quorix::scene {
namespace {

void appendUnsigned(std::string& out, std::uint64_t v) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out += buf[--n];
}

// Attribute writers: one space, the name, "=" and the quoted value.
void attrNumber(std::string& out, std::string_view name, double v) {
  out += ' ';
  out += name;
  out += "=\"";
  appendSvgNumber(out, v);
  out += '"';
}

void attrRaw(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

void appendLine(std::string& out, const LinePrim& p) {
  out += "<line";
  attrNumber(out, "x1", p.x1);
  attrNumber(out, "y1", p.y1);
  attrNumber(out, "x2", p.x2);
  attrNumber(out, "y2", p.y2);
  attrRaw(out, "stroke", p.color);
  attrNumber(out, "stroke-width", p.w);
  attrRaw(out, "stroke-linecap", toText(p.cap));
  if (p.dash) attrRaw(out, "stroke-dasharray", *p.dash);
  out += "/>";
}

void appendPoly(std::string& out, const PolyPrim& p) {
  out += "<polygon points=\"";
  for (std::size_t i = 0; i + 1 < p.pts.size(); i += 2) {
    if (i != 0) out += ' ';
    appendSvgNumber(out, p.pts[i]);
    out += ',';
    appendSvgNumber(out, p.pts[i + 1]);
  }
  out += '"';
  attrRaw(out, "fill", p.fill);
  out += "/>";
}

void appendPath(std::string& out, const PathPrim& p) {
  out += "<path";
  attrRaw(out, "d", p.d);
  attrRaw(out, "fill", p.fill ? std::string_view(*p.fill) : std::string_view("none"));
  if (p.fill && p.fillOpacity && *p.fillOpacity < 1) attrNumber(out, "fill-opacity", *p.fillOpacity);
  attrRaw(out, "stroke", p.color);
  attrNumber(out, "stroke-width", p.w);
  out += " stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
}

// A label as a `<text>` element, or as a positioned `<tspan>` of a `<text>`
// that holds several labels (each then starts a text chunk of its own).
void appendText(std::string& out, const TextPrim& p, std::string_view element = "text") {
  out += '<';
  out += element;
  attrNumber(out, "x", p.x);
  attrNumber(out, "y", p.y);
  attrNumber(out, "font-size", p.size);
  attrRaw(out, "fill", p.color);
  if (p.anchor == TextAnchor::End) out += " text-anchor=\"end\"";
  if (p.bold) out += " font-weight=\"700\"";
  if (p.italic) out += " font-style=\"italic\"";
  if (p.pre) out += " xml:space=\"preserve\"";
  out += '>';
  // dy is relative to the previous run, so each run states the step from
  // where the previous one left the baseline.
  double running = 0;
  for (const TextRun& run : p.runs) {
    double own = run.shift == RunShift::Sub   ? kSubscriptShift * p.size
                 : run.shift == RunShift::Sup ? kSuperscriptShift * p.size
                                              : 0;
    double dy = own - running;
    running = own;
    bool hasDy = std::fabs(dy) > 1e-6;
    bool shifted = run.shift != RunShift::None;
    if (hasDy || shifted) {
      out += "<tspan";
      if (hasDy) attrNumber(out, "dy", dy);
      if (shifted) attrNumber(out, "font-size", kScriptScale * p.size);
      out += '>';
      appendEscapedXml(out, run.text);
      out += "</tspan>";
    } else {
      appendEscapedXml(out, run.text);
    }
  }
  out += "</";
  out += element;
  out += '>';
}

}  // namespace

void appendSvgNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  double r = base::roundHalfUp(value * 100);
  // Below 1e14 hundredths a double tells every hundredth apart, so the
  // shortest form of r / 100 is exactly the decimal digits of r.
  if (std::fabs(r) < 1e14) {
    std::int64_t n = static_cast<std::int64_t>(r);
    if (n == 0) {
      out += '0';
      return;
    }
    if (n < 0) out += '-';
    std::uint64_t m = static_cast<std::uint64_t>(n < 0 ? -n : n);
    appendUnsigned(out, m / 100);
    std::uint64_t frac = m % 100;
    if (frac != 0) {
      out += '.';
      out += static_cast<char>('0' + frac / 10);
      if (frac % 10 != 0) out += static_cast<char>('0' + frac % 10);
    }
    return;
  }
  out += base::numberToText(r / 100);
}

std::string svgNumber(double value) {
  std::string out;
  appendSvgNumber(out, value);
  return out;
}

void appendEscapedXml(std::string& out, std::string_view text, bool attribute) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
          if (attribute) {
            out += "&quot;";
          } else {
            out += '"';
          }
          break;
        default:
          // XML 1.0 has no way to carry other C0 controls, not even as references.
          if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += static_cast<char>(c);
          break;
      }
      continue;
    }
    std::size_t start = i;
    char32_t cp = base::decodeUtf8(text, i);
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      base::appendUtf8(out, 0xFFFD);  // a lone surrogate cannot be encoded in XML
    } else if (cp == 0xFFFE || cp == 0xFFFF) {
      // not XML characters: dropped
    } else if (cp == 0xFFFD) {
      base::appendUtf8(out, 0xFFFD);  // undecodable bytes, or the character itself
    } else {
      out.append(text.substr(start, i - start));
    }
  }
}

std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscapedXml(out, text, false);
  return out;
}

std::string escapeXmlAttr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscapedXml(out, text, true);
  return out;
}

void appendPrimSvg(std::string& out, const Primitive& prim) {
  switch (kindOf(prim)) {
    case PrimKind::Line: appendLine(out, std::get<LinePrim>(prim)); break;
    case PrimKind::Poly: appendPoly(out, std::get<PolyPrim>(prim)); break;
    case PrimKind::Path: appendPath(out, std::get<PathPrim>(prim)); break;
    case PrimKind::Text: appendText(out, std::get<TextPrim>(prim)); break;
  }
}

std::string primToSvg(const Primitive& prim) {
  std::string out;
  appendPrimSvg(out, prim);
  return out;
}

std::string primsToSvg(const std::vector<Primitive>& prims) {
  std::string out;
  out.reserve(prims.size() * 110);
  for (const Primitive& p : prims) appendPrimSvg(out, p);
  return out;
}

namespace {

// A line that can share one path element with its neighbours: solid, in an
// opaque colour (overlaps then look the same drawn once or twice).
bool batchable(const Primitive& prim) {
  const LinePrim* line = std::get_if<LinePrim>(&prim);
  if (!line || line->dash) return false;
  const std::string& c = line->color;
  return (c.size() == 4 || c.size() == 7) && c[0] == '#';
}

bool sameStroke(const LinePrim& a, const LinePrim& b) {
  return a.color == b.color && a.w == b.w && a.cap == b.cap;
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A label that can be one positioned run of a `<text>` shared with its
// neighbours and look the same: its white space is collapsed and it neither
// starts nor ends with any, so nothing collapses across labels. (Every run
// with its own x and y is a text chunk of its own: anchored, shaped and
// ordered apart from the others.)
bool sharesText(const Primitive& prim) {
  const TextPrim* text = std::get_if<TextPrim>(&prim);
  if (!text || text->pre || text->runs.empty()) return false;
  const std::string& first = text->runs.front().text;
  const std::string& last = text->runs.back().text;
  return !first.empty() && !last.empty() && !isXmlSpace(first.front()) &&
         !isXmlSpace(last.back());
}

}  // namespace

void appendSegmentPath(std::string& d, Point a, Point b) {
  d += 'M';
  appendSvgNumber(d, a.x);
  d += ' ';
  appendSvgNumber(d, a.y);
  d += 'L';
  appendSvgNumber(d, b.x);
  d += ' ';
  appendSvgNumber(d, b.y);
}

std::string primsToCanvasSvg(const std::vector<Primitive>& prims) {
  return primsToCanvasSvg(prims, 0, prims.size());
}

std::string primsToCanvasSvg(const std::vector<Primitive>& prims, std::size_t from,
                             std::size_t to) {
  to = std::min(to, prims.size());
  std::string out;
  out.reserve((to > from ? to - from : 0) * 40);
  std::size_t i = from;
  while (i < to) {
    std::size_t end = i + 1;
    if (sharesText(prims[i])) {
      while (end < to && sharesText(prims[end])) ++end;
      if (end - i >= 2) {
        out += "<text>";
        for (; i < end; ++i) appendText(out, std::get<TextPrim>(prims[i]), "tspan");
        out += "</text>";
        continue;
      }
    } else if (batchable(prims[i])) {
      const LinePrim& first = std::get<LinePrim>(prims[i]);
      while (end < to && batchable(prims[end]) &&
             sameStroke(first, std::get<LinePrim>(prims[end])))
        ++end;
    }
    if (end - i < 2) {
      appendPrimSvg(out, prims[i]);
      i = end;
      continue;
    }
    const LinePrim& first = std::get<LinePrim>(prims[i]);
    out += "<path d=\"";
    for (; i < end; ++i) {
      const LinePrim& l = std::get<LinePrim>(prims[i]);
      appendSegmentPath(out, {l.x1, l.y1}, {l.x2, l.y2});
    }
    out += "\" fill=\"none\"";
    attrRaw(out, "stroke", first.color);
    attrNumber(out, "stroke-width", first.w);
    attrRaw(out, "stroke-linecap", toText(first.cap));
    out += "/>";
  }
  return out;
}

FigureSvg figureSvg(const std::vector<Primitive>& prims, const FigureSvgOptions& options) {
  Rect b = options.bounds.value_or(Rect{0, 0, 0, 0});
  double p = options.padding;
  double x = b.x - p, y = b.y - p;
  double w = std::max(1.0, b.w + 2 * p), h = std::max(1.0, b.h + 2 * p);
  std::string out;
  out.reserve(prims.size() * 110 + 400);
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\"";
  attrNumber(out, "width", w);
  attrNumber(out, "height", h);
  out += " viewBox=\"";
  appendSvgNumber(out, x);
  out += ' ';
  appendSvgNumber(out, y);
  out += ' ';
  appendSvgNumber(out, w);
  out += ' ';
  appendSvgNumber(out, h);
  out += "\" font-family=\"";
  appendEscapedXml(out, kLabelFontFamily, true);
  out += "\">";
  if (options.title && !options.title->empty()) {
    out += "<title>";
    appendEscapedXml(out, *options.title);
    out += "</title>";
  }
  if (options.background) {
    out += "<rect";
    attrNumber(out, "x", x);
    attrNumber(out, "y", y);
    attrNumber(out, "width", w);
    attrNumber(out, "height", h);
    attrRaw(out, "fill", *options.background);
    out += "/>";
  }
  for (const Primitive& prim : prims) appendPrimSvg(out, prim);
  out += "</svg>";
  return {std::move(out), w, h};
}

}  // namespace quorix::scene
