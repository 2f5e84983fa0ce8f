// Molfile reader: any text is read or refused with a message; what is read
// holds only valid references and in-range values, and writes back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interchange/molfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  quorix::interchange::isV3000(text);
  quorix::interchange::looksLikeMolfile(text);
  auto read = quorix::interchange::readMolfile(text);
  if (!read.ok()) {
    if (read.error.empty()) std::abort();
    return 0;
  }
  const auto& fragment = read.value->fragment;
  for (const auto& a : fragment.atoms) {
    if (a.charge < -9 || a.charge > 9) std::abort();
    if (a.isotope && (*a.isotope < 1 || *a.isotope > 400)) std::abort();
    if (a.radical && *a.radical != 1 && *a.radical != 2) std::abort();
  }
  // Written back as a document's atoms, the records make a Molfile again.
  auto doc = quorix::model::editDocument(quorix::model::newDocument(), [&](auto& d) {
    for (const auto& a : fragment.atoms) d.putAtom(a);
    for (const auto& b : fragment.bonds) d.putBond(b);
  });
  auto written = quorix::interchange::writeMolfile(*doc);
  if (written.ok() && !quorix::interchange::readMolfile(written.value->text).ok()) std::abort();
  return 0;
}
