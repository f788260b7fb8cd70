#include "engine/ascii/ascii_table.h"

#include <algorithm>
#include <charconv>

#include "common/ascii_text.h"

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

// The code page of the engine's "ascii" language driver, also the text driver's default.
constexpr int kAsciiDriverCodePage = 850;

}  // namespace

TextCodePage AsciiTextCodePage(const Schema& schema, const DriverOptions& options) {
  if (options.code_page != 0) return {options.code_page, "the setting"};
  const std::string upper = UpperAscii(schema.charset);
  const std::string named = "the schema's CHARSET " + schema.charset;
  const auto digit = std::find_if(upper.begin(), upper.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digit != upper.end()) {
    int code_page = 0;
    std::from_chars(&*digit, upper.data() + upper.size(), code_page);
    if (code_page >= 437) return {code_page, named};
  }
  if (upper.find("WIN") != std::string::npos || upper.find("ANSI") != std::string::npos) return {1252, named};
  if (upper == "ASCII") return {kAsciiDriverCodePage, named};
  return {kAsciiDriverCodePage, "the default for tables that name none"};
}

TableStructure ReadAsciiTable(const std::filesystem::path& txt_file, const DriverOptions& options) {
  const Schema schema = ReadSchemaOf(txt_file, options.listings);
  TableStructure structure;
  structure.table_type = "ASCIIDRV";
  structure.text_code_page = AsciiTextCodePage(schema, options);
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
