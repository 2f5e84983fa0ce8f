#pragma once

// A persistent, insertion-ordered map from identifier to immutable record.
//
// Document maps are edited one record at a time, and every edit keeps the old
// value alive in the undo history, so a copy per edit would cost the whole map
// each time. Here two persistent tries share structure between versions:
//
//  - the order: a 32-way vector trie of record slots in insertion order (a
//    removed record leaves an empty slot, compacted away once empty slots
//    outnumber live ones);
//  - the index: a hash trie from the identifier's hash to the record's slot.
//
// An update copies only the paths it touches (a few small nodes), so a
// version costs about a kilobyte, and lookups and updates take a few steps of
// 32-way branching. A `Builder` edits in place the nodes it has already
// copied, so a bulk edit copies each touched node once.
//
// The key of a record is `recordId(record)`, found by argument-dependent
// lookup; a record under a key always carries that key.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorix::model {

namespace detail {

inline constexpr unsigned kBits = 5;
inline constexpr std::size_t kWidth = std::size_t{1} << kBits;
inline constexpr std::size_t kMask = kWidth - 1;
// 64-bit hashes give 12 full levels of 5 bits; below that, collision lists.
inline constexpr unsigned kMaxHashDepth = 12;

/// A fresh edit token; nodes stamped with a builder's token belong to it.
std::uint64_t freshEditToken();

/// FNV-1a: stable across compilers, so behaviour never depends on the build.
std::uint64_t hashKey(std::string_view key);

}  // namespace detail

template <class V>
class OrderedMap {
 public:
  using Ptr = std::shared_ptr<const V>;

  OrderedMap() = default;

  /// Number of records.
  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

  /// The record under `key`, or null.
  const V* find(std::string_view key) const {
    const Ptr* slot = findSlot(key);
    return slot ? slot->get() : nullptr;
  }
  /// The shared record under `key`, or an empty pointer.
  Ptr get(std::string_view key) const {
    const Ptr* slot = findSlot(key);
    return slot ? *slot : Ptr();
  }
  bool contains(std::string_view key) const { return findSlot(key) != nullptr; }

  /// The record's place in the order: a later record has a larger place (not
  /// an index: removed records leave gaps). Nothing for an unknown key.
  std::optional<std::size_t> place(std::string_view key) const {
    std::uint32_t slot = 0;
    if (!findIndex(key, slot)) return std::nullopt;
    return slot;
  }

  /// Calls `visit(was, now)` (shared pointers, either of them empty) for
  /// every place where this map holds another record than `before` does: a
  /// record that came, went or was replaced, in the order of the places.
  /// Parts that the two versions share are skipped whole, so the cost
  /// follows the number of changes, not the size. Answers false, having
  /// stopped, once more than `limit` places differ, or at once when the two
  /// versions are laid out differently (one has outgrown the other's levels).
  /// A map whose removed places were compacted away holds its records at new
  /// places: they show as gone and come again.
  template <class F>
  bool forEachChange(const OrderedMap& before, std::size_t limit, F&& visit) const {
    if (order_ && before.order_ && depth_ != before.depth_) return false;
    std::size_t count = 0;
    return changesBetween(before.order_.get(), order_.get(), order_ ? depth_ : before.depth_, limit,
                          count, visit);
  }

  /// A map with `value` under its key: a known key keeps its position, a new
  /// key goes to the end. Storing the very same pointer changes nothing.
  OrderedMap set(Ptr value) const {
    Builder b(*this);
    b.set(std::move(value));
    return b.build();
  }
  /// A map without `key` (the same map when the key is absent).
  OrderedMap erase(std::string_view key) const {
    Builder b(*this);
    b.erase(key);
    return b.build();
  }

  /// True when both maps are the same version (no record differs).
  bool sameAs(const OrderedMap& other) const {
    return order_ == other.order_ && slots_ == other.slots_ && index_ == other.index_;
  }

