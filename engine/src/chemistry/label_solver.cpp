#include "chemistry/label_solver.h"

#include <algorithm>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "chemistry/elements.h"
#include "chemistry/label_tables.h"

namespace quorix::chemistry {
namespace {

constexpr std::size_t kSolutionCacheLimit = 4000;
constexpr int kNone = -1;

// A non-owning reference to a callable, valid for the call it is passed to.
template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
 public:
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef>>>
  FunctionRef(F&& f)  // NOLINT: implicit on purpose, like a function pointer
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(args)...);
        }) {}
  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

int maxSearchValence(std::string_view el) {
  if (el == "H" || isHalogen(el)) return 1;
  if (el == "O") return 3;
  if (el == "N" || el == "B" || el == "C" || el == "Si") return 4;
  return 8;
}

bool isTerminalItem(const LabelItem& item) {
  switch (item.kind) {
    case LabelItemKind::Atom:
      return item.el == "H" || isHalogen(item.el);
    case LabelItemKind::Group:
      return item.next == kNone;
    case LabelItemKind::Generic:
    case LabelItemKind::Paren:
      return true;
    case LabelItemKind::Bond:
      return false;
  }
  return false;
}

// One orientation of an item list, read in place: the list as written or
// reversed (a reversed list sees the lists inside its parentheses reversed
// too), optionally with one item moved to the front.
struct ItemList {
  const std::vector<LabelItem>* items;
  bool reversed;
  int central;  // position (in the possibly reversed list) of the item moved first, or kNone

  std::size_t size() const { return items->size(); }

  const LabelItem& at(std::size_t i) const {
    std::size_t k = i;
    if (central != kNone) {
      std::size_t c = static_cast<std::size_t>(central);
      k = i == 0 ? c : (i <= c ? i - 1 : i);
    }
    return reversed ? (*items)[items->size() - 1 - k] : (*items)[k];
  }
};

// Central first: the first non-terminal item, when it is an atom item with
// count 1 that is not already first.
int centralItem(const ItemList& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const LabelItem& item = list.at(i);
    if (isTerminalItem(item)) continue;
    if (i > 0 && item.kind == LabelItemKind::Atom && item.count == 1) return static_cast<int>(i);
    return kNone;
  }
  return kNone;
}

// The orientations in the order they are tried: as written, central first,
// reversed, reversed central first (the central forms only where they exist).
std::vector<ItemList> itemOrientations(const std::vector<LabelItem>& items, bool reversed) {
  std::vector<ItemList> out;
  for (bool r : {reversed, !reversed}) {
    ItemList list{&items, r, kNone};
    out.push_back(list);
    list.central = centralItem(list);
    if (list.central != kNone) out.push_back(list);
  }
  return out;
}

struct Node {
  std::string_view el;
  int charge;
  int h;  // written hydrogens, or kNone when not tracked
  bool open;
  std::string_view label;  // generic text, for "*" nodes
  int edgeSum;             // sum of the orders of the node's edges
  int maxValence;          // the node's search valence
  const ValenceRule* rule;
  bool nitrogen;
  bool halogen;
};

struct Edge {
  int a;
  int b;
  int order;
  bool fixed;
};

// Persistent lists of node indices (newest first), shared between cursors.
struct Cell {
  int node;
  int next;
};

struct Cursor {
  int root = kNone;
  int current = kNone;
  int recent = kNone;    // list of open atom and group nodes, newest first
  int branches = kNone;  // list of open roots of parenthesised items, newest first
  int order = 0;         // bond order announced by a pending bond sign
};

struct Placement {
  int root;
  int cont;
};

using BuildSink = FunctionRef<bool(const Cursor&)>;
using PlacementSink = FunctionRef<bool(const Placement&)>;

// One solve. The build is changed in place and restored on the way back, so
// every sink sees exactly the partial structure of its branch. Every function
// answers true to stop the whole search: an answer was found, or the search
// ran out of steps, completion work or depth.
class Search {
 public:
  Search(const std::vector<int>& bondOrders, int charge)
      : bondOrders_(bondOrders), charge_(charge) {
    for (int order : bondOrders) externalSum_ += order;
  }

