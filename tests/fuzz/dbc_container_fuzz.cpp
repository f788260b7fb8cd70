// Input: a database container's files packed together (see UnpackFuzzFiles in fuzz_input.h): the
// entry whose name ends in .DCT is its memo file, the other its .DBC.
#include <span>

#include "common/ascii_text.h"
#include "engine/dbase/dbc_container.h"
#include "engine/dbi_errors.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(dbc_container, data, size) {
  std::string_view dbc;
  std::string_view dct;
  for (const auto& file : orvinel::testing::UnpackFuzzFiles(data, size)) {
    (orvinel::UpperAscii(file.name).ends_with(".DCT") ? dct : dbc) = file.bytes;
  }
  const auto bytes = [](std::string_view text) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  try {
    const auto container = orvinel::engine::dbase::ReadDbcContainer(bytes(dbc), bytes(dct), "fuzz.dbc");
    for (const auto& object : container.objects) {
      for (const auto* child : container.Children(object.id, "Field")) (void)child->Property(56);
    }
  } catch (const orvinel::engine::EDBEngineError&) {
  }
  return 0;
}