  class const_iterator;
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, slots_); }

  /// The records in insertion order, as shared pointers.
  std::vector<Ptr> values() const {
    std::vector<Ptr> out;
    out.reserve(live_);
    for (const Ptr& p : *this) out.push_back(p);
    return out;
  }

  /// A map holding, in place of each record, the record `change` answers for
  /// it (records are visited in order; a null answer keeps the record). A
  /// new record must carry the key of the one it replaces. The index and
  /// every part of the order without a replaced record are shared, so that
  /// replacing many records costs one visit of each and no lookup.
  template <class F>
  OrderedMap replacedEach(F&& change) const {
    OrderedMap out = *this;
    if (order_) out.order_ = replaceUnder(order_, depth_, change);
    return out;
  }

  class Builder;

 private:
  // The order trie's nodes: leaves hold records; inner nodes hold children
  // that are leaves one level above the bottom and inner nodes higher up.
  struct VecNode {
    std::uint64_t owner = 0;
  };
  struct Leaf : VecNode {
    std::array<Ptr, detail::kWidth> leaves;
  };
  struct Inner : VecNode {
    std::array<std::shared_ptr<VecNode>, detail::kWidth> children;
  };
  struct IndexEntry {
    std::uint64_t hash;
    std::uint32_t slot;
  };
  struct HashNode {
    std::uint64_t owner = 0;
    std::uint32_t dataMap = 0;  // bits with an entry here
    std::uint32_t nodeMap = 0;  // bits with a child node
    std::vector<IndexEntry> data;  // in bit order; a collision list below the last level
    std::vector<std::shared_ptr<HashNode>> nodes;  // in bit order
  };

  // Bit counting without the compiler's library call (the baseline x86-64
  // target has no population-count instruction).
  static unsigned popcount(std::uint32_t v) {
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return static_cast<unsigned>((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
  }

  // --- order trie ---------------------------------------------------------

  // Levels above the leaves: capacity is kWidth^(depth_ + 1).
  std::size_t capacity() const {
    std::size_t c = detail::kWidth;
    for (unsigned i = 0; i < depth_; ++i) c *= detail::kWidth;
    return c;
  }

  const Ptr& slotAt(std::size_t i) const { return leafFor(i)->leaves[i & detail::kMask]; }

  const Leaf* leafFor(std::size_t i) const {
    const VecNode* node = order_.get();
    for (unsigned level = depth_; level > 0; --level)
      node = static_cast<const Inner*>(node)
                 ->children[(i >> (level * detail::kBits)) & detail::kMask]
                 .get();
    return static_cast<const Leaf*>(node);
  }

  // The node with the records under it replaced as `change` answers; the
  // very node when nothing under it changed. Copies are owned by no builder.
  template <class F>
  static std::shared_ptr<VecNode> replaceUnder(const std::shared_ptr<VecNode>& node,
                                               unsigned level, F& change) {
    if (level == 0) {
      const auto& leaf = static_cast<const Leaf&>(*node);
      std::shared_ptr<Leaf> copy;
      for (std::size_t i = 0; i < detail::kWidth; ++i) {
        if (!leaf.leaves[i]) continue;
        Ptr next = change(leaf.leaves[i]);
        if (!next) continue;
        if (!copy) {
          copy = std::make_shared<Leaf>(leaf);
          copy->owner = 0;
        }
        copy->leaves[i] = std::move(next);
      }
      return copy ? std::shared_ptr<VecNode>(std::move(copy)) : node;
    }
    const auto& inner = static_cast<const Inner&>(*node);
    std::shared_ptr<Inner> copy;
    for (std::size_t i = 0; i < detail::kWidth; ++i) {
      if (!inner.children[i]) continue;
      std::shared_ptr<VecNode> next = replaceUnder(inner.children[i], level - 1, change);
      if (next == inner.children[i]) continue;
      if (!copy) {
        copy = std::make_shared<Inner>(inner);
        copy->owner = 0;
      }
      copy->children[i] = std::move(next);
    }
    return copy ? std::shared_ptr<VecNode>(std::move(copy)) : node;
  }

  // --- index trie ---------------------------------------------------------

  const Ptr* findSlot(std::string_view key) const {
    std::uint32_t slot = 0;
    return findIndex(key, slot) ? &slotAt(slot) : nullptr;
  }

  bool findIndex(std::string_view key, std::uint32_t& slot) const {
    if (!index_) return false;
    std::uint64_t h = detail::hashKey(key);
    const HashNode* node = index_.get();
    for (unsigned depth = 0;; ++depth) {
      if (depth >= detail::kMaxHashDepth) {
        for (const IndexEntry& e : node->data)
          if (e.hash == h && keyAt(e.slot) == key) return slot = e.slot, true;
        return false;
      }
      std::uint32_t bit = std::uint32_t{1} << ((h >> (depth * detail::kBits)) & detail::kMask);
      if (node->dataMap & bit) {
        const IndexEntry& e = node->data[popcount(node->dataMap & (bit - 1))];
        if (e.hash == h && keyAt(e.slot) == key) return slot = e.slot, true;
        return false;
      }
      if (node->nodeMap & bit) {
        node = node->nodes[popcount(node->nodeMap & (bit - 1))].get();
        continue;
      }
      return false;
    }
  }

  // The places under two order-trie nodes of the same level (either may be
  // null: no records there) that hold different records.
  template <class F>
  static bool changesBetween(const VecNode* was, const VecNode* now, unsigned level,
                             std::size_t limit, std::size_t& count, F& visit) {
    if (was == now) return true;
    if (level == 0) {
      static const Ptr none;
      const auto* a = static_cast<const Leaf*>(was);
      const auto* b = static_cast<const Leaf*>(now);
      for (std::size_t i = 0; i < detail::kWidth; ++i) {
        const Ptr& before = a ? a->leaves[i] : none;
        const Ptr& after = b ? b->leaves[i] : none;
        if (before == after) continue;
        if (++count > limit) return false;
        visit(before, after);
      }
      return true;
    }
    const auto* a = static_cast<const Inner*>(was);
    const auto* b = static_cast<const Inner*>(now);
    for (std::size_t i = 0; i < detail::kWidth; ++i)
      if (!changesBetween(a ? a->children[i].get() : nullptr, b ? b->children[i].get() : nullptr,
                          level - 1, limit, count, visit))
        return false;
    return true;
  }

  std::string_view keyAt(std::uint32_t slot) const { return recordId(*slotAt(slot)); }

  std::shared_ptr<VecNode> order_;
  std::shared_ptr<HashNode> index_;
  std::size_t slots_ = 0;  // slots in use, empty ones included
  std::size_t live_ = 0;
  unsigned depth_ = 0;

 public:
  class const_iterator {
   public:
    using value_type = Ptr;
    using reference = const Ptr&;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    const_iterator() = default;
    reference operator*() const { return leaf_->leaves[pos_ & detail::kMask]; }
    const Ptr* operator->() const { return &**this; }
    const_iterator& operator++() {
      ++pos_;
      skipEmpty();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return pos_ == o.pos_; }
    bool operator!=(const const_iterator& o) const { return pos_ != o.pos_; }

   private:
    friend class OrderedMap;
    const_iterator(const OrderedMap* map, std::size_t pos) : map_(map), pos_(pos) { skipEmpty(); }
    void skipEmpty() {
      while (pos_ < map_->slots_) {
        if (!leaf_ || (pos_ & detail::kMask) == 0) leaf_ = map_->leafFor(pos_);
        if (leaf_->leaves[pos_ & detail::kMask]) return;
        ++pos_;
      }
    }
    const OrderedMap* map_ = nullptr;
    std::size_t pos_ = 0;
    const Leaf* leaf_ = nullptr;
  };

  /// A transient editor of one map. Nodes it copied are its own and are
  /// changed in place; `build` hands out an immutable map and the builder
  /// stays usable (its later edits copy again).
  class Builder {
   public:
    explicit Builder(OrderedMap base = OrderedMap())
        : map_(std::move(base)), token_(detail::freshEditToken()) {}
    // Two builders must never share a token: each would change the other's nodes.
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    Builder(Builder&&) = default;
    Builder& operator=(Builder&&) = default;

    /// The map as it stands, for reading only and only until the next change:
    /// keep `build()`'s answer instead.
    const OrderedMap& view() const { return map_; }
    std::size_t size() const { return map_.live_; }
    const V* find(std::string_view key) const { return map_.find(key); }
    Ptr get(std::string_view key) const { return map_.get(key); }
    bool contains(std::string_view key) const { return map_.contains(key); }

    /// Stores `value` under its key (position kept for a known key).
    /// Answers false when the very same pointer was already there.
    bool set(Ptr value) {
      std::string_view key = recordId(*value);
      std::uint64_t h = detail::hashKey(key);
      std::uint32_t slot = 0;
      if (lookup(h, key, slot)) {
        if (map_.slotAt(slot) == value) return false;
        writeSlot(slot, std::move(value));
        return true;
      }
      std::uint32_t fresh = static_cast<std::uint32_t>(map_.slots_);
      appendSlot(std::move(value));
      insertIndex(h, fresh);
      ++map_.live_;
      return true;
    }

    /// Removes `key`; answers false when it was absent.
    bool erase(std::string_view key) {
      std::uint64_t h = detail::hashKey(key);
      std::uint32_t slot = 0;
      if (!lookup(h, key, slot)) return false;
      removeIndex(h, slot);
      writeSlot(slot, Ptr());
      --map_.live_;
      std::size_t empty = map_.slots_ - map_.live_;
      if (empty > detail::kWidth && empty > map_.live_) compact();
      return true;
    }

    /// The map as it stands now.
    OrderedMap build() {
      token_ = detail::freshEditToken();
      return map_;
    }

   private:
    bool lookup(std::uint64_t h, std::string_view key, std::uint32_t& slot) const {
      const HashNode* node = map_.index_.get();
      if (!node) return false;
      for (unsigned depth = 0;; ++depth) {
        if (depth >= detail::kMaxHashDepth) {
          for (const IndexEntry& e : node->data)
            if (e.hash == h && map_.keyAt(e.slot) == key) return slot = e.slot, true;
          return false;
        }
        std::uint32_t bit = bitFor(h, depth);
        if (node->dataMap & bit) {
          const IndexEntry& e = node->data[popcount(node->dataMap & (bit - 1))];
          if (e.hash == h && map_.keyAt(e.slot) == key) return slot = e.slot, true;
          return false;
        }
        if (!(node->nodeMap & bit)) return false;
        node = node->nodes[popcount(node->nodeMap & (bit - 1))].get();
      }
    }

    static std::uint32_t bitFor(std::uint64_t h, unsigned depth) {
      return std::uint32_t{1} << ((h >> (depth * detail::kBits)) & detail::kMask);
    }

    template <class Node>
    std::shared_ptr<Node> own(const std::shared_ptr<Node>& node) {
      if (node && node->owner == token_) return node;
      auto copy = node ? std::make_shared<Node>(*node) : std::make_shared<Node>();
      copy->owner = token_;
      return copy;
    }

    // An order-trie node of the given kind, owned by this builder.
    template <class Node>
    std::shared_ptr<VecNode> ownVec(const std::shared_ptr<VecNode>& node) {
      if (node && node->owner == token_) return node;
      auto copy = node ? std::make_shared<Node>(static_cast<const Node&>(*node))
                       : std::make_shared<Node>();
      copy->owner = token_;
      return copy;
    }

    // Order trie.
    void writeSlot(std::size_t i, Ptr value) {
      std::shared_ptr<VecNode>* link = &map_.order_;
      for (unsigned level = map_.depth_; level > 0; --level) {
        *link = ownVec<Inner>(*link);
        link = &static_cast<Inner*>(link->get())
                    ->children[(i >> (level * detail::kBits)) & detail::kMask];
      }
      *link = ownVec<Leaf>(*link);
      static_cast<Leaf*>(link->get())->leaves[i & detail::kMask] = std::move(value);
    }

    void appendSlot(Ptr value) {
      std::size_t i = map_.slots_;
      if (map_.order_ && i == map_.capacity()) {
        auto root = std::make_shared<Inner>();
        root->owner = token_;
        root->children[0] = map_.order_;
        map_.order_ = root;
        ++map_.depth_;
      }
      ++map_.slots_;
      writeSlot(i, std::move(value));
    }

    // Index trie.
    void insertIndex(std::uint64_t h, std::uint32_t slot) {
      map_.index_ = own(map_.index_);
      HashNode* node = map_.index_.get();
      for (unsigned depth = 0;; ++depth) {
        if (depth >= detail::kMaxHashDepth) {
          node->data.push_back({h, slot});
          return;
        }
        std::uint32_t bit = bitFor(h, depth);
        if (node->nodeMap & bit) {
          auto& child = node->nodes[popcount(node->nodeMap & (bit - 1))];
          child = own(child);
          node = child.get();
          continue;
        }
        if (node->dataMap & bit) {
          // Push the resident entry one level down, together with the new one.
          unsigned at = popcount(node->dataMap & (bit - 1));
          IndexEntry resident = node->data[at];
          node->data.erase(node->data.begin() + at);
          node->dataMap &= ~bit;
          auto child = std::make_shared<HashNode>();
          child->owner = token_;
          placeEntry(*child, resident, depth + 1);
          node->nodes.insert(node->nodes.begin() + popcount(node->nodeMap & (bit - 1)), child);
          node->nodeMap |= bit;
          node = child.get();
          continue;
        }
        node->data.insert(node->data.begin() + popcount(node->dataMap & (bit - 1)), {h, slot});
        node->dataMap |= bit;
        return;
      }
    }

    static void placeEntry(HashNode& node, IndexEntry e, unsigned depth) {
      if (depth >= detail::kMaxHashDepth) {
        node.data.push_back(e);
        return;
      }
      std::uint32_t bit = bitFor(e.hash, depth);
      node.data.insert(node.data.begin() + popcount(node.dataMap & (bit - 1)), e);
      node.dataMap |= bit;
    }

    // Removes the entry of `slot`; the path is known to exist.
    void removeIndex(std::uint64_t h, std::uint32_t slot) {
      map_.index_ = own(map_.index_);
      std::vector<std::pair<HashNode*, std::uint32_t>> path;  // parent, bit
      HashNode* node = map_.index_.get();
      for (unsigned depth = 0;; ++depth) {
        if (depth >= detail::kMaxHashDepth) {
          for (auto it = node->data.begin(); it != node->data.end(); ++it)
            if (it->slot == slot) {
              node->data.erase(it);
              break;
            }
          break;
        }
        std::uint32_t bit = bitFor(h, depth);
        if (node->dataMap & bit) {
          node->data.erase(node->data.begin() + popcount(node->dataMap & (bit - 1)));
          node->dataMap &= ~bit;
          break;
        }
        auto& child = node->nodes[popcount(node->nodeMap & (bit - 1))];
        child = own(child);
        path.emplace_back(node, bit);
        node = child.get();
      }
      // Pull a lone remaining entry up, and drop empty nodes, so that equal
      // contents keep a compact shape.
      while (!path.empty()) {
        auto [parent, bit] = path.back();
        path.pop_back();
        unsigned at = popcount(parent->nodeMap & (bit - 1));
        HashNode* child = parent->nodes[at].get();
        bool empty = child->data.empty() && child->nodes.empty();
        bool single = child->nodes.empty() && child->data.size() == 1;
        if (!empty && !single) break;
        IndexEntry lone{};
        if (single) lone = child->data.front();
        parent->nodes.erase(parent->nodes.begin() + at);
        parent->nodeMap &= ~bit;
        if (single) {
          parent->data.insert(parent->data.begin() + popcount(parent->dataMap & (bit - 1)), lone);
          parent->dataMap |= bit;
        }
      }
    }

    // Rebuilds both tries without empty slots (slot numbers change).
    void compact() {
      std::vector<Ptr> records = map_.values();
      map_ = OrderedMap();
      token_ = detail::freshEditToken();
      for (Ptr& p : records) {
        std::uint64_t h = detail::hashKey(recordId(*p));
        std::uint32_t fresh = static_cast<std::uint32_t>(map_.slots_);
        appendSlot(std::move(p));
        insertIndex(h, fresh);
        ++map_.live_;
      }
    }

    OrderedMap map_;
    std::uint64_t token_;
  };
};

}  // namespace quorix::model
