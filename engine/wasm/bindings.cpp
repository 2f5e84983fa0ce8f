// The only code that knows Emscripten: the page's view of the engine.
#include <emscripten/bind.h>

#include <string>

#include "base/number_text.h"
#include "engine_info.h"

namespace {

std::string engineVersion() { return quorix::engineVersion(); }

}  // namespace

EMSCRIPTEN_BINDINGS(quorix_engine) {
  emscripten::function("engineVersion", &engineVersion);
  emscripten::function("numberToText", &quorix::base::numberToText);
}
