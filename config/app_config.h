#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "embedded_files.h"

// Everything the desktop shell must know before it opens its window, fixed
// at build time and built once at start-up into one immutable value.
namespace quorix::config {

struct Identity {
  std::string productName;
  std::string version;
  std::string identifier;  // also names the per-user data folder
  std::string description;
  std::string packageName;
};

struct FrontEnd {
  std::string distDir;  // the built page, relative to the shell's sources
  std::string devUrl;   // where development builds load the page from instead
  std::span<const EmbeddedFile> files;
};

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

struct LogicalPoint {
  double x = 0, y = 0;
};

enum class TitleBarStyle { Visible, Transparent, Overlay };

// The settings marked "macOS" have no counterpart in a Linux window manager;
// they are kept so that every host reads the same configuration.
struct WindowConfig {
  std::string label;
  std::string page;  // path of the page in the embedded files
  std::string title;
  int width = 0, height = 0;
  int minWidth = 0, minHeight = 0;
  std::optional<int> maxWidth, maxHeight;
  std::optional<LogicalPoint> position;
  bool center = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool focus = true, focusable = true, visible = true, decorations = true, shadow = true;
  bool dragDropEnabled = true;
  bool fullscreen = false, maximized = false, transparent = false;
  bool alwaysOnTop = false, alwaysOnBottom = false;
  bool visibleOnAllWorkspaces = false, contentProtected = false, skipTaskbar = false;
  TitleBarStyle titleBarStyle = TitleBarStyle::Visible;  // macOS
  bool hiddenTitle = false;                              // macOS
  std::optional<LogicalPoint> trafficLightPosition;      // macOS
  Rgba backgroundColor;
  std::optional<std::string> theme;  // none: follow the system appearance
  bool acceptFirstMouse = false;     // macOS
  bool zoomHotkeysEnabled = false;
  bool incognito = false;
};

struct BundleConfig {
  std::vector<std::string> icons;
  std::string minimumSystemVersion;  // macOS
};

/// Settings of the update service (the "updater" section).
struct UpdaterConfig {
  std::vector<std::string> endpoints;  // release manifests, tried in this order
  std::string pubkey;                  // base64 text of a minisign public-key file
  bool requireSignedVersion = true;
};

/// The shell services the page may call, each granted for the listed windows only.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> permissions;  // "plugin:GROUP|COMMAND"
};

struct AppConfig {
  Identity identity;
  FrontEnd frontEnd;
  std::vector<WindowConfig> windows;
  BundleConfig bundle;
  UpdaterConfig updater;
  Capability capability;
  std::string contentSecurityPolicy;  // applied to every page the shell serves

  /// The window labelled "main".
  const WindowConfig& mainWindow() const;
};

/// A configuration that could not be built.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Builds the application's configuration over the embedded page files; throws ConfigError.
AppConfig buildAppConfig(std::span<const EmbeddedFile> files);

/// The product's download page: HTTPS on the download host (a build setting), path "/download/".
std::string downloadPageUrl();

}  // namespace quorix::config
