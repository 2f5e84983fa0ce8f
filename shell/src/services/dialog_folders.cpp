#include "services/dialog_folders.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace quorix::services {

namespace {

std::string desktopDocumentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

bool isFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// The folder part of an absolute path; "" for a bare name or a relative path
// (which would be taken from the working folder).
std::string folderOf(const std::string& path) {
  if (path.empty() || path.front() != '/') return "";
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

DialogFolders::DialogFolders(std::function<std::string()> documents)
    : documents_(documents ? std::move(documents) : desktopDocumentsFolder) {}

std::string DialogFolders::openFolder(const std::string& near) const {
  if (std::string folder = folderOf(near); isFolder(folder)) return folder;
  if (isFolder(lastFolder_)) return lastFolder_;
  if (std::string documents = documents_(); isFolder(documents)) return documents;
  return QDir::homePath().toStdString();
}

std::string DialogFolders::savePath(const std::string& suggested) const {
  if (isFolder(folderOf(suggested))) return suggested;
  const std::string folder = openFolder("");
  return (folder == "/" ? "" : folder) + "/" + nameOf(suggested);
}

void DialogFolders::chose(const std::string& path) {
  if (std::string folder = folderOf(path); !folder.empty()) lastFolder_ = folder;
}

}  // namespace quorix::services
