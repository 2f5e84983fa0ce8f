/*
 * Draws a figure onto a one-page PDF through QPainter and returns the bytes or a message.
 * renderFigurePdf checks the size, sets up page and transformation, then hands each primitive to
 * the draw function for its kind; colours, dashes and path data arrive as text and are parsed on
 * the way. A colour that can't be read leaves its part unpainted instead of failing the figure.
 * Once the writer has finished, the page box is patched to the exact size in the bytes. Fonts must
 * be registered before text is measured, which renderFigurePdf sees to.
 */
#include "figure/pdf_renderer.h"

#include <QBuffer>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <mutex>
#include <variant>

#include "base/number_text.h"
#include "base/text.h"
#include "embedded_files.h"
#include "figures/embedded_document.h"

namespace quorix::figure {
namespace {

constexpr double kPi = 3.14159265358979323846;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal number of the whole text (surrounding white space allowed), as
// a float reader would take it; nothing for anything else.
std::optional<double> readNumber(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  std::string copy(text);
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  // strtod stops at the first character it can't use, so "12px" ends short and is refused whole
  // instead of read as 12.
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  // strtod also reads "inf", "nan" and hexadecimal numbers, which a colour
  // or a dash never holds.
  for (char c : copy)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
          c == 'e' || c == 'E'))
      return std::nullopt;
  // An exponent out of range gets this far as infinity ("1e999"); clamp01 and dashLengths catch
  // that for colours and dashes.
  return value;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Empty pieces are left out, so "4, 2" split at spaces and commas gives "4" and "2". The views
// point into the given text and must not outlive it.
std::vector<std::string_view> splitAny(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && separators.find(text[i]) == std::string_view::npos) continue;
    if (i > start) pieces.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return pieces;
}

double clamp01(double v) {
  // std::clamp passes NaN through, so non-finite values are turned to 0 first.
  return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

QColor toColor(const Rgba& c, double alphaFactor = 1) {
  // Alpha is clamped before and after the factor: an alpha of 2 with a factor of 0.5 gives 0.5,
  // not 1.
  return QColor::fromRgbF(static_cast<float>(clamp01(c.r)), static_cast<float>(clamp01(c.g)),
                          static_cast<float>(clamp01(c.b)),
                          static_cast<float>(clamp01(clamp01(c.a) * alphaFactor)));
}

// --- Path data --------------------------------------------------------------

struct Token {
  bool isCommand = false;
  char command = 0;
  double number = 0;
};

// Splits path data into letters and numbers, with no need for separators between numbers:
// "10-5.5.5" gives 10, -5.5 and .5, since a sign or a second dot starts a new number.
std::vector<Token> tokenize(std::string_view d) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < d.size()) {
    char c = d[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      tokens.push_back({true, c, 0});
      ++i;
      continue;
    }
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) {
      ++i;
      continue;
    }
    std::size_t start = i;
    if (c == '+' || c == '-') ++i;
    bool dot = false;
    while (i < d.size()) {
      char n = d[i];
      if (std::isdigit(static_cast<unsigned char>(n))) {
        ++i;
      } else if (n == '.' && !dot) {
        dot = true;
        ++i;
      } else if ((n == 'e' || n == 'E') && i + 1 < d.size() &&
                 (std::isdigit(static_cast<unsigned char>(d[i + 1])) || d[i + 1] == '+' ||
                  d[i + 1] == '-')) {
        i += 2;
        while (i < d.size() && std::isdigit(static_cast<unsigned char>(d[i]))) ++i;
        break;
      } else {
        break;
      }
    }
    // A lone sign or dot and an exponent without digits fail here and leave no token.
    if (std::optional<double> value = readNumber(d.substr(start, i - start)))
      tokens.push_back({false, 0, *value});
    if (i == start) ++i;
  }
  return tokens;
}

// How many numbers one use of a command takes, in either letter case; -1 marks a letter that is
// not drawn.
int arity(char command) {
  switch (std::toupper(static_cast<unsigned char>(command))) {
    case 'M':
    case 'L':
      return 2;
    case 'H':
    case 'V':
      return 1;
    case 'C':
      return 6;
    case 'Q':
      return 4;
    case 'A':
      return 7;
    case 'Z':
      return 0;
    default:
      return -1;
  }
}

