#include "model/drawn_stereo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quorix::model {
namespace {

// Directions closer than this (radians, or the sine of the angle between
// them) give no order: a reader would see them on one line.
constexpr double kFlat = 1e-3;
constexpr double kSurroundLimit = 170 * kRadiansPerDegree;

int signOf(double v, double eps) {
  return v > eps ? 1 : v < -eps ? -1 : 0;
}

// +1 when the atoms in this order are an even permutation of their sorted
// order, -1 when odd.
int orderParity(const std::array<const std::string*, 4>& atoms) {
  int inversions = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) inversions += *atoms[j] < *atoms[i];
  return inversions % 2 ? -1 : 1;
}

Point unit(Point p) {
  double n = std::hypot(p.x, p.y);
  return n > 0 ? Point{p.x / n, p.y / n} : Point{0, 0};
}

// +1 when, turning counter-clockwise (by increasing angle) from a, b comes
// before c; 0 when two of them share a direction.
int turnOrder(Point a, Point b, Point c) {
  double ta = angleOf(a), tb = angleOf(b), tc = angleOf(c);
  auto from = [&](double t) {
    double d = std::fmod(t - ta, kTau);
    return d < 0 ? d + kTau : d;
  };
  double db = from(tb), dc = from(tc);
  if (db < kFlat || dc < kFlat || kTau - db < kFlat || kTau - dc < kFlat ||
      std::fabs(db - dc) < kFlat)
    return 0;
  return db < dc ? 1 : -1;
}

// The first-wedge reading of one marked spoke: the other spokes' turn around
// the centre, seen from the side the mark lifts the neighbour to.
int markReading(std::span<const Spoke> spokes, std::size_t w) {
  static const std::string implicitH;
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < spokes.size(); ++i)
    if (i != w) others.push_back(i);
  std::array<const std::string*, 4> order{};
  order[0] = &spokes[w].atom;
  int turn = 0;
  if (others.size() == 2) {
    order[1] = &spokes[others[0]].atom;
    order[2] = &spokes[others[1]].atom;
    order[3] = &implicitH;
    turn = signOf(cross(unit(spokes[others[0]].at), unit(spokes[others[1]].at)), kFlat);
  } else {
    for (int i = 0; i < 3; ++i) order[i + 1] = &spokes[others[i]].atom;
    turn = turnOrder(spokes[others[0]].at, spokes[others[1]].at, spokes[others[2]].at);
  }
  return spokes[w].mark * turn * orderParity(order);
}

double det3(const std::array<double, 3>& a, const std::array<double, 3>& b,
            const std::array<double, 3>& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// The reading that puts every neighbour in space (marked ones lifted by a
// bond length) and takes the sign of the volume they span; the implicit
// hydrogen sits at the centre. With `asDrawn` the bond lengths count as
// drawn, else every bond counts as one long.
int spaceReading(std::span<const Spoke> spokes, bool asDrawn) {
  static const std::string implicitH;
  double scale = 0;
  for (const Spoke& s : spokes) scale = std::max(scale, std::hypot(s.at.x, s.at.y));
  if (scale <= 0) return 0;
  std::vector<std::array<double, 3>> v;
  for (const Spoke& s : spokes) {
    Point p = asDrawn ? Point{s.at.x / scale, s.at.y / scale} : unit(s.at);
    v.push_back({p.x, p.y, double(s.mark)});
  }
  std::array<const std::string*, 4> order{};
  for (std::size_t i = 0; i < spokes.size(); ++i) order[i] = &spokes[i].atom;
  if (spokes.size() == 3) {
    order[3] = &implicitH;
    return signOf(det3(v[0], v[1], v[2]), kFlat) * orderParity(order);
  }
  auto less = [&](int i) {
    return std::array<double, 3>{v[i][0] - v[3][0], v[i][1] - v[3][1], v[i][2] - v[3][2]};
  };
  return signOf(det3(less(0), less(1), less(2)), kFlat) * orderParity(order);
}

// With one wedge or hash among four bonds, the three plain ones must not lie
// on one side of a line through the centre: drawn so, the centre reads one
// way by the order of the bonds around it and the other in space (the rule
// chemists follow for drawing such centres, with a margin).
bool plainBondsSurround(std::span<const Spoke> spokes) {
  std::vector<double> angles;
  for (const Spoke& s : spokes)
    if (s.mark == 0) angles.push_back(angleOf(s.at));
  if (spokes.size() != 4 || angles.size() != 3) return true;
  std::sort(angles.begin(), angles.end());
  double widest = angles[0] + kTau - angles[2];
  for (std::size_t i = 0; i + 1 < angles.size(); ++i)
    widest = std::max(widest, angles[i + 1] - angles[i]);
  return widest < kSurroundLimit;
}

}  // namespace

Handedness drawnHandedness(std::span<const Spoke> spokes) {
  Handedness out;
  if (spokes.size() != 3 && spokes.size() != 4) return out;
  bool seen = false;
  bool agree = true;
  for (std::size_t i = 0; i < spokes.size(); ++i) {
    if (spokes[i].mark == 0) continue;
    int reading = markReading(spokes, i);
    if (!seen) out.sign = reading;
    seen = true;
    if (reading == 0 || reading != out.sign) agree = false;
  }
  if (out.sign == 0) return out;
  out.certain = agree && plainBondsSurround(spokes) && spaceReading(spokes, false) == out.sign &&
                spaceReading(spokes, true) == out.sign;
  return out;
}

}  // namespace quorix::model
