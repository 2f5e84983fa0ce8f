// The updater's trial unpacking of a large download: an archive of about
// 100 MB (an application folder whose bulk compresses about as well as a
// program does, to a little over half its size) is
// unpacked into a fresh temporary folder and checked as a download is before
// it is kept (one top folder, its metadata, the program's first bytes), then
// the folder is removed. Figures are reported, never asserted.
//
//   build/native/bench/update_unpack_bench [--runs N] [--megabytes M]
//
// M is the unpacked size of the bulk (default 180, which packs to about 100 MB).
#include <archive.h>
#include <archive_entry.h>

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "update/updates.h"

namespace {

struct Entry {
  std::string path;
  bool folder = false;
  std::string data;
};

la_ssize_t appendTo(archive*, void* out, const void* buffer, size_t length) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), length);
  return static_cast<la_ssize_t>(length);
}

std::string tarGzip(const std::vector<Entry>& entries) {
  std::string out;
  archive* writer = archive_write_new();
  archive_write_add_filter_gzip(writer);
  archive_write_set_format_pax_restricted(writer);
  archive_write_open(writer, &out, nullptr, appendTo, nullptr);
  for (const Entry& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.path.c_str());
    archive_entry_set_filetype(entry, item.folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, 0755);
    if (!item.folder) archive_entry_set_size(entry, static_cast<la_int64_t>(item.data.size()));
    archive_write_header(writer, entry);
    if (!item.folder) archive_write_data(writer, item.data.data(), item.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  return out;
}

// The first kilobytes of this very program: an executable for this machine.
std::string programHead() {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  std::string bytes(4096, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int runs = 7;
  std::size_t megabytes = 180;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--megabytes") == 0) megabytes = static_cast<std::size_t>(std::atoi(argv[i + 1]));
  }
  // Bytes drawn from 16 values: four bits of entropy in eight, which gzip
  // packs to a little over half.
  std::string bulk(megabytes * 1000 * 1000, '\0');
  std::mt19937_64 random(7);
  for (std::size_t at = 0; at + 16 <= bulk.size(); at += 16) {
    std::uint64_t word = random();
    for (int i = 0; i < 16; ++i, word >>= 4) bulk[at + i] = static_cast<char>(0x30 + (word & 15));
  }
  const std::string info =
      R"({"identifier":"com.quorix.desktop","version":"0.3.2","executable":"quorix"})";
  const std::string packed = tarGzip({{"Quorix", true, ""},
                                      {"Quorix/bundle-info.json", false, info},
                                      {"Quorix/quorix", false, programHead()},
                                      {"Quorix/resources.bin", false, bulk}});
  bulk = std::string();
  const QByteArray bytes = QByteArray::fromStdString(packed);

  quorix::update::Updates updates;
  quorix::update::UpdateSetup setup;
  setup.identifier = "com.quorix.desktop";
  setup.platform = quorix::update::makeLinuxBundlePlatform("quorix");
  updates.configure(std::move(setup));

  std::vector<double> samples;
  for (int run = 0; run < runs + 1; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<quorix::update::UpdateError> failed = updates.checkDownload(bytes, "0.3.2");
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (failed) {
      std::fprintf(stderr, "the trial unpacking failed: %s\n", failed->detail.c_str());
      return 1;
    }
    if (run > 0) samples.push_back(ms);  // the first run warms the system's file cache
  }
  std::sort(samples.begin(), samples.end());
  const double median = samples[samples.size() / 2];
  std::printf("\nworkload                    n   median      min      max   (ms)  archive\n");
  std::printf("updates.unpack              %3zu %8.0f %8.0f %8.0f   %.1f MB, %zu MB unpacked (%.0f MB/s)\n",
              samples.size(), median, samples.front(), samples.back(),
              static_cast<double>(bytes.size()) / 1e6, megabytes, static_cast<double>(megabytes) / (median / 1000));
  return 0;
}
