#include "editor/scene_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_fixtures.h"

namespace quorix::editor {
namespace {

using facade::Layer;
using facade::LayerPatch;
using namespace testing;
using model::Atom;
using model::Bond;
using model::DocumentDraft;
using model::DocumentPtr;

// `count` molecules side by side, each a benzene ring with alternating double
// bonds, a chain ending in a hydroxy oxygen and an ammonium nitrogen on the
// ring; a text under the first. Atom ids m<k>a<i>, bond ids m<k>b<i>.
DocumentPtr molecules(int count) {
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
  for (int k = 0; k < count; ++k) {
    std::string m = "m" + std::to_string(k);
    double ox = k * 200.0;
    for (int i = 0; i < 6; ++i)
      atoms.push_back(atomAt(m + "a" + std::to_string(i), ox + 40 * std::cos(i * kDeg * 60),
                                    40 * std::sin(i * kDeg * 60)));
    for (int i = 0; i < 6; ++i)
      bonds.push_back(bondOf(m + "b" + std::to_string(i), m + "a" + std::to_string(i),
                                    m + "a" + std::to_string((i + 1) % 6), i % 2 ? 1 : 2));
    atoms.push_back(atomAt(m + "a6", ox + 75, -20));
    atoms.push_back(atomAt(m + "a7", ox + 110, 0, "O"));
    Atom n = atomAt(m + "a8", ox - 20, -75, "N");
    n.charge = 1;
    atoms.push_back(n);
    bonds.push_back(bondOf(m + "b6", m + "a0", m + "a6"));
    bonds.push_back(bondOf(m + "b7", m + "a6", m + "a7"));
    bonds.push_back(bondOf(m + "b8", m + "a4", m + "a8"));
  }
  return documentOf(atoms, bonds, {textObject("t1", 0, 90, "heat")});
}

using Edit = std::function<void(DocumentDraft&)>;

/// A named edit of a table of cases.
struct Row {
  const char* name;
  Edit edit;
};

Edit setElement(std::string id, std::string el) {
  return [=](DocumentDraft& d) {
    Atom a = *d.atom(id);
    a.el = el;
    d.putAtom(a);
  };
}

Edit setBondOrder(std::string id, int order) {
  return [=](DocumentDraft& d) {
    Bond b = *d.bond(id);
    b.order = order;
    d.putBond(b);
  };
}

Edit removeAtom(std::string id, std::vector<std::string> bonds) {
  return [=](DocumentDraft& d) {
    for (const std::string& bond : bonds) d.removeBond(bond);
    d.removeAtom(id);
  };
}

Edit addAtomAndBond(std::string atom, std::string bond, std::string to, double x, double y) {
  return [=](DocumentDraft& d) {
    d.putAtom(atomAt(atom, x, y));
    d.putBond(bondOf(bond, to, atom));
  };
}

// Every field of the scene an edit's scene is made into equals a fresh build.
void expectFresh(const scene::Scene& made, const scene::Scene& fresh) {
  EXPECT_EQ(made.prims, fresh.prims);
  EXPECT_EQ(made.itemEnds, fresh.itemEnds);
  EXPECT_EQ(made.labelBoxes, fresh.labelBoxes);
  EXPECT_EQ(made.objectBounds, fresh.objectBounds);
  EXPECT_EQ(made.issues, fresh.issues);
  EXPECT_EQ(made.bounds, fresh.bounds);
}

TEST(SceneUpdate, AnEditedDrawingIsDrawnAsAFreshOne) {
  const std::vector<Row> rows = {
      {"a ring carbon made nitrogen", setElement("m1a2", "N")},
      {"the hydroxy oxygen made carbon (its label goes)", setElement("m1a7", "C")},
      {"a charge on a ring carbon",
       [](DocumentDraft& d) {
         Atom a = *d.atom("m2a1");
         a.charge = -1;
         d.putAtom(a);
       }},
      {"a new atom and bond, as a bond-tool click draws",
       addAtomAndBond("new1", "new2", "m1a1", 225, 70)},
      {"a bond closing a ring to the chain",
       [](DocumentDraft& d) { d.putBond(bondOf("new3", "m1a5", "m1a8")); }},
      {"a ring bond made double (a valence error)", setBondOrder("m1b1", 2)},
      {"a ring atom and its bonds removed", removeAtom("m1a3", {"m1b2", "m1b3"})},
      {"a ring atom moved",
       [](DocumentDraft& d) {
         Atom a = *d.atom("m1a0");
         a.x += 12;
         a.y -= 9;
         d.putAtom(a);
       }},
      {"the last molecule's label edited", setElement("m3a7", "S")},
      {"a new text", [](DocumentDraft& d) { d.putObject(textObject("t2", 400, 90, "reflux")); }},
      {"the text removed", [](DocumentDraft& d) { d.removeObject("t1"); }},
  };
  DocumentPtr before = molecules(4);
  for (bool dark : {true, false}) {
    SceneCache cache;
    scene::SceneOptions options = cache.sceneOptions(dark);
    scene::Scene was = scene::buildScene(*before, options);
    for (const Row& r : rows) {
      SCOPED_TRACE(r.name);
      DocumentPtr after = model::editDocument(before, r.edit);
      std::optional<UpdatedScene> made = updateScene(*before, was, *after, options);
      ASSERT_TRUE(made.has_value());
      scene::Scene fresh = scene::buildScene(*after, options);
      expectFresh(made->scene, fresh);
      // Undo: back from the edited drawing.
      std::optional<UpdatedScene> back = updateScene(*after, fresh, *before, options);
      ASSERT_TRUE(back.has_value());
      expectFresh(back->scene, was);
      // A molecule the edit does not reach keeps its primitives.
      EXPECT_TRUE(made->kept.kinds[0][4]) << "a double bond of the first molecule, which no edit reaches";
    }
  }
}

Edit moveAtom(std::string id, double dx, double dy) {
  return [=](DocumentDraft& d) {
    Atom a = *d.atom(id);
    a.x += dx;
    a.y += dy;
    d.putAtom(a);
  };
}

// One-atom edits at the edges of the drawing and inside it, each made, undone
// and made again, every scene made from the one made before (never from a
// fresh build): the drawing's bounds, and all the rest, are those of a fresh
// build at every step.
TEST(SceneUpdate, EditsAtTheEdgeAndInsideKeepTheBoundsOfAFreshBuild) {
  const std::vector<Row> rows = {
      {"the rightmost label moved outward", moveAtom("m3a7", 50, 0)},
      {"the rightmost label moved inward", moveAtom("m3a7", -30, 0)},
      {"the leftmost hidden carbon moved inward", moveAtom("m0a3", 6, 0)},
      {"the leftmost hidden carbon moved outward", moveAtom("m0a3", -6, 0)},
      {"the topmost label removed with its bond",
       [](DocumentDraft& d) {
         d.removeBond("m0b8");
         d.removeAtom("m0a8");
       }},
      {"the topmost label made carbon (hidden)", setElement("m0a8", "C")},
      {"an atom drawn beyond the bottom edge",
       [](DocumentDraft& d) {
         d.putAtom(atomAt("new1", 300, 400, "Cl"));
         d.putBond(bondOf("new2", "m1a1", "new1"));
       }},
      {"an atom drawn inside", [](DocumentDraft& d) { d.putAtom(atomAt("new3", 300, 10)); }},
      {"a middle ring carbon made nitrogen", setElement("m2a2", "N")},
      {"a middle ring carbon moved a little", moveAtom("m2a1", 1, -1)},
      {"the text under the first molecule moved down",
       [](DocumentDraft& d) {
         d.removeObject("t1");
         d.putObject(textObject("t1", 0, 140, "heat"));
       }},
  };
  DocumentPtr before = molecules(4);
  SceneCache cache;
  scene::SceneOptions options = cache.sceneOptions(false);
  const scene::Scene first = scene::buildScene(*before, options);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DocumentPtr after = model::editDocument(before, r.edit);
    const scene::Scene fresh = scene::buildScene(*after, options);
    std::optional<UpdatedScene> made = updateScene(*before, first, *after, options);
    ASSERT_TRUE(made.has_value());
    expectFresh(made->scene, fresh);
    std::optional<UpdatedScene> undone = updateScene(*after, made->scene, *before, options);
    ASSERT_TRUE(undone.has_value());
    expectFresh(undone->scene, first);
    std::optional<UpdatedScene> redone = updateScene(*before, undone->scene, *after, options);
    ASSERT_TRUE(redone.has_value());
    expectFresh(redone->scene, fresh);
  }
}

// The graph an edit's value gets from the shown value's answers as a fresh
// build of it for every atom; a value whose predecessor has no graph, or an
// edit of most atoms, gets none (it is built when asked for).
TEST(SceneUpdate, AnEditsAtomGraphIsDerivedFromTheShownOnes) {
  const std::vector<Row> rows = {
      {"a ring carbon made nitrogen", setElement("m1a2", "N")},
      {"a ring atom and its bonds removed", removeAtom("m1a3", {"m1b2", "m1b3"})},
      {"a chain bond removed", [](DocumentDraft& d) { d.removeBond("m2b7"); }},
      {"a new atom and bond", addAtomAndBond("new1", "new2", "m1a1", 225, 70)},
      {"a ring bond made double", setBondOrder("m1b1", 2)},
      {"a bond moved to the end of the bond map, joining other atoms",
       [](DocumentDraft& d) {
         d.removeBond("m0b7");
         d.putBond(bondOf("m0b7", "m0a7", "m1a7"));
       }},
  };
  DocumentPtr before = molecules(4);
  model::atomGraph(*before);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DocumentPtr after = model::editDocument(before, r.edit);
    deriveAtomGraph(*before, *after);
    std::shared_ptr<const model::AtomGraph> derived = model::builtAtomGraph(*after);
    ASSERT_TRUE(derived);
    model::AtomGraph fresh(*after);
    EXPECT_EQ(derived->size(), fresh.size());
    EXPECT_EQ(derived->coversAllBonds(), fresh.coversAllBonds());
    for (const auto& atom : after->atoms) {
      SCOPED_TRACE(atom->id);
      auto got = derived->neighbors(atom->id);
      auto want = fresh.neighbors(atom->id);
      EXPECT_EQ(std::vector<model::Neighbor>(got.begin(), got.end()),
                std::vector<model::Neighbor>(want.begin(), want.end()));
      EXPECT_EQ(derived->state(atom->id), fresh.state(atom->id));
    }
    for (const auto& atom : before->atoms)
      if (!after->atoms.contains(atom->id)) EXPECT_TRUE(derived->neighbors(atom->id).empty());
  }
  DocumentPtr bare = molecules(4);
  DocumentPtr edited = model::editDocument(bare, setElement("m1a2", "N"));
  deriveAtomGraph(*bare, *edited);
  EXPECT_FALSE(model::builtAtomGraph(*edited)) << "no graph before, none derived";
  DocumentPtr large = molecules(80);
  model::atomGraph(*large);
  DocumentPtr moved = model::editDocument(large, [&](DocumentDraft& d) {
    for (const auto& atom : large->atoms) {
      Atom a = *atom;
      a.x += 5;
      d.putAtom(a);
    }
  });
  deriveAtomGraph(*large, *moved);
  EXPECT_FALSE(model::builtAtomGraph(*moved)) << "every atom of 720 moved";
}

