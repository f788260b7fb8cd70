#include "engine/paradox/paradox_table.h"

#include "engine/code_page.h"
#include "engine/memo_file.h"
#include "engine/paradox/paradox_code_page.h"
#include "engine/paradox/paradox_field_types.h"
#include "engine/paradox/paradox_header.h"
#include "engine/paradox/paradox_indexes.h"
#include "engine/paradox/paradox_layout.h"
#include "engine/paradox/paradox_validity.h"
#include "engine/table_files.h"

namespace orvinel::engine {

using namespace paradox;

TableStructure ReadParadoxTable(const std::filesystem::path& db_file, const DriverOptions& options) {
  const ParadoxHeader header = ReadParadoxHeader(db_file, ParadoxFileKind::table);
  TableStructure structure;
  structure.table_type = "PARADOX";
  structure.text_code_page = ParadoxTextCodePage(header, options);
  const int code_page = structure.text_code_page.code_page;
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const ParadoxFieldDescriptor& descriptor = header.fields[i];
    TFieldDef field = ParadoxFieldDefinition(descriptor.type, descriptor.size);
    field.Name = DecodeText(descriptor.name, code_page);
    field.FieldNo = static_cast<int>(i + 1);
    structure.fields.push_back(std::move(field));
  }
  structure.indexes = ReadParadoxIndexes(db_file, header, structure.fields, code_page, options.listings);
  if (auto warning = MissingMemoFileWarning(db_file, structure.fields, {".MB"}, options.listings)) {
    structure.warnings.push_back(std::move(*warning));
  }

  const auto val_file = FindFileIgnoringCase(db_file.parent_path(), db_file.stem().string() + ".VAL", options.listings);
  if (!val_file) return structure;
  ParadoxValidity validity = ReadParadoxValidity(*val_file, header, code_page, options.listings);
  structure.validity_checks = std::move(validity.checks);
  structure.constraints = std::move(validity.constraints);
  structure.ApplyRequiredChecks();
  return structure;
}

}  // namespace orvinel::engine
