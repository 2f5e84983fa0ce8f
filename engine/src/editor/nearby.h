#pragma once

// The part of a drawing whose look can depend on a few items: what a bond
// or a label shows reads its atoms' neighbours, their labels and the rings of
// up to eight atoms through it, so a part drawn from the atoms within a few
// bonds of those items draws them exactly as the whole drawing does.

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/atom_graph.h"

namespace quorix::editor::detail {

/// How far (in bonds) from an item the drawing can still change how it is
/// drawn, with one bond to spare: the ring search behind a double bond's side
/// looks at rings of up to eight atoms.
inline constexpr int kDrawingContextBonds = 9;

/// Joins the graph does not know (the new bonds of a preview), both ways.
using ExtraJoins = std::unordered_map<std::string_view, std::vector<std::string_view>>;

/// The seeds and every atom within `depth` bonds of one of them, through the
/// graph and the extra joins. The views point into the seeds, the graph and
/// the joins.
std::unordered_set<std::string_view> atomsNear(const model::AtomGraph& graph,
                                               const std::vector<std::string_view>& seeds,
                                               int depth, const ExtraJoins& extra = {});

/// Puts into `d` the atoms of `from` that are `near` and the bonds of `from`
/// between two of them, each in `from`'s order. `graph` knows every bond of
/// `from` but the `extra` ones (it may be the graph of the document `from`
/// was made from); the bonds are found through it, round the near atoms,
/// rather than by a walk of the whole of `from`.
void putNear(model::DocumentDraft& d, const model::Document& from, const model::AtomGraph& graph,
             const std::unordered_set<std::string_view>& near,
             const std::vector<const model::Bond*>& extra = {});

}  // namespace quorix::editor::detail