  std::shared_ptr<const LabelStructure> solve(const std::vector<LabelItem>& items) {
    std::vector<ItemList> orientations = itemOrientations(items, false);
    for (const ItemList& list : orientations) {
      auto sink = [&](const Cursor& cursor) { return placeCharge(cursor.root); };
      if (walk(list, 0, Cursor{}, kNone, 0, sink)) return answer();
    }
    for (const ItemList& list : orientations) {
      auto sink = [&](const Cursor& cursor) {
        return anyContinuation(cursor,
                               [&](int node) { return node != cursor.root && placeCharge(node); });
      };
      if (walk(list, 0, Cursor{}, kNone, 0, sink)) return answer();
    }
    return answer();
  }

 private:
  std::shared_ptr<const LabelStructure> answer() const { return aborted_ ? nullptr : result_; }

  // --- the walk ---------------------------------------------------------

  // Spends one step and one level of depth; false (and the search stops) when
  // either has run out.
  bool enter() {
    if (aborted_) return false;
    if (steps_ <= 0 || depth_ >= kLabelSearchDepth) {
      aborted_ = true;
      return false;
    }
    --steps_;
    ++depth_;
    return true;
  }

  bool walk(const ItemList& list, std::size_t pos, const Cursor& cursor, int ext, int extOrder,
            BuildSink sink) {
    if (!enter()) return true;
    bool stop = visit(list, pos, cursor, ext, extOrder, sink);
    --depth_;
    return stop;
  }

  bool visit(const ItemList& list, std::size_t pos, const Cursor& cursor, int ext, int extOrder,
             BuildSink sink) {
    if (pos == list.size()) return cursor.root != kNone && cursor.order == 0 && sink(cursor);
    const LabelItem& item = list.at(pos);
    if (item.kind == LabelItemKind::Bond) {
      if (cursor.root == kNone) {
        // A leading bond sign makes the bond to the atom outside the list.
        if (ext == kNone || extOrder > 1) return false;
        return walk(list, pos + 1, cursor, ext, item.order, sink);
      }
      if (cursor.order != 0) return false;
      Cursor next = cursor;
      next.order = item.order;
      return walk(list, pos + 1, next, ext, extOrder, sink);
    }
    if (item.kind == LabelItemKind::Atom && item.el == "H") {
      int current = cursor.current;
      if (current == kNone || nodes_[current].h == kNone || cursor.order != 0) return false;
      if (usedValence(current) + item.count > nodes_[current].maxValence) return false;
      nodes_[current].h += item.count;
      bool stop = walk(list, pos + 1, cursor, ext, extOrder, sink);
      nodes_[current].h -= item.count;
      return stop;
    }
    // The first copy bonds to the atom outside the list, or to the newest
    // open atom that takes it; the others hang on the same atom or chain.
    auto afterFirst = [&](int anchor) {
      return [&, anchor](const Placement& p) {
        return placeCopies(list, pos, cursor, p, 2, anchor, ext, extOrder, sink);
      };
    };
    if (cursor.root == kNone) {
      int order = ext == kNone || extOrder == 0 ? 1 : extOrder;
      return placeItem(item, list.reversed, ext, order, afterFirst(ext));
    }
    int order = cursor.order != 0 ? cursor.order : 1;
    return anyContinuation(cursor, [&](int node) {
      return placeItem(item, list.reversed, node, order, afterFirst(node));
    });
  }

  // Records the placement of copy `copy - 1` in the cursor, then places
  // copies `copy` to `item.count` and walks on. Each copy tried on a node
  // costs a step, so large counts cannot escape the budget.
  bool placeCopies(const ItemList& list, std::size_t pos, const Cursor& before,
                   const Placement& placed, int copy, int anchor, int ext, int extOrder,
                   BuildSink sink) {
    const LabelItem& item = list.at(pos);
    std::size_t mark = cells_.size();
    Cursor cursor = advance(before, placed, item);
    bool stop = false;
    if (copy > item.count) {
      stop = walk(list, pos + 1, cursor, ext, extOrder, sink);
    } else {
      // Further copies hang on the atom the first one took, else chain on
      // the previous copy.
      const int candidates[] = {anchor, placed.root};
      for (int k = 0; k < 2 && !stop; ++k) {
        int node = candidates[k];
        if (node == kNone || (k == 1 && node == anchor)) continue;
        if (!enter()) {
          stop = true;
          break;
        }
        auto next = [&](const Placement& p) {
          return placeCopies(list, pos, cursor, p, copy + 1, anchor, ext, extOrder, sink);
        };
        stop = placeItem(item, list.reversed, node, 1, next);
        --depth_;
      }
    }
    cells_.resize(mark);
    return stop;
  }

