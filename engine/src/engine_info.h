#pragma once

#include <string>

namespace quorix {

/// The application version that this engine belongs to.
std::string engineVersion();

}  // namespace quorix
