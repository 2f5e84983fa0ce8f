/*
 * Pins the built-in configuration: identity, the one window, front end, bundle, updater,
 * permissions and content-security policy. Each test builds its own AppConfig from the embedded
 * files through config() and checks one part, so no test depends on another's order. Settings are
 * mostly compared with literal values, so a deliberate change to one of them needs the same change
 * here. The update addresses and the public key are checked by their form instead.
 */
#include "app_config.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <map>
#include <set>

namespace quorix::config {
namespace {

AppConfig config() {
  return buildAppConfig(embeddedFiles());
}

TEST(AppConfig, Identity) {
  Identity identity = config().identity;
  EXPECT_EQ(identity.productName, "Quorix");
  EXPECT_EQ(identity.version, "0.3.1");
  EXPECT_EQ(identity.identifier, "com.quorix.desktop");
  EXPECT_EQ(identity.description, "A modern structure editor for chemists");
  EXPECT_EQ(identity.packageName, "quorix");
}

TEST(AppConfig, OneMainWindow) {
  AppConfig c = config();
  // Stops here unless there is exactly one window, before mainWindow() is asked for it. The local
  // c must stay alive as long as w, which may refer into it.
  ASSERT_EQ(c.windows.size(), 1u);
  const WindowConfig& w = c.mainWindow();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.title, "Quorix");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1440, 900));
  EXPECT_EQ(std::make_pair(w.minWidth, w.minHeight), std::make_pair(980, 640));
  EXPECT_FALSE(w.maxWidth || w.maxHeight || w.position);
  EXPECT_TRUE(w.center && w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_TRUE(w.focus && w.focusable && w.visible && w.decorations && w.shadow &&
              w.dragDropEnabled);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.transparent || w.alwaysOnTop || w.alwaysOnBottom ||
               w.visibleOnAllWorkspaces || w.contentProtected || w.skipTaskbar);
  EXPECT_EQ(w.titleBarStyle, TitleBarStyle::Overlay);
  EXPECT_TRUE(w.hiddenTitle);
  // Fatal on purpose: the next check dereferences the optional, which is undefined when it is
  // empty.
  ASSERT_TRUE(w.trafficLightPosition);
  EXPECT_EQ(std::make_pair(w.trafficLightPosition->x, w.trafficLightPosition->y),
            std::make_pair(18.0, 22.0));
  EXPECT_EQ(std::vector<int>({w.backgroundColor.red, w.backgroundColor.green,
                              w.backgroundColor.blue, w.backgroundColor.alpha}),
            std::vector<int>({14, 14, 17, 255}));
  EXPECT_FALSE(w.theme.has_value());
  EXPECT_FALSE(w.acceptFirstMouse || w.zoomHotkeysEnabled || w.incognito);
}

TEST(AppConfig, FrontEndAndBundle) {
  AppConfig c = config();
  EXPECT_EQ(c.frontEnd.devUrl, "http://localhost:1420/");
  // Compares addresses, not contents: the front end must refer to the embedded table itself, and a
  // copy with equal entries would fail.
  EXPECT_EQ(c.frontEnd.files.data(), embeddedFiles().data());
  EXPECT_EQ(c.bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                      "icons/128x128@2x.png", "icons/icon.icns",
                                                      "icons/icon.ico"}));
  EXPECT_EQ(c.bundle.minimumSystemVersion, "10.13");
}

TEST(AppConfig, UpdateFeedSettingsHaveTheirForm) {
  UpdaterConfig updater = config().updater;
  ASSERT_EQ(updater.endpoints.size(), 2u);
  // rfind() with position 0 can match only at the very start, so 0 means "begins with" and a plain
  // http address gives npos.
  EXPECT_EQ(updater.endpoints[0].rfind("https://", 0), 0u);
  EXPECT_TRUE(updater.endpoints[0].ends_with("/updates/latest.json"));
  EXPECT_EQ(updater.endpoints[1].rfind("https://", 0), 0u);
  EXPECT_TRUE(updater.endpoints[1].ends_with("/updates/mirror.json"));
  EXPECT_TRUE(updater.requireSignedVersion);

  // The key is the base64 text of a minisign public-key file: a comment line,
  // then the key: "Ed", an 8-byte key id and a 32-byte Ed25519 key.
  ASSERT_EQ(updater.pubkey.size(), 152u);
  // Strict decoding makes a stray character a failure; the default mode would skip it and hide the
  // damage.
  auto file = QByteArray::fromBase64Encoding(QByteArray::fromStdString(updater.pubkey),
                                             QByteArray::AbortOnBase64DecodingErrors);
  ASSERT_TRUE(file);
  // Two lines, each ended by a newline, split into three parts with the last one empty. Without
  // the final newline there would be only two.
  QList<QByteArray> lines = file.decoded.split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("untrusted comment: "));
  // 2 + 8 + 32 = 42 bytes. This decoding skips invalid characters, so the size check is what
  // notices lost ones.
  QByteArray key = QByteArray::fromBase64(lines[1]);
  EXPECT_EQ(key.size(), 42);
  EXPECT_TRUE(key.startsWith("Ed"));
  EXPECT_TRUE(lines[2].isEmpty());
}

TEST(AppConfig, CapabilityGrantsTheShellServicesToTheMainWindowOnly) {
  Capability capability = config().capability;
  EXPECT_EQ(capability.windows, std::vector<std::string>{"main"});
  EXPECT_EQ(capability.permissions.size(), 103u);
  std::map<std::string, int> perGroup;
  std::set<std::string> unique;
  for (const std::string& permission : capability.permissions) {
    // Both checks are fatal because the cut below relies on them. "plugin:" is 7 characters long:
    // in "plugin:menu|x" the bar is at 11, so substr(7, 4) gives "menu".
    ASSERT_EQ(permission.rfind("plugin:", 0), 0u) << permission;
    std::size_t bar = permission.find('|');
    ASSERT_NE(bar, std::string::npos) << permission;
    ++perGroup[permission.substr(7, bar - 7)];
    unique.insert(permission);
  }
  // The group counts would count a repeated permission twice; the set shows that all 103 differ.
  EXPECT_EQ(unique.size(), 103u);
  EXPECT_EQ(perGroup, (std::map<std::string, int>{{"app", 8},
                                                  {"clipboard-manager", 3},
                                                  {"dialog", 3},
                                                  {"event", 4},
                                                  {"image", 5},
                                                  {"menu", 22},
                                                  {"path", 8},
                                                  {"resources", 1},
                                                  {"tray", 12},
                                                  {"webview", 4},
                                                  {"window", 33}}));
  EXPECT_EQ(perGroup.count("updater"), 0u);
}

TEST(AppConfig, PolicyAllowsOnlyTheApplicationsOwnScripts) {
  std::string policy = config().contentSecurityPolicy;
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
  // The semicolon is part of the searched text, so no further script source can follow these two.
  EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval';"), std::string::npos) << policy;
  EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
  // Searched with its opening quote, so that the allowed 'wasm-unsafe-eval' does not match.
  EXPECT_EQ(policy.find("'unsafe-eval'"), std::string::npos) << policy;
  EXPECT_EQ(policy.find("http"), std::string::npos) << policy;
  EXPECT_EQ(policy.find('*'), std::string::npos) << policy;
}

}  // namespace
}  // namespace quorix::config
