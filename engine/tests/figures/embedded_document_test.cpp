/*
 * Tests how a document travels inside exported files: as base64 in an XMP packet, put into an SVG
 * or PNG, and found again in raw bytes or in PDF metadata streams. Hand-written builders make the
 * input, so the tests know where tags, chunks and streams lie. What is written gets read back
 * through the same library, and is also compared with exact bytes. The PDF search takes its
 * inflater as an argument, so a recording double replaces zlib except in the last test, which
 * Emscripten builds leave out.
 */
#include "figures/embedded_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base64.h"

#if !defined(__EMSCRIPTEN__)
#include <zlib.h>

#include "figures/zlib_inflater.h"
#endif

namespace quorix::figures {
namespace {

const std::string kDoc = "{\n \"format\": \"quorix-document\"\n}\n";

std::string tagged(std::string_view base64) {
  return std::string(kDocumentTagOpen) + std::string(base64) + std::string(kDocumentTagClose);
}

// A minimal PNG: signature, IHDR of a 3 x 2 image, the given chunks, IEND.
std::string png(const std::vector<std::string>& middle, bool withEnd = true) {
  std::string ihdr;
  // The length 13 is passed because a plain literal would end at its first zero byte. Width and
  // height take four big-endian bytes each.
  ihdr += std::string("\0\0\0\x03\0\0\0\x02\x08\x02\0\0\0", 13);
  std::string out(kPngSignature);
  out += pngChunk("IHDR", ihdr);
  for (const std::string& c : middle) out += c;
  if (withEnd) out += pngChunk("IEND", "");
  return out;
}

std::vector<std::string> chunkTypes(const std::string& bytes) {
  std::vector<std::string> types;
  auto chunks = readPngChunks(bytes);
  // Refused bytes give an empty list, so the type comparison fails without an empty optional being
  // dereferenced.
  if (chunks)
    for (const PngChunk& c : *chunks) types.push_back(c.type);
  return types;
}

TEST(EmbeddedDocument, BuildsThePacketByteForByte) {
  std::string packet = xmpPacket("hi");
  EXPECT_EQ(packet,
            "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
            "<rdf:Description rdf:about=\"\" xmlns:quorix=\"https://quorix.app/ns/1.0/\">"
            "<quorix:document>aGk=</quorix:document>"
            "</rdf:Description></rdf:RDF></x:xmpmeta>\n"
            "<?xpacket end=\"w\"?>");
  // A lone surrogate goes out as U+FFFD, as the page's encoder writes it.
  EXPECT_EQ(extractEmbeddedDocument(xmpPacket("a\xED\xA0\x80")), "a\xEF\xBF\xBD");
}

TEST(EmbeddedDocument, EmbedsInTheFirstSvgTag) {
  std::string meta = "<metadata><x:xmpmeta";
  struct Case {
    const char* name;
    std::string svg;
    std::string before;  // expected text up to the metadata; empty: unchanged
  } cases[] = {
      {"plain tag", "<svg><g/></svg>", "<svg>"},
      {"tag with attributes", "<?xml version=\"1.0\"?>\n<svg xmlns=\"x\" width=\"3\"><g/></svg>",
       "<?xml version=\"1.0\"?>\n<svg xmlns=\"x\" width=\"3\">"},
      {"not a whole word", "<svgx a=\"1\"><svg b=\"2\"></svg>", "<svgx a=\"1\"><svg b=\"2\">"},
      {"no svg tag", "<html></html>", ""},
      {"tag never closed", "<svg width=\"3\"", ""},
  };
  for (const Case& c : cases) {
    std::string out = embedInSvg(c.svg, kDoc);
    if (c.before.empty()) {
      EXPECT_EQ(out, c.svg) << c.name;
      continue;
    }
    // Comparing both parts as one string proves that nothing stands between the tag and the
    // metadata. For svgx the insertion must follow the second tag, not the first.
    EXPECT_EQ(out.substr(0, c.before.size() + meta.size()), c.before + meta) << c.name;
    EXPECT_EQ(out.find("xpacket"), std::string::npos) << c.name;
    EXPECT_NE(out.find("</x:xmpmeta>\n</metadata>"), std::string::npos) << c.name;
    EXPECT_EQ(extractEmbeddedDocument(out), kDoc) << c.name;
  }
}

TEST(EmbeddedDocument, ReadsChunksAndTheirCrc) {
  EXPECT_EQ(crc32("IEND"), 0xAE426082u);
  // An empty chunk is 12 bytes: length, type and CRC, four each. The length counts data only; the
  // CRC covers the type too.
  EXPECT_EQ(pngChunk("IEND", ""), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
  std::string bytes = png({pngChunk("tEXt", "a\0b")});
  EXPECT_EQ(chunkTypes(bytes), (std::vector<std::string>{"IHDR", "tEXt", "IEND"}));
  auto size = pngSize(bytes);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 3u);
  EXPECT_EQ(size->height, 2u);

  // In the cut case, 8 bytes of signature and 25 of IHDR stay, then 15 of the 18 that a chunk with
  // 6 data bytes needs. In the last case, 33 + 12 + 4,294,967,280 wraps to 29 in 32 bits, which
  // would seem to lie inside the file.
  struct Case {
    const char* name;
    std::string bytes;
  } refused[] = {
      {"not a png", "GIF89a"},
      {"signature only", std::string(kPngSignature)},
      {"first chunk not IHDR", std::string(kPngSignature) + pngChunk("IDAT", "x")},
      {"chunk past the end", png({pngChunk("tEXt", "abcdef")}, false).substr(0, 8 + 25 + 15)},
      // A length near 4 GiB must not wrap an offset on a 32-bit build.
      {"length near 4 GiB", png({std::string("\xFF\xFF\xFF\xF0tEXt", 8) + std::string(40, 'x')})},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(readPngChunks(c.bytes)) << c.name;
    EXPECT_EQ(embedInPng(c.bytes, {kDoc, 1.0}), c.bytes) << c.name;
  }
  EXPECT_FALSE(pngSize("GIF89a"));
}

TEST(EmbeddedDocument, EmbedsInPngReplacingEarlierPacketAndDensity) {
  // The old packet stands before the comment chunk on purpose: when the comment comes first
  // afterwards, the old packet was removed and a new one added before IEND, not edited in place.
  std::string older =
      png({pngChunk("pHYs", std::string(9, '\x01')), pngChunk("IDAT", "pixels"),
           pngChunk("iTXt", std::string(kXmpKeyword) + std::string(5, '\0') + xmpPacket("old")),
           pngChunk("iTXt", "Comment\0\0\0\0\0plain text")});
  std::string out = embedInPng(older + "trailing", {kDoc, 3.0});
  EXPECT_EQ(chunkTypes(out),
            (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "iTXt", "iTXt", "IEND"}));
  // pHYs holds four bytes per axis and a unit byte, 1 for metre. 3 x 96 / 0.0254 is 11,338.6,
  // rounded to 11,339, or 2C4B in hex.
  auto chunks = *readPngChunks(out);
  // 500 units shown as 1,500 pixels: 3 pixels per unit, 11,339 per metre.
  EXPECT_EQ(chunks[1].data, std::string("\0\0\x2C\x4B\0\0\x2C\x4B\x01", 9));
  EXPECT_EQ(chunks[3].data.substr(0, 7), "Comment");
  // The keyword takes 17 bytes. The five zeros are its terminator, the compression flag and
  // method, and the ends of an empty language tag and an empty translated keyword, so the packet
  // starts at 22.
  EXPECT_EQ(chunks[4].data.substr(0, 22), std::string(kXmpKeyword) + std::string(5, '\0'));
  EXPECT_EQ(chunks[4].data.size(), 22 + xmpPacket(kDoc).size());
  EXPECT_EQ(extractEmbeddedDocument(out), kDoc);
  EXPECT_EQ(out.substr(out.size() - 12), pngChunk("IEND", ""));  // trailing bytes dropped
  for (const PngChunk& c : chunks) {
    // start and end enclose the whole chunk. The CRC leaves out the length field and itself, 8
    // bytes in all, so for IEND it covers just the 4 bytes of the type.
    std::string_view raw = std::string_view(out).substr(c.start, c.end - c.start);
    std::uint32_t stored = (static_cast<unsigned char>(raw[raw.size() - 4]) << 24) |
                           (static_cast<unsigned char>(raw[raw.size() - 3]) << 16) |
                           (static_cast<unsigned char>(raw[raw.size() - 2]) << 8) |
                           static_cast<unsigned char>(raw[raw.size() - 1]);
    EXPECT_EQ(stored, crc32(raw.substr(4, raw.size() - 8))) << c.type;
  }

