/*
 * Builds the shell's whole configuration from constants, build settings and the caller's embedded
 * files. buildAppConfig fills one value section by section, expands the table of granted services
 * into permission strings, and throws ConfigError if the development URL does not parse or the
 * capability names an unknown window. The label "main" ties the parts together: the window carries
 * it, the capability refers to it and mainWindow looks it up.
 */
#include "app_config.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "build_settings.h"

namespace quorix::config {

namespace {

// One service and its commands. The views point at string literals, which live as long as the
// program, so no text is copied until the permission strings are built.
struct PermissionGroup {
  std::string_view group;
  std::vector<std::string_view> commands;
};

// The shell services the page may call from the window "main". None of the
// update service's own commands is granted: the page reaches updates only
// through the application's native commands.
const std::vector<PermissionGroup>& grantedServices() {
  static const std::vector<PermissionGroup> kGroups = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "shell_version", "version"}},
      {"clipboard-manager", {"read_text", "write_image", "write_text"}},
      {"dialog", {"message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"}},
      {"webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name",
        "available_monitors",
        "current_monitor",
        "cursor_position",
        "get_all_windows",
        "inner_position",
        "inner_size",
        "is_always_on_top",
        "is_closable",
        "is_decorated",
        "is_enabled",
        "is_focused",
        "is_fullscreen",
        "is_maximizable",
        "is_maximized",
        "is_minimizable",
        "is_minimized",
        "is_resizable",
        "is_visible",
        "monitor_from_point",
        "outer_position",
        "outer_size",
        "primary_monitor",
        "scale_factor",
        "scene_identifier",
        "theme",
        "title",
        "close",
        "destroy",
        "set_title",
        "start_dragging",
        "toggle_maximize",
        "internal_toggle_maximize"}},
  };
  return kGroups;
}

WindowConfig mainWindowConfig() {
  WindowConfig window;
  // This label must stay equal to the one in the capability's window list and in
  // AppConfig::mainWindow, or both lookups throw.
  window.label = "main";
  window.page = "index.html";
  window.title = "Quorix";
  window.width = 1440;
  window.height = 900;
  window.minWidth = 980;
  window.minHeight = 640;
  window.center = true;
  window.dragDropEnabled = true;
  window.titleBarStyle = TitleBarStyle::Overlay;
  window.hiddenTitle = true;
  window.trafficLightPosition = LogicalPoint{18, 22};
  window.backgroundColor = Rgba{14, 14, 17, 255};
  return window;
}

// The development address must be an http(s) URL with a host; it is a
// constant, so a failure here is a fault of the build.
void checkDevUrl(std::string_view url) {
  std::size_t schemeEnd = url.find("://");
  // Without "://" the position is npos and substr yields the whole text instead of throwing; the
  // npos test on the next line is what rejects such a URL.
  std::string_view scheme = url.substr(0, schemeEnd);
  bool ok = schemeEnd != std::string_view::npos && (scheme == "http" || scheme == "https");
  if (ok) {
    std::string_view rest = url.substr(schemeEnd + 3);
    std::string_view authority = rest.substr(0, rest.find('/'));
    std::string_view host = authority.substr(0, authority.rfind(':'));
    // Without a colon, host and authority have equal length, and substr(host.size() + 1) would
    // throw std::out_of_range; the size test gives an empty port instead.
    std::string_view port =
        authority.size() > host.size() ? authority.substr(host.size() + 1) : std::string_view{};
    ok = !host.empty() && std::all_of(port.begin(), port.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
  }
  if (!ok) throw ConfigError("the development URL \"" + std::string(url) + "\" does not parse");
}

}  // namespace

// The reference points into `windows`, so it is valid only while this configuration lives and that
// vector is not changed.
const WindowConfig& AppConfig::mainWindow() const {
  for (const WindowConfig& window : windows)
    if (window.label == "main") return window;
  throw ConfigError("the configuration has no window \"main\"");
}

std::string downloadPageUrl() {
  return "https://" + std::string(settings::kDownloadHost) + "/download/";
}

AppConfig buildAppConfig(std::span<const EmbeddedFile> files) {
  AppConfig config;
  // Aggregate initialisation follows the field order of Identity; the fields are all strings, so
  // two swapped values would still compile.
  config.identity = {"Quorix", "0.3.1", "com.quorix.desktop",
                     "A modern structure editor for chemists", "quorix"};
  config.frontEnd.distDir = "../frontend/dist";
  config.frontEnd.devUrl = "http://localhost:1420/";
  // A span holds only a pointer and a length, so the caller's table must outlive the
  // configuration.
  config.frontEnd.files = files;
  checkDevUrl(config.frontEnd.devUrl);

  // The window has to be added before the capability check below, which searches config.windows.
  config.windows.push_back(mainWindowConfig());
  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  config.bundle.minimumSystemVersion = "10.13";

  config.updater.endpoints = {settings::kUpdateEndpointPrimary, settings::kUpdateEndpointMirror};
  config.updater.pubkey = settings::kUpdatePublicKey;
  config.updater.requireSignedVersion = true;

  config.capability.identifier = "default";
  config.capability.windows = {"main"};
  // Each group and command pair becomes one string, for example
  // "plugin:clipboard-manager|read_text".
  for (const PermissionGroup& group : grantedServices())
    for (std::string_view command : group.commands)
      config.capability.permissions.push_back("plugin:" + std::string(group.group) + "|" +
                                              std::string(command));
  // The capability's window pattern must name a window of this configuration.
  for (const std::string& pattern : config.capability.windows)
    if (std::none_of(config.windows.begin(), config.windows.end(),
                     [&](const WindowConfig& w) { return w.label == pattern; }))
      throw ConfigError("the capability names an unknown window \"" + pattern + "\"");

  config.contentSecurityPolicy = settings::kContentSecurityPolicy;
  return config;
}

}  // namespace quorix::config
