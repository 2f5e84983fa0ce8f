#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "bridge/url_opener.h"

namespace quorix::shell {

/// The desktop end-to-end run, switched on by QUORIX_SELF_TEST_REPORT=<file>:
/// the page calls native commands through the real bridge, then reports with
/// `self_test_report`; the shell writes the report, with what it saw itself,
/// to the file and quits. QUORIX_SELF_TEST_SCENARIO=update runs a whole
/// update instead (the page's update self-test). Nothing of this exists in a
/// normal run.
class SelfTest {
 public:
  /// The run asked for by the environment, if any.
  static std::shared_ptr<SelfTest> fromEnvironment();

  explicit SelfTest(std::string reportPath);

  /// Records addresses instead of opening a browser.
  std::shared_ptr<bridge::RecordingUrlOpener> opener() const { return opener_; }
  /// The row `self_test_report` {report: text}.
  bridge::Command reportCommand();
  void noteConsoleError(const std::string& message);

 private:
  bridge::Outcome writeReport(const std::string& pageReport);

  std::string reportPath_;
  std::shared_ptr<bridge::RecordingUrlOpener> opener_;
  std::mutex lock_;
  std::vector<std::string> consoleErrors_;
};

}  // namespace quorix::shell
