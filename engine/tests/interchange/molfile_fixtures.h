#pragma once

// Molfiles the tests open.

namespace quorix::interchange::testing {

/// Ethanol, C–C–O, as the editor writes a Molfile (1.5 units per bond, y up).
inline constexpr char kEthanolMolfile[] =
    "ethanol\n  Quorix          2D\n\n"
    "  3  2  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.5981    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n"
    "  2  3  1  0\n"
    "M  END\n";

}  // namespace quorix::interchange::testing
