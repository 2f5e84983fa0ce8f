/*
 * Checks the document value and the drafts that change it. An edit runs a callback on a draft and
 * answers a new document, or the very same pointer when nothing differs, so the tests compare
 * pointers to tell sharing from copying. They also follow seq, the counter from which nextId
 * derives identifiers, through collisions and up to its bound. The later tests cover emptiness,
 * pruning a selection against a document, style presets and the small enum helpers.
 */
#include "model/document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorix::model {
namespace {

// The counter is set after the atoms, so the value the caller asks for stands whatever the
// insertions did to it.
DocumentPtr withAtoms(std::initializer_list<const char*> ids, std::int64_t seq) {
  return editDocument(newDocument(), [&](DocumentDraft& d) {
    for (const char* id : ids) d.putAtom(Atom{id, 0, 0});
    d.setSeq(seq);
  });
}

TEST(Document, NewDocumentHasDefaults) {
  DocumentPtr doc = newDocument();
  EXPECT_EQ(doc->version, 1);
  EXPECT_EQ(doc->seq, 1);
  EXPECT_TRUE(doc->atoms.empty());
  EXPECT_EQ(doc->style, defaultStyle());
  EXPECT_TRUE(isDocumentEmpty(*doc));
  // The serial tells one document object from another, even when both hold the same defaults.
  EXPECT_NE(newDocument()->serial(), doc->serial());
}

TEST(Document, EditThatChangesNothingAnswersTheSameValue) {
  DocumentPtr doc = withAtoms({"a1", "a2"}, 3);
  DocumentPtr same = editDocument(doc, [](DocumentDraft& d) {
    Atom a = *d.atom("a1");
    d.putAtom(a);  // the value it already has
    d.setStyle(d.style());
    d.setSeq(3);
    // Removing an identifier that is not there must not count as a change.
    d.removeAtom("missing");
  });
  EXPECT_EQ(same, doc);
}

TEST(Document, EditSharesUntouchedRecords) {
  DocumentPtr doc = withAtoms({"a1", "a2"}, 3);
  DocumentPtr moved = editDocument(doc, [](DocumentDraft& d) {
    Atom a = *d.atom("a1");
    a.x = 10;
    d.putAtom(a);
  });
  ASSERT_NE(moved, doc);
  // get answers the shared record itself, so equality here means the same object and not just
  // equal fields.
  EXPECT_EQ(moved->atoms.get("a2"), doc->atoms.get("a2"));
  EXPECT_EQ(doc->atoms.find("a1")->x, 0);
  EXPECT_EQ(moved->atoms.find("a1")->x, 10);
  EXPECT_NE(moved->serial(), doc->serial());
}

TEST(Document, NextIdSkipsTakenIdentifiersOfItsKind) {
  // With a1 and a2 taken and seq at 1, the search passes 1 and 2, answers a3 and leaves seq at 4,
  // one past the number used.
  struct Case {
    const char* name;
    std::initializer_list<const char*> atoms;
    std::int64_t seq;
    char prefix;
    const char* id;
    std::int64_t seqAfter;
  } cases[] = {
      {"skips a1 and a2", {"a1", "a2"}, 1, 'a', "a3", 4},
      {"other kinds do not block", {"a1", "a2"}, 1, 'b', "b1", 2},
      {"counter already ahead", {"a1"}, 7, 'a', "a7", 8},
      {"file identifiers of any form", {"x", "a5"}, 5, 'a', "a6", 7},
  };
  for (const auto& c : cases) {
    DocumentPtr doc = withAtoms(c.atoms, c.seq);
    std::string id;
    DocumentPtr after = editDocument(doc, [&](DocumentDraft& d) { id = d.nextId(c.prefix); });
    EXPECT_EQ(id, c.id) << c.name;
    EXPECT_EQ(after->seq, c.seqAfter) << c.name;
  }
}

TEST(Document, NextIdTerminatesAtTheCounterBound) {
  // The number at the bound is taken, so the search starts again from 1, passes a1 and ends at a2.
  DocumentPtr doc = withAtoms({"a9007199254740991", "a1"}, kMaxSeq);
  std::string id;
  editDocument(doc, [&](DocumentDraft& d) { id = d.nextId('a'); });
  EXPECT_EQ(id, "a2");
}

// A counter past the page's exact integers (2^53 + 1 == 2^53 there) once made
// the search for a free identifier loop forever.
TEST(Document, CounterAndIdentifierNumbersStayWithinTheBound) {
  // From one below the bound the numbers run up to 9007199254740991 and then restart at a1, while
  // seq stays at kMaxSeq. A stored 0 is read as 1, so a1 and a2 leave seq at 3.
  struct Case {
    const char* name;
    std::int64_t seq;              // stored on the document as a reader might
    std::vector<std::string> ids;  // handed out one after the other, each added
    std::int64_t seqAfter;
  } cases[] = {
      {"2^53 with a2^53 taken", 9007199254740992, {"a9007199254740991", "a1", "a2"}, kMaxSeq},
      {"largest 64-bit counter", INT64_MAX, {"a9007199254740991", "a1"}, kMaxSeq},
      {"one below the bound",
       kMaxSeq - 1,
       {"a9007199254740990", "a9007199254740991", "a1"},
       kMaxSeq},
      {"zero counts from 1", 0, {"a1", "a2"}, 3},
  };
  for (const auto& c : cases) {
    // The field is written directly because setSeq would clamp it, and these cases need a counter
    // outside the range.
    auto raw = std::make_shared<Document>();
    raw->seq = c.seq;
    DocumentPtr doc =
        editDocument(raw, [](DocumentDraft& d) { d.putAtom(Atom{"a9007199254740992"}); });
    std::vector<std::string> ids;
    DocumentPtr after = editDocument(doc, [&](DocumentDraft& d) {
      for (std::size_t i = 0; i < c.ids.size(); ++i) {
        ids.push_back(d.nextId('a'));
        // Adding the atom marks the identifier as taken before the next call, which matters at the
        // bound, where the counter no longer advances.
        d.putAtom(Atom{ids.back()});
      }
    });
    EXPECT_EQ(ids, c.ids) << c.name;
    EXPECT_EQ(after->seq, c.seqAfter) << c.name;
  }

  DocumentPtr clamped = editDocument(newDocument(), [](DocumentDraft& d) { d.setSeq(INT64_MAX); });
  EXPECT_EQ(clamped->seq, kMaxSeq);
  EXPECT_EQ(editDocument(newDocument(), [](DocumentDraft& d) { d.setSeq(-4); })->seq, 1);
}

TEST(Document, EmptinessCountsAtomsAndObjects) {
  // No atom is present here, so a check of atoms alone would wrongly call this document empty.
  DocumentPtr onlyObject = editDocument(newDocument(), [](DocumentDraft& d) {
    d.putObject(DocObject{"o1", TextObject{0, 0, "x", 16}});
  });
  EXPECT_FALSE(isDocumentEmpty(*onlyObject));
  EXPECT_FALSE(isDocumentEmpty(*withAtoms({"a1"}, 2)));
}

TEST(Document, PruneSelectionKeepsTheValueWhenNothingDrops) {
  DocumentPtr doc = withAtoms({"a1", "a2", "a3"}, 4);
  auto all = std::make_shared<const Selection>(Selection{{"a3", "a1"}, {}, {}});
  EXPECT_EQ(pruneSelection(*doc, all), all);
  auto stale = std::make_shared<const Selection>(Selection{{"a3", "a9", "a1"}, {"b1"}, {}});
  SelectionPtr pruned = pruneSelection(*doc, stale);
  // Survivors keep the order of the selection, a3 before a1, not that of the document.
  EXPECT_EQ(pruned->atoms, (std::vector<std::string>{"a3", "a1"}));
  EXPECT_TRUE(pruned->bonds.empty());
  // The size adds up the kinds, 3 atoms and 1 bond, and shows that pruning left its input alone.
  EXPECT_EQ(selectionSize(*stale), 4u);
  EXPECT_TRUE(isSelectionEmpty(*emptySelection()));
}

TEST(Document, PresetsAndPlainCarbon) {
  const auto& presets = stylePresets();
  ASSERT_EQ(presets.size(), 4u);
  EXPECT_EQ(presets[0].name, "Quorix");
  EXPECT_EQ(presets[1].name, "ACS 1996");
  EXPECT_EQ(*presets[1].style.fontSize, 27);
  // An unset field differs from one set to false, as in the first preset below.
  EXPECT_FALSE(presets[2].style.terminalCarbons.has_value());
  EXPECT_EQ(presets[3].name, "Fine line");
  EXPECT_EQ(*presets[0].style.terminalCarbons, false);

  Atom c{"a1"};
  EXPECT_TRUE(isPlainCarbon(c));
  c.isotope = 13;
  EXPECT_FALSE(isPlainCarbon(c));
  EXPECT_TRUE(isCurvedArrowKind(ArrowKind::Fishhook));
  EXPECT_FALSE(isCurvedArrowKind(ArrowKind::Dashed));
  EXPECT_EQ(toText(BondStereo::Hash), "hash");
  EXPECT_EQ(parseOrbitalKind("dz2"), OrbitalKind::Dz2);
  EXPECT_FALSE(parseArrowKind("Forward"));
}

}  // namespace
}  // namespace quorix::model
