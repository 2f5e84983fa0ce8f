/*
 * Builds the running application in a fixed order: page check, environment, logging rules and
 * scheme before QApplication, then profile, page, bridge and window. Failures leave as BuildError
 * and an early exit as StartEnded; once the QtApp exists, unwinding destroys what it already
 * holds. The QtApp owns the profile and the window, and Qt parents own the objects beneath them.
 * Loading starts after the scheme handler, channel and script are in place.
 */
#include "app/application.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <cstdio>

#include "app/app_icon.h"
#include "app/app_page.h"
#include "app/app_scheme.h"
#include "app/app_window.h"
#include "app/desktop_host.h"
#include "app/page_policy.h"
#include "app/window_config.h"
#include "bridge/bridge_object.h"

namespace quorix::shell {

namespace {

class QtApp : public RunningApp {
 public:
  // Takes the states out of the builder, which must not rely on them afterwards. QApplication
  // keeps referring to argc and argv, so both must outlive this object.
  QtApp(ShellBuilder& builder, int& argc, char** argv)
      : states_(std::move(builder.states)), app_(std::make_unique<QApplication>(argc, argv)) {}

  ~QtApp() override {
    // The page must go before its profile, and both before the application.
    window_.reset();
    profile_.reset();
  }

  NativeStates& states() override { return states_; }
  int exec() override { return QApplication::exec(); }

  // Declared first and so destroyed last, after the window, the profile and the application.
  NativeStates states_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<AppWindow> window_;
};

// The web engine writes its set-up (GL and surface, the switches it passes
// to Chromium, "Sandboxing disabled by user.") to the terminal at every start,
// as information. That set-up is kept out of the terminal; warnings and errors,
// the web engine's and Chromium's own, still show. QT_LOGGING_RULES, when
// set, goes over these rules (qt.webenginecontext.info=true shows the set-up).
void quietWebEngineStart() {
  // The default category is that of plain qInfo calls, so the shell's own are silenced too.
  QLoggingCategory::setFilterRules(QStringLiteral(
      "qt.webenginecontext.debug=false\n"
      "qt.webenginecontext.info=false\n"
      "default.info=false"));
}

// On Linux this is usually ~/.cache/ followed by the identifier.
QString cacheFolder(const config::Identity& identity) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/') +
         QString::fromStdString(identity.identifier);
}

}  // namespace

std::unique_ptr<RunningApp> buildApplication(ShellBuilder& builder, const config::AppConfig& config,
                                             int& argc, char** argv, const AppOptions& options) {
  const config::WindowConfig& windowConfig = config.mainWindow();
  const QString page = QString::fromStdString(windowConfig.page);
  // Embedded paths start with a slash: the page index.html is looked up as /index.html.
  if (!config::findEmbeddedFile(config.frontEnd.files, ("/" + page).toStdString()))
    throw BuildError("the page “" + windowConfig.page + "” is not among the embedded files");

  // The web engine's sandbox refuses to start as root; only then is it turned off.
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  quietWebEngineStart();
  registerAppScheme();

  auto app = std::make_unique<QtApp>(builder, argc, argv);
  const config::Identity& identity = config.identity;
  QApplication::setApplicationName(QString::fromStdString(identity.productName));
  QApplication::setApplicationVersion(QString::fromStdString(identity.version));
  QApplication::setDesktopFileName(QString::fromStdString(identity.identifier));
  QApplication::setWindowIcon(applicationIcon());
  // Any exit code, 0 included, ends the start here, before a data folder or profile is created; an
  // empty optional continues.
  if (builder.applicationReady) {
    if (std::optional<int> exitCode = builder.applicationReady()) throw StartEnded{*exitCode};
  }

  // A named profile on disk: the page's storage survives restarts.
  const QString data = dataFolder(identity);
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(data)) throw BuildError("cannot create the data folder " + data.toStdString());
  app->profile_ = std::make_unique<QWebEngineProfile>(QString::fromStdString(identity.packageName));
  app->profile_->setPersistentStoragePath(data + QStringLiteral("/WebView"));
  app->profile_->setCachePath(cacheFolder(identity) + QStringLiteral("/WebView"));
  // Installing a handler does not pass ownership, so the profile is made its parent. The handler
  // keeps a span, so the embedded files must outlive it.
  app->profile_->installUrlSchemeHandler(
      kAppScheme, new AppSchemeHandler(config.frontEnd.files,
                                       QString::fromStdString(config.contentSecurityPolicy),
                                       app->profile_.get()));

  std::optional<QString> script = bridge::bridgeScript(options.announcement);
  if (!script) throw BuildError("the web channel's script library is missing");

  app->window_ = std::make_unique<AppWindow>();
  AppWindow& window = *app->window_;
  auto* view = new QWebEngineView(&window);
  window.view = view;
  // With the view as parent, resetting the window deletes the page while its profile still exists.
  auto* webPage = new AppPage(app->profile_.get(), options.onConsoleError, view);
  const config::Rgba& background = windowConfig.backgroundColor;
  webPage->setBackgroundColor(
      QColor(background.red, background.green, background.blue, background.alpha));
  view->setPage(webPage);

  auto* channel = new QWebChannel(webPage);
  auto* bridgeObject = new bridge::BridgeObject(builder.invokeHandler, webPage);
  channel->registerObject(QStringLiteral("quorixBridge"), bridgeObject);
  // Runs before the channel is attached and the page loads, so whatever the hook sets up is there
  // before page code can call the bridge.
  if (builder.windowReady) builder.windowReady(window, *bridgeObject);
  webPage->setWebChannel(channel);
  QWebEngineScript bridgeScript;
  bridgeScript.setName(QStringLiteral("quorix-bridge"));
  // Runs ahead of the page's own scripts and, in the main world, shares their globals, so they
  // find the bridge from their first line.
  bridgeScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
  bridgeScript.setWorldId(QWebEngineScript::MainWorld);
  bridgeScript.setRunsOnSubFrames(false);
  bridgeScript.setSourceCode(*script);
  webPage->scripts().insert(bridgeScript);

  // The URL is captured by value because the lambda runs after this function has returned.
  QObject::connect(webPage, &QWebEnginePage::loadFinished, [url = appUrl(page)](bool ok) {
    if (!ok) std::fprintf(stderr, "Quorix: the page %s did not load\n", qPrintable(url.toString()));
  });

  window.setCentralWidget(view);
  applyWindowConfig(window, windowConfig);
  view->load(appUrl(page));
  showConfiguredWindow(window, windowConfig);
  return app;
}

}  // namespace quorix::shell
