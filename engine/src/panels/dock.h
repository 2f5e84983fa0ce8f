#pragma once

// The tool dock's view model: the dock's tools with their pictures, which
// mirror the current tool options, and the options bar of the current tool.
// The page draws it as it is; a choice carries the options patch its click
// applies.
//
//   {"placing": null | name,
//    "tools": [{"id", "name", "tip", "on", "pressed", "picture"} | {"gap": true}, ...],
//    "options": null | {"tool", "items": [{"choice": {"tip", "on", "wide", "patch",
//                "picture"}} | {"divider": true} | {"hint": text}
//                | {"periodic": {"symbol", "outside"}}, ...]}}
//
// A picture is {"icon": name}, {"ring": sides, "aromatic": flag},
// {"text": label}, {"charge": "plus" | "minus"} or {"fill": orbital fill}.

#include <array>
#include <string>
#include <string_view>

#include "commands/key_names.h"
#include "editor/app_state.h"

namespace quorix::panels {

/// The elements of the element tool's bar, in order.
inline constexpr std::array<std::string_view, 10> kQuickElements{"C", "N",  "O",  "S", "P",
                                                                 "F", "Cl", "Br", "I", "H"};

/// The icon of a bond order and stereo pair; empty for a pair no icon shows.
std::string_view bondIconName(const editor::BondOption& bond);

/// The dock view model of the state's tool, options and placing; the tools'
/// keys named as `keyboard` names them.
std::string dockJson(const editor::AppState& state,
                     commands::Keyboard keyboard = commands::Keyboard::Mac);

}  // namespace quorix::panels
