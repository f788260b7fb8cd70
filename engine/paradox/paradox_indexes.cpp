#include "engine/paradox/paradox_indexes.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/code_page.h"
#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_layout.h"
#include "engine/table_files.h"

namespace orvinel::engine::paradox {
namespace {

// Index record fields an unkeyed table's secondary index adds after the indexed fields and counts
// as key fields (record number and block number).
constexpr std::size_t kUnkeyedLocatorKeys = 2;

enum class SecondaryKind { single_field, composite };

struct SecondaryFile {
  std::filesystem::path path;
  SecondaryKind kind;
  int number;  // .XGn: n; .Xnn: filled from the header (the extension's digits are not trusted)
};

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// .Xnn (two hex digits) or .XGn; other extensions that begin with X (.XLS, .XML) are not indexes.
std::optional<SecondaryFile> ClassifySecondary(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();  // ".X02", ".XG0"
  if (extension.size() != 4) return std::nullopt;
  if ((extension[2] == 'G' || extension[2] == 'g') && DigitValue(extension[3]) >= 0) {
    return SecondaryFile{path, SecondaryKind::composite, DigitValue(extension[3])};
  }
  const int high = DigitValue(extension[2]);
  const int low = DigitValue(extension[3]);
  if (high < 0 || high > 15 || low < 0 || low > 15) return std::nullopt;
  return SecondaryFile{path, SecondaryKind::single_field, 0};
}

[[noreturn]] void FailIndex(const ParadoxHeader& header, std::size_t offset, const std::string& what) {
  throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"File", header.file_name}}, AtOffset(offset, what));
}

TIndexDef PrimaryIndex(const std::filesystem::path& db_file, const ParadoxHeader& table,
                       const std::vector<TFieldDef>& fields, DirectoryListings* listings) {
  if (table.key_field_count == 0) {
    FailIndex(table, layout::kKeyFieldCount, "a keyed table (file type 0) has no key fields");
  }
  // The key comes from the table header; the .PX, when present, must agree with it.
  if (const auto px = FindFileIgnoringCase(db_file.parent_path(), db_file.stem().string() + ".PX", listings)) {
    const ParadoxHeader index = ReadParadoxHeader(*px, ParadoxFileKind::primary_index);
    if (index.fields.size() != table.key_field_count) {
      FailIndex(index, layout::kFieldCount, "primary index holds " + std::to_string(index.fields.size()) +
                                                " fields; the table has " + std::to_string(table.key_field_count) +
                                                " key fields");
    }
  }
  TIndexDef primary;
  for (std::size_t i = 0; i < table.key_field_count; ++i) primary.AddField(fields[i].Name);
  primary.Options = {ixPrimary, ixUnique};
  return primary;
}

struct SecondaryIndex {
  SecondaryFile file;
  TIndexDef definition;
};

SecondaryIndex ReadSecondary(SecondaryFile file, const ParadoxHeader& table, const std::vector<TFieldDef>& fields,
                             int code_page) {
  const ParadoxHeader index = ReadParadoxHeader(file.path, ParadoxFileKind::secondary_index);
  const bool composite_type = index.file_type == layout::kCompositeIndexMaintained ||
                              index.file_type == layout::kCompositeIndexNonMaintained;
  if (composite_type != (file.kind == SecondaryKind::composite)) {
    FailIndex(index, layout::kFileType, "file type " + std::to_string(index.file_type) + " does not belong in a " +
                                            (file.kind == SecondaryKind::composite ? ".XGn" : ".Xnn") + " file");
  }

  // The .DB numbers of the indexed fields (bit 15 marks a descending field).
  std::vector<std::uint16_t> indexed;
  if (index.has_field_numbers) {
    const std::size_t appended = table.file_type == layout::kKeyedTable ? table.key_field_count : kUnkeyedLocatorKeys;
    if (index.key_field_count <= appended || index.key_field_count > index.fields.size()) {
      FailIndex(index, layout::kKeyFieldCount,
                "key field count " + std::to_string(index.key_field_count) + " leaves no indexed field (" +
                    std::to_string(appended) + " locator fields, " + std::to_string(index.fields.size()) +
                    " fields in the index record)");
    }
    for (std::size_t i = 0; i < index.key_field_count - appended; ++i) indexed.push_back(index.fields[i].number);
  } else {
    indexed.push_back(index.first_indexed_field);  // level 3.x: single-field indexes only
  }

  TIndexDef definition;
  for (const std::uint16_t entry : indexed) {
    const std::size_t number = entry & ~layout::kDescendingFieldBit;
    if (number == 0 || number > fields.size()) {
      FailIndex(index, index.has_field_numbers ? layout::kExtendedHeaderEnd : layout::kFirstIndexedField,
                "indexed field number " + std::to_string(number) + " is not one of the table's " +
                    std::to_string(fields.size()) + " fields");
    }
    definition.AddField(fields[number - 1].Name);
  }
  const std::size_t first_field = indexed.front() & ~layout::kDescendingFieldBit;
  if (file.kind == SecondaryKind::single_field) {
    // A single-field index is named after its field; its stored name is empty.
    definition.Name = fields[first_field - 1].Name;
    file.number = static_cast<int>(first_field);
  } else {
    definition.Name = DecodeText(index.index_name, code_page);
  }
  if (index.file_type == layout::kSingleIndexNonMaintained || index.file_type == layout::kCompositeIndexNonMaintained) {
    definition.Options.Include(ixNonMaintained);
  }
  if (index.index_flags & layout::kIndexCaseInsensitive) definition.Options.Include(ixCaseInsensitive);
  if (index.index_flags & layout::kIndexDescending) definition.Options.Include(ixDescending);
  if (index.index_flags & layout::kIndexUnique) definition.Options.Include(ixUnique);
  return {std::move(file), std::move(definition)};
}

}  // namespace

std::vector<TIndexDef> ReadParadoxIndexes(const std::filesystem::path& db_file, const ParadoxHeader& table,
                                          const std::vector<TFieldDef>& fields, int code_page,
                                          DirectoryListings* listings) {
  std::vector<TIndexDef> indexes;
  if (table.file_type == layout::kKeyedTable) indexes.push_back(PrimaryIndex(db_file, table, fields, listings));

  std::vector<SecondaryIndex> secondaries;
  for (const auto& path : FindFamilyFiles(db_file.parent_path(), db_file.stem().string(), "X??", listings)) {
    if (const auto file = ClassifySecondary(path)) secondaries.push_back(ReadSecondary(*file, table, fields, code_page));
  }
  std::stable_sort(secondaries.begin(), secondaries.end(), [](const SecondaryIndex& a, const SecondaryIndex& b) {
    if (a.file.kind != b.file.kind) return a.file.kind == SecondaryKind::single_field;
    return a.file.number < b.file.number;
  });
  for (auto& secondary : secondaries) indexes.push_back(std::move(secondary.definition));
  return indexes;
}

}  // namespace orvinel::engine::paradox