  Cursor advance(const Cursor& cursor, const Placement& p, const LabelItem& item) {
    Cursor next = cursor;
    if (next.root == kNone) next.root = p.root;
    if (p.cont != kNone) next.current = p.cont;
    if (item.kind == LabelItemKind::Paren) {
      if (nodes_[p.root].open) next.branches = push(next.branches, p.root);
    } else {
      if (nodes_[p.root].open) next.recent = push(next.recent, p.root);
      if (p.cont != kNone && p.cont != p.root) next.recent = push(next.recent, p.cont);
    }
    next.order = 0;
    return next;
  }

  int push(int list, int node) {
    cells_.push_back({node, list});
    return static_cast<int>(cells_.size()) - 1;
  }

  // Calls `f` on the nodes a next item may bond to (recent atoms newest first,
  // then the roots of parenthesised items newest first) until it answers true.
  // Cells are read by index: `f` may add cells, never change older ones.
  template <typename F>
  bool anyContinuation(const Cursor& cursor, F f) {
    for (int list : {cursor.recent, cursor.branches}) {
      for (int c = list; c != kNone; c = cells_[c].next) {
        if (!spendWork(1)) return true;
        if (f(cells_[c].node)) return true;
      }
    }
    return false;
  }

  // --- placing one item -------------------------------------------------

  int usedValence(int node) const {
    const Node& n = nodes_[node];
    return (n.h == kNone ? 0 : n.h) + n.edgeSum;
  }

  bool canBond(int node, int order) const {
    return nodes_[node].open && usedValence(node) + order <= nodes_[node].maxValence;
  }

  int pushNode(std::string_view el, int charge, int h, bool open, std::string_view label = {}) {
    nodes_.push_back({el, charge, h, open, label, 0, maxSearchValence(el), valenceRule(el),
                      el == "N", isHalogen(el)});
    return static_cast<int>(nodes_.size()) - 1;
  }

  void pushEdge(int a, int b, int order, bool fixed) {
    edges_.push_back({a, b, order, fixed});
    nodes_[a].edgeSum += order;
    nodes_[b].edgeSum += order;
  }

  void popEdge() {
    const Edge& e = edges_.back();
    nodes_[e.a].edgeSum -= e.order;
    nodes_[e.b].edgeSum -= e.order;
    edges_.pop_back();
  }

  // Drops the nodes and edges added after a mark.
  void restore(std::size_t nodeMark, std::size_t edgeMark) {
    while (edges_.size() > edgeMark) popEdge();
    nodes_.resize(nodeMark);
  }

  const GroupStructure& group(const std::string& smiles) {
    auto it = groups_.find(smiles);
    if (it == groups_.end()) it = groups_.emplace(smiles, groupStructure(smiles)).first;
    return *it->second;
  }

