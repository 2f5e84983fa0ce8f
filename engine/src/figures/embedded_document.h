#pragma once

// Every figure carries the document it shows, so that it can be opened again
// for editing: the document file text, as UTF-8 in base64, between
// <quorix:document> tags inside an XMP packet. A PDF holds the packet as its
// metadata, an SVG as a <metadata> element right after its opening tag, a PNG
// as an iTXt chunk. The readers take the first tagged document that decodes
// to text that is not blank.
//
// Byte strings are held in std::string / std::string_view.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::figures {

inline constexpr std::string_view kDocumentTagOpen = "<quorix:document>";
inline constexpr std::string_view kDocumentTagClose = "</quorix:document>";
inline constexpr std::string_view kQuorixNamespace = "https://quorix.app/ns/1.0/";
inline constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";
inline constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

/// Most output inflated from one PDF metadata stream, and from all of them.
inline constexpr std::uint64_t kMaxInflatedPerStream = 268435456;
inline constexpr std::uint64_t kMaxInflatedTotal = 268435456;

/// The XMP packet carrying a document text, byte for byte.
std::string xmpPacket(std::string_view documentText);

/// The SVG with the packet (without its xpacket lines) in a <metadata>
/// element right after the opening <svg ...> tag; unchanged without one.
std::string embedInSvg(std::string_view svg, std::string_view documentText);

struct PngEmbedOptions {
  std::optional<std::string> document;  // the document text to carry
  std::optional<double> pixelsPerUnit;  // pixels per drawing unit, for pHYs
};

/// The PNG rewritten with a new pHYs and a new iTXt packet (replacing an
/// earlier pHYs and an earlier embedded document); unchanged when the bytes
/// are not a PNG with IHDR first and an IEND.
std::string embedInPng(std::string_view png, const PngEmbedOptions& options);

/// One chunk of a PNG: its type, where its bytes lie (from the length field
/// to after the CRC; 64-bit so that no offset wraps) and its data.
struct PngChunk {
  std::string type;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string_view data;
};

/// The chunks up to IEND, or nothing when the bytes are not a PNG, a chunk
/// runs past the end or the first chunk is not IHDR. CRCs are not checked.
std::optional<std::vector<PngChunk>> readPngChunks(std::string_view bytes);

/// One chunk's bytes: length, type, data and CRC.
std::string pngChunk(std::string_view type, std::string_view data);

/// CRC-32 of PNG and zlib.
std::uint32_t crc32(std::string_view bytes);

struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

/// Width and height from IHDR, or nothing.
std::optional<PngSize> pngSize(std::string_view bytes);

/// The first tagged document in the bytes whose content decodes (white space
/// dropped, base64, strict UTF-8) to text that is not blank.
std::optional<std::string> extractEmbeddedDocument(std::string_view bytes);

/// The tag scan as the native reader names it; the same rule as above.
std::optional<std::string> scanDocumentTags(std::string_view bytes);

/// The first position of `needle` at or after `from`, or nothing.
std::optional<std::size_t> findBytes(std::string_view haystack, std::string_view needle,
                                     std::size_t from);

/// Inflates zlib data for the PDF scan. The page has no inflater; the native
/// build supplies one (see zlib_inflater.h).
class StreamInflater {
 public:
  virtual ~StreamInflater() = default;
  /// Inflates `data` as one zlib stream, handing each piece of output to
  /// `sink`, until the stream ends or fails, `maxOutput` bytes were handed
  /// out, or `sink` answers false.
  virtual void inflate(std::string_view data, std::uint64_t maxOutput,
                       const std::function<bool(std::string_view)>& sink) const = 0;
};

/// The document embedded in a figure file: first by the tag scan over the
/// whole bytes, then, for a PDF, inside its XML metadata streams, each
/// inflated (when `inflater` is given) and scanned as it comes, stopping at
/// the first document.
std::optional<std::string> findEmbeddedDocument(std::string_view bytes,
                                                const StreamInflater* inflater);

/// Scans bytes that arrive in pieces for the first readable tagged document;
/// a tag may be split across pieces.
class DocumentTagScanner {
 public:
  /// Feeds the next piece; answers true once a document was found.
  bool feed(std::string_view piece);
  bool found() const { return result_.has_value(); }
  const std::optional<std::string>& result() const { return result_; }

 private:
  std::string pending_;  // bytes not yet searched to the end
  std::string content_;  // bytes between an opening tag and its closing tag
  bool inContent_ = false;
  std::optional<std::string> result_;
};

}  // namespace quorix::figures
