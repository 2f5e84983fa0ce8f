#pragma once

// Edits that add and change annotations: arrows (straight, and curved with
// attachments), brackets, orbitals and text boxes, and the generic change of
// chosen objects through which the inspector's object editors work.

#include <functional>
#include <optional>
#include <string>

#include "model/document.h"
#include "model/geometry.h"
#include "model/ids.h"

namespace quorix::model {

struct ObjectAdded {
  DocumentPtr doc;
  std::string id;
};

/// What a new curved arrow is attached to.
struct ArrowAttachments {
  std::optional<AttachTarget> from;
  std::optional<AttachTarget> to;
};

/// A new arrow from tail to head; curved kinds also keep the bend and the
/// attachments, straight kinds neither.
ObjectAdded addArrow(const DocumentPtr& doc, Point from, Point to, ArrowKind kind,
                     double bend = kDefaultBend, const ArrowAttachments& attach = {});

/// Swaps each arrow's tail and head (and attachments), negating a bend so the
/// arc stays where it was.
DocumentPtr reverseArrows(const DocumentPtr& doc, const IdList& objectIds);

/// Sets each arrow's kind: a curved kind keeps a non-zero bend (else 0.3), a
/// straight kind loses bend and attachments.
DocumentPtr setArrowKind(const DocumentPtr& doc, const IdList& objectIds, ArrowKind kind);

/// A new bracket around the rectangle, at least 8 by 8.
ObjectAdded addBracket(const DocumentPtr& doc, Rect rect, BracketStyle style);

/// An orbital as the orbital tool describes it.
struct OrbitalSpec {
  OrbitalKind kind = OrbitalKind::P;
  Point at;
  double angle = 0;
  double size = 0;
  OrbitalFill fill = OrbitalFill::Shaded;
  std::optional<std::string> atom;  // the atom it sits on, if any
};

/// A new orbital of at least 0.2 bond lengths, on the atom it names when that atom exists.
ObjectAdded addOrbital(const DocumentPtr& doc, const OrbitalSpec& spec);

/// The axis a new orbital takes: up, except hybrid and lobe orbitals on an
/// atom with neighbours, which point away from them.
double orbitalDefaultAngle(const Document& doc, OrbitalKind kind,
                           const std::optional<std::string>& atomId = std::nullopt);

/// A new text box; its size is the document's label size rounded when not given.
ObjectAdded addText(const DocumentPtr& doc, Point point, const std::string& text,
                    std::optional<double> size = std::nullopt);

/// A change of one object (its identifier stays).
using ObjectChange = std::function<void(DocObject&)>;

/// Applies the change to each existing object of `objectIds`, in one edit.
DocumentPtr updateObjects(const DocumentPtr& doc, const IdList& objectIds,
                          const ObjectChange& change);

}  // namespace quorix::model
