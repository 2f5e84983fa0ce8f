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

/// Benzene with aromatic bonds (type 4), as other programs may write it.
inline constexpr char kAromaticBenzeneMolfile[] =
    "benzene\n  Other\n\n"
    "  6  6  0  0  0  0  0  0  0  0999 V2000\n"
    "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.7500    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.7500    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.7500   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.7500   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  4  0\n  2  3  4  0\n  3  4  4  0\n  4  5  4  0\n  5  6  4  0\n  6  1  4  0\n"
    "M  END\n";

/// A V3000 Molfile of ethanol whose atoms all lie on one point.
inline constexpr char kStackedV3000Molfile[] =
    "\n  none\n\n  0  0  0     0  0            999 V3000\n"
    "M  V30 BEGIN CTAB\nM  V30 COUNTS 3 2 0 0 0\nM  V30 BEGIN ATOM\n"
    "M  V30 1 C 0 0 0 0\nM  V30 2 C 0 0 0 0\nM  V30 3 O 0 0 0 0\nM  V30 END ATOM\n"
    "M  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 2 3\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n";

}  // namespace quorix::interchange::testing
