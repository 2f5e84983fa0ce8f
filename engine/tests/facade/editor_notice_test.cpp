// Notices shown through the editor: the page runs their timers.
#include <gtest/gtest.h>

#include "facade/editor.h"

namespace quorix::facade {
namespace {

TEST(EditorNotices, ShowingAnswersTheTimerAndOnlyTheLatestTimerClears) {
  Editor editor;
  ToastTimer first = editor.showToast("Saved", "info");
  EXPECT_EQ(first.ms, 2600);
  ToastTimer second = editor.showToast("Export failed: disk full", "error");
  EXPECT_EQ(second.ms, 5200);
  // Expiry goes by id, so a replaced notice's timer must not share one with its successor.
  EXPECT_NE(first.id, second.id);
  EXPECT_EQ(editor.toast().text, "Export failed: disk full");
  EXPECT_EQ(editor.toast().tone, "error");

  // The facade takes the id as a double, hence the cast.
  editor.expireToast(static_cast<double>(first.id));
  EXPECT_TRUE(editor.toast().shown) << "a stale timer leaves the newer notice";
  editor.expireToast(static_cast<double>(second.id));
  EXPECT_FALSE(editor.toast().shown);

  // A tone it does not know is shown as "info", with the shorter time that goes with it.
  EXPECT_EQ(editor.showToast("Copied", "anything else").ms, 2600);
  EXPECT_EQ(editor.toast().tone, "info");
}

}  // namespace
}  // namespace quorix::facade