  bool placeItem(const LabelItem& item, bool reversed, int attach, int order, PlacementSink sink) {
    if (item.kind == LabelItemKind::Paren)
      return placeParenthesis(item, reversed, attach, order, sink);
    if (item.kind == LabelItemKind::Generic && order != 1) return false;
    if (item.kind == LabelItemKind::Group && order != 1 && item.next != 0) return false;
    if (attach != kNone && !canBond(attach, order)) return false;
    std::size_t nodeMark = nodes_.size();
    std::size_t edgeMark = edges_.size();
    Placement placement{kNone, kNone};
    if (item.kind == LabelItemKind::Atom) {
      bool halogen = isHalogen(item.el);
      int node = pushNode(item.el, 0, 0, !halogen);
      placement = {node, halogen ? kNone : node};
    } else if (item.kind == LabelItemKind::Generic) {
      int node = pushNode("*", 0, kNone, false, item.text);
      placement = {node, kNone};
    } else {
      const GroupStructure& structure = group(item.smiles);
      int base = static_cast<int>(nodes_.size());
      for (std::size_t i = 0; i < structure.atoms.size(); ++i) {
        bool continues = static_cast<int>(i) == item.next;
        pushNode(structure.atoms[i].el, structure.atoms[i].charge, continues ? 0 : kNone,
                 continues);
      }
      for (const GroupBond& b : structure.bonds) pushEdge(base + b.a, base + b.b, b.order, true);
      placement = {base, item.next == kNone ? kNone : base + item.next};
    }
    if (attach != kNone) pushEdge(attach, placement.root, order, order > 1);
    bool stop = sink(placement);
    restore(nodeMark, edgeMark);
    return stop;
  }

  // Worked out once per parenthesis and direction: a long list inside one
  // must not cost its length at every placement.
  const std::vector<ItemList>& parenOrientations(const LabelItem& item, bool reversed) {
    auto key = std::make_pair(static_cast<const void*>(&item.items), reversed);
    auto it = orientations_.find(key);
    if (it == orientations_.end())
      it = orientations_.emplace(key, itemOrientations(item.items, reversed)).first;
    return it->second;
  }

  // A parenthesised list is walked on its own, first bonded to the attachment
  // through its first atom, then (for an attachment) joined through any other
  // atom that could continue it.
  bool placeParenthesis(const LabelItem& item, bool reversed, int attach, int order,
                        PlacementSink sink) {
    const std::vector<ItemList>& orientations = parenOrientations(item, reversed);
    for (const ItemList& list : orientations) {
      auto inner = [&](const Cursor& c) { return sink(Placement{c.root, kNone}); };
      if (walk(list, 0, Cursor{}, attach, order, inner)) return true;
    }
    if (attach == kNone) return false;
    for (const ItemList& list : orientations) {
      auto joined = [&](const Cursor& c) {
        return anyContinuation(c, [&](int node) {
          if (node == c.root || !canBond(attach, order) || !canBond(node, order)) return false;
          pushEdge(attach, node, order, order > 1);
          bool stop = sink(Placement{node, kNone});
          popEdge();
          return stop;
        });
      };
      if (walk(list, 0, Cursor{}, kNone, 0, joined)) return true;
    }
    return false;
  }

  // --- charge and bond orders -------------------------------------------

