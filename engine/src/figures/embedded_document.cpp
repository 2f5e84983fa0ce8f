/*
 * Carries a drawing's document text inside the pictures exported from it, as base64 between two
 * tags in an XMP element, and recovers it from a picture's bytes or from a PDF. Both writers build
 * on the same element: SVG takes it in a metadata element, PNG takes the whole packet in a text
 * chunk. Reading ignores the format around the tags and runs through one incremental scanner, so
 * plain bytes and inflated PDF pieces follow the same path. A picture that cannot take the text is
 * returned unchanged, and a search without a usable document gives nullopt.
 */
#include "figures/embedded_document.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/base64.h"
#include "base/number_text.h"
#include "base/text.h"

namespace quorix::figures {
namespace {

constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// The packet without its xpacket lines: the x:xmpmeta element and a line feed.
std::string xmpMeta(std::string_view documentText) {
  // The page encodes with TextEncoder, which writes a lone surrogate as
  // U+FFFD; do the same so that the packet is always well-formed UTF-8.
  std::string utf8;
  if (base::isWellFormedUtf8(documentText)) {
    utf8 = std::string(documentText);
  } else {
    for (std::size_t pos = 0; pos < documentText.size();) {
      char32_t cp = base::decodeUtf8(documentText, pos);
      base::appendUtf8(utf8, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
    }
  }
  std::string out;
  out.reserve(utf8.size() * 4 / 3 + 400);
  out += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">";
  out += "<rdf:RDF xmlns:rdf=\"";
  out += kRdfNamespace;
  out += "\">";
  out += "<rdf:Description rdf:about=\"\" xmlns:quorix=\"";
  out += kQuorixNamespace;
  out += "\">";
  out += kDocumentTagOpen;
  // Base64 contains no angle bracket or ampersand, so the text needs no XML escaping and cannot
  // imitate the closing tag.
  out += base::bytesToBase64(utf8);
  out += kDocumentTagClose;
  out += "</rdf:Description></rdf:RDF></x:xmpmeta>\n";
  return out;
}

bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The content between two tags as a document text, when it is one.
std::optional<std::string> decodeContent(std::string_view content) {
  // Content that is not base64, not UTF-8 or only white space gives nullopt, which lets the
  // scanner go on to a later pair of tags.
  std::optional<std::string> bytes = base::base64ToBytes(content);
  if (!bytes || !base::isWellFormedUtf8(*bytes)) return std::nullopt;
  if (base::trimJs(*bytes).empty()) return std::nullopt;
  return bytes;
}

void appendBigEndian(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>((v >> 16) & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

// Reads four bytes without a bounds check; the caller must have made sure that at + 4 lies within
// the bytes.
std::uint32_t readBigEndian(std::string_view bytes, std::uint64_t at) {
  auto b = [&](std::uint64_t k) {
    // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended over
    // the higher bytes.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  return b(at) << 24 | b(at + 1) << 16 | b(at + 2) << 8 | b(at + 3);
}

const std::array<std::uint32_t, 256>& crcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // Eight shifts, one for each bit of the index. For n = 128 seven shifts bring c down to 1
      // and the eighth gives 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// The last occurrence of a needle that ends at or before a limit, for limits
// that only grow: each byte of the haystack is searched once in all.
class Occurrences {
 public:
  Occurrences(std::string_view hay, std::string_view needle)
      : hay_(hay), needle_(needle), next_(hay.find(needle)) {}
  // A limit smaller than an earlier one would still get the earlier, later match, because last_
  // never moves back. With "obj" at 4, limit 7 accepts it and limit 6 does not.
  std::size_t lastEndingBy(std::size_t limit) {
    while (next_ != std::string_view::npos && next_ + needle_.size() <= limit) {
      last_ = next_;
      next_ = hay_.find(needle_, next_ + 1);
    }
    return last_;
  }

 private:
  std::string_view hay_;
  std::string_view needle_;
  std::size_t next_;
  std::size_t last_ = std::string_view::npos;
};

}  // namespace

// --- Packet and embedding ------------------------------------------------------

std::string xmpPacket(std::string_view documentText) {
  std::string out = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
  out += xmpMeta(documentText);
  out += "<?xpacket end=\"w\"?>";
  return out;
}

// Puts the metadata right after the first svg start tag, as its first child. Text without such a
// tag comes back as it was.
std::string embedInSvg(std::string_view svg, std::string_view documentText) {
  for (std::size_t at = svg.find("<svg"); at != std::string_view::npos;
       at = svg.find("<svg", at + 1)) {
    std::size_t after = at + 4;
    // Skips longer element names that merely begin with the same letters, such as "<svgfoo".
    if (after < svg.size() && isWordByte(svg[after])) continue;
    std::size_t close = svg.find('>', after);
    if (close == std::string_view::npos) break;
    std::string out;
    out.reserve(svg.size() + documentText.size() * 4 / 3 + 400);
    out.append(svg.substr(0, close + 1));
    out += "<metadata>";
    out += xmpMeta(documentText);
    out += "</metadata>";
    out.append(svg.substr(close + 1));
    return out;
  }
  return std::string(svg);
}

// The register starts as all ones and is inverted at the end, so empty input gives 0.
std::uint32_t crc32(std::string_view bytes) {
  const auto& table = crcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The type must be four bytes long; with the length and the checksum it makes the 12 bytes added
// to the data.
std::string pngChunk(std::string_view type, std::string_view data) {
  std::string out;
  out.reserve(data.size() + 12);
  appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  out.append(type);
  out.append(data);
  // The checksum covers type and data but not the length field, hence the offset of 4. It is
  // computed before the append changes the buffer.
  appendBigEndian(out, crc32(std::string_view(out).substr(4)));
  return out;
}

// Refuses the file when a chunk runs past the end or the first is not IHDR, so callers may use
// front() on a result. Checksums are not compared, and bytes after IEND are ignored.
std::optional<std::vector<PngChunk>> readPngChunks(std::string_view bytes) {
  if (bytes.size() < kPngSignature.size() || bytes.substr(0, 8) != kPngSignature)
    return std::nullopt;
  std::vector<PngChunk> chunks;
  const std::uint64_t size = bytes.size();
  std::uint64_t offset = 8;
  while (offset + 12 <= size) {
    std::uint64_t length = readBigEndian(bytes, offset);
    // Held in 64 bits so that a length near 2^32 cannot wrap. An IHDR of 13 data bytes at offset 8
    // ends at 33, where the next chunk starts.
    std::uint64_t end = offset + 12 + length;
    if (end > size) return std::nullopt;
    PngChunk chunk;
    chunk.type = std::string(bytes.substr(static_cast<std::size_t>(offset + 4), 4));
    chunk.start = offset;
    chunk.end = end;
    chunk.data =
        bytes.substr(static_cast<std::size_t>(offset + 8), static_cast<std::size_t>(length));
    chunks.push_back(std::move(chunk));
    offset = end;
    if (chunks.back().type == "IEND") break;
  }
  if (chunks.empty() || chunks.front().type != "IHDR") return std::nullopt;
  return chunks;
}

std::optional<PngSize> pngSize(std::string_view bytes) {
  std::optional<std::vector<PngChunk>> chunks = readPngChunks(bytes);
  if (!chunks || chunks->front().data.size() < 8) return std::nullopt;
  std::string_view data = chunks->front().data;
  return PngSize{readBigEndian(data, 0), readBigEndian(data, 4)};
}

// Copies the chunks in order, replacing an earlier resolution or document instead of adding a
// second one. A document that is present but empty removes the old one and writes none.
std::string embedInPng(std::string_view png, const PngEmbedOptions& options) {
  std::optional<std::vector<PngChunk>> chunks = readPngChunks(png);
  if (!chunks) return std::string(png);
  auto iend = std::find_if(chunks->begin(), chunks->end(),
                           [](const PngChunk& c) { return c.type == "IEND"; });
  if (iend == chunks->end()) return std::string(png);
  auto bytesOf = [&](const PngChunk& c) {
    return png.substr(static_cast<std::size_t>(c.start), static_cast<std::size_t>(c.end - c.start));
  };

  std::string out;
  out.reserve(png.size() + (options.document ? options.document->size() * 4 / 3 + 500 : 64));
  out.append(kPngSignature);
  out.append(bytesOf(chunks->front()));

  // A missing, infinite, NaN or non-positive scale leaves the existing pHYs chunk in place.
  bool newPhys =
      options.pixelsPerUnit && std::isfinite(*options.pixelsPerUnit) && *options.pixelsPerUnit > 0;
  if (newPhys) {
    // One drawing unit is 1/96 inch. The field holds at most 2^31 - 1.
    double perMetre = std::max(1.0, base::roundHalfUp(*options.pixelsPerUnit * 96 / 0.0254));
    // Clamped while still a double, since converting a value outside the integer's range is
    // undefined.
    auto value = static_cast<std::uint32_t>(std::min(perMetre, 2147483647.0));
    std::string data;
    appendBigEndian(data, value);
    appendBigEndian(data, value);
    // Unit 1 means that the two equal densities, across and down, are per metre.
    data += '\x01';
    // Written directly after IHDR because PNG requires pHYs to precede the image data.
    out += pngChunk("pHYs", data);
  }
  for (auto it = chunks->begin() + 1; it != iend; ++it) {
    if (newPhys && it->type == "pHYs") continue;
    // Only a text chunk from which a document can be read is dropped; other iTXt chunks are kept.
    if (options.document && it->type == "iTXt" && extractEmbeddedDocument(it->data)) continue;
    out.append(bytesOf(*it));
  }
  if (options.document && !options.document->empty()) {
    std::string data(kXmpKeyword);
    // The zeros end the keyword, mark the text as uncompressed with method 0, and end an empty
    // language tag and an empty translated keyword. Uncompressed text lets the scanner find the
    // tags in the raw file.
    data.append(5, '\0');
    data += xmpPacket(*options.document);
    out += pngChunk("iTXt", data);
  }
  out.append(bytesOf(*iend));
  return out;
}

// --- Readers -------------------------------------------------------------------

bool DocumentTagScanner::feed(std::string_view piece) {
  if (result_) return true;
  pending_.append(piece);
  std::size_t pos = 0;
  while (true) {
    if (!inContent_) {
      std::size_t open = pending_.find(kDocumentTagOpen, pos);
      if (open == std::string::npos) {
        // Keep only what could still begin an opening tag.
        std::size_t keep = std::min(pending_.size() - pos, kDocumentTagOpen.size() - 1);
        // For an opening tag of n bytes the last n - 1 stay, so a tag split between pieces becomes
        // whole when the next one is appended.
        pending_.erase(0, pending_.size() - keep);
        return false;
      }
      pos = open + kDocumentTagOpen.size();
      inContent_ = true;
      content_.clear();
    }
    std::size_t close = pending_.find(kDocumentTagClose, pos);
    if (close == std::string::npos) {
      // Move what cannot hold the start of a closing tag into the content,
      // dropping white space on the way.
      std::size_t keep = std::min(pending_.size() - pos, kDocumentTagClose.size() - 1);
      for (std::size_t i = pos; i < pending_.size() - keep; ++i)
        if (!isAsciiWhitespace(pending_[i])) content_ += pending_[i];
      pending_.erase(0, pending_.size() - keep);
      return false;
    }
    for (std::size_t i = pos; i < close; ++i)
      if (!isAsciiWhitespace(pending_[i])) content_ += pending_[i];
    pos = close + kDocumentTagClose.size();
    inContent_ = false;
    // A pair whose content does not decode is passed over, and the search continues behind its
    // closing tag.
    if (std::optional<std::string> text = decodeContent(content_)) {
      result_ = std::move(text);
      content_.clear();
      pending_.clear();
      return true;
    }
  }
}

std::optional<std::string> scanDocumentTags(std::string_view bytes) {
  DocumentTagScanner scanner;
  scanner.feed(bytes);
  return scanner.result();
}

std::optional<std::string> extractEmbeddedDocument(std::string_view bytes) {
  return scanDocumentTags(bytes);
}

std::optional<std::size_t> findBytes(std::string_view haystack, std::string_view needle,
                                     std::size_t from) {
  if (from > haystack.size()) return std::nullopt;
  std::size_t at = haystack.find(needle, from);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::string> findEmbeddedDocument(std::string_view bytes,
                                                const StreamInflater* inflater) {
  // Scanning the raw bytes first covers SVG, PNG and PDF files with uncompressed metadata; only a
  // PDF goes on to the stream search.
  if (std::optional<std::string> direct = scanDocumentTags(bytes)) return direct;
  if (bytes.size() < 4 || bytes.substr(0, 4) != "%PDF") return std::nullopt;

  Occurrences objs(bytes, "obj");
  Occurrences xml(bytes, "/XML");
  Occurrences metadata(bytes, "/Metadata");
  Occurrences flate(bytes, "FlateDecode");
  std::uint64_t inflatedTotal = 0;
  std::size_t pos = 0;
  while (true) {
    std::size_t keyword = bytes.find("stream", pos);
    if (keyword == std::string_view::npos) return std::nullopt;
    // This is the tail of "endstream", not the start of a stream.
    if (keyword >= 3 && bytes.substr(keyword - 3, 3) == "end") {
      pos = keyword + 6;
      continue;
    }
    std::size_t obj = objs.lastEndingBy(keyword);
    // The stream's dictionary is taken to begin after the last "obj" before the keyword; earlier
    // matches belong to other objects.
    std::size_t dictStart = obj == std::string_view::npos ? 0 : obj + 3;
    auto inDict = [&](Occurrences& o) {
      std::size_t at = o.lastEndingBy(keyword);
      return at != std::string_view::npos && at >= dictStart;
    };
    bool isMetadata = inDict(xml) && inDict(metadata);
    bool compressed = inDict(flate);

    std::size_t dataStart = keyword + 6;
    // The line end after the keyword, CR LF or LF, is not part of the data and would upset the
    // inflater.
    if (dataStart < bytes.size() && bytes[dataStart] == '\r') ++dataStart;
    if (dataStart < bytes.size() && bytes[dataStart] == '\n') ++dataStart;
    std::size_t dataEnd = bytes.find("endstream", dataStart);
    if (dataEnd == std::string_view::npos) return std::nullopt;
    pos = dataEnd + 9;
    if (!isMetadata) continue;

    std::string_view data = bytes.substr(dataStart, dataEnd - dataStart);
    if (!compressed) {
      // A fresh scan of this stream alone can succeed where a stray opening tag earlier in the
      // file swallowed its content in the first scan.
      if (std::optional<std::string> found = scanDocumentTags(data)) return found;
      continue;
    }
    // Without an inflater, or once the total allowance is used up, compressed streams are skipped
    // while plain ones are still searched.
    if (!inflater || inflatedTotal >= kMaxInflatedTotal) continue;
    // The check above keeps this subtraction from going below zero.
    std::uint64_t budget = std::min(kMaxInflatedPerStream, kMaxInflatedTotal - inflatedTotal);
    // One scanner per stream, so a tag left open in one cannot join with text from the next.
    DocumentTagScanner scanner;
    inflater->inflate(data, budget, [&](std::string_view piece) {
      inflatedTotal += piece.size();
      // Answers false as soon as the document is found, since the rest of the stream is not
      // needed.
      return !scanner.feed(piece);
    });
    if (scanner.found()) return scanner.result();
  }
}

}  // namespace quorix::figures
