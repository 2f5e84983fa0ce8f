/*
 * Hands an address to xdg-open in a process of its own, or, in the recording variant, just lists
 * it in call order and reports success.
 */
#include "bridge/url_opener.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace quorix::bridge {

namespace {

class DesktopUrlOpener : public UrlOpener {
 public:
  std::optional<std::string> open(const std::string& url) override {
    QProcess process;
    process.setProgram(QStringLiteral("xdg-open"));
    // The address goes as one argument without a shell in between, so spaces and & in it need no
    // quoting.
    process.setArguments({QString::fromStdString(url)});
    // Detached: the opener's life and exit status are none of the shell's business.
    if (process.startDetached()) return std::nullopt;
    return process.errorString().toStdString();
  }
};

}  // namespace

std::unique_ptr<UrlOpener> makeDesktopUrlOpener() {
  return std::make_unique<DesktopUrlOpener>();
}

std::optional<std::string> RecordingUrlOpener::open(const std::string& url) {
  opened_.push_back(url);
  return std::nullopt;
}

std::vector<std::string> RecordingUrlOpener::opened() const {
  return opened_;
}

}  // namespace quorix::bridge
