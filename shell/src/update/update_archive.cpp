/*
 * Unpacks a gzip-compressed tar archive from memory to disk, one entry at a time. Each header
 * passes the name, top item, link, type and size checks before its path is moved under the target
 * folder and handed to libarchive's disk writer; file data then follows in blocks that are counted
 * against the same byte limit. The first entry fixes the top item that later entries must share,
 * and its name is the result.
 */
#include "update/update_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <optional>
#include <vector>

namespace quorix::update {

namespace {

UpdateError unfit(std::string_view text) { return {UpdateErrorKind::Unfit, std::string(text)}; }

UpdateError unpackFailure(std::string_view reason) {
  return unfit("The download could not be unpacked: " + std::string(reason));
}

// Empty parts are dropped but "." is kept: "app//bin/" gives "app" and "bin", and "/" gives
// nothing.
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Where a link placed at `entry` (its components) leads, resolved by name
// alone; none when the way there leaves the top item.
bool linkStaysInside(const std::vector<std::string>& entry, std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  // The entry must have at least one component, or end() - 1 would be invalid. For app/lib/x with
  // target ../bin/q the walk goes from app/lib to app to app/bin/q and passes; ../../q is refused
  // at its second "..", when just "app" is left.
  std::vector<std::string> at(entry.begin(), entry.end() - 1);  // the link's folder
  for (const std::string& part : components(target)) {
    if (part == ".") continue;
    if (part == "..") {
      if (at.size() <= 1) return false;  // would reach the unpacking folder or above
      at.pop_back();
    } else {
      at.push_back(part);
    }
  }
  return !at.empty();
}

// The closers free the libarchive handles on the many early returns as well.
struct ReadCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

}  // namespace

std::variant<UnpackedArchive, UpdateError> unpackArchive(std::string_view bytes,
                                                         const std::string& folder,
                                                         const UnpackLimits& limits) {
  // Entries written before a refusal are not removed here, so a failed call can leave part of the
  // tree in the folder. Just gzip and tar are enabled; libarchive's other formats are not tried.
  std::unique_ptr<archive, ReadCloser> reader(archive_read_new());
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    return unpackFailure(archive_error_string(reader.get()) ? archive_error_string(reader.get())
                                                            : "not a gzip-compressed tar archive");
  std::unique_ptr<archive, WriteCloser> writer(archive_write_disk_new());
  // Every path is checked below and then put under the folder (so it is
  // absolute by then); the writer still refuses ".." and writing through links.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT);

  std::optional<std::string> top;
  std::uint64_t total = 0, count = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // libarchive's codes fall as they get worse, so "below ARCHIVE_WARN" means a real failure,
    // while a mere warning lets the entry through. The same test is used for the writes below.
    if (status < ARCHIVE_WARN) return unpackFailure(archive_error_string(reader.get()));
    // Counted before the entry is examined, so directories and links use up the limit too. With
    // maxEntries 3, the fourth entry is refused.
    if (++count > limits.maxEntries) return unfit(kUnpackedTooLarge);

    const char* rawPath = archive_entry_pathname(entry);
    const std::string path = rawPath ? rawPath : "";
    if (path.empty()) return unpackFailure("an entry has no name");
    if (path.front() == '/') return unfit(kOutsideTheApp);
    // Every component is compared, not the text searched, so a name such as "a..b" is allowed
    // while "a/../b" is refused.
    const std::vector<std::string> parts = components(path);
    for (const std::string& part : parts)
      if (part == "..") return unfit(kOutsideTheApp);
    if (parts.empty()) return unpackFailure("an entry has no name");
    if (!top) top = parts.front();
    else if (*top != parts.front()) return unfit("The download holds more than one thing.");

    // Needs its own test, because a hard link can carry the type of a regular file and would pass
    // the type check below.
    if (archive_entry_hardlink(entry)) return unpackFailure("it holds a hard link");
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      // A single component means that the top item itself is the link. Testing that first also
      // guarantees linkStaysInside a parent folder to start from. A missing target counts as empty
      // and is refused.
      if (parts.size() == 1 || !linkStaysInside(parts, target ? target : ""))
        return unfit(kOutsideTheApp);
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return unpackFailure("it holds a special file");
    }
    // Refuses by the announced size before anything is written: with a limit of 1000 and 700 used,
    // an entry of 400 exceeds the remaining 300. The subtraction cannot wrap, because total never
    // stands above the limit here, whereas adding the sizes could overflow.
    if (type == AE_IFREG && archive_entry_size_is_set(entry) &&
        static_cast<std::uint64_t>(archive_entry_size(entry)) > limits.maxBytes - total)
      return unfit(kUnpackedTooLarge);

    // Permissions without set-user, set-group or sticky bits; no owner taken over.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
    // Must come after the checks, which work on the path as the archive gives it.
    archive_entry_set_pathname(entry, (folder + "/" + path).c_str());
    if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
      const char* error = archive_error_string(writer.get());
      return unpackFailure(error ? error : "an entry could not be written");
    }
    if (type == AE_IFREG) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      for (;;) {
        const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
        if (read == ARCHIVE_EOF) break;
        if (read < ARCHIVE_WARN) return unpackFailure(archive_error_string(reader.get()));
        // Counts the bytes that really come out, since the header may give no size, and tests them
        // before the block is written.
        total += size;
        if (total > limits.maxBytes) return unfit(kUnpackedTooLarge);
        if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN)
          return unpackFailure(archive_error_string(writer.get()));
      }
    }
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
      return unpackFailure(archive_error_string(writer.get()));
  }
  // libarchive may put off work on directories, such as their final permissions, until the close,
  // so errors can still appear here and must be checked before reporting success.
  if (archive_write_close(writer.get()) < ARCHIVE_WARN)
    return unpackFailure(archive_error_string(writer.get()));
  if (!top) return unfit("The download is empty.");
  return UnpackedArchive{*top};
}

}  // namespace quorix::update