// Turns commands into segments with absolute coordinates. The current point is where the next
// command begins and start is where Z returns to; add() leaves both alone, so the cases in apply
// move them.
struct PathBuilder {
  std::vector<PathSegment> out;
  QPointF current{0, 0};
  QPointF start{0, 0};

  void add(PathSegment::Kind kind, QPointF a, QPointF b = {}, QPointF c = {}) {
    out.push_back({kind, a, b, c});
  }

  // Converts an arc, given by its two ends, into the ellipse's centre and a range of angles, then
  // into cubic curves, as PathSegment has no arc kind. apply moves the current point afterwards.
  void arc(double rx, double ry, double degrees, bool large, bool sweep, QPointF end) {
    const QPointF p0 = current;
    if (std::fabs(end.x() - p0.x()) < 1e-12 && std::fabs(end.y() - p0.y()) < 1e-12) return;
    // A zero radius would divide by zero below, so the arc becomes a straight line.
    if (std::fabs(rx) < 1e-12 || std::fabs(ry) < 1e-12) {
      add(PathSegment::Kind::Line, end);
      return;
    }
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double phi = degrees * 0.017453292519943295;
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double dx = (p0.x() - end.x()) / 2, dy = (p0.y() - end.y()) / 2;
    const double x1 = cs * dx + sn * dy;
    const double y1 = -sn * dx + cs * dy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // Above 1 the radii can't span the chord and both grow by the same factor: from (0,0) to
    // (10,0) with radii of 2, lambda is 25/4 = 6.25 and the radii become 2 × 2.5 = 5, half the
    // chord.
    if (lambda > 1) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    const double d = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can push the difference slightly below zero once the radii have been scaled, and
    // sqrt would then give NaN.
    double c = d < 1e-18 ? 0 : std::sqrt(std::max(0.0, (rx * rx * ry * ry - d) / d));
    // Two ellipses of this size can pass through both ends; the sign of c picks the centre that
    // agrees with the two flags.
    if (large == sweep) c = -c;
    const double cx1 = c * rx * y1 / ry;
    const double cy1 = -c * ry * x1 / rx;
    const QPointF centre(cs * cx1 - sn * cy1 + (p0.x() + end.x()) / 2,
                         sn * cx1 + cs * cy1 + (p0.y() + end.y()) / 2);
    const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
    const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
    const double theta1 = std::atan2(uy, ux);
    double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    // atan2 gives the short way round, between -π and π, but the sweep flag demands a direction: a
    // turn of -90° becomes 270° when sweep is set.
    if (sweep && delta < 0) delta += 2 * kPi;
    if (!sweep && delta > 0) delta -= 2 * kPi;
    // A cubic follows an ellipse closely up to about a quarter turn. A half circle gives n = 2, a
    // step of π/2 and k = 4/3 × tan(π/8), about 0.552.
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2))));
    const double step = delta / n;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double ex, double ey) {
      return QPointF(centre.x() + cs * ex - sn * ey, centre.y() + sn * ex + cs * ey);
    };
    for (int j = 0; j < n; ++j) {
      const double a = theta1 + j * step;
      const double b = a + step;
      QPointF c1 = at(rx * (std::cos(a) - k * std::sin(a)), ry * (std::sin(a) + k * std::cos(a)));
      QPointF c2 = at(rx * (std::cos(b) + k * std::sin(b)), ry * (std::sin(b) - k * std::cos(b)));
      // The last piece takes the given end itself, so rounding leaves no gap before the next
      // segment.
      QPointF e = j == n - 1 ? end : at(rx * std::cos(b), ry * std::sin(b));
      add(PathSegment::Kind::Cubic, c1, c2, e);
    }
  }

  void apply(char command, const std::vector<double>& n) {
    const bool relative = command >= 'a' && command <= 'z';
    // Fixed before the current point moves: all points of a relative curve count from where the
    // command began. For "l 5 0" at (10,20) the point is (15,20).
    const double ox = relative ? current.x() : 0, oy = relative ? current.y() : 0;
    auto point = [&](std::size_t i) { return QPointF(ox + n[i], oy + n[i + 1]); };
    switch (std::toupper(static_cast<unsigned char>(command))) {
      case 'M':
        current = start = point(0);
        add(PathSegment::Kind::Move, current);
        break;
      case 'L':
        current = point(0);
        add(PathSegment::Kind::Line, current);
        break;
      case 'H':
        current = QPointF(ox + n[0], current.y());
        add(PathSegment::Kind::Line, current);
        break;
      case 'V':
        current = QPointF(current.x(), oy + n[0]);
        add(PathSegment::Kind::Line, current);
        break;
      case 'C':
        add(PathSegment::Kind::Cubic, point(0), point(2), point(4));
        current = point(4);
        break;
      case 'Q':
        add(PathSegment::Kind::Quad, point(0), point(2));
        current = point(2);
        break;
      case 'A': {
        QPointF end = point(5);
        arc(n[0], n[1], n[2], n[3] != 0, n[4] != 0, end);
        current = end;
        break;
      }
      case 'Z':
        add(PathSegment::Kind::Close, start);
        current = start;
        break;
    }
  }
};

