// Workloads of the chemistry core: the label solver with a cold cache (what a
// document full of new labels costs), the worst label that fits the 40
// characters a label may hold, display tokens, and the valence rules.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "chemistry/elements.h"
#include "chemistry/label_solver.h"
#include "chemistry/label_tables.h"
#include "chemistry/label_tokens.h"
#include "workload.h"

namespace quorix::bench {
namespace {

// Feeds one shared list of labels to the solver and the token parser, and a repeating pattern of
// atoms to the valence rule. The solver workloads empty the solution cache before each call, while
// the token workload empties its own cache once per run. The slowest-example workload works in two
// stages: its preparation times every case and stores the winner in a global, which the measured
// body then solves, so the preparation has to come first.
struct LabelCase {
  std::string label;
  std::vector<int> orders;
};

// Every label the chemistry core's documentation works through, with the
// bonds it is solved for, then every abbreviation on one single bond.
std::vector<LabelCase> exampleLabels() {
  // Each entry in the orders is one bond: {1, 1} is two single bonds, {2} one double bond and {}
  // none. A text may recur with other bonds, as "Ph" does with {1}, {2} and {}.
  std::vector<LabelCase> cases = {
      {"CH2OH", {1}},
      {"OH", {1}},
      {"HO", {1}},
      {"O", {1}},
      {"O", {1, 1}},
      {"CO2H", {1}},
      {"COOH", {1}},
      {"CO2Et", {1}},
      {"CN", {1}},
      {"NC", {1}},
      {"SCN", {1}},
      {"NCS", {1}},
      {"NO2", {1}},
      {"MeO", {1}},
      {"OMe", {1}},
      {"F3C", {1}},
      {"NH3+", {1}},
      {"O-", {1}},
      {"O\xE2\x88\x92", {1}},
      {"CO2-", {1}},
      {"NEt3+", {1}},
      {"BF3-", {1}},
      {"SO3H", {1}},
      {"SO3", {1}},
      {"C(O)R", {1}},
      {"Ph", {1}},
      {"Ph", {2}},
      {"Ph", {}},
      {"Me", {}},
      {"CH4", {}},
      {"NH4+", {}},
      {"NH4+", {1}},
      {"CH2CH2", {1, 1}},
      {"CH2", {2}},
      {"NH", {1, 1}},
      {"CO", {1, 1}},
      {"SO2", {1, 1}},
      {"CH", {1, 1}},
      {"P(O)(OEt)2", {1}},
      {"N(Me)Ph", {1}},
      {"R", {1}},
      {"R'", {1}},
      {"R1", {1}},
      {"+", {1}},
      {"-", {1}},
      {"s-Pr", {1}},
      {"N(CH3)2", {1}},
      {"SO2Ph", {1}},
      {"t-Bu", {1}},
      {"O2N", {1}},
      {"CO2N", {1}},
      {"(O2N)", {1}},
      {"HC\xE2\x89\xA1"
       "C",
       {1}},
      {"CH2=CH", {1}},
      {"Ar", {1}},
      {"Ag", {1}},
      {"Pr", {1}},
      {"N(CH2CH2Cl)2", {1}},
      {"OR2", {1}},
      {"C#N", {1}},
      {"NH2", {1}},
      {"CH3", {1}},
      {"-O2N", {1}},
  };
  // Nothing removes duplicates, so an abbreviation already listed above is solved again.
  for (const chemistry::Abbreviation& a : chemistry::abbreviations())
    cases.push_back({std::string(a.name), {1}});
  return cases;
}

// The slowest label found within 40 characters (a search of random labels
// built from symbols, groups, counts and parentheses): it spends the whole
// completion budget and answers null.
const LabelCase kWorstLabel = {"SO2S=HSe299", {1, 1}};

// The cache is emptied before the clock starts, so the returned seconds cover the solving alone.
double secondsOf(const LabelCase& c) {
  chemistry::clearLabelSolutionCache();
  auto start = std::chrono::steady_clock::now();
  keep(chemistry::solveLabel(c.label, c.orders).get());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Holds an empty label without bonds until the preparation of the next-but-one workload's search
// fills it.
LabelCase slowestExample;

Register examples({"chemistry.solveLabel.examples.cold",
                   "every documented example label and abbreviation, each solved cold", nullptr,
                   [] {
                     static const std::vector<LabelCase> cases = exampleLabels();
                     for (const LabelCase& c : cases) {
                       // Clearing inside the loop keeps a repeated label from being answered by
                       // its earlier solution.
                       chemistry::clearLabelSolutionCache();
                       keep(chemistry::solveLabel(c.label, c.orders).get());
                     }
                   }});

Register slowest({"chemistry.solveLabel.slowestExample.cold",
                  "the slowest of those labels alone, solved cold (named on stderr)",
                  [] {
                    // Below any possible duration, so the first case is always taken and the
                    // global is never left empty.
                    double worst = -1;
                    for (const LabelCase& c : exampleLabels()) {
                      std::vector<double> runs;
                      for (int i = 0; i < 15; ++i) runs.push_back(secondsOf(c));
                      std::sort(runs.begin(), runs.end());
                      // Index 7 of the 15 sorted times is the median, so one disturbed run can't
                      // decide the choice. The strict comparison keeps the earlier case on a tie.
                      if (runs[runs.size() / 2] > worst) {
                        worst = runs[runs.size() / 2];
                        slowestExample = c;
                      }
                    }
                    // The choice rests on measured times and may differ between runs, so the label
                    // is printed to tell which one the figures belong to.
                    std::fprintf(stderr, "slowest example label: %s on %zu bonds\n",
                                 slowestExample.label.c_str(), slowestExample.orders.size());
                  },
                  [] { secondsOf(slowestExample); }});

Register worst({"chemistry.solveLabel.worst40.cold",
                "the worst label found within 40 characters, solved cold", nullptr,
                [] { secondsOf(kWorstLabel); }});

Register tokens({"chemistry.parseLabelFormula.examples.cold",
                 "display tokens of every example label and abbreviation, cold", nullptr, [] {
                   static const std::vector<LabelCase> cases = exampleLabels();
                   // Parsing takes only the text, so within one run the later entries for "Ph"
                   // repeat the first request.
                   chemistry::clearLabelFormulaCache();
                   for (const LabelCase& c : cases)
                     keep(chemistry::parseLabelFormula(c.label).get());
                 }});

Register valence(
    {"chemistry.implicitHydrogens.10k",
     "valence rule of 10,000 atoms of mixed elements, charges and bond sums", nullptr, [] {
       static const char* const kElements[] = {"C", "N", "O", "S", "P", "Cl", "B", "Si", "Fe", "H"};
       int total = 0;
       // Charges cycle through -1, 0 and 1, bond sums through 0 to 4. As 5 divides 10, an element
       // always meets the same sum: "C" at index 0 gets 0, "Fe" at index 8 gets 3. The pattern
       // therefore repeats every 30 atoms.
       for (int i = 0; i < 10000; ++i)
         total += chemistry::implicitHydrogens(kElements[i % 10], i % 3 - 1, 0, i % 5).hydrogens;
       keep(&total);
     }});

}  // namespace
}  // namespace quorix::bench
