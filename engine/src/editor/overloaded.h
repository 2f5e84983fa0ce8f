#pragma once

// One visitor from several lambdas, for `std::visit` over the gesture kinds.

namespace quorix::editor::detail {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace quorix::editor::detail