// --- The written PDF ---------------------------------------------------------

QByteArray pdfNumber(double v) {
  // Four decimals, then without trailing zeros: 612.5000 becomes 612.5. The decimal point stops
  // the loop, so 100.0000 ends as 100 and not as 1.
  QByteArray text = QByteArray::number(v, 'f', 4);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  return text.isEmpty() || text == "-0" ? QByteArray("0") : text;
}

// Qt writes the page box in whole points. The box is written again with the
// exact size, and every offset the cross-reference table and the trailer
// give for bytes after it moves by the change in length.
bool writeExactPageBox(QByteArray& pdf, double width, double height) {
  const QByteArray key = "/MediaBox [";
  const qsizetype at = pdf.indexOf(key);
  if (at < 0) return false;
  const qsizetype close = pdf.indexOf(']', at);
  if (close < 0) return false;
  const QByteArray box = key + "0 0 " + pdfNumber(width) + ' ' + pdfNumber(height);
  const qsizetype oldLength = close - at;
  // Positive when the text grew. If the new box is 2 bytes longer, an object listed at 0000000950
  // behind it moves to 0000000952.
  const qsizetype delta = box.size() - oldLength;
  pdf.replace(at, oldLength, box);
  if (delta == 0) return true;
  // Searched after the replacement, so these positions are already the moved ones, while the
  // offsets stored in the bytes are still the old ones.
  const qsizetype xref = pdf.lastIndexOf("\nxref\n");
  const qsizetype startxref = pdf.lastIndexOf("startxref");
  if (xref < 0 || startxref < 0 || xref < at) return false;
  // Entries are 20 bytes: a 10-digit offset, a space, a 5-digit generation,
  // a space, "n" or "f" and a two-byte end of line.
  qsizetype line = pdf.indexOf('\n', xref + 6);  // after the subsection header
  if (line < 0) return false;
  qsizetype entry = line + 1;
  while (entry + 20 <= pdf.size()) {
    const char kind = pdf.at(entry + 17);
    if (kind != 'n' && kind != 'f') break;
    bool ok = false;
    const qlonglong offset = pdf.mid(entry, 10).toLongLong(&ok);
    if (!ok) break;
    // Objects that begin before the box, among them the one that holds it, keep their offsets, and
    // free entries hold no byte offset.
    if (kind == 'n' && offset > at) {
      const QByteArray moved = QByteArray::number(offset + delta).rightJustified(10, '0');
      pdf.replace(entry, 10, moved);
    }
    entry += 20;
  }
  const qsizetype numberAt = pdf.indexOf('\n', startxref) + 1;
  const qsizetype numberEnd = pdf.indexOf('\n', numberAt);
  if (numberAt <= 0 || numberEnd < 0) return false;
  bool ok = false;
  const qlonglong start = pdf.mid(numberAt, numberEnd - numberAt).trimmed().toLongLong(&ok);
  if (!ok) return false;
  pdf.replace(numberAt, numberEnd - numberAt, QByteArray::number(start + delta));
  return true;
}