  int chargeRank(std::string_view el) const {
    const auto& order = charge_ < 0 ? negativeChargeOrder() : positiveChargeOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i] == el) return static_cast<int>(i);
    return static_cast<int>(order.size());
  }

  bool placeCharge(int attach) {
    if (aborted_) return true;
    // A group atom or a generic can only hang on one single bond.
    if (nodes_[attach].h == kNone && !(bondOrders_.size() == 1 && bondOrders_[0] == 1))
      return false;
    std::vector<int> candidates;
    if (!spendWork(static_cast<long>(nodes_.size()))) return true;
    if (charge_ == 0) {
      candidates.push_back(kNone);
    } else {
      for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
        if (nodes_[i].h != kNone) candidates.push_back(i);
      // Among equal elements a negative charge goes to the later atom, a
      // positive one to the earlier.
      if (charge_ < 0) std::reverse(candidates.begin(), candidates.end());
      std::stable_sort(candidates.begin(), candidates.end(), [&](int a, int b) {
        return chargeRank(nodes_[a].el) < chargeRank(nodes_[b].el);
      });
    }
    for (int candidate : candidates) {
      int saved = candidate == kNone ? 0 : nodes_[candidate].charge;
      if (candidate != kNone) nodes_[candidate].charge = charge_;
      std::optional<std::vector<int>> orders = completeBondOrders(attach);
      if (orders && !aborted_) write(attach, *orders);
      if (candidate != kNone) nodes_[candidate].charge = saved;
      if (aborted_) return true;
      if (orders && result_) return true;
    }
    return false;
  }

  bool hydrogensMatch(const Node& n, int bondSum) const {
    ImplicitHydrogens ih = implicitHydrogens(n.rule, n.charge, 0, bondSum);
    int written = n.h == kNone ? 0 : n.h;
    if (ih.error || ih.hydrogens != written) return false;
    if (n.nitrogen && bondSum + written > 3 + n.charge) return false;
    if (n.halogen && bondSum + written > 1) return false;
    return true;
  }

  bool finalCheck(int node) const {
    const Node& n = nodes_[node];
    if (n.h == kNone) return extra_[node] == 0;
    return hydrogensMatch(n, base_[node] + extra_[node]);
  }

  bool partialCheck(int node) const {
    const Node& n = nodes_[node];
    if (n.h == kNone) return extra_[node] == 0;
    return base_[node] + extra_[node] + n.h <= n.maxValence;
  }

  // The whole assignment: every node's hydrogens match, triple bonds join C
  // and N only, and S, Se, P and As exceed their base valence only through
  // double bonds to oxygen (P also to sulfur).
  bool structureCheck(const std::vector<int>& orders) {
    if (!spendWork(static_cast<long>(nodes_.size() + edges_.size()))) return false;
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      if (!finalCheck(static_cast<int>(i))) return false;
    doubles_.assign(nodes_.size(), 0);
    for (std::size_t e = 0; e < edges_.size(); ++e) {
      const Edge& edge = edges_[e];
      std::string_view a = nodes_[edge.a].el;
      std::string_view b = nodes_[edge.b].el;
      if (orders[e] == 3 && ((a != "C" && a != "N") || (b != "C" && b != "N"))) return false;
      if (orders[e] != 2) continue;
      if (b == "O" || (a == "P" && b == "S")) ++doubles_[edge.a];
      if (a == "O" || (b == "P" && a == "S")) ++doubles_[edge.b];
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      const Node& n = nodes_[i];
      if (n.h == kNone) continue;
      int baseValence = n.el == "S" || n.el == "Se" ? 2 : n.el == "P" || n.el == "As" ? 3 : 0;
      if (baseValence == 0) continue;
      int excess = base_[i] + extra_[i] + n.h - baseValence - n.charge;
      if (excess > 0 && excess != 2 * doubles_[i]) return false;
    }
    return true;
  }

  bool spendWork(long units) {
    workLeft_ -= units;
    if (workLeft_ < 0) aborted_ = true;
    return !aborted_;
  }

  // Raises free edges by 0, 1 or 2, edge by edge in creation order, with
  // single bonds preferred; the first assignment that passes wins.
  std::optional<std::vector<int>> completeBondOrders(int attach) {
    std::size_t nodeCount = nodes_.size();
    if (!spendWork(static_cast<long>(nodeCount + edges_.size()))) return std::nullopt;
    base_.assign(nodeCount, 0);
    extra_.assign(nodeCount, 0);
    for (std::size_t i = 0; i < nodeCount; ++i) base_[i] = nodes_[i].edgeSum;
    base_[attach] += externalSum_;
    std::vector<int>& free = free_;
    std::vector<int>& lastFree = lastFree_;
    free.clear();
    lastFree.assign(nodeCount, kNone);
    for (std::size_t e = 0; e < edges_.size(); ++e) {
      if (edges_[e].fixed) continue;
      int index = static_cast<int>(free.size());
      free.push_back(static_cast<int>(e));
      lastFree[edges_[e].a] = index;
      lastFree[edges_[e].b] = index;
    }
    auto endPasses = [&](int node, int index) {
      return lastFree[node] <= index ? finalCheck(node) : partialCheck(node);
    };
    std::vector<int> orders(edges_.size());
    for (std::size_t e = 0; e < edges_.size(); ++e) orders[e] = edges_[e].order;
    const int freeCount = static_cast<int>(free.size());
    std::vector<int>& chosen = chosen_;
    chosen.assign(free.size(), kNone);
    int i = 0;
    while (i >= 0) {
      if (i == freeCount) {
        if (structureCheck(orders)) return orders;
        if (aborted_) return std::nullopt;
        --i;
        continue;
      }
      const Edge& edge = edges_[free[i]];
      if (chosen[i] != kNone) {
        extra_[edge.a] -= chosen[i];
        extra_[edge.b] -= chosen[i];
        orders[free[i]] = edge.order;
      }
      int extra = chosen[i] + 1;
      for (; extra <= 2; ++extra) {
        if (!spendWork(1)) return std::nullopt;
        extra_[edge.a] += extra;
        extra_[edge.b] += extra;
        if (endPasses(edge.a, i) && endPasses(edge.b, i)) break;
        extra_[edge.a] -= extra;
        extra_[edge.b] -= extra;
      }
      if (extra <= 2) {
        chosen[i] = extra;
        orders[free[i]] = edge.order + extra;
        ++i;
        if (i < freeCount) chosen[i] = kNone;
      } else {
        chosen[i] = kNone;
        --i;
      }
    }
    return std::nullopt;
  }

  // The answer: the attachment node first, the nodes before it moved up one.
  void write(int attach, const std::vector<int>& orders) {
    if (std::any_of(orders.begin(), orders.end(), [](int o) { return o > 3; })) return;
    auto index = [attach](int i) { return i == attach ? 0 : i < attach ? i + 1 : i; };
    auto out = std::make_shared<LabelStructure>();
    out->atoms.resize(nodes_.size());
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
      const Node& n = nodes_[i];
      LabelAtom& atom = out->atoms[index(i)];
      atom.el = std::string(n.el);
      if (n.el == "*") {
        atom.label = std::string(n.label);
      } else {
        atom.charge = n.charge;
      }
    }
    for (std::size_t e = 0; e < edges_.size(); ++e)
      out->bonds.push_back({index(edges_[e].a), index(edges_[e].b), orders[e]});
    result_ = std::move(out);
  }

  const std::vector<int>& bondOrders_;
  int charge_;
  int externalSum_ = 0;
  int steps_ = kLabelSolveSteps;
  long workLeft_ = kLabelWorkBudget;
  int depth_ = 0;
  bool aborted_ = false;
  std::vector<Node> nodes_;
  std::vector<Edge> edges_;
  std::vector<Cell> cells_;
  // Scratch lists of the completion, kept between calls.
  std::vector<int> base_;
  std::vector<int> extra_;
  std::vector<int> doubles_;
  std::vector<int> free_;
  std::vector<int> lastFree_;
  std::vector<int> chosen_;
  std::unordered_map<std::string, std::shared_ptr<const GroupStructure>> groups_;
  std::map<std::pair<const void*, bool>, std::vector<ItemList>> orientations_;
  std::shared_ptr<const LabelStructure> result_;
};

