#include "engine/ascii/ascii_table.h"

#include "engine/ascii/sch_schema.h"

namespace orvinel::engine {

using namespace ascii;

namespace {

TFieldType FieldTypeOf(const std::string& type) {
  if (type == "CHAR") return ftString;
  if (type == "FLOAT") return ftFloat;
  if (type == "NUMBER") return ftSmallint;  // the driver's NUMBER is a 16-bit integer
  if (type == "BOOL") return ftBoolean;
  if (type == "LONGINT") return ftInteger;
  if (type == "DATE") return ftDate;
  if (type == "TIME") return ftTime;
  return ftDateTime;  // TIMESTAMP; the parser admits no other
}

}  // namespace

TableStructure ReadAsciiTable(const std::filesystem::path& txt_file, const DriverOptions& options) {
  const Schema schema = ReadSchemaOf(txt_file, options.listings);
  TableStructure structure;
  structure.table_type = "ASCIIDRV";
  int field_number = 0;
  for (const auto& entry : schema.fields) {
    TFieldDef field;
    field.Name = entry.name;
    field.DataType = FieldTypeOf(entry.type);
    field.Size = field.DataType == ftString ? static_cast<std::uint16_t>(entry.width) : 0;
    field.FieldNo = ++field_number;
    structure.fields.push_back(field);
  }
  return structure;
}

}  // namespace orvinel::engine
