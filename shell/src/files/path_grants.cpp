/*
 * Keeps the paths that may be used as normalized keys: grant adds them, allows looks them up, and
 * both go through grantKey so that different spellings of one path meet. Two containers share one
 * mutex: session_ decides what is allowed, while recent_ is the bounded list, newest first, that
 * goes to the store. The public methods take the lock and load the store on first use; the methods
 * ending in Locked rely on their caller holding that lock.
 */
#include "files/path_grants.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/json.h"
#include "files/file_io.h"

namespace quorix::files {

namespace {

constexpr std::string_view kStoreFormat = "quorix-granted-files";

std::string currentFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string("/") : folder.string();
}

}  // namespace

std::string grantKey(const std::string& path) {
  // With "/home/u" as the current folder, "a//./b/" becomes "/home/u/a/b", and an empty path
  // becomes "/home/u" itself. "/a/../b" stays unchanged.
  std::string absolute = !path.empty() && path.front() == '/' ? path : currentFolder() + "/" + path;
  std::string key;
  std::size_t start = 0;
  while (start < absolute.size()) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    std::string_view part(absolute.data() + start, end - start);
    if (!part.empty() && part != ".") {
      key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key.empty() ? std::string("/") : key;
}

PathGrants::PathGrants(std::function<std::optional<std::string>()> storeFile)
    : storeFile_(std::move(storeFile)) {}

void PathGrants::grant(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> guard(lock_);
  // Loading must come first: saveLocked writes the whole of recent_, so saving before the stored
  // list is in would drop the earlier grants.
  loadLocked();
  std::deque<std::string> before = recent_;
  for (const std::string& path : paths) {
    std::string key = grantKey(path);
    session_.insert(key);
    rememberLocked(key);
  }
  // Granting the path already in front leaves the list equal to the copy, and the disk write is
  // skipped.
  if (recent_ != before) saveLocked();
}

bool PathGrants::allows(const std::string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  loadLocked();
  std::string key = grantKey(path);
  if (!session_.count(key)) return false;
  // A key already in front needs no write. One that fell off the end of recent_ is still in
  // session_, so it stays allowed and returns to the front here.
  if (recent_.empty() || recent_.front() != key) {
    rememberLocked(key);
    saveLocked();
  }
  return true;
}

std::vector<std::string> PathGrants::remembered() {
  std::lock_guard<std::mutex> guard(lock_);
  loadLocked();
  return {recent_.begin(), recent_.end()};
}

void PathGrants::rememberLocked(const std::string& key) {
  auto found = std::find(recent_.begin(), recent_.end(), key);
  // Erasing the old entry keeps keys unique: remembering c in [a, b, c] gives [c, a, b].
  if (found != recent_.end()) recent_.erase(found);
  recent_.push_front(key);
  while (recent_.size() > kRememberedGrants) recent_.pop_back();
}

void PathGrants::loadLocked() {
  if (loaded_) return;
  // Set before the attempt, so a store that cannot be read is not tried again by this object.
  loaded_ = true;
  std::optional<std::string> file = storeFile_ ? storeFile_() : std::nullopt;
  std::string text;
  // A missing or damaged store only means that nothing is remembered.
  if (!file || readFileChecked(*file, text, 1024 * 1024)) return;
  std::optional<base::Json> stored = base::parseJson(text);
  const base::Json* format = stored ? stored->find("format") : nullptr;
  const base::Json* paths = stored ? stored->find("paths") : nullptr;
  if (!format || !format->isString() || format->asString() != kStoreFormat || !paths ||
      !paths->isArray())
    return;
  for (const base::Json& path : paths->asArray()) {
    if (!path.isString() || path.asString().empty() || path.asString().front() != '/') continue;
    if (recent_.size() == kRememberedGrants) break;
    // Appending keeps the file's order, newest first; a repeated path fails the insert and is
    // dropped.
    if (session_.insert(path.asString()).second) recent_.push_back(path.asString());
  }
}

void PathGrants::saveLocked() {
  std::optional<std::string> file = storeFile_ ? storeFile_() : std::nullopt;
  if (!file) return;
  base::Json paths = base::Json::array();
  for (const std::string& key : recent_) paths.push(key);
  base::Json store = base::Json::object();
  store.add("format", std::string(kStoreFormat));
  store.add("version", 1);
  store.add("paths", std::move(paths));
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(*file).parent_path(), ignored);
  // A failed write keeps the grants for this session; nothing else depends on it.
  writeFileAtomically(*file, base::stringifyJson(store, 1) + "\n", 0600);
}

}  // namespace quorix::files
