/*
 * Finds the parts with a union-find forest: each used observation merges the trees of its two
 * ends, and a second pass over the points numbers the trees.
 */
#include "levelling/network/components.h"

#include <limits>
#include <numeric>

namespace Levelling {
namespace {

// A root is its own parent. Even a plain lookup shortens the path it climbs, so parent is changed
// here.
std::uint32_t Root(std::vector<std::uint32_t>& parent, std::uint32_t point) {
  while (parent[point] != point) {
    parent[point] = parent[parent[point]];  // path halving
    point = parent[point];
  }
  return point;
}

}  // namespace

std::vector<std::uint32_t> ComponentOfEachPoint(std::size_t pointCount,
                                                const std::vector<NetworkObservation>& observations,
                                                const std::vector<bool>& use) {
  std::vector<std::uint32_t> parent(pointCount);
  std::iota(parent.begin(), parent.end(), 0U);
  for (std::size_t i = 0; i < observations.size(); ++i) {
    if (!use[i]) continue;
    const std::uint32_t a = Root(parent, observations[i].from);
    const std::uint32_t b = Root(parent, observations[i].to);
    // The lower root wins, so a part's root is its lowest point index.
    if (a != b) parent[a < b ? b : a] = a < b ? a : b;
  }
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> numberOfRoot(pointCount, kNone);
  std::vector<std::uint32_t> component(pointCount);
  std::uint32_t next = 0;
  for (std::uint32_t point = 0; point < pointCount; ++point) {
    const std::uint32_t root = Root(parent, point);
    // A part gets its number at its first point: parts {0, 2} and {1} give 0, 1, 0.
    if (numberOfRoot[root] == kNone) numberOfRoot[root] = next++;
    component[point] = numberOfRoot[root];
  }
  return component;
}

}  // namespace Levelling