  // An absent document leaves the old packet alone, while an empty one removes it and adds none.
  // Only chunk types are compared here, not what the chunks hold.
  struct Case {
    const char* name;
    PngEmbedOptions options;
    std::vector<std::string> types;
  } cases[] = {
      {"no options keep everything", {}, {"IHDR", "pHYs", "IDAT", "iTXt", "iTXt", "IEND"}},
      {"density only keeps the packet",
       {std::nullopt, 2.0},
       {"IHDR", "pHYs", "IDAT", "iTXt", "iTXt", "IEND"}},
      {"zero density writes none", {kDoc, 0.0}, {"IHDR", "pHYs", "IDAT", "iTXt", "iTXt", "IEND"}},
      {"empty document drops the old one",
       {std::string(), std::nullopt},
       {"IHDR", "pHYs", "IDAT", "iTXt", "IEND"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chunkTypes(embedInPng(older, c.options)), c.types) << c.name;
  EXPECT_EQ(embedInPng(png({}, false), {kDoc, 1.0}), png({}, false));  // no IEND
  // Tiny densities still write one pixel per metre.
  // The chunks are views into the PNG, which must outlive them.
  const std::string tinyPng = embedInPng(png({}), {std::nullopt, 1e-9});
  auto tiny = *readPngChunks(tinyPng);
  EXPECT_EQ(tiny[1].data, std::string("\0\0\0\x01\0\0\0\x01\x01", 9));
}

TEST(EmbeddedDocument, FindsTheFirstDocumentThatDecodes) {
  std::string good = base::bytesToBase64(kDoc);
  std::string unpadded = good.substr(0, good.find('='));
  // A payload counts only if it is valid base64, valid UTF-8 and more than white space. C3 opens a
  // two-byte sequence that a parenthesis cannot continue. The blank test does not trim the answer,
  // as the last case shows.
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> document;
  } cases[] = {
      {"one document", "xx" + tagged(good) + "yy", kDoc},
      {"broken base64 first", tagged("!!!") + tagged(good), kDoc},
      {"blank document skipped", tagged(base::bytesToBase64(" \n\t")) + tagged(good), kDoc},
      {"only blank", tagged(base::bytesToBase64("   ")), std::nullopt},
      {"invalid utf-8", tagged(base::bytesToBase64("\xC3(")), std::nullopt},
      {"white space inside", tagged(" " + good.substr(0, 5) + "\r\n\t" + good.substr(5) + " "),
       kDoc},
      {"padding may be missing", tagged(unpadded), kDoc},
      {"no closing tag", std::string(kDocumentTagOpen) + good, std::nullopt},
      {"closing tag first", std::string(kDocumentTagClose) + tagged(good), kDoc},
      {"open inside a broken one is skipped",
       std::string(kDocumentTagOpen) + "!" + tagged(good) + tagged(good), kDoc},
      {"nothing", "plain", std::nullopt},
      {"untrimmed answer", tagged(base::bytesToBase64(" x ")), " x "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extractEmbeddedDocument(c.bytes), c.document) << c.name;
    EXPECT_EQ(findEmbeddedDocument(c.bytes, nullptr), c.document) << c.name;
    // The same answer when the bytes arrive one at a time.
    DocumentTagScanner scanner;
    // Single bytes split the tags at every position, so the scanner must carry partial matches
    // between feeds. The view points at a loop variable that is gone after the call, so it must
    // copy what it keeps.
    for (char ch : c.bytes) scanner.feed(std::string_view(&ch, 1));
    EXPECT_EQ(scanner.result(), c.document) << c.name;
  }
  // The result counts from the start of the text, not from the search start. A start past the end
  // finds nothing and is no error.
  EXPECT_EQ(findBytes("abcabc", "bc", 2), 4u);
  EXPECT_EQ(findBytes("abc", "x", 0), std::nullopt);
  EXPECT_EQ(findBytes("abc", "a", 9), std::nullopt);
}

// An inflater double: "inflates" by handing the data back, then repeats
// filler forever, and records what it was asked for.
class FakeInflater : public StreamInflater {
 public:
  // Mutable because inflate is const. There is one entry per call, so the size tells how many
  // streams were inflated.
  mutable std::vector<std::uint64_t> budgets;
  mutable std::uint64_t handedOut = 0;
  bool endless = false;
  void inflate(std::string_view data, std::uint64_t maxOutput,
               const std::function<bool(std::string_view)>& sink) const override {
    budgets.push_back(maxOutput);
    std::uint64_t produced = 0;
    auto give = [&](std::string_view piece) {
      // Clips the piece to what is left, so produced never passes maxOutput and the unsigned
      // subtraction cannot wrap. With 5 left, a piece of 7 gives 5.
      piece = piece.substr(
          0, static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), maxOutput - produced)));
      produced += piece.size();
      handedOut += piece.size();
      return sink(piece);
    };
    // Seven bytes are fewer than a tag has, so tags reach the sink in several pieces.
    for (std::size_t i = 0; i < data.size(); i += 7)
      if (!give(data.substr(i, 7)) || produced >= maxOutput) return;
    static const std::string filler(1 << 20, 'A');
    while (endless && produced < maxOutput)
      if (!give(filler)) return;
  }
};