QPainterPath toPainterPath(const std::vector<PathSegment>& segments) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (const PathSegment& s : segments) {
    switch (s.kind) {
      case PathSegment::Kind::Move:
        path.moveTo(s.p1);
        break;
      case PathSegment::Kind::Line:
        path.lineTo(s.p1);
        break;
      case PathSegment::Kind::Quad:
        path.quadTo(s.p1, s.p2);
        break;
      case PathSegment::Kind::Cubic:
        path.cubicTo(s.p1, s.p2, s.p3);
        break;
      case PathSegment::Kind::Close:
        path.closeSubpath();
        break;
    }
  }
  return path;
}

void drawLine(QPainter& painter, const figures::LinePrim& p) {
  std::optional<Rgba> colour = parseColor(p.color);
  // Written as a negation so that a width of NaN is refused too.
  if (!colour || !(p.w > 0)) return;
  QPen pen(toColor(*colour));
  pen.setWidthF(p.w);
  pen.setCapStyle(p.cap && *p.cap == "butt" ? Qt::FlatCap : Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  if (p.dash) {
    std::vector<double> lengths = dashLengths(*p.dash);
    // A list with no positive length leaves the line solid.
    if (std::any_of(lengths.begin(), lengths.end(), [](double l) { return l > 0; })) {
      // Qt measures dashes in pen widths; the figure gives drawing units. An
      // odd list repeats, as a PDF dash array does.
      if (lengths.size() % 2 == 1) lengths.insert(lengths.end(), lengths.begin(), lengths.end());
      QList<qreal> pattern;
      for (double l : lengths) pattern.push_back(l / p.w);
      pen.setDashPattern(pattern);
      pen.setDashOffset(0);
    }
  }
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawLine(QPointF(p.x1, p.y1), QPointF(p.x2, p.y2));
}

void drawPoly(QPainter& painter, const figures::PolyPrim& p) {
  std::optional<Rgba> colour = parseColor(p.fill);
  // Three points, six numbers, are the least that enclose an area; an odd number left at the end
  // is ignored by the loop.
  if (!colour || p.pts.size() < 6) return;
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.moveTo(p.pts[0], p.pts[1]);
  for (std::size_t i = 2; i + 1 < p.pts.size(); i += 2) path.lineTo(p.pts[i], p.pts[i + 1]);
  path.closeSubpath();
  painter.fillPath(path, QBrush(toColor(*colour)));
}

void drawPath(QPainter& painter, const figures::PathPrim& p) {
  std::vector<PathSegment> segments = parsePathData(p.d);
  if (segments.empty()) return;
  const QPainterPath path = toPainterPath(segments);
  if (p.fill) {
    if (std::optional<Rgba> fill = parseColor(*p.fill)) {
      // An opacity that is absent or not finite counts as 1; toColor multiplies it with the
      // colour's own alpha.
      double o = p.fillOpacity && std::isfinite(*p.fillOpacity) ? *p.fillOpacity : 1;
      o = std::clamp(o, 0.0, 1.0);
      painter.fillPath(path, QBrush(toColor(*fill, o)));
    }
  }
  std::optional<Rgba> stroke = parseColor(p.color);
  if (stroke && p.w > 0) {
    QPen pen(toColor(*stroke));
    pen.setWidthF(p.w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
  }
}

QFont figureFont(bool bold, bool italic, double size) {
  QFont font(QString::fromLatin1(kFigureFontFamily));
  font.setBold(bold);
  font.setItalic(italic);
  // One point equals one drawing unit, because the writer's resolution is set to 72 dots per inch.
  font.setPointSizeF(size);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferOutline);
  return font;
}

// Lays the runs side by side in two passes, since all widths must be known before an "end" anchor
// can place the first run. Widths of 30 and 12 that end at x = 100 start at 58 and 88.
void drawText(QPainter& painter, QPaintDevice& device, const figures::TextPrim& p) {
  std::optional<Rgba> colour = parseColor(p.color);
  if (!colour) return;
  struct Line {
    QString text;
    QFont font;
    double width;
    double dy;
  };
  std::vector<Line> lines;
  double total = 0;
  for (const figures::Run& run : p.runs) {
    if (run.text.empty() || !std::isfinite(run.size) || !(run.size > 0)) continue;
    QFont font = figureFont(p.bold, p.italic, run.size);
    QString text = QString::fromStdString(run.text);
    // Measured against the PDF writer rather than the screen, so the widths agree with what is
    // drawn.
    double width = QFontMetricsF(font, &device).horizontalAdvance(text);
    if (!std::isfinite(width)) continue;
    lines.push_back({std::move(text), font, width, std::isfinite(run.dy) ? run.dy : 0});
    total += width;
  }
  double x = p.anchor == "end" ? p.x - total : p.x;
  painter.setPen(QPen(toColor(*colour)));
  for (const Line& line : lines) {
    painter.setFont(line.font);
    painter.drawText(QPointF(x, p.y + line.dy), line.text);
    x += line.width;
  }
}

}  // namespace

