#pragma once

// Path data as the scene writes it: every number in fixed notation with two
// decimals (the page's toFixed), commands without spaces between them, the
// numbers of a command separated by single spaces.

#include <string>
#include <string_view>

#include "scene/primitive.h"

namespace quorix::scene {

/// Appends `x` with exactly two decimals, as Number#toFixed(2) writes it
/// (halves of the exact binary value away from zero; "-0.00" for small negatives).
void appendFixed2(std::string& out, double x);
/// `x` with exactly two decimals.
std::string fixed2(double x);

/// Builds one path's data text.
class PathData {
 public:
  /// Starts a command: its letter, then the numbers that follow.
  PathData& cmd(char letter) {
    d_ += letter;
    first_ = true;
    return *this;
  }
  /// One number of the current command.
  PathData& num(double v) {
    if (!first_) d_ += ' ';
    first_ = false;
    appendFixed2(d_, v);
    return *this;
  }
  /// Two numbers: a point.
  PathData& pt(Point p) { return num(p.x).num(p.y); }
  PathData& pt(double x, double y) { return num(x).num(y); }
  /// An arc flag, written 0 or 1.
  PathData& flag(bool on) {
    if (!first_) d_ += ' ';
    first_ = false;
    d_ += on ? '1' : '0';
    return *this;
  }

  /// A literal token of the current command (a fixed "0" rotation).
  PathData& lit(std::string_view token) {
    if (!first_) d_ += ' ';
    first_ = false;
    d_ += token;
    return *this;
  }

  const std::string& str() const { return d_; }
  std::string take() { return std::move(d_); }

 private:
  std::string d_;
  bool first_ = true;
};

}  // namespace quorix::scene