// Adds no length entry, so unless dict has one, only the endstream keyword marks the end. The
// damage offset in the zlib test relies on the CRLF written here.
std::string pdfObject(int n, std::string_view dict, std::string_view data) {
  return std::to_string(n) + " 0 obj\n" + std::string(dict) + "\nstream\r\n" + std::string(data) +
         "\nendstream\nendobj\n";
}

TEST(EmbeddedDocument, ScansPdfMetadataStreamsInTurn) {
  std::string encoded = tagged(base::bytesToBase64(kDoc));
  // The fake inflater hands back the data unchanged, in pieces of 7 bytes.
  std::string pdf =
      "%PDF-1.7\n" +
      pdfObject(1, "<< /Type /Metadata /Subtype /Other /Filter /FlateDecode >>", "x") +
      pdfObject(2, "<< /Type /Metadata /Subtype /XML /Filter /FlateDecode >>",
                tagged("!!") + encoded + tagged("!!")) +
      pdfObject(3, "<< /Type /Metadata /Subtype /XML /Filter /FlateDecode >>", encoded);
  // Hide the tags from the whole-file scan: they stand only "inside" streams.
  FakeInflater fake;
  std::string hidden = pdf;
  EXPECT_EQ(findEmbeddedDocument(hidden, &fake), kDoc);  // found by the direct scan
  // Now with tags that only the inflater reveals: swap "document" for a
  // lookalike in the raw bytes and let the fake undo it.
  class Revealing : public FakeInflater {
   public:
    void inflate(std::string_view data, std::uint64_t maxOutput,
                 const std::function<bool(std::string_view)>& sink) const override {
      std::string shown(data);
      for (std::size_t at; (at = shown.find("quorix:DOCUMENT")) != std::string::npos;)
        shown.replace(at, 15, "quorix:document");
      FakeInflater::inflate(shown, maxOutput, sink);
    }
  } revealing;
  // Both spellings have 15 characters, so no offset moves. The loop ends because a replaced tag no
  // longer matches.
  for (std::size_t at; (at = hidden.find("quorix:document")) != std::string::npos;)
    hidden.replace(at, 15, "quorix:DOCUMENT");
  EXPECT_EQ(findEmbeddedDocument(hidden, &revealing), kDoc);
  // Object 1 is not XML metadata; object 2 holds the document, so object 3 is never inflated.
  EXPECT_EQ(revealing.budgets.size(), 1u);
  EXPECT_EQ(revealing.budgets[0], kMaxInflatedPerStream);
  // Tags match by case, so the raw bytes show nothing, which proves the hit above came through the
  // inflater.
  EXPECT_EQ(findEmbeddedDocument(hidden, nullptr), std::nullopt);

  // Tags in a stream whose dictionary lacks /XML are not read.
  std::string notXml = "%PDF-1.4\n" + pdfObject(1, "<< /Type /Metadata >>", encoded);
  for (std::size_t at; (at = notXml.find("quorix:document")) != std::string::npos;)
    notXml.replace(at, 15, "quorix:DOCUMENT");
  EXPECT_EQ(findEmbeddedDocument(notXml, &revealing), std::nullopt);
  // An uncompressed metadata stream is read as it stands.
  EXPECT_EQ(findEmbeddedDocument(
                "%PDF-1.4\n" + pdfObject(1, "<</Type/Metadata/Subtype/XML>>", encoded), nullptr),
            kDoc);
}

