/*
 * Checks which paths the user's choices open up and how long that lasts. grantKey turns a path
 * into the text that is compared, and PathGrants matches such keys exactly, never by folder or
 * prefix. Given a function that names a store file, PathGrants also writes its grants there and a
 * later object reads them back. The tests play successive sessions by building one object after
 * another over the same store.
 */
#include "files/path_grants.h"

#include <gtest/gtest.h>

#include "file_test_support.h"

namespace quorix::files {
namespace {

using namespace quorix::testing_support;

// Doubled slashes, "." and a trailing slash can go without changing the file meant. ".." cannot:
// if /home/link is a symbolic link, /home/link/.. is the parent of the link's target, not /home.
// Relative paths are completed from the current folder.
TEST(GrantKey, ComparesPathsAsTheFileSystemWouldWithoutFoldingDotDot) {
  const std::string here = fs::current_path().string();
  struct Case {
    std::string path;
    std::string key;
  } cases[] = {
      {"/home/x/Ring.quorix", "/home/x/Ring.quorix"},
      {"/home//x/./Ring.quorix", "/home/x/Ring.quorix"},
      {"/home/x/", "/home/x"},
      {"/home/link/../Ring.quorix", "/home/link/../Ring.quorix"},
      {"Ring.quorix", here + "/Ring.quorix"},
      {"./sub/Ring.quorix", here + "/sub/Ring.quorix"},
      {"/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(grantKey(c.path), c.key) << c.path;
}

TEST(PathGrants, AllowExactlyTheGrantedFiles) {
  PathGrants grants;
  grants.grant({"/home/x/Ring.quorix", "/home/x/drop.mol"});
  struct Case {
    const char* path;
    bool allowed;
  } cases[] = {
      {"/home/x/Ring.quorix", true},
      {"/home//x/./Ring.quorix", true},
      {"/home/x/drop.mol", true},
      {"/home/x", false},                     // the folder is not granted
      {"/home/x/Ring.quorix.bak", false},     // nor its neighbours
      {"/home/x/sub/../Ring.quorix", false},  // ".." may cross a link elsewhere
      {"/home/x/ring.quorix", false},         // letter case counts
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(grants.allows(c.path), c.allowed) << c.path;
}

TEST(PathGrants, OutliveTheSessionInTheirStore) {
  TempFolder folder;
  // The folder "data" does not exist yet, so the first grant has to make it as well as the file.
  const std::string store = folder.path("data/Granted Files.json");
  {
    // The inner block ends the first object before the second is built, so the second can know the
    // grant only from the file.
    PathGrants first([&] { return std::optional<std::string>(store); });
    first.grant({"/home/x/Ring.quorix"});
  }
  // Only the owner may read or write the list, since it names the user's files and decides what
  // may be opened.
  EXPECT_EQ(modeOf(store), 0600u);
  PathGrants second([&] { return std::optional<std::string>(store); });
  EXPECT_TRUE(second.allows("/home/x/Ring.quorix"));
  EXPECT_FALSE(second.allows("/home/x/Other.quorix"));

  // Without a store function the grant stays inside this object. The third object reads the store
  // and must not find it.
  PathGrants sessionOnly;
  sessionOnly.grant({"/home/x/Other.quorix"});
  PathGrants third([&] { return std::optional<std::string>(store); });
  EXPECT_FALSE(third.allows("/home/x/Other.quorix"));
}

TEST(PathGrants, RememberOnlyTheMostRecentlyGrantedOrUsed) {
  TempFolder folder;
  const std::string store = folder.path("Granted Files.json");
  auto storeFile = [&] { return std::optional<std::string>(store); };
  {
    PathGrants grants(storeFile);
    for (std::size_t i = 0; i < kRememberedGrants; ++i)
      grants.grant({"/f/" + std::to_string(i) + ".mol"});
    // A successful check reorders the list too. Without this line file 0 would be the oldest and
    // the next grant would push it out.
    EXPECT_TRUE(grants.allows("/f/0.mol"));  // used: now the most recent
    grants.grant({"/f/new.mol"});
    // Within the session every grant stands.
    EXPECT_TRUE(grants.allows("/f/1.mol"));
    // The grant of new.mol pushed out file 1. Checking file 1 brought it back to the front and
    // pushed out file 2, and this grant pushes out file 3. From the newest, the list is now newer,
    // 1, new, 0, then the last numbered file down to 4.
    grants.grant({"/f/newer.mol"});
  }
  PathGrants later(storeFile);
  std::vector<std::string> remembered = later.remembered();
  ASSERT_EQ(remembered.size(), kRememberedGrants);
  EXPECT_EQ(remembered[0], "/f/newer.mol");
  EXPECT_EQ(remembered[1], "/f/1.mol");
  EXPECT_EQ(remembered[2], "/f/new.mol");
  EXPECT_EQ(remembered[3], "/f/0.mol");
  EXPECT_FALSE(later.allows("/f/2.mol"));
  EXPECT_FALSE(later.allows("/f/3.mol"));
  EXPECT_TRUE(later.allows("/f/4.mol"));
}

TEST(PathGrants, ADamagedStoreRemembersNothingAndIsReplaced) {
  TempFolder folder;
  const std::string store = folder.path("Granted Files.json");
  // In turn: an empty file, JSON cut short, a foreign format name, and the right format with text
  // where the list of paths belongs.
  for (const char* damaged : {"", "{", R"({"format":"other","paths":["/a.mol"]})",
                              R"({"format":"quorix-granted-files","paths":"/a.mol"})"}) {
    writeBytes(store, damaged);
    PathGrants grants([&] { return std::optional<std::string>(store); });
    EXPECT_FALSE(grants.allows("/a.mol")) << damaged;
    // Granting over a damaged store has to write a whole new one, which the next object proves by
    // reading it.
    grants.grant({"/b.mol"});
    PathGrants next([&] { return std::optional<std::string>(store); });
    EXPECT_TRUE(next.allows("/b.mol")) << damaged;
  }
  // Relative entries cannot come from this program and are ignored.
  writeBytes(store, R"({"format":"quorix-granted-files","version":1,"paths":["a.mol","/c.mol"]})");
  PathGrants grants([&] { return std::optional<std::string>(store); });
  EXPECT_EQ(grants.remembered(), std::vector<std::string>{"/c.mol"});
}

}  // namespace
}  // namespace quorix::files
