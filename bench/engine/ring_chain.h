#pragma once

// The 10,000-atom drawing the model and editor workloads share: 1,000 units
// of a benzene ring and a four-atom linker through a nitrogen, 50 units a row,
// chained into one molecule, with counted repeat units, counted brackets,
// curved arrows attached to bonds and atoms, and orbitals on atoms.

#include <string>
#include <vector>

#include "model/document.h"

namespace quorix::bench {

struct Built {
  model::DocumentPtr doc;
  std::vector<std::string> atoms;  // every atom identifier, in order
};

/// Builds the drawing from scratch; fewer units give the first rows of it.
Built buildChain(int units = 1000);

/// The drawing, built once.
const Built& chain();

}  // namespace quorix::bench