std::shared_ptr<const LabelStructure> solveUncached(std::string_view label,
                                                    const std::vector<int>& bondOrders) {
  detail::SignedLabel signedLabel = detail::splitLabelCharge(label);
  if (signedLabel.text.empty()) return nullptr;
  std::optional<LabelTokenization> read = tokenizeLabel(signedLabel.text, 0, false);
  if (!read || read->items.empty()) return nullptr;
  // A lone generic (R, X, R', R1) is a placeholder, not a structure.
  if (read->items.size() == 1 && read->items[0].kind == LabelItemKind::Generic) return nullptr;
  return Search(bondOrders, signedLabel.charge).solve(read->items);
}

std::unordered_map<std::string, std::shared_ptr<const LabelStructure>>& solutionCache() {
  static std::unordered_map<std::string, std::shared_ptr<const LabelStructure>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<const LabelStructure> solveLabel(std::string_view label,
                                                 const std::vector<int>& bondOrders) {
  std::string key(label);
  key += '|';
  for (std::size_t i = 0; i < bondOrders.size(); ++i) {
    if (i > 0) key += ',';
    key += std::to_string(bondOrders[i]);
  }
  auto& cache = solutionCache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::shared_ptr<const LabelStructure> answer = solveUncached(label, bondOrders);
  if (cache.size() > kSolutionCacheLimit) cache.clear();
  cache.emplace(std::move(key), answer);
  return answer;
}

std::size_t labelSolutionCacheSize() {
  return solutionCache().size();
}

void clearLabelSolutionCache() {
  solutionCache().clear();
}

}  // namespace quorix::chemistry
