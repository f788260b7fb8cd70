// Input: the text of an SQL map file. Both loaders read it, then every phrase of the section "[A]"
// is formatted the way the script uses it.
#include <filesystem>
#include <string>
#include <string_view>

#include "common/format.h"
#include "common/notices.h"
#include "sqlgen/sql_map_file.h"
#include "sqlgen/phrase_format.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

class IgnoredNotices final : public orvinel::Notices {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&) override {}
};


void FormatEach(const orvinel::sqlgen::SqlMaps& maps, int entry_count) {
  using orvinel::sqlgen::FormatPhrase;
  using orvinel::sqlgen::NameList;
  const auto& phrases = maps.SqlPhrases;
  const NameList fields{{"A\"b", "c]`'d"}};
  for (const auto* phrase : {&phrases.CreateTable, &phrases.FieldMask, &phrases.Default, &phrases.Check,
                             &phrases.Primary, &phrases.Foreign, &phrases.Index}) {
    try {
      FormatPhrase(*phrase, {std::string("n'a\"m]e`"), fields, std::string("T"), fields, std::string("")});
    } catch (const orvinel::EConvertError&) {
    }
  }
  for (int entry = 1; entry < entry_count; ++entry) {
    try {
      orvinel::Format(maps.TypeMap[static_cast<std::size_t>(entry)].SqlType, {std::int64_t{30}, std::int64_t{2}});
    } catch (const orvinel::EConvertError&) {
    }
    try {
      FormatPhrase(maps.TypeMap[static_cast<std::size_t>(entry)].DefaultFormat, {std::string("O'Hara")});
    } catch (const orvinel::EConvertError&) {
    }
  }
}

}  // namespace

ORVINEL_FUZZ_TARGET(sql_map, data, size) {
  // The loaders read a file: one per process, rewritten in place for each input.
  auto& folder = orvinel::testing::FuzzFolder::Named("sql_map");
  folder.Write("SQL Maps.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  const std::filesystem::path map_path = folder.Path() / "SQL Maps.txt";
  IgnoredNotices notices;
  std::vector<std::string> servers;
  orvinel::sqlgen::LoadServerList(map_path, notices, servers);
  orvinel::sqlgen::SqlMaps maps;
  int entry_count = 0;
  try {
    entry_count = orvinel::sqlgen::LoadSqlMaps(map_path, "[A]", maps, notices);
  } catch (const orvinel::sqlgen::ESqlMapError&) {
    return 0;
  }
  if (entry_count < 0 || static_cast<std::size_t>(entry_count) > maps.TypeMap.size()) abort();
  FormatEach(maps, entry_count);
  return 0;
}
