/*
 * Collects what happened during a self-test run and writes it as one JSON file when the page calls
 * self_test_report. Console errors gather under a lock, addresses come from the recording opener,
 * and the process id and icon sizes are read at the time of writing. After a successful write the
 * program is told to end with code 0.
 */
#include "app/self_test.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMetaObject>

#include <unistd.h>

#include <fstream>

#include "base/json.h"

namespace quorix::shell {

// An unset variable and an empty one both mean no self-test, answered as null.
std::shared_ptr<SelfTest> SelfTest::fromEnvironment() {
  QString path = qEnvironmentVariable("QUORIX_SELF_TEST_REPORT");
  if (path.isEmpty()) return nullptr;
  return std::make_shared<SelfTest>(path.toStdString());
}

SelfTest::SelfTest(std::string reportPath)
    : reportPath_(std::move(reportPath)), opener_(std::make_shared<bridge::RecordingUrlOpener>()) {}

bridge::Command SelfTest::reportCommand() {
  return {"self_test_report",
          {{"report", bridge::ArgumentType::Text}},
          bridge::Execution::Sync,
          [this](const bridge::Arguments& args) { return writeReport(args.text("report")); }};
}

void SelfTest::noteConsoleError(const std::string& message) {
  std::lock_guard<std::mutex> guard(lock_);
  consoleErrors_.push_back(message);
}

bridge::Outcome SelfTest::writeReport(const std::string& pageReport) {
  base::Json report = base::Json::object();
  // A report that does not parse is kept as plain text, so its content still reaches the file.
  std::optional<base::Json> page = base::parseJson(pageReport);
  report.add("page", page ? *page : base::Json(pageReport));
  base::Json opened = base::Json::array();
  for (const std::string& url : opener_->opened()) opened.push(url);
  report.add("openedUrls", std::move(opened));
  base::Json errors = base::Json::array();
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const std::string& error : consoleErrors_) errors.push(error);
  }
  report.add("consoleErrors", std::move(errors));
  report.add("pid", static_cast<double>(getpid()));
  base::Json iconSizes = base::Json::array();
  for (const QSize& size : QGuiApplication::windowIcon().availableSizes())
    iconSizes.push(static_cast<double>(size.width()));
  report.add("windowIconSizes", std::move(iconSizes));

  std::ofstream out(reportPath_, std::ios::binary | std::ios::trunc);
  out << base::stringifyJson(report, 2) << '\n';
  // Closing flushes the buffered text, so the test after it also catches a failure of that last
  // write.
  out.close();
  if (!out) return bridge::Outcome::failure("Couldn't write the self-test report.");
  // Straight out of the event loop: a run that ends with an edited drawing
  // (the update's) is not asked whether it may close.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                            Qt::QueuedConnection);
  // The queued exit runs from the event loop, after this outcome has been returned.
  return bridge::Outcome::success();
}

}  // namespace quorix::shell