TEST(SceneUpdate, AChangeOfStyleOrOfMostItemsIsDrawnWhole) {
  DocumentPtr before = molecules(80);
  SceneCache cache;
  scene::SceneOptions options = cache.sceneOptions(true);
  scene::Scene was = scene::buildScene(*before, options);
  DocumentPtr styled = model::editDocument(before, [](DocumentDraft& d) {
    model::Style style = d.style();
    style.bondLength = 30;
    d.setStyle(style);
  });
  EXPECT_FALSE(updateScene(*before, was, *styled, options)) << "another style";
  DocumentPtr moved = model::editDocument(before, [&](DocumentDraft& d) {
    for (const auto& atom : before->atoms) {
      Atom a = *atom;
      a.x += 5;
      d.putAtom(a);
    }
  });
  EXPECT_FALSE(updateScene(*before, was, *moved, options)) << "every atom moved";
}

// A key that edits an atom of a drawing of many chunks: the scene layer's
// change names only the chunks round that atom, and those chunks written
// into the markup before give the markup after.
TEST(SceneUpdate, TheSceneLayerChangesOnlyTheChunksAnEditTouches) {
  Harness h(Tool::Select, molecules(80));  // 720 atoms, 720 bonds: three chunks each
  std::string before = h.editor.layerMarkup(Layer::Scene);
  double revision = h.editor.layerRevision(Layer::Scene);
  auto run = [&](const Edit& edit) {
    h.store().commit(model::editDocument(h.state().doc, edit));
  };
  run(setElement("m40a2", "N"));
  std::optional<LayerPatch> patch = h.editor.layerPatch("scene", revision);
  ASSERT_TRUE(patch.has_value());
  std::string after = h.editor.layerMarkup(Layer::Scene);
  EXPECT_EQ(after, canvasSceneMarkup(scene::buildScene(h.doc(), h.editor.scenes().sceneOptions(true)),
                                     h.doc()));
  EXPECT_EQ(patch->counts[0], 3u);
  EXPECT_EQ(patch->counts[1], 3u);
  EXPECT_EQ(patch->counts[2], 1u);
  ASSERT_EQ(patch->changes.size(), 2u) << "the chunk of its bonds and the chunk of its label";
  EXPECT_EQ(patch->changes[0].group, 0);
  EXPECT_EQ(patch->changes[0].index, 1u);  // bonds 256-511 hold the 41st molecule's
  EXPECT_EQ(patch->changes[1].group, 1);
  EXPECT_EQ(patch->changes[1].index, 1u);
  // The markup before with the changed chunks written in is the markup after.
  auto chunks = [](const std::string& markup) {
    std::vector<std::vector<std::string>> out;
    std::size_t at = 0;
    while (at < markup.size()) {
      at += 3;  // <g>
      out.emplace_back();
      while (markup.compare(at, 4, "</g>") != 0) {
        std::size_t end = markup.find("</g>", at);
        out.back().push_back(markup.substr(at + 3, end - at - 3));
        at = end + 4;
      }
      at += 4;
    }
    return out;
  };
  auto patched = chunks(before);
  for (const auto& change : patch->changes)
    patched[static_cast<std::size_t>(change.group)][change.index] = *change.markup;
  EXPECT_EQ(patched, chunks(after));

  // From any revision but the one just before there is no change to tell.
  EXPECT_FALSE(h.editor.layerPatch("scene", h.editor.layerRevision(Layer::Scene)));
  EXPECT_FALSE(h.editor.layerPatch("marks", h.editor.layerRevision(Layer::Marks)));
  // Undo comes back by the same chunks.
  revision = h.editor.layerRevision(Layer::Scene);
  h.editor.undo();
  patch = h.editor.layerPatch("scene", revision);
  ASSERT_TRUE(patch.has_value());
  EXPECT_EQ(patch->changes.size(), 2u);
  EXPECT_EQ(h.editor.layerMarkup(Layer::Scene), before);
}

}  // namespace
}  // namespace quorix::editor