TEST(EmbeddedDocument, CapsWhatAllStreamsInflate) {
  FakeInflater endless;
  endless.endless = true;
  std::string dict = "<< /Type /Metadata /Subtype /XML /Filter /FlateDecode >>";
  std::string pdf = "%PDF-1.7\n" + pdfObject(1, dict, "a") + pdfObject(2, dict, "b");
  EXPECT_EQ(findEmbeddedDocument(pdf, &endless), std::nullopt);
  // The first stream used the whole allowance; the second was not inflated.
  EXPECT_EQ(endless.budgets, (std::vector<std::uint64_t>{kMaxInflatedTotal}));
  // The test above compares a first budget with kMaxInflatedPerStream, this one with
  // kMaxInflatedTotal, so both pass only while the two constants are equal.
  EXPECT_EQ(endless.handedOut, kMaxInflatedTotal);
}

TEST(EmbeddedDocument, SkipsPdfStreamsThatEndBadly) {
  std::string encoded = tagged(base::bytesToBase64(kDoc));
  struct Case {
    const char* name;
    std::string pdf;
  } cases[] = {
      {"no endstream", "%PDF-1.4\n1 0 obj\n<</Subtype/XML/Type/Metadata>>\nstream\nQUORIX"},
      {"endstream alone", "%PDF-1.4\nendstream endstream"},
      {"not a pdf", "%PDX\n1 0 obj\n<</Subtype/XML/Type/Metadata>>\nstream\nx\nendstream"},
      {"stream without obj", "%PDF stream\nendstream"},
  };
  FakeInflater fake;
  for (const Case& c : cases) EXPECT_EQ(findEmbeddedDocument(c.pdf, &fake), std::nullopt) << c.name;
}

