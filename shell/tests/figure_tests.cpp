// The PDF renderer, the figure clipboard and the figures read back, in this
// process and by readers outside the project (poppler, exiftool, librsvg).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <regex>
#include <thread>

#include "base/base64.h"
#include "base/json.h"
#include "base/number_text.h"
#include "documents/document_file.h"
#include "figure/figure_commands.h"
#include "figure/pasteboard.h"
#include "figure/pdf_renderer.h"
#include "figures/embedded_document.h"
#include "figures/export_assembly.h"
#include "figures/zlib_inflater.h"
#include "model/fixtures.h"

namespace quorix::figure {
namespace {

using base::Json;
using Kind = PathSegment::Kind;

// A failed parse marks the test as failed but still returns a default value, so the caller goes on
// without reading an empty optional.
Json parsed(const std::string& text) {
  std::optional<Json> value = base::parseJson(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(Json());
}

figures::Figure figureOf(const std::string& json) {
  figures::FigureReadResult<figures::Figure> read = figures::readFigure(parsed(json));
  EXPECT_TRUE(read.ok()) << read.error;
  return read.value.value_or(figures::Figure{});
}

// The prims are the inside of the array, already joined by commas. The extra text goes in just
// before the closing brace, so it must bring its own leading comma, as in ,"title":"Ring".
std::string figureJson(const std::string& prims, double width = 100, double height = 50, double scale = 1,
                       const std::string& extra = "") {
  return "{\"prims\":[" + prims + "],\"x\":0,\"y\":0,\"width\":" + base::numberToText(width) +
         ",\"height\":" + base::numberToText(height) + ",\"scale\":" + base::numberToText(scale) + extra + "}";
}

// Takes a figure through reading and drawing. A refusal fails the test and gives empty bytes, so
// tests that expect a refusal call renderFigurePdf themselves.
QByteArray render(const std::string& json) {
  PdfResult result = renderFigurePdf(figureOf(json));
  EXPECT_TRUE(result.pdf) << result.error;
  return result.pdf.value_or(QByteArray());
}

// Every page content stream of a PDF, inflated, one after the other.
std::string contents(const QByteArray& pdf) {
  const std::string bytes = pdf.toStdString();
  const figures::ZlibInflater inflater;
  std::string out;
  std::size_t from = 0;
  while (true) {
    std::size_t stream = bytes.find("stream\n", from);
    if (stream == std::string::npos) break;
    // Skips the 7 characters of the keyword and its newline to reach the first data byte.
    std::size_t start = stream + 7;
    std::size_t end = bytes.find("endstream", start);
    if (end == std::string::npos) break;
    // The nearest "obj" before the data opens the same object, so the text between the two is this
    // stream's dictionary.
    std::size_t dictionary = bytes.rfind("obj", stream);
    std::string head = bytes.substr(dictionary, stream - dictionary);
    std::string data = bytes.substr(start, end - start);
    // Streams without this filter are taken as they stand.
    if (head.find("FlateDecode") != std::string::npos) {
      std::string inflated;
      inflater.inflate(data, 1 << 26, [&](std::string_view piece) {
        inflated += piece;
        return true;
      });
      data = inflated;
    }
    // Metadata and font files, which carry /Length1, are left out, so a search for drawing
    // operators can't match text inside them.
    if (head.find("/Metadata") == std::string::npos && head.find("/Length1") == std::string::npos) out += data + "\n";
    // Moves past the 9 characters of "endstream". Its tail would otherwise be found as the next
    // "stream" keyword.
    from = end + 9;
  }
  return out;
}

// The page box as written, and whether every offset the cross-reference
// table gives points at the object it names.
std::string mediaBox(const QByteArray& pdf) {
  std::smatch match;
  // The match keeps iterators into this string, so it needs a name and must live until the result
  // has been copied out.
  std::string text = pdf.toStdString();
  if (!std::regex_search(text, match, std::regex("/MediaBox \\[([^\\]]*)\\]"))) return "";
  return match[1];
}

// Walks the last classic cross-reference table and looks up each object in use by its offset. It
// numbers objects from 0 in one run, so it fits a table with a single section that starts at
// object 0.
bool crossReferencesHold(const QByteArray& pdf) {
  // The newline in front keeps the search from stopping at "startxref".
  const qsizetype xref = pdf.lastIndexOf("\nxref\n");
  if (xref < 0) return false;
  // Skips the 6 characters matched and then the section's heading line, which leaves the position
  // at the first entry.
  qsizetype entry = pdf.indexOf('\n', xref + 6) + 1;
  int object = 0;
  bool any = false;
  // An entry is 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space, the letter at
  // index 17 and a two-byte line end. Any other letter there ends the table.
  while (entry + 20 <= pdf.size() && (pdf.at(entry + 17) == 'n' || pdf.at(entry + 17) == 'f')) {
    if (pdf.at(entry + 17) == 'n') {
      const qlonglong offset = pdf.mid(entry, 10).toLongLong();
      if (!pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj")) return false;
      any = true;
    }
    // Free entries count too, or the numbers after them would be off by one.
    ++object;
    entry += 20;
  }
  const qsizetype start = pdf.lastIndexOf("startxref\n") + 10;
  const qlonglong at = pdf.mid(start, pdf.indexOf('\n', start) - start).toLongLong();
  // The match began at the newline, so the table itself starts one byte later. A table with no
  // object in use fails.
  return any && at == xref + 1;
}

TEST(ParseColor, HexAndRgbFormsOnly) {
  struct Case {
    const char* text;
    std::optional<Rgba> colour;
  };
  // With eight digits the last pair is the alpha: 80 is 128, giving 128/255. The alpha of rgb()
  // may follow a comma or a slash, but a percentage is refused, as are a missing bracket and a
  // missing channel.
  const Case cases[] = {
      {"#0F0", Rgba{0, 1, 0, 1}},
      {" #ff0000 ", Rgba{1, 0, 0, 1}},
      {"#00000080", Rgba{0, 0, 0, 128 / 255.0}},
      {"rgba(255, 0, 0, 0.5)", Rgba{1, 0, 0, 0.5}},
      {"rgb(0 0 255 / 1)", Rgba{0, 0, 1, 1}},
      {"rgb(255,0,0,50%)", std::nullopt},
      {"#12345", std::nullopt},
      {"#GG0000", std::nullopt},
      {"red", std::nullopt},
      {"rgb(1,2)", std::nullopt},
      {"rgb(1,2,3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseColor(c.text), c.colour) << c.text;
}

TEST(DashLengths, PiecesThatReadAsNumbersThatAreNotNegative) {
  // The empty piece between the commas and the x are dropped, and the numbers around them stay.
  EXPECT_EQ(dashLengths("4,,2 x"), (std::vector<double>{4, 2}));
  EXPECT_EQ(dashLengths("0 0"), (std::vector<double>{0, 0}));
  // A negative, an infinite or an overflowing piece is dropped by itself; it doesn't empty the
  // list.
  EXPECT_EQ(dashLengths("-1 3 inf 1e999"), (std::vector<double>{3}));
}

TEST(PathData, CommandsRepeatsAndNumbersWithNoCommand) {
  struct Case {
    const char* name;
    const char* d;
    std::vector<PathSegment> segments;
  };
  // Segments hold absolute points. In "m1 1 2 0 h3 v-1" the second pair is added to (1,1), giving
  // a line to (3,1), then h3 leads to (6,1) and v-1 to (6,0). "M1-2.5.5" splits into 1, -2.5 and
  // .5, and the last number has no partner, so it adds nothing.
  const Case cases[] = {
      {"L repeated", "M0 0 L10 0 10 10 Z",
       {{Kind::Move, {0, 0}}, {Kind::Line, {10, 0}}, {Kind::Line, {10, 10}}, {Kind::Close, {0, 0}}}},
      {"S skipped with its numbers", "M0 0 S1 1 2 2 3 3 4 4 L5 5", {{Kind::Move, {0, 0}}, {Kind::Line, {5, 5}}}},
      {"numbers after Z read by nothing", "M0 0 L10 0 Z 5 5 6 6 L20 20",
       {{Kind::Move, {0, 0}}, {Kind::Line, {10, 0}}, {Kind::Close, {0, 0}}, {Kind::Line, {20, 20}}}},
      {"relative moves become relative lines", "m1 1 2 0 h3 v-1",
       {{Kind::Move, {1, 1}}, {Kind::Line, {3, 1}}, {Kind::Line, {6, 1}}, {Kind::Line, {6, 0}}}},
      {"signs and dots split numbers", "M1-2.5.5", {{Kind::Move, {1, -2.5}}}},
      {"an arc back to its start adds nothing", "M5 5 A3 3 0 0 1 5 5", {{Kind::Move, {5, 5}}}},
      {"an arc of radius 0 is a line", "M0 0 A0 3 0 0 1 4 4", {{Kind::Move, {0, 0}}, {Kind::Line, {4, 4}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parsePathData(c.d), c.segments) << c.name;

  // The centre is (10,0) and y grows downwards, so a sweep flag of 1 takes the arc over the top.
  // The first quarter therefore ends at (10,-10) and the second at (20,0).
  std::vector<PathSegment> half = parsePathData("M0 0 A10 10 0 0 1 20 0");
  // Stops the test here on a wrong count, since the lines below index the pieces.
  ASSERT_EQ(half.size(), 3u);  // a half circle in two quarter pieces
  EXPECT_EQ(half[2].kind, Kind::Cubic);
  EXPECT_EQ(half[2].p3, QPointF(20, 0));
  EXPECT_NEAR(half[1].p3.x(), 10, 1e-9);
  EXPECT_NEAR(half[1].p3.y(), -10, 1e-9);
}

TEST(RenderFigurePdf, RefusesNothingToDrawAndPagesTheFormatCannotHold) {
  struct Case {
    const char* name;
    std::string json;
    const char* error;
  };
  // The cases keep pointers into this string, so it has to outlive them.
  const std::string tooLarge =
      "The figure is too large for a PDF page: a page can be at most 14,400 points (200 inches) on each side.";
  // Size times scale decides: 19201 * 0.75 is 14400.75, just past the limit, and 1e300 * 1e300
  // overflows to infinity, which must be refused as too large as well.
  const Case cases[] = {
      {"zero width", figureJson("", 0, 10), "There is nothing to draw."},
      {"product overflows", figureJson("", 1e300, 10, 1e300), tooLarge.c_str()},
      {"past the format's side", figureJson("", 19201, 10, 0.75), tooLarge.c_str()},
  };
  for (const Case& c : cases) {
    PdfResult result = renderFigurePdf(figureOf(c.json));
    EXPECT_FALSE(result.pdf) << c.name;
    EXPECT_EQ(result.error, c.error) << c.name;
  }
  // 19200 * 0.75 is exactly 14400, so the limit itself is still allowed.
  EXPECT_TRUE(renderFigurePdf(figureOf(figureJson("", 19200, 10, 0.75))).pdf);
}

TEST(RenderFigurePdf, PageBoxIsExactAndTheFileStaysReadable) {
  struct Case {
    double width, height, scale;
    const char* box;
  };
  // The box is the size times the scale with its fractions kept: 100.5 * 0.75 is 75.375 and 33.3 *
  // 0.75 is 24.975. Rounding to whole points would fail the first case.
  const Case cases[] = {
      {100.5, 33.3, 0.75, "0 0 75.375 24.975"},
      {100, 40, 0, "0 0 100 40"},  // no usable scale: one point per unit
      {80, 80, 0.75, "0 0 60 60"},
  };
  for (const Case& c : cases) {
    QByteArray pdf = render(figureJson(R"({"t":"line","x1":0,"y1":0,"x2":10,"y2":10,"w":1,"color":"#000"})",
                                       c.width, c.height, c.scale));
    EXPECT_EQ(mediaBox(pdf), c.box);
    // The offsets count bytes from the start of the file, so any change of length in front of an
    // object would make them wrong.
    EXPECT_TRUE(crossReferencesHold(pdf)) << c.box;
  }
}

TEST(RenderFigurePdf, StrokesAndFillsAsTheFigureGivesThem) {
  struct Case {
    const char* name;
    const char* prim;
    // Pieces of the content stream that must appear, and below them those that must not. The
    // absent ones name the likely wrong result, so a failure tells which rule broke.
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  // In PDF operators, J sets the line cap: 0 is butt, 1 round and 2 square. Scaling the dash "4 2"
  // by the pen width of 2 would give [8 4. The cap name is matched by case, so "Butt" stays round.
  // Unclamped, 300/255 would be written as about 1.176 and -5/255 as about -0.02. The operator f
  // fills by the non-zero rule, f* by even-odd.
  const Case cases[] = {
      {"dashes in drawing units, not pen widths",
       R"({"t":"line","x1":0,"y1":0,"x2":40,"y2":0,"w":2,"color":"#000","dash":"4 2"})", {"2 w 1 J 1 j [4 2 ]0  d"}, {"[8 4"}},
      {"an odd dash list repeats", R"({"t":"line","x1":0,"y1":0,"x2":40,"y2":0,"w":2,"color":"#000","dash":"3"})",
       {"[3 3 ]0  d"}, {}},
      {"round caps unless butt", R"({"t":"line","x1":0,"y1":0,"x2":40,"y2":0,"w":2,"color":"#000","cap":"Butt"})",
       {"2 w 1 J"}, {"2 w 0 J", "2 w 2 J"}},
      {"butt caps", R"({"t":"line","x1":0,"y1":0,"x2":40,"y2":0,"w":2,"color":"#000","cap":"butt"})", {"2 w 0 J"},
       {"2 w 1 J", "2 w 2 J"}},
      {"polygons fill by the non-zero rule", R"({"t":"poly","pts":[0,0,10,0,10,10,0,10],"fill":"#000"})", {"f\n"},
       {"f*"}},
      {"colours clamped to 0 to 1", R"j({"t":"line","x1":0,"y1":0,"x2":40,"y2":0,"w":2,"color":"rgb(300,-5,0)"})j",
       {"1 0 0 SCN"}, {"1.17", "-0.0"}},
  };
  // Qt writes each stroke's pen before the path ("2 w" is the width of the
  // cases' lines; after the primitive Qt puts back its own default pen).
  for (const Case& c : cases) {
    // The stream is inflated first, because the operators can't be found in compressed bytes.
    const std::string content = contents(render(figureJson(c.prim)));
    for (const char* text : c.present) EXPECT_NE(content.find(text), std::string::npos) << c.name << ": " << text << "\n" << content;
    for (const char* text : c.absent) EXPECT_EQ(content.find(text), std::string::npos) << c.name << ": " << text;
  }
}

TEST(RenderFigurePdf, CarriesTheDocumentAsXmpMetadata) {
  // The document is JSON placed as a string inside the figure's JSON, so it is quoted once more
  // below. It must come back from the PDF exactly as it was serialized.
  const std::string document = documents::serializeDocument(*model::testing::ringDocument(6));
  QByteArray pdf = render(figureJson(R"({"t":"text","x":1,"y":20,"anchor":"start","color":"#000",)"
                                     R"("runs":[{"text":"CH","size":12},{"text":"3","size":8,"dy":2}]})",
                                     100, 50, 0.75, ",\"title\":\"Ring\",\"document\":" + base::quoteJson(document)));
  const figures::ZlibInflater inflater;
  EXPECT_EQ(figures::findEmbeddedDocument(pdf.toStdString(), &inflater), document);
  EXPECT_NE(pdf.indexOf("LiberationSans"), -1);  // the label face is embedded
}

TEST(RenderFigurePdf, DrawsOffTheGuiThreadAsOnIt) {
  // figure_pdf runs on the task pool: labels there come out as on the GUI thread.
  const std::string json = figureJson(R"({"t":"text","x":1,"y":20,"anchor":"end","color":"#000","bold":true,)"
                                      R"("runs":[{"text":"NH","size":12},{"text":"2","size":8,"dy":2}]})");
  // Compares only the inflated page content, so metadata that may differ between two files doesn't
  // matter.
  const std::string here = contents(render(json));
  std::string there;
  std::thread worker([&] { there = contents(render(json)); });
  // The join comes before the comparison, because the worker writes to a string on this thread's
  // stack.
  worker.join();
  // Two failed renders would both be empty and so equal; this rules that out.
  EXPECT_FALSE(here.empty());
  EXPECT_EQ(there, here);
}

// --- The clipboard ------------------------------------------------------------

const std::string kLine = R"({"t":"line","x1":0,"y1":0,"x2":10,"y2":0,"w":1,"color":"#000"})";

std::string base64Of(const QByteArray& bytes) {
  // The size is passed along because image bytes can contain zeros, which would cut a plain C
  // string short.
  return base::bytesToBase64(std::string_view(bytes.constData(), bytes.size()));
}

TEST(FigureClipboard, CopiesPutTheTypesTheyHave) {
  // The 8-byte PNG signature and four bytes that are no image data. The copy commands accept it,
  // so they don't decode the picture.
  const QByteArray png("\x89PNG\r\n\x1a\nrest", 12);
  struct Case {
    const char* name;
    std::function<bridge::Outcome(Pasteboard&)> run;
    std::vector<std::string> types;
  };
  // copyFigure takes the document from the figure's JSON, while copyPng gets it as an argument. An
  // empty document counts as none, so no document type is put on the clipboard for it.
  const Case cases[] = {
      {"figure alone", [](Pasteboard& b) { return copyFigure(b, parsed(figureJson(kLine)), std::nullopt); }, {kPdfType}},
      {"figure, picture and document",
       [&](Pasteboard& b) {
         return copyFigure(b, parsed(figureJson(kLine, 100, 50, 1, ",\"document\":\"{}\"")), base64Of(png));
       },
       {kPdfType, kPngType, kDocumentType}},
      {"PNG without a document", [&](Pasteboard& b) { return copyPng(b, base64Of(png), std::string()); }, {kPngType}},
      {"PNG with a document", [&](Pasteboard& b) { return copyPng(b, base64Of(png), std::string("{}")); },
       {kPngType, kDocumentType}},
  };
  for (const Case& c : cases) {
    MemoryPasteboard board;
    bridge::Outcome outcome = c.run(board);
    EXPECT_TRUE(outcome.ok) << c.name;
    EXPECT_EQ(board.types(), c.types) << c.name;
  }
}

TEST(FigureClipboard, FailuresLeaveTheClipboardAsItWas) {
  struct Case {
    const char* name;
    std::function<bridge::Outcome(Pasteboard&)> run;
    const char* error;
  };
  // The character % has code 37 and stands first, hence the symbol and offset in the message. The
  // base64 case has a figure that would draw, so a bad picture stops the whole copy and not only
  // its own part.
  const Case cases[] = {
      {"picture not base64", [](Pasteboard& b) { return copyFigure(b, parsed(figureJson(kLine)), std::string("%%%")); },
       "Couldn't decode the picture: Invalid symbol 37, offset 0."},
      {"blank picture", [](Pasteboard& b) { return copyPng(b, "   ", std::nullopt); }, "There is no picture to copy."},
      {"a JPEG", [](Pasteboard& b) { return copyPng(b, base64Of(QByteArray("\xFF\xD8\xFF\xE0", 4)), std::nullopt); },
       "The picture to copy isn't a PNG."},
      {"nothing to draw", [](Pasteboard& b) { return copyFigure(b, parsed(figureJson(kLine, 0, 0)), std::nullopt); },
       "There is nothing to draw."},
  };
  for (const Case& c : cases) {
    MemoryPasteboard board;
    // Something has to be there beforehand, or a command that cleared the clipboard before failing
    // would go unnoticed.
    board.write({{kDocumentType, "before"}});
    bridge::Outcome outcome = c.run(board);
    EXPECT_FALSE(outcome.ok) << c.name;
    // A value that isn't a string becomes empty text, so the comparison fails with the case's
    // name.
    EXPECT_EQ(outcome.value.isString() ? outcome.value.asString() : "", c.error) << c.name;
    EXPECT_EQ(board.data(kDocumentType), QByteArray("before")) << c.name;
  }
}

TEST(FigureClipboard, PastePrefersThePlainDocumentThenThePdfThenThePng) {
  const std::string inPdf = documents::serializeDocument(*model::testing::ringDocument(5));
  const QByteArray pdf = render(figureJson(kLine, 100, 50, 1, ",\"document\":" + base::quoteJson(inPdf)));
  struct Case {
    const char* name;
    PasteboardItems items;
    Json answer;
  };
  // The first case lists the PDF before the plain document, so the order of preference can't come
  // from the order of the items. White space alone counts as no document, and the PDF is read
  // instead.
  const Case cases[] = {
      {"plain document first", {{kPdfType, pdf}, {kDocumentType, "plain"}}, Json("plain")},
      {"blank plain document falls through", {{kDocumentType, "  \n"}, {kPdfType, pdf}}, Json(inPdf)},
      {"nothing readable", {{kPngType, "not a png"}}, Json()},
  };
  for (const Case& c : cases) {
    MemoryPasteboard board;
    board.write(c.items);
    bridge::Outcome outcome = pasteDocument(board);
    // Finding no document is a normal outcome: the command succeeds with an empty answer.
    EXPECT_TRUE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.value, c.answer) << c.name;
  }
}

TEST(FigureClipboard, ANamedClipboardIsTheTrimmedName) {
  EXPECT_EQ(namedPasteboard("  tests  "), "tests");
  EXPECT_EQ(namedPasteboard("   "), std::nullopt);
  // A null pointer is accepted and means no name, the same as a blank one.
  EXPECT_EQ(namedPasteboard(nullptr), std::nullopt);
  EXPECT_EQ(mimeTypeOf(kPdfType), "application/pdf");
  EXPECT_EQ(mimeTypeOf(kPngType), "image/png");
}

// --- Readers outside the project ----------------------------------------------

QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
  QProcess process;
  process.start(program, arguments);
  // Fails if the program couldn't be started or is still running after 30 seconds, so these tests
  // need the outside tools installed.
  EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
  if (exitCode) *exitCode = process.exitCode();
  // Standard output only: what a program writes to its error stream isn't in the result.
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(OutsideReaders, PdfAndSvgOpenElsewhereAndCarryTheDocument) {
  // The folder and the files in it are removed when this object goes out of scope.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const model::DocumentPtr ring = model::testing::ringDocument(6);
  figures::ExportOptions options;
  options.whiteBackground = true;
  options.title = "Ring";
  std::optional<figures::ExportBundle> bundle = figures::buildExport(ring, options, nullptr);
  ASSERT_TRUE(bundle);

  PdfResult pdf = renderFigurePdf(figureOf(bundle->figureJson));
  ASSERT_TRUE(pdf.pdf) << pdf.error;
  const QString pdfPath = folder.filePath("ring.pdf");
  QFile pdfFile(pdfPath);
  ASSERT_TRUE(pdfFile.open(QIODevice::WriteOnly));
  pdfFile.write(*pdf.pdf);
  // Closing writes out what is still buffered; the programs below open the file by its path and
  // need it complete.
  pdfFile.close();

  int status = -1;
  const QString info = run("pdfinfo", {pdfPath}, &status);
  EXPECT_EQ(status, 0) << info.toStdString();
  // pdfinfo's lines: a key, a colon and the value after spaces.
  std::map<QString, QString> fields;
  for (const QString& line : info.split('\n')) {
    // Splits at the first colon, so a value with colons of its own, such as a time, stays whole.
    // Lines without a key are skipped.
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) fields[line.left(colon)] = line.mid(colon + 1).trimmed();
  }
  EXPECT_EQ(fields["Pages"], "1");
  EXPECT_EQ(fields["Creator"], "Quorix");
  EXPECT_EQ(fields["Title"], "Ring");
  // The page is measured in points and the bundle in drawing units, at 0.75 points to a unit.
  const double pageWidth = bundle->width * 0.75, pageHeight = bundle->height * 0.75;
  std::smatch size;
  const std::string infoText = info.toStdString();
  ASSERT_TRUE(std::regex_search(infoText, size, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts")));
  EXPECT_NEAR(std::stod(size[1]), pageWidth, 0.01);
  EXPECT_NEAR(std::stod(size[2]), pageHeight, 0.01);

  // A page that is not blank: the ring's bonds leave dark pixels.
  run("pdftoppm", {"-r", "72", "-gray", pdfPath, folder.filePath("page")}, &status);
  EXPECT_EQ(status, 0);
  // pdftoppm adds the page number to the given prefix, so the name is searched for. Exactly one
  // match also confirms a single page.
  QStringList pages = QDir(folder.path()).entryList({"page*.pgm"});
  ASSERT_EQ(pages.size(), 1);
  QFile page(folder.filePath(pages[0]));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QByteArray pixels = page.readAll();
  // "P5", the width and height, and 255 head the grey bytes.
  const QList<QByteArray> head = pixels.left(64).split('\n');
  // Pixel bytes can contain newlines too, so the split may give more than four pieces; only the
  // first three are header lines.
  ASSERT_GE(head.size(), 4);
  // poppler gives a page of a fractional size the next whole pixel.
  EXPECT_EQ(head[1], QByteArray::number(std::ceil(pageWidth)) + ' ' + QByteArray::number(std::ceil(pageHeight)));
  // The three header lines and the newline after each, which leads to the first pixel.
  const qsizetype data = head[0].size() + head[1].size() + head[2].size() + 3;
  // Each pixel is one byte from 0, black, to 255, white. The cast is needed because char may be
  // signed, and light values would then count as negative and pass as dark.
  EXPECT_TRUE(std::any_of(pixels.begin() + data, pixels.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 128; }));

  // exiftool finds the XMP packet with the document.
  const QString xmp = run("exiftool", {"-b", "-XMP", pdfPath}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(figures::scanDocumentTags(xmp.toStdString()), bundle->document);

  // The engine's reader finds the same document: it reopens as the same drawing.
  const figures::ZlibInflater inflater;
  EXPECT_EQ(figures::findEmbeddedDocument(pdf.pdf->toStdString(), &inflater), bundle->document);

  // The SVG renders in librsvg and carries the document too.
  const QString svgPath = folder.filePath("ring.svg");
  QFile svgFile(svgPath);
  ASSERT_TRUE(svgFile.open(QIODevice::WriteOnly));
  const std::string svg = figures::embedInSvg(bundle->svg, bundle->document);
  svgFile.write(QByteArray::fromStdString(svg));
  svgFile.close();
  run("rsvg-convert", {"-o", folder.filePath("ring-svg.png"), svgPath}, &status);
  EXPECT_EQ(status, 0);
  // A missing file has size 0, so this also checks that the picture was written.
  EXPECT_GT(QFile(folder.filePath("ring-svg.png")).size(), 100);
  EXPECT_EQ(figures::findEmbeddedDocument(svg, &inflater), bundle->document);
}

}  // namespace
}  // namespace quorix::figure
