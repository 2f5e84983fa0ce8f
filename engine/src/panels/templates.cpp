/*
 * Holds the built-in structures as named groups and serves them as a flat list, by exact name, by
 * ranked search and as JSON. The groups are a constant table built on first use; the flat list
 * points into it, and lookup and search walk that list, so the order of the table is also the
 * order of the catalogue and of equally ranked results. The JSON is written straight from the
 * groups. A search folds the query once, scores each template by its name and its best alias, then
 * sorts and cuts the list.
 */
#include "panels/templates.h"

#include <algorithm>

#include "base/json.h"
#include "base/text.h"

namespace quorix::panels {

namespace {

// Score of a phrase alias: equal to the query, or the query at the start of
// the phrase or of one of its words, or (long queries) anywhere in it.
double aliasScore(std::string_view alias, std::string_view q) {
  // The comparison is byte for byte and folds nothing here. The query arrives in lower case, so an
  // alias with a capital letter in the table could not match at that letter.
  if (alias == q) return 100;
  // A query longer than the alias is harmless: substr stops at the end and the shorter text
  // compares unequal.
  if (alias.substr(0, q.size()) == q) return 60;
  // Only a space starts a new word. "lac" scores 60 on "beta lactam" through its second word,
  // while "ht" scores 0 on "5-ht", since a hyphen does not count and the query is too short for
  // the test below.
  for (std::size_t space = alias.find(' '); space != std::string_view::npos;
       space = alias.find(' ', space + 1)) {
    std::string_view word = alias.substr(space + 1);
    if (word.substr(0, q.size()) == q) return 60;
  }
  // The length is in bytes and keeps one- and two-letter queries from matching inside many
  // aliases: "ren" scores 20 on "arene", "re" scores 0.
  if (q.size() > 2 && alias.find(q) != std::string_view::npos) return 20;
  return 0;
}

}  // namespace

const std::vector<TemplateGroup>& templateGroups() {
  // Write new aliases in lower case, because the search folds names but not aliases. An alias may
  // repeat across templates: "a" belongs to both Alanine and Adenine, and the one listed earlier
  // comes first in the results.
  static const std::vector<TemplateGroup> groups{
      {"rings", "Rings", {
        {"Benzene", "c1ccccc1", {"phenyl", "arene"}},
        {"Cyclohexane", "C1CCCCC1", {}},
        {"Cyclopentane", "C1CCCC1", {}},
        {"Cyclobutane", "C1CCC1", {}},
        {"Cyclopropane", "C1CC1", {}},
        {"Cycloheptane", "C1CCCCCC1", {}},
        {"Cyclohexene", "C1=CCCCC1", {}},
        {"Cyclopentadiene", "C1=CCC=C1", {"cp"}},
        {"Naphthalene", "c1ccc2ccccc2c1", {}},
        {"Anthracene", "c1ccc2cc3ccccc3cc2c1", {}},
        {"Phenanthrene", "c1ccc2c(c1)ccc1ccccc12", {}},
        {"Biphenyl", "c1ccc(cc1)-c1ccccc1", {}},
        {"Fluorene", "C1c2ccccc2-c2ccccc12", {}},
        {"Norbornane", "C1CC2CCC1C2", {"bicyclo"}},
        {"Adamantane", "C1C2CC3CC1CC(C2)C3", {}},
      }},
      {"heterocycles", "Heterocycles", {
        {"Pyridine", "c1ccncc1", {"py"}},
        {"Pyrimidine", "c1cncnc1", {}},
        {"Pyrazine", "c1cnccn1", {}},
        {"Pyridazine", "c1ccnnc1", {}},
        {"Pyrrole", "c1cc[nH]c1", {}},
        {"Furan", "c1ccoc1", {}},
        {"Thiophene", "c1ccsc1", {}},
        {"Imidazole", "c1c[nH]cn1", {}},
        {"Pyrazole", "c1cn[nH]c1", {}},
        {"Oxazole", "c1cocn1", {}},
        {"Thiazole", "c1cscn1", {}},
        {"1,2,3-Triazole", "c1c[nH]nn1", {}},
        {"Tetrazole", "c1nnn[nH]1", {}},
        {"Indole", "c1ccc2[nH]ccc2c1", {}},
        {"Benzimidazole", "c1ccc2[nH]cnc2c1", {}},
        {"Benzofuran", "c1ccc2occc2c1", {}},
        {"Benzothiophene", "c1ccc2sccc2c1", {}},
        {"Quinoline", "c1ccc2ncccc2c1", {}},
        {"Isoquinoline", "c1ccc2cnccc2c1", {}},
        {"Purine", "c1ncc2[nH]cnc2n1", {}},
        {"Carbazole", "c1ccc2c(c1)[nH]c1ccccc12", {}},
        {"Piperidine", "C1CCNCC1", {}},
        {"Piperazine", "C1CNCCN1", {}},
        {"Morpholine", "C1COCCN1", {}},
        {"Pyrrolidine", "C1CCNC1", {}},
        {"Tetrahydrofuran", "C1CCOC1", {"thf"}},
        {"Tetrahydropyran", "C1CCOCC1", {"thp"}},
        {"1,4-Dioxane", "C1COCCO1", {}},
        {"Oxirane", "C1CO1", {"epoxide"}},
        {"Aziridine", "C1CN1", {}},
        {"Azetidine", "C1CNC1", {}},
        {"\u03B2-Lactam", "O=C1CCN1", {"azetidinone", "beta lactam", "lactam"}},
      }},
      {"amino-acids", "Amino acids", {
        {"Glycine", "NCC(=O)O", {"gly", "g"}},
        {"Alanine", "N[C@@H](C)C(=O)O", {"ala", "a"}},
        {"Valine", "N[C@@H](C(C)C)C(=O)O", {"val", "v"}},
        {"Leucine", "N[C@@H](CC(C)C)C(=O)O", {"leu", "l"}},
        {"Isoleucine", "N[C@@H]([C@@H](C)CC)C(=O)O", {"ile", "i"}},
        {"Proline", "OC(=O)[C@@H]1CCCN1", {"pro", "p"}},
        {"Phenylalanine", "N[C@@H](Cc1ccccc1)C(=O)O", {"phe", "f"}},
        {"Tyrosine", "N[C@@H](Cc1ccc(O)cc1)C(=O)O", {"tyr", "y"}},
        {"Tryptophan", "N[C@@H](Cc1c[nH]c2ccccc12)C(=O)O", {"trp", "w"}},
        {"Serine", "N[C@@H](CO)C(=O)O", {"ser", "s"}},
        {"Threonine", "N[C@@H]([C@H](O)C)C(=O)O", {"thr", "t"}},
        {"Cysteine", "N[C@@H](CS)C(=O)O", {"cys", "c"}},
        {"Methionine", "N[C@@H](CCSC)C(=O)O", {"met", "m"}},
        {"Asparagine", "N[C@@H](CC(N)=O)C(=O)O", {"asn", "n"}},
        {"Glutamine", "N[C@@H](CCC(N)=O)C(=O)O", {"gln", "q"}},
        {"Aspartic acid", "N[C@@H](CC(=O)O)C(=O)O", {"asp", "d", "aspartate"}},
        {"Glutamic acid", "N[C@@H](CCC(=O)O)C(=O)O", {"glu", "e", "glutamate"}},
        {"Lysine", "N[C@@H](CCCCN)C(=O)O", {"lys", "k"}},
        {"Arginine", "N[C@@H](CCCNC(N)=N)C(=O)O", {"arg", "r"}},
        {"Histidine", "N[C@@H](Cc1c[nH]cn1)C(=O)O", {"his", "h"}},
      }},
      {"bio", "Biomolecules", {
        {"Adenine", "Nc1ncnc2[nH]cnc12", {"nucleobase", "a"}},
        {"Guanine", "Nc1nc2[nH]cnc2c(=O)[nH]1", {"nucleobase", "g"}},
        {"Cytosine", "Nc1cc[nH]c(=O)n1", {"nucleobase", "c"}},
        {"Thymine", "Cc1c[nH]c(=O)[nH]c1=O", {"nucleobase", "t"}},
        {"Uracil", "O=c1cc[nH]c(=O)[nH]1", {"nucleobase", "u"}},
        {"\u03B2-D-Glucose", "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O", {"glucopyranose", "sugar", "beta"}},
        {"\u03B2-D-Ribose", "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H]1O", {"ribofuranose", "sugar", "beta"}},
        {"Glycerol", "OCC(O)CO", {}},
        {"Urea", "NC(N)=O", {}},
        {"Citric acid", "OC(=O)CC(O)(CC(=O)O)C(=O)O", {"citrate"}},
        {"Dopamine", "NCCc1ccc(O)c(O)c1", {}},
        {"Serotonin", "NCCc1c[nH]c2ccc(O)cc12", {"5-ht"}},
        {"Adrenaline", "CNC[C@H](O)c1ccc(O)c(O)c1", {"epinephrine"}},
        {"Cholesterol", "C[C@H](CCCC(C)C)[C@H]1CC[C@@H]2[C@@]1(CC[C@H]3[C@H]2CC=C4[C@@]3(CC[C@@H](C4)O)C)C", {"steroid"}},
        {"Testosterone", "C[C@]12CC[C@H]3[C@@H](CCC4=CC(=O)CC[C@]34C)[C@@H]1CC[C@@H]2O", {"steroid"}},
      }},
      {"drugs", "Well-known molecules", {
        {"Aspirin", "CC(=O)Oc1ccccc1C(=O)O", {"acetylsalicylic acid"}},
        {"Paracetamol", "CC(=O)Nc1ccc(O)cc1", {"acetaminophen"}},
        {"Ibuprofen", "CC(C)Cc1ccc(cc1)C(C)C(=O)O", {}},
        {"Caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C", {}},
        {"Nicotine", "CN1CCC[C@H]1c1cccnc1", {}},
        {"Vanillin", "COc1cc(C=O)ccc1O", {}},
        {"Menthol", "CC(C)[C@@H]1CC[C@@H](C)C[C@H]1O", {}},
        {"Penicillin G", "CC1(C)S[C@@H]2[C@H](NC(=O)Cc3ccccc3)C(=O)N2[C@H]1C(=O)O", {"benzylpenicillin"}},
        {"Salicylic acid", "OC(=O)c1ccccc1O", {}},
        {"Benzoic acid", "OC(=O)c1ccccc1", {}},
        {"Aniline", "Nc1ccccc1", {}},
        {"Phenol", "Oc1ccccc1", {}},
        {"Styrene", "C=Cc1ccccc1", {}},
      }},
      {"reagents", "Solvents & reagents", {
        {"DMSO", "CS(C)=O", {"dimethyl sulfoxide"}},
        {"DMF", "CN(C)C=O", {"dimethylformamide"}},
        {"Acetone", "CC(C)=O", {}},
        {"Acetonitrile", "CC#N", {"mecn"}},
        {"Ethyl acetate", "CCOC(C)=O", {"etoac"}},
        {"Dichloromethane", "ClCCl", {"dcm"}},
        {"Toluene", "Cc1ccccc1", {}},
        {"Triethylamine", "CCN(CC)CC", {"et3n", "tea"}},
        {"DIPEA", "CCN(C(C)C)C(C)C", {"hunig base", "diisopropylethylamine"}},
        {"DMAP", "CN(C)c1ccncc1", {}},
        {"DBU", "C1CCC2=NCCCN2CC1", {}},
        {"TFA", "OC(=O)C(F)(F)F", {"trifluoroacetic acid"}},
        {"Boc anhydride", "CC(C)(C)OC(=O)OC(=O)OC(C)(C)C", {"boc2o"}},
        {"NBS", "O=C1CCC(=O)N1Br", {"n-bromosuccinimide"}},
        {"mCPBA", "OOC(=O)c1cccc(Cl)c1", {"peracid"}},
        {"DCC", "C1CCC(CC1)N=C=NC1CCCCC1", {"carbodiimide"}},
        {"Triphenylphosphine", "c1ccc(cc1)P(c1ccccc1)c1ccccc1", {"pph3"}},
        {"TBSCl", "CC(C)(C)[Si](C)(C)Cl", {"tbdmscl", "silyl"}},
        {"Tosyl chloride", "Cc1ccc(cc1)S(Cl)(=O)=O", {"tscl"}},
        {"Pinacolborane", "CC1(C)OBOC1(C)C", {"hbpin", "bpin"}},
      }},  };
  return groups;
}

const std::vector<const Template*>& templateCatalogue() {
  static const std::vector<const Template*> all = [] {
    std::vector<const Template*> out;
    for (const TemplateGroup& group : templateGroups())
      for (const Template& item : group.items) out.push_back(&item);
    return out;
  }();
  return all;
}

const Template* templateByName(std::string_view name) {
  for (const Template* item : templateCatalogue())
    if (item->name == name) return item;
  return nullptr;
}

std::vector<TemplateMatch> searchTemplates(std::string_view query, std::size_t limit) {
  std::string q = base::toLowerJs(base::trimJs(query));
  std::vector<TemplateMatch> out;
  // An empty or all-blank query ends here. Without this, the empty text would count as a prefix of
  // every name and return the whole catalogue.
  if (q.empty()) return out;
  for (const Template* item : templateCatalogue()) {
    std::string name = base::toLowerJs(item->name);
    double alias = 0;
    // Only the best alias counts; scores are not added up. The maximum is one of the literals 0,
    // 20, 60 or 100, so the equality tests below are exact although the type is double.
    for (std::string_view a : item->aka) alias = std::max(alias, aliasScore(a, q));
    double score = 0;
    // The first branch that holds decides, so the branches must stay in falling order of score.
    // For "acid", Aspirin gets 60 from a word of its alias "acetylsalicylic acid", while Citric
    // acid gets 40, because a name earns the prefix score only at its very start.
    if (name == q || alias == 100)
      score = 100;
    else if (name.compare(0, q.size(), q) == 0)
      score = 80 - 0.1 * static_cast<double>(base::utf16Length(item->name));
    else if (alias == 60)
      score = 60;
    else if (name.find(q) != std::string::npos)
      score = 40;
    else if (alias == 20)
      score = 20;
    if (score > 0) out.push_back({item, score});
  }
  // Stability keeps equal scores in catalogue order; a plain sort could return ties in any order.
  std::stable_sort(out.begin(), out.end(),
                   [](const TemplateMatch& x, const TemplateMatch& y) { return x.score > y.score; });
  // Cutting after the sort keeps the best matches; a limit of 0 gives an empty list.
  if (out.size() > limit) out.resize(limit);
  return out;
}

// The text is built anew on each call, so the caller gets its own string.
std::string templateGroupsJson() {
  base::Json groups = base::Json::array();
  for (const TemplateGroup& group : templateGroups()) {
    base::Json g = base::Json::object();
    g.add("id", group.id);
    g.add("name", group.name);
    base::Json items = base::Json::array();
    for (const Template& item : group.items) {
      base::Json t = base::Json::object();
      t.add("name", item.name);
      t.add("smiles", item.smiles);
      // A template without aliases still gets an "aka" member, holding an empty array, so a reader
      // need not test for its absence.
      base::Json aka = base::Json::array();
      for (std::string_view a : item.aka) aka.push(a);
      t.add("aka", std::move(aka));
      items.push(std::move(t));
    }
    g.add("items", std::move(items));
    groups.push(std::move(g));
  }
  return base::stringifyJson(groups);
}

}  // namespace quorix::panels
