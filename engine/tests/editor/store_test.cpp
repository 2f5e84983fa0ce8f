/*
 * Exercises the editor's state store through its public calls and reads the result back from
 * `state()`, the revision counters and the document epoch. A document is a shared value that edits
 * replace and do not alter, so many checks compare pointers: an equal pointer means the very same
 * document came back. Commits and finished gestures push the former document onto `past`; undo
 * moves the current one to `future`. A gesture holds a snapshot from its start, and the tests
 * follow how ending, cancelling, committing or undoing treats it. The view tests check the zoom
 * limits and the fitting arithmetic with worked numbers.
 */
#include "editor/store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace quorix::editor {
namespace {

using model::Atom;
using model::DocumentDraft;
using model::Selection;

// A new document value with one more atom than `doc`.
DocumentPtr withAtom(const DocumentPtr& doc, double x = 0) {
  // The draft hands out the identifier, so the first atom added to a new document is a1; tests
  // that select "a1" rely on this. Different `x` values make the resulting drawings differ in
  // content too.
  return model::editDocument(doc, [&](DocumentDraft& d) { d.putAtom(Atom{d.nextId('a'), x, 0}); });
}

SelectionPtr atoms(std::vector<std::string> ids) {
  return std::make_shared<const Selection>(Selection{std::move(ids), {}, {}});
}

TEST(Store, CommitOfTheSameDocumentOnlyStoresASelection) {
  Store store;
  store.commit(withAtom(store.state().doc));
  // Leaves one redo entry. An edit would clear it, so it shows below whether a commit was treated
  // as an edit.
  store.undo();
  ASSERT_EQ(store.state().future.size(), 1u);
  auto before = store.revisions();

  store.commit(store.state().doc);  // nothing given: nothing changes
  EXPECT_EQ(store.revisions(), before);

  // The document is empty again after the undo, so a99 names no atom. Getting the same pointer
  // back proves that no pruned copy was made.
  SelectionPtr stale = atoms({"a99"});
  store.commit(store.state().doc, stale);
  EXPECT_EQ(store.state().selection, stale) << "stored as given, unpruned";
  EXPECT_TRUE(store.state().past.empty());
  EXPECT_EQ(store.state().future.size(), 1u) << "redo kept";
}

TEST(Store, CommitPrunesTheSelectionAndClearsRedo) {
  Store store;
  DocumentPtr one = withAtom(store.state().doc);
  // `one` holds just a1, so a7 has to go when the new document is stored.
  store.commit(one, atoms({"a1", "a7"}));
  EXPECT_EQ(store.state().selection->atoms, std::vector<std::string>{"a1"});
  store.undo();
  // Built on the document from before the first commit, so this starts a new branch. `past` goes
  // from 1 entry to 0 with the undo and back to 1 here.
  store.commit(withAtom(store.state().doc, 5));
  EXPECT_TRUE(store.state().future.empty());
  EXPECT_EQ(store.state().past.size(), 1u);
}

TEST(Store, HistoryKeepsTheLastThreeHundredEntries) {
  Store store;
  std::vector<DocumentPtr> docs{store.state().doc};
  // docs[0] is the start and docs[301] the last edit. The 301 commits push docs[0] to docs[300];
  // with room for 300, docs[0] falls out and docs[1] becomes the oldest entry.
  for (int i = 0; i < 301; ++i) {
    docs.push_back(withAtom(docs.back(), i));
    store.commit(docs.back());
  }
  EXPECT_EQ(store.state().past.size(), 300u);
  for (int i = 0; i < 300; ++i) store.undo();
  EXPECT_EQ(store.state().doc, docs[1]) << "back to the state after the first edit";
  // With `past` empty an undo has no effect: the document stays and `future` does not grow beyond
  // 300.
  store.undo();
  EXPECT_EQ(store.state().doc, docs[1]) << "nothing older is kept";
  EXPECT_EQ(store.state().future.size(), 300u);
}

TEST(Store, CommitDuringAGestureRecordsThePreGestureState) {
  Store store;
  DocumentPtr start = store.state().doc;
  store.beginGesture();
  store.updateGesture(withAtom(start, 1));
  // Contains the atom from the gesture as well as a new one. The entry recorded is still `start`,
  // so a single undo takes back both.
  DocumentPtr edit = withAtom(store.state().doc, 2);
  store.commit(edit);
  EXPECT_FALSE(store.state().gesture);
  ASSERT_EQ(store.state().past.size(), 1u);
  EXPECT_EQ(store.state().past[0].doc, start);
}

TEST(Store, GestureEndsWithOneEntryOnlyWhenTheDocumentChanged) {
  Store store;
  store.commit(withAtom(store.state().doc));
  store.undo();  // a redo entry to watch

  store.beginGesture();
  store.updateGesture(withAtom(store.state().doc, 3));
  // Hands back the snapshot's own pointer, so the gesture ends on the document it began with and
  // must leave no entry, although there were updates in between.
  store.updateGesture(store.state().gesture->doc);  // back where it started
  store.endGesture();
  EXPECT_TRUE(store.state().past.empty());
  EXPECT_EQ(store.state().future.size(), 1u) << "future kept";

  store.updateGesture(withAtom(store.state().doc, 4));  // opens the gesture itself
  ASSERT_TRUE(store.state().gesture);
  store.endGesture();
  EXPECT_EQ(store.state().past.size(), 1u);
  EXPECT_TRUE(store.state().future.empty());
}

TEST(Store, UndoDuringADragRestoresThenStepsBack) {
  Store store;
  DocumentPtr first = withAtom(store.state().doc);
  // Read before the commit, so this is the starting document that the undo must reach.
  DocumentPtr empty = store.state().doc;
  store.commit(first);
  store.updateGesture(withAtom(first, 9));
  // Two steps in one call: the drag gives way to `first`, then `first` moves to `future` and
  // `empty` becomes current. Had the drag been recorded, the last redo entry would be the dragged
  // document.
  store.undo();
  EXPECT_FALSE(store.state().gesture);
  EXPECT_EQ(store.state().doc, empty);
  EXPECT_EQ(store.state().future.back().doc, first) << "the drag was dropped, not recorded";
}

TEST(Store, CancelRestoresTheSnapshotAndClearsPreviews) {
  Store store;
  DocumentPtr start = store.state().doc;
  // Sets the previews directly, before any gesture is open, to show that cancelling clears them
  // wherever they came from.
  store.setState([](AppState& s) {
    s.marquee = Rect{0, 0, 5, 5};
    s.mergeHints = {"a1"};
    s.badge = Badge{"15°", {1, 2}};
  });
  // Opens the gesture, whose snapshot takes the empty selection along with the document; that is
  // why a1 is no longer selected after the cancel.
  store.updateGesture(withAtom(start), atoms({"a1"}));
  store.cancelGesture();
  EXPECT_EQ(store.state().doc, start);
  EXPECT_TRUE(store.state().selection->atoms.empty());
  EXPECT_FALSE(store.state().marquee);
  EXPECT_FALSE(store.state().badge);
  EXPECT_TRUE(store.state().mergeHints.empty());
}

TEST(Store, DocumentEpochCountsChangesMadeOutsideGestureUpdates) {
  Store store;
  struct Case {
    const char* name;
    std::function<void(Store&)> change;
    // Whether the epoch must differ afterwards. The size of the step is not checked.
    bool counted;
  } cases[] = {
      {"a commit", [](Store& s) { s.commit(withAtom(s.state().doc)); }, true},
      {"a selection alone", [](Store& s) { s.setSelection(atoms({"a1"})); }, false},
      {"opening a gesture", [](Store& s) { s.beginGesture(); }, false},
      {"a gesture update", [](Store& s) { s.updateGesture(withAtom(s.state().doc, 2)); }, false},
      {"ending the gesture", [](Store& s) { s.endGesture(); }, true},
      {"an undo", [](Store& s) { s.undo(); }, true},
      {"a redo", [](Store& s) { s.redo(); }, true},
      {"cancelling an open gesture",
       [](Store& s) {
         // Opens a gesture with a changed document. An update by itself does not count, as an
         // earlier case shows, so the change seen here comes from the cancel.
         s.updateGesture(withAtom(s.state().doc, 3));
         s.cancelGesture();
       },
       true},
      {"a load", [](Store& s) { s.loadDocument(model::newDocument(), std::nullopt, "x"); }, true},
      {"the view", [](Store& s) { s.panBy(3, 4); }, false},
  };
  // The cases share one store and must run in this order: ending needs the gesture opened and
  // updated just before it, undo needs a recorded entry, and redo needs that undo.
  for (const auto& c : cases) {
    auto before = store.documentEpoch();
    c.change(store);
    EXPECT_EQ(store.documentEpoch() != before, c.counted) << c.name;
  }
}

TEST(Store, DirtinessIsIdentity) {
  Store store;
  EXPECT_FALSE(store.isDirty());
  DocumentPtr doc = withAtom(model::newDocument());
  // The last argument, false, loads the document without counting it as saved, so it is dirty at
  // once even though it has a path.
  store.loadDocument(doc, std::string("/tmp/x.quorix"), "x", false);
  EXPECT_TRUE(store.isDirty());
  EXPECT_TRUE(store.state().past.empty());
  // Left at its default, the argument makes the loaded document the saved value, and no path is
  // needed for that.
  store.loadDocument(doc, std::nullopt, "x");
  EXPECT_FALSE(store.isDirty());
  store.commit(withAtom(doc, 3));
  EXPECT_TRUE(store.isDirty());
  store.undo();
  EXPECT_FALSE(store.isDirty()) << "undone back to the saved value";
  store.markSaved(store.state().doc, std::string("/tmp/y.quorix"), "y");
  EXPECT_EQ(store.state().fileName, "y");
}

TEST(Store, NoticesReplaceEachOtherAndStaleTimersDoNothing) {
  Store store;
  ToastTimer first = store.showToast("Saved");
  ToastTimer second = store.showToast("Export failed: disk full", Tone::Error);
  EXPECT_EQ(first.ms, 2600);
  EXPECT_EQ(second.ms, 5200);
  // The first notice's timer running out late. Its id no longer matches the notice shown, so the
  // error must stay.
  store.expireToast(first.id);
  ASSERT_TRUE(store.state().toast);
  EXPECT_EQ(store.state().toast->text, "Export failed: disk full");
  store.expireToast(second.id);
  EXPECT_FALSE(store.state().toast);
}

TEST(Store, RevisionsMoveOnlyForChangedFields) {
  Store store;
  int calls = 0;
  int key = store.subscribe([&] { ++calls; });
  auto before = store.revisions();
  store.setTool(Tool::Ring);
  // `revisions()` is indexed by the numeric value of `Field`, so one snapshot serves to compare
  // single fields.
  EXPECT_NE(store.revision(Field::ToolField), before[static_cast<std::size_t>(Field::ToolField)]);
  EXPECT_EQ(store.revision(Field::Doc), before[static_cast<std::size_t>(Field::Doc)]);
  // Changes nothing, yet subscribers are still called; a subscriber has to compare revisions to
  // learn whether its field moved.
  store.setState([](AppState&) {});
  EXPECT_GE(calls, 2) << "every update tells every subscriber";
  store.unsubscribe(key);
  store.setTool(Tool::Bond);
  int after = calls;
  store.setTool(Tool::Select);
  EXPECT_EQ(calls, after);
  EXPECT_EQ(fieldName(Field::MergeHints), "mergeHints");
}

TEST(Store, ZoomKeepsTheAnchorAndClamps) {
  Store store;
  Point anchor{300, 200};
  Point before = store.screenToDoc(anchor);
  // Asks for more than the upper limit and lands on 12. The anchor must hold for the zoom actually
  // reached, so the offset has to be worked out after clamping.
  store.zoomAt(anchor, 20);
  EXPECT_EQ(store.state().view.zoom, 12);
  Point after = store.screenToDoc(anchor);
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
  auto rev = store.revision(Field::ViewField);
  store.zoomAt(anchor, 50);  // clamps to the same zoom: nothing stored
  EXPECT_EQ(store.revision(Field::ViewField), rev);
  EXPECT_EQ(Store::clampZoom(0.01), 0.1);
}

TEST(Store, FitViewCentresInTheFreeArea) {
  struct Case {
    const char* name;
    std::optional<Rect> bounds;
    double maxZoom;
    // In the order x, y, zoom: a document point p is shown at p * zoom + offset. For wide bounds
    // the zoom is 536 / 1072 = 0.5, which leaves 648 - 536 = 112 of the free width as margin, and
    // x is 592 - 268 = 324.
    View view;
  } cases[] = {
      // Free area 1200-268-284 = 648 by 800-60-112 = 628; centre (592, 374).
      {"empty drawing", std::nullopt, 1.6, {592, 374, 1}},
      {"a single point takes the maximum zoom",
       Rect{10, 20, 0, 0},
       1.25,
       {592 - 10 * 1.25, 374 - 20 * 1.25, 1.25}},
      {"wide bounds", Rect{0, 0, 1072, 10}, 1.6, {592 - 536 * 0.5, 374 - 5 * 0.5, 0.5}},
  };
  for (const auto& c : cases) {
    Store store;
    store.fitView(c.bounds, c.maxZoom);
    const View& v = store.state().view;
    EXPECT_NEAR(v.zoom, c.view.zoom, 1e-12) << c.name;
    EXPECT_NEAR(v.x, c.view.x, 1e-9) << c.name;
    EXPECT_NEAR(v.y, c.view.y, 1e-9) << c.name;
  }
  Store narrow;
  // Smaller than the panels' insets together, so the free width would be negative. The 8 pixels
  // kept give 8 / 100 = 0.08, which is raised to the lower limit of 0.1.
  narrow.setViewport({300, 200});
  narrow.fitView(Rect{0, 0, 100, 100});
  EXPECT_EQ(narrow.state().view.zoom, 0.1) << "8 pixels left for the bounds, held at the minimum";
}

TEST(Store, ThemesAndToolSwitching) {
  EXPECT_EQ(parseTheme("Light"), std::nullopt);
  EXPECT_EQ(parseTheme("light"), Theme::Light);
  Store store(Theme::Light);
  EXPECT_EQ(store.state().theme, Theme::Light);
  store.setState([](AppState& s) {
    s.editing = EditingState{EditingState::Kind::Atom, "a1", "C"};
  });
  // Opens a gesture whose only content is one atom, so an empty document afterwards shows that
  // switching tools restored the snapshot.
  store.updateGesture(withAtom(store.state().doc));
  store.setTool(Tool::Eraser);
  EXPECT_FALSE(store.state().editing);
  EXPECT_FALSE(store.state().gesture);
  EXPECT_TRUE(model::isDocumentEmpty(*store.state().doc)) << "the open gesture was cancelled";
  store.setOptions([](ToolOptions& o) { o.ringSize = 5; });
  EXPECT_EQ(store.state().options.ringSize, 5);
  // Changing one option in place leaves the others at their defaults.
  EXPECT_EQ(store.state().options.element, "N");
}

}  // namespace
}  // namespace quorix::editor

namespace quorix::editor {
namespace {

// A stand-alone type to cache on a document, so that the count is not mixed with entries made by
// the editor's own code.
struct Probe {
  int value = 0;
};

TEST(Store, ValuesWaitingInTheHistoryGiveUpTheirCaches) {
  Store store;
  DocumentPtr first = withAtom(store.state().doc);
  store.commit(first);
  // Fills the cache while `first` is still the current document; without an entry here the count
  // of 0 below would prove nothing.
  first->caches().get<Probe>([] { return std::make_shared<const Probe>(); });
  store.commit(withAtom(first, 2));
  EXPECT_EQ(first->caches().size(), 0u) << "pushed onto the undo stack";

  DocumentPtr current = store.state().doc;
  current->caches().get<Probe>([] { return std::make_shared<const Probe>(); });
  // The document being left gives up its cache on the way to `future`, just as a commit does for
  // the one going to `past`.
  store.undo();
  EXPECT_EQ(current->caches().size(), 0u) << "moved onto the redo stack";
  EXPECT_EQ(store.state().doc, first);
}

}  // namespace
}  // namespace quorix::editor
