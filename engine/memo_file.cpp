#include "engine/memo_file.h"

#include <algorithm>

#include "engine/table_files.h"

namespace orvinel::engine {

bool KeptInMemoFile(TFieldType type) {
  switch (type) {
    case ftMemo:
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: return true;
    default: return false;
  }
}

std::optional<std::string> MissingMemoFileWarning(const std::filesystem::path& table_file,
                                                  const std::vector<TFieldDef>& fields,
                                                  std::initializer_list<const char*> extensions,
                                                  DirectoryListings* listings) {
  const bool needs_memo_file =
      std::any_of(fields.begin(), fields.end(), [](const TFieldDef& field) { return KeptInMemoFile(field.DataType); });
  if (!needs_memo_file || extensions.size() == 0) return std::nullopt;
  const std::string base = table_file.stem().string();
  for (const char* extension : extensions) {
    if (FindFileIgnoringCase(table_file.parent_path(), base + extension, listings)) return std::nullopt;
  }
  const std::filesystem::path missing = table_file.parent_path() / (base + *extensions.begin());
  return "Memo file " + missing.string() + " is missing: table " + table_file.string() +
         " is read with its memo fields, whose contents are not there.";
}

}  // namespace orvinel::engine
