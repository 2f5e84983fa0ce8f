/*
 * Turns a figure sent by the page into a PDF, and moves figures, PNGs and their documents to and
 * from a pasteboard. The table at the end binds command names to bodies: the plain PDF runs as a
 * task, while the commands that touch the pasteboard run on the calling thread. The copy bodies
 * first build all they will offer and write it in a single call, so a bad figure or picture leaves
 * the old contents in place. Pasting prefers the document's own type over one dug out of a PDF or
 * PNG.
 */
#include "figure/figure_commands.h"

#include "base/base64.h"
#include "base/text.h"
#include "figure/pdf_renderer.h"
#include "figures/embedded_document.h"
#include "figures/figure.h"
#include "figures/zlib_inflater.h"
#include "files/base64_decode.h"

namespace quorix::figure {
namespace {

using bridge::Arguments;
using bridge::ArgumentType;
using bridge::Command;
using bridge::Execution;
using bridge::Outcome;

// The figure argument, read; the reader's message inside the shell's
// invalid-argument message otherwise.
std::optional<figures::Figure> readFigureArgument(const base::Json& value, std::string_view command,
                                                  Outcome& failure) {
  // Outcome starts out as ok, so the failure argument means something only when the answer is
  // empty; callers test the figure first.
  figures::FigureReadResult<figures::Figure> read = figures::readFigure(value);
  if (read.ok()) return std::move(*read.value);
  failure = Outcome::failure(bridge::invalidArgumentMessage(command, "figure", read.error));
  return std::nullopt;
}

// At most one of the two is set; both empty means no picture, which copyFigure accepts and copyPng
// refuses.
struct Picture {
  std::optional<QByteArray> bytes;  // none when no picture was given
  std::optional<std::string> error;
};

// An optional base64 picture: none when absent or blank.
Picture decodePicture(const std::optional<std::string>& text) {
  if (!text || base::trimJs(*text).empty()) return {};
  files::Base64Decoded decoded = files::decodeStrictBase64(*text);
  if (!decoded.bytes) return {std::nullopt, "Couldn't decode the picture: " + decoded.reason};
  return {QByteArray::fromStdString(*decoded.bytes), std::nullopt};
}

}  // namespace

Outcome figurePdf(const base::Json& value) {
  Outcome failure;
  std::optional<figures::Figure> figure = readFigureArgument(value, "figure_pdf", failure);
  if (!figure) return failure;
  PdfResult pdf = renderFigurePdf(*figure);
  if (!pdf.pdf) return Outcome::failure(pdf.error);
  return Outcome::success(base::bytesToBase64(std::string_view(pdf.pdf->constData(), pdf.pdf->size())));
}

Outcome copyFigure(Pasteboard& board, const base::Json& value, const std::optional<std::string>& png) {
  Outcome failure;
  std::optional<figures::Figure> figure = readFigureArgument(value, "copy_figure", failure);
  if (!figure) return failure;
  PdfResult pdf = renderFigurePdf(*figure);
  if (!pdf.pdf) return Outcome::failure(pdf.error);
  // The argument is declared as Text rather than Base64, so blank text can mean no picture and a
  // decoding error gets its own message.
  Picture picture = decodePicture(png);
  if (picture.error) return Outcome::failure(*picture.error);
  // The PDF goes first and is the one item that is always there; the others follow when given.
  PasteboardItems items{{kPdfType, *pdf.pdf}};
  if (picture.bytes) items.push_back({kPngType, *picture.bytes});
  if (figure->document && !figure->document->empty())
    items.push_back({kDocumentType, QByteArray::fromStdString(*figure->document)});
  if (std::optional<std::string> problem = board.write(items)) return Outcome::failure(*problem);
  return Outcome::success();
}

Outcome copyPng(Pasteboard& board, const std::string& png, const std::optional<std::string>& document) {
  Picture picture = decodePicture(png);
  if (picture.error) return Outcome::failure(*picture.error);
  // Blank text decodes to no picture without an error, so it has to be refused separately here.
  if (!picture.bytes) return Outcome::failure("There is no picture to copy.");
  // Four bytes are compared, enough to tell a PNG from a JPEG; the rest of the picture is not
  // parsed.
  if (!picture.bytes->startsWith(QByteArray("\x89PNG", 4)))
    return Outcome::failure("The picture to copy isn't a PNG.");
  PasteboardItems items{{kPngType, *picture.bytes}};
  if (document && !document->empty())
    items.push_back({kDocumentType, QByteArray::fromStdString(*document)});
  if (std::optional<std::string> problem = board.write(items)) return Outcome::failure(*problem);
  return Outcome::success();
}

Outcome pasteDocument(const Pasteboard& board) {
  // A document that is blank or not valid UTF-8 is passed over rather than reported, and the
  // search goes on in the PDF, then the PNG.
  if (std::optional<QByteArray> plain = board.data(kDocumentType)) {
    std::string text = plain->toStdString();
    if (base::isWellFormedUtf8(text) && !base::trimJs(text).empty())
      return Outcome::success(std::move(text));
  }
  const figures::ZlibInflater inflater;
  for (const char* type : {kPdfType, kPngType}) {
    std::optional<QByteArray> bytes = board.data(type);
    if (!bytes) continue;
    std::optional<std::string> document = figures::findEmbeddedDocument(
        std::string_view(bytes->constData(), bytes->size()), &inflater);
    if (document) return Outcome::success(std::move(*document));
  }
  // A pasteboard without a document is no error: the page receives a null value.
  return Outcome::success();
}

std::vector<Command> figureCommands(PasteboardSource pasteboard) {
  return {
      // Drawn on the task pool: a large figure never holds the window up.
      {"figure_pdf",
       {{"figure", ArgumentType::Object}},
       Execution::Task,
       [](const Arguments& a) { return figurePdf(a.object("figure")); }},
      {"copy_figure",
       {{"figure", ArgumentType::Object}, {"png", ArgumentType::Text, true}},
       Execution::Sync,
       [pasteboard](const Arguments& a) {
         return copyFigure(pasteboard(), a.object("figure"), a.optionalText("png"));
       }},
      {"copy_png",
       {{"png", ArgumentType::Text}, {"document", ArgumentType::Text, true}},
       Execution::Sync,
       [pasteboard](const Arguments& a) {
         return copyPng(pasteboard(), a.text("png"), a.optionalText("document"));
       }},
      {"paste_document",
       {},
       Execution::Sync,
       [pasteboard](const Arguments&) { return pasteDocument(pasteboard()); }},
  };
}

}  // namespace quorix::figure
