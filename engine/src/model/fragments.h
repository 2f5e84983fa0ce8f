#pragma once

// Fragments: records lifted out of a document (copy, library, export) and put
// into one with fresh identifiers (paste, templates, import), scaled to the
// document's bond length on the way in.

#include "model/document.h"
#include "model/geometry.h"
#include "model/ids.h"

namespace quorix::model {

/// The selection's atoms, every bond between them and the selected objects,
/// with their identifiers.
FragmentPtr extractFragment(const Document& doc, const Selection& selection);

/// Centre of the bounding box of the fragment's atoms and objects; (0, 0) for none.
Point fragmentCenter(const Fragment& fragment);

/// The fragment scaled about the origin so that its median bond has the given
/// length; the same value when it has no bonds or is already within 0.1 %.
FragmentPtr normalizeFragment(const FragmentPtr& fragment, double bondLength);

struct FragmentInsertion {
  DocumentPtr doc;
  Selection added;  // the new identifiers in creation order
};

/// Inserts a copy of the fragment with fresh identifiers, centred on `point`.
FragmentInsertion insertFragment(const DocumentPtr& doc, const Fragment& fragment, Point point);

}  // namespace quorix::model
