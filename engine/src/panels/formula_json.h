#pragma once

// A formula analysis as the page's formula text draws it:
// {"parts": [{"el", "n", "isotope"?}], "charge", "repeats": [{"parts",
// "charge", "label"}], "text"}.

#include "base/json.h"
#include "model/formula.h"

namespace quorix::panels {

base::Json formulaRecord(const model::FormulaAnalysis& analysis);

}  // namespace quorix::panels