#if !defined(__EMSCRIPTEN__)
TEST(EmbeddedDocument, InflatesFlateDecodeMetadataNatively) {
  std::string packet = xmpPacket(kDoc);
  // compress reads size as the room available and sets it to the bytes written. The buffer must be
  // cut to that before pdfObject copies it, or spare zeros would join the stream.
  uLongf size = compressBound(packet.size());
  std::string compressed(size, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(compressed.data()), &size,
                     reinterpret_cast<const Bytef*>(packet.data()), packet.size()),
            Z_OK);
  compressed.resize(size);
  std::string pdf = "%PDF-1.7\n" +
                    pdfObject(4,
                              "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(size) +
                                  " /Filter /FlateDecode >>",
                              compressed) +
                    "trailer\n%%EOF\n";
  ZlibInflater zlib;
  EXPECT_EQ(findEmbeddedDocument(pdf, &zlib), kDoc);
  // A damaged stream keeps what inflated before the damage, which here is not enough.
  std::string damaged = pdf;
  // 8 skips the stream keyword and its CRLF; 12 more pass the two-byte zlib header and land early
  // in the compressed data, ahead of the closing tag.
  damaged[damaged.find("stream\r\n") + 8 + 12] ^= 0x55;
  EXPECT_EQ(findEmbeddedDocument(damaged, &zlib), std::nullopt);
  // A cap cuts the output.
  std::string seen;
  // This sink never asks to stop, so only the cap of 10 can end the output.
  zlib.inflate(compressed, 10, [&](std::string_view piece) {
    seen += piece;
    return true;
  });
  EXPECT_EQ(seen, packet.substr(0, 10));
}
#endif

}  // namespace
}  // namespace quorix::figures
