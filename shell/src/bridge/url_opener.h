#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Hands an address to the desktop's own opener (the web browser for HTTPS).
namespace quorix::bridge {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  /// Starts opening `url` without waiting for it; answers the system's error text on failure.
  virtual std::optional<std::string> open(const std::string& url) = 0;
};

/// The desktop's opener: `xdg-open`, started detached.
std::unique_ptr<UrlOpener> makeDesktopUrlOpener();

/// Remembers the addresses instead of opening them (tests, the self-test run).
class RecordingUrlOpener : public UrlOpener {
 public:
  std::optional<std::string> open(const std::string& url) override;
  std::vector<std::string> opened() const;

 private:
  std::vector<std::string> opened_;
};

}  // namespace quorix::bridge
