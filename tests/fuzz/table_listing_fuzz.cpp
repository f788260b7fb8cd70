// Input: the pattern (a length byte, then the text), a byte whose lowest bit asks for names with
// extensions, then a set of files (see UnpackFuzzFiles in fuzz_input.h) that becomes the folder.
// The folder's tables are listed with that pattern as the program lists a source; the list must
// be sorted and name only files of the folder.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/dbi_errors.h"
#include "engine/session.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_tables.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(table_listing, data, size) {
  using namespace orvinel::testing;
  FuzzInput input(data, size);
  const std::string pattern = input.Text();
  const bool extensions = (input.Byte() & 1) != 0;
  const std::string_view rest = input.Rest();
  const auto files = UnpackFuzzFiles(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
  auto& folder = FuzzFolder::Named("table_listing");
  folder.Fill(files);
  std::set<std::string> written;
  for (const auto& file : files) {
    written.insert(extensions ? file.name : std::filesystem::path(file.name).stem().string());
  }
  orvinel::engine::Session session(folder.Path() / "no-alias-file");
  std::vector<std::string> names;
  try {
    session.GetTableNames(folder.Path().string() + "/", pattern, extensions, false, names);
  } catch (const orvinel::engine::EDBEngineError&) {
    return 0;
  }
  if (!std::is_sorted(names.begin(), names.end())) std::abort();
  for (const auto& name : names) {
    if (!written.contains(name)) std::abort();
  }
  return 0;
}
