/*
 * Checks that isLibraryFileText accepts a text only when it parses as JSON in UTF-8, its root is
 * an object, its format is "quorix-library" and its structures are a list. The table feeds one
 * parameterized test, and the version takes no part in the answer: 7 passes, and so does a file
 * without one.
 */
#include "documents/library_file.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::documents {
namespace {

struct LibraryTextCase {
  // Becomes the end of the test's name through the lambda below, so it must be unique in the table
  // and hold only letters, digits or underscores.
  const char* name;
  std::string text;
  bool library;
};

class LibraryFileText : public ::testing::TestWithParam<LibraryTextCase> {};

TEST_P(LibraryFileText, TellsALibraryFromAnythingElse) {
  EXPECT_EQ(isLibraryFileText(GetParam().text), GetParam().library);
}

// In NotUtf8 the byte E9 would open a three-byte sequence, but a quote follows it. In
// LastDuplicateKeyCounts the first format alone would pass.
INSTANTIATE_TEST_SUITE_P(
    Texts, LibraryFileText,
    ::testing::Values(
        LibraryTextCase{"Empty", R"({"format":"quorix-library","version":1,"structures":[]})",
                        true},
        LibraryTextCase{"WithEntries",
                        "{\n \"format\": \"quorix-library\",\n \"version\": 1,\n \"structures\": "
                        "[\n  {\n   \"id\": \"s1\",\n   \"name\": \"C6H6\"\n  }\n ]\n}",
                        true},
        LibraryTextCase{"NewerVersion",
                        R"({"format":"quorix-library","version":7,"structures":[]})", true},
        LibraryTextCase{"NoVersion", R"({"format":"quorix-library","structures":[]})", true},
        LibraryTextCase{"OtherFormat", R"({"format":"other","version":1,"structures":[]})", false},
        LibraryTextCase{"DocumentFile", R"({"format":"quorix-document","version":1,"document":{}})",
                        false},
        LibraryTextCase{"StructuresNotAList",
                        R"({"format":"quorix-library","version":1,"structures":{}})", false},
        LibraryTextCase{"LastDuplicateKeyCounts",
                        R"({"format":"quorix-library","structures":[],"format":"x"})", false},
        LibraryTextCase{"RootIsAList", R"([{"format":"quorix-library","structures":[]}])", false},
        LibraryTextCase{"Truncated", R"({"format":"quorix-library","version":1,"structures":[)",
                        false},
        LibraryTextCase{"NotUtf8",
                        "{\"format\":\"quorix-library\",\"structures\":[{\"name\":\"caf\xE9\"}]}",
                        false},
        LibraryTextCase{"Nothing", "", false}),
    [](const ::testing::TestParamInfo<LibraryTextCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorix::documents
