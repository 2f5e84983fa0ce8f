#pragma once

// Steps shared by the edits, inside a recipe on a draft.

#include <optional>
#include <string>
#include <utility>

#include "model/atom_graph.h"
#include "model/document.h"
#include "model/geometry.h"
#include "model/ids.h"

namespace quorix::model::detail {

/// Runs `change` on a copy of each existing record of `ids` (each once) and
/// stores it; a copy left as it was changes nothing. `find` and `put` reach
/// the draft's map of that kind.
template <class Find, class Put, class Change>
void changeEach(const IdList& ids, Find&& find, Put&& put, Change&& change) {
  IdSet done;
  for (const std::string& id : ids) {
    const auto* record = find(id);
    if (!record || !done.insert(id)) continue;
    auto next = *record;
    change(next);
    put(std::move(next));
  }
}

template <class Change>
void changeEachAtom(DocumentDraft& d, const IdList& ids, Change&& change) {
  changeEach(
      ids, [&](const std::string& id) { return d.atom(id); },
      [&](Atom a) { d.putAtom(std::move(a)); }, change);
}

template <class Change>
void changeEachBond(DocumentDraft& d, const IdList& ids, Change&& change) {
  changeEach(
      ids, [&](const std::string& id) { return d.bond(id); },
      [&](Bond b) { d.putBond(std::move(b)); }, change);
}

template <class Change>
void changeEachObject(DocumentDraft& d, const IdList& ids, Change&& change) {
  changeEach(
      ids, [&](const std::string& id) { return d.object(id); },
      [&](DocObject o) { d.putObject(std::move(o)); }, change);
}

/// Where an atom is drawn.
inline Point atomPoint(const Atom& a) {
  return {a.x, a.y};
}

/// The identifiers of a list as a set.
inline IdSet toSet(const IdList& ids) {
  IdSet set;
  for (const std::string& id : ids) set.insert(id);
  return set;
}

/// Grows a bounding box by a point; its centre is the centre of the points.
inline void addToBox(std::optional<Rect>& box, double x, double y) {
  box = unionRect(box, Rect{x, y, 0, 0});
}
inline Point boxCenter(const Rect& box) {
  return {box.x + box.w / 2, box.y + box.h / 2};
}

}  // namespace quorix::model::detail
