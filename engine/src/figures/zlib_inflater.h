#pragma once

// The native inflater of the PDF metadata scan, built on zlib. The page's
// build has no zlib, so this exists only in native builds.

#if !defined(__EMSCRIPTEN__)

#include "figures/embedded_document.h"

namespace quorix::figures {

/// Inflates zlib streams with the system's zlib.
class ZlibInflater final : public StreamInflater {
 public:
  void inflate(std::string_view data, std::uint64_t maxOutput,
               const std::function<bool(std::string_view)>& sink) const override;
};

}  // namespace quorix::figures

#endif