std::optional<Rgba> parseColor(std::string_view text) {
  std::string_view t = trimmed(text);
  if (!t.empty() && t.front() == '#') {
    std::string_view hex = t.substr(1);
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    std::array<int, 8> digits{};
    for (std::size_t i = 0; i < hex.size(); ++i)
      if ((digits[i] = hexDigit(hex[i])) < 0) return std::nullopt;
    // A single digit stands for a doubled one: f gives 15 × 17 = 255, as ff would.
    if (hex.size() == 3) return Rgba{digits[0] * 17 / 255.0, digits[1] * 17 / 255.0, digits[2] * 17 / 255.0, 1};
    auto pair = [&](int i) { return (digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0; };
    return Rgba{pair(0), pair(1), pair(2), hex.size() == 8 ? pair(3) : 1};
  }
  std::string_view body;
  if (t.substr(0, 5) == "rgba(")
    body = t.substr(5);
  else if (t.substr(0, 4) == "rgb(")
    body = t.substr(4);
  else
    return std::nullopt;
  if (body.empty() || body.back() != ')') return std::nullopt;
  body.remove_suffix(1);
  std::vector<double> numbers;
  // The slash and spaces count as separators too, so "rgb(255 0 0 / 0.5)" gives four numbers. One
  // piece that is no plain number, such as "50%", refuses the whole colour.
  for (std::string_view piece : splitAny(body, ", /\t\n\r\f")) {
    std::optional<double> value = readNumber(piece);
    if (!value) return std::nullopt;
    numbers.push_back(*value);
  }
  // The count of numbers decides about alpha, not the function's name. Values out of range stay as
  // they are until toColor clamps them.
  if (numbers.size() == 3) return Rgba{numbers[0] / 255, numbers[1] / 255, numbers[2] / 255, 1};
  if (numbers.size() == 4)
    return Rgba{numbers[0] / 255, numbers[1] / 255, numbers[2] / 255, numbers[3]};
  return std::nullopt;
}

std::vector<double> dashLengths(std::string_view text) {
  std::vector<double> out;
  for (std::string_view piece : splitAny(text, " ,")) {
    std::optional<double> value = readNumber(piece);
    if (value && std::isfinite(*value) && *value >= 0) out.push_back(*value);
  }
  return out;
}

std::vector<PathSegment> parsePathData(std::string_view d) {
  PathBuilder builder;
  char command = 0;  // 0: numbers have no command to take them
  std::vector<double> numbers;
  for (const Token& token : tokenize(d)) {
    if (token.isCommand) {
      // A new letter drops an incomplete group: in "L 5 M 0 0" the 5 draws nothing.
      numbers.clear();
      const int n = arity(token.command);
      if (n < 0) {
        command = 0;  // S, T and other letters: skipped with their numbers
      } else if (n == 0) {
        builder.apply(token.command, numbers);
        command = 0;  // Z takes no numbers, so none repeat it
      } else {
        command = token.command;
      }
      continue;
    }
    if (command == 0) continue;
    numbers.push_back(token.number);
    // Waits for a full group. The command stays set afterwards, so further groups repeat it.
    if (static_cast<int>(numbers.size()) < arity(command)) continue;
    builder.apply(command, numbers);
    numbers.clear();
    // Further pairs after a move are lines: "M 0 0 10 0" moves to (0,0) and draws to (10,0).
    if (command == 'M') command = 'L';
    if (command == 'm') command = 'l';
  }
  return std::move(builder.out);
}

PdfResult renderFigurePdf(const figures::Figure& f) {
  if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.width) ||
      !std::isfinite(f.height) || !(f.width > 0) || !(f.height > 0))
    return {std::nullopt, "There is nothing to draw."};
  const double s = std::isfinite(f.scale) && f.scale > 0 ? f.scale : 1;
  const double pageWidth = f.width * s;
  const double pageHeight = f.height * s;
  if (!std::isfinite(pageWidth) || !std::isfinite(pageHeight) || pageWidth > kMaxPageSide ||
      pageHeight > kMaxPageSide)
    return {std::nullopt,
            "The figure is too large for a PDF page: a page can be at most 14,400 points (200 "
            "inches) on each side."};

  registerFigureFonts();  // at once when the shell's start-up did it already
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return {std::nullopt, "Couldn't create the PDF."};
  // Whole points for Qt (it keeps nothing finer); the exact box is written
  // into the file afterwards and the drawing moved down by the difference,
  // since Qt's page origin is its top edge.
  const double wholeWidth = std::max(1.0, std::ceil(pageWidth));
  const double wholeHeight = std::max(1.0, std::ceil(pageHeight));
  {
    // The writer and painter live in this block so that both are gone before the buffer is closed
    // and its bytes are read.
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Quorix"));
    if (f.title && !f.title->empty()) writer.setTitle(QString::fromStdString(*f.title));
    const QPageSize pageSize(QSizeF(wholeWidth, wholeHeight), QPageSize::Point, QString(),
                             QPageSize::ExactMatch);
    if (!writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(),
                                          QPageLayout::Point)))
      return {std::nullopt, "Couldn't create the PDF."};
    if (f.document && !f.document->empty())
      writer.setDocumentXmpMetadata(QByteArray::fromStdString(figures::xmpPacket(*f.document)));
    QPainter painter;
    if (!painter.begin(&writer)) return {std::nullopt, "Couldn't create the PDF."};
    // A height of 100.4 gives a page of 101, and the drawing moves down by 0.6 so that its bottom
    // edge, where PDF coordinates begin, meets the page's.
    painter.translate(0, wholeHeight - pageHeight);
    // Transformations set later apply to points first: an x of 15 in a figure that starts at 10
    // with a scale of 2 lands at (15 - 10) × 2 = 10.
    painter.scale(s, s);
    painter.translate(-f.x, -f.y);
    if (f.background) {
      if (std::optional<Rgba> colour = parseColor(*f.background))
        painter.fillRect(QRectF(f.x, f.y, f.width, f.height), toColor(*colour));
    }
    for (const figures::Prim& prim : f.prims) {
      painter.save();
      std::visit(
          [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, figures::LinePrim>)
              drawLine(painter, p);
            else if constexpr (std::is_same_v<T, figures::PolyPrim>)
              drawPoly(painter, p);
            else if constexpr (std::is_same_v<T, figures::PathPrim>)
              drawPath(painter, p);
            else
              drawText(painter, writer, p);
          },
          prim);
      painter.restore();
    }
    if (!painter.end()) return {std::nullopt, "Couldn't create the PDF."};
  }
  buffer.close();
  if (bytes.isEmpty()) return {std::nullopt, "Couldn't create the PDF."};
  if (!writeExactPageBox(bytes, pageWidth, pageHeight))
    return {std::nullopt, "Couldn't create the PDF."};
  return {std::move(bytes), {}};
}

// Loads the four embedded faces once per process; call_once makes a second thread wait until the
// work is done, so the flag is final when it is read. The answer is false when even one face is
// missing, though the others stay loaded.
bool registerFigureFonts() {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [] {
    static constexpr std::array<std::string_view, 4> kFaces = {
        "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
        "LiberationSans-BoldItalic.ttf"};
    int loaded = 0;
    for (std::string_view face : kFaces) {
      const std::string path = "/fonts/" + std::string(face);
      const config::EmbeddedFile* file = config::findEmbeddedFile(config::embeddedFiles(), path);
      std::optional<std::string> bytes = file ? config::decompressEmbeddedFile(*file) : std::nullopt;
      if (!bytes) continue;
      if (QFontDatabase::addApplicationFontFromData(QByteArray::fromStdString(*bytes)) >= 0)
        ++loaded;
    }
    registered = loaded == static_cast<int>(kFaces.size());
  });
  return registered;
}

}  // namespace quorix::figure
