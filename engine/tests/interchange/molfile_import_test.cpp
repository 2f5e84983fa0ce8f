#include "interchange/molfile_import.h"

#include <gtest/gtest.h>

#include <string>

#include "interchange/molfile_fixtures.h"

namespace quorix::interchange {
namespace {

// L-alanine as RDKit embeds it in 3-D and a docking program writes it: no
// wedge, no parity, chiral flag 0; the configuration is in the z column.
constexpr char kAlanine3d[] =
    "L-alanine\n     RDKit          3D\n\n"
    "  6  5  0  0  0  0  0  0  0  0999 V2000\n"
    "   -0.9023   -1.0147   -0.1186 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.2452    0.1985    0.4990 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.6712    1.3699   -0.2103 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.2259   -0.0179    0.4130 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.7549   -1.0050    0.9841 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.0599    0.8355   -0.2822 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  2  1  1  0\n  2  3  1  0\n  2  4  1  0\n  4  5  2  0\n  4  6  1  0\n"
    "M  END\n";

std::string withZ(std::string text, const char* from, const char* to) {
  text.replace(text.find(from), std::string(from).size(), to);
  return text;
}

// A 3-D file read from x and y alone loses every stereo centre: it goes to
// the library, and without the library it is refused rather than flattened.
TEST(MolfileDepth, ThreeDimensionalFilesAreTheLibrarysToLayOut) {
  struct Case {
    const char* name;
    std::string text;
    bool depth;
  } cases[] = {
      {"2-D, every z zero", testing::kEthanolMolfile, false},
      {"3-D with no stereo marks", kAlanine3d, true},
      {"one z not zero, CR LF lines",
       withZ(testing::kEthanolMolfile, "    2.5981    0.0000    0.0000 O",
             "    2.5981    0.0000    0.0100 O"),
       true},
      {"a z of minus zero",
       withZ(testing::kEthanolMolfile, "0.0000    0.0000 C", "0.0000   -0.0000 C"), false},
      {"aromatic 2-D", testing::kAromaticBenzeneMolfile, false},
  };
  // The CR LF row: the same text with CR LF line ends.
  std::string& crlf = cases[2].text;
  for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
    crlf.replace(at, 1, "\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hasDepth(c.text), c.depth);
    MolfileReading reading = molfileReading(c.text);
    if (c.depth) {
      EXPECT_TRUE(reading.library);
      EXPECT_TRUE(reading.ownFallback);  // whose answer is the refusal below
      MolfileImportResult own = importMolfile(c.text, 40);
      EXPECT_FALSE(own.ok());
      EXPECT_EQ(own.error, kDepthMolfileMessage);
    } else {
      EXPECT_TRUE(importMolfile(c.text, 40).ok());
    }
  }
}

}  // namespace
}  // namespace quorix::interchange
