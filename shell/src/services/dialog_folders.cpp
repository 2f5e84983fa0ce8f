/*
 * Picks a starting folder by trying candidates in order and taking the first that exists on disk.
 * openFolder does the walk, savePath reuses it when the suggested path has no usable folder, and
 * chose records the folder that later calls try second.
 */
#include "services/dialog_folders.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

#include "files/file_io.h"

namespace quorix::services {

namespace {

std::string desktopDocumentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

bool isFolder(const std::string& path) {
  // With an error code, is_directory answers false for a path it cannot examine instead of
  // throwing.
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// The folder part of an absolute path; "" for a bare name or a relative path
// (which would be taken from the working folder).
std::string absoluteFolderOf(const std::string& path) {
  return !path.empty() && path.front() == '/' ? files::folderOf(path) : std::string();
}

}  // namespace

DialogFolders::DialogFolders(std::function<std::string()> documents)
    : documents_(documents ? std::move(documents) : desktopDocumentsFolder) {}

std::string DialogFolders::openFolder(const std::string& near) const {
  if (std::string folder = absoluteFolderOf(near); isFolder(folder)) return folder;
  if (isFolder(lastFolder_)) return lastFolder_;
  if (std::string documents = documents_(); isFolder(documents)) return documents;
  return QDir::homePath().toStdString();
}

std::string DialogFolders::savePath(const std::string& suggested) const {
  if (isFolder(absoluteFolderOf(suggested))) return suggested;
  const std::string folder = openFolder("");
  // The root is emptied first so the slash isn't doubled: "plan" becomes "/plan" in "/" and
  // "/work/plan" in "/work".
  return (folder == "/" ? "" : folder) + "/" + files::fileNameOf(suggested);
}

void DialogFolders::chose(const std::string& path) {
  if (std::string folder = absoluteFolderOf(path); !folder.empty()) lastFolder_ = folder;
}

}  // namespace quorix::services
