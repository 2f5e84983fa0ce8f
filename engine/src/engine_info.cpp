/*
 * Holds the engine's version text in one place.
 */
#include "engine_info.h"

namespace quorix {

std::string engineVersion() { return "0.3.1"; }

}  // namespace quorix
