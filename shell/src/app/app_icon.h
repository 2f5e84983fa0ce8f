#pragma once

#include <QIcon>

#include <vector>

namespace quorix::shell {

/// The sizes, in pixels, at which the executable carries the application's icon.
const std::vector<int>& windowIconSizes();

/// The application's icon at each of those sizes, from the executable's
/// resources; the window system picks the size it shows.
QIcon applicationIcon();

}  // namespace quorix::shell
