#include "engine/ascii/sch_schema.h"

#include <charconv>
#include <map>

#include "common/ascii_text.h"
#include "engine/code_page.h"
#include "engine/dbi_errors.h"
#include "engine/table_files.h"

namespace orvinel::engine::ascii {
namespace {

constexpr std::string_view kLineBlanks = " \t\r";

constexpr const char* kFieldTypes[] = {"CHAR", "FLOAT", "NUMBER", "BOOL", "LONGINT", "DATE", "TIME", "TIMESTAMP"};
constexpr int kMaxCharWidth = 255;
constexpr int kMaxFieldNumber = 1024;

struct Line {
  int number = 0;
  std::string key;  // upper case
  std::string value;
};

class SchemaParser {
 public:
  SchemaParser(std::string file_name) : m_file_name(std::move(file_name)) {}

  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"File", m_file_name}},
                         (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + what);
  }

  int Number(const Line& line, const std::string& text, const char* what, int low, int high) const {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || value < low ||
        value > high) {
      Fail(line.number, "the " + std::string(what) + " \"" + text + "\" of " + line.key + " is not a number from " +
                            std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
  }

  SchemaField Field(const Line& line) const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const auto comma = line.value.find(',', start);
      parts.push_back(Trim(std::string_view(line.value).substr(start, comma == std::string::npos ? std::string::npos
                                                                                                  : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (parts.size() < 4 || parts.size() > 5) {
      Fail(line.number, line.key + " has " + std::to_string(parts.size()) +
                            " parts; name, type, width, decimals and offset are expected");
    }
    SchemaField field;
    field.name = DecodeText(parts[0], 0);
    if (field.name.empty()) Fail(line.number, line.key + " has no field name");
    field.type = UpperAscii(parts[1]);
    bool known = false;
    for (const char* type : kFieldTypes) known = known || field.type == type;
    if (!known) Fail(line.number, "field type \"" + parts[1] + "\" of " + line.key + " is not one the text driver knows");
    field.width = Number(line, parts[2], "width", 1, field.type == "CHAR" ? kMaxCharWidth : 0xFFFF);
    field.decimals = Number(line, parts[3], "decimals", 0, field.width);
    if (parts.size() == 5) field.offset = Number(line, parts[4], "offset", 0, 0xFFFF);
    return field;
  }

 private:
  std::string m_file_name;
};

}  // namespace

Schema ParseSchema(std::string_view text, const std::string& table_base, const std::string& file_name) {
  SchemaParser parser(file_name);
  std::map<std::string, std::vector<Line>> sections;  // upper-case name -> its key lines
  std::string first_section;
  std::string current;
  bool in_section = false;
  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    const std::string line = Trim(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), kLineBlanks);
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++number;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') parser.Fail(number, "section line does not end with \"]\"");
      current = UpperAscii(Trim(std::string_view(line).substr(1, line.size() - 2)));
      if (!in_section) first_section = current;
      in_section = true;
      sections[current];
      continue;
    }
    const auto equals = line.find('=');
    if (!in_section || equals == std::string::npos || equals == 0) {
      parser.Fail(number, "\"" + DecodeText(line, 0) + "\" is neither a section nor a key = value line");
    }
    sections[current].push_back({number, UpperAscii(Trim(std::string_view(line).substr(0, equals))),
                                 Trim(std::string_view(line).substr(equals + 1))});
  }
  if (sections.empty()) parser.Fail(0, "the schema has no section");
  const auto named = sections.find(UpperAscii(table_base));
  const std::vector<Line>& lines = named != sections.end() ? named->second : sections[first_section];

  Schema schema;
  std::map<int, SchemaField> fields;
  for (const auto& line : lines) {
    if (line.key == "FILETYPE") {
      schema.file_type = UpperAscii(line.value);
      if (schema.file_type != "FIXED" && schema.file_type != "VARYING") {
        parser.Fail(line.number, "FILETYPE \"" + line.value + "\" is neither FIXED nor VARYING");
      }
    } else if (line.key == "CHARSET") {
      schema.charset = line.value;
    } else if (line.key == "DELIMITER" || line.key == "SEPARATOR") {
      // One visible character; the separator may not be a blank.
      if (line.value.size() != 1 || (line.key == "SEPARATOR" && line.value == " ")) {
        parser.Fail(line.number, line.key + " \"" + DecodeText(line.value, 0) + "\" is not one visible character");
      }
      (line.key == "DELIMITER" ? schema.delimiter : schema.separator) = line.value[0];
    } else if (line.key.size() > 5 && line.key.rfind("FIELD", 0) == 0) {
      const int field_number = parser.Number(line, line.key.substr(5), "number", 1, kMaxFieldNumber);
      if (!fields.emplace(field_number, parser.Field(line)).second) {
        parser.Fail(line.number, line.key + " is given twice");
      }
    }
  }
  if (fields.empty()) parser.Fail(0, "the schema names no field");
  int expected = 1;
  for (const auto& [field_number, field] : fields) {
    if (field_number != expected) parser.Fail(0, "Field" + std::to_string(expected) + " is missing");
    schema.fields.push_back(field);
    ++expected;
  }
  return schema;
}

Schema ReadSchemaOf(const std::filesystem::path& txt_file, DirectoryListings* listings) {
  // A schema is a few lines; anything larger is not one.
  constexpr std::size_t kMaxSchemaSize = 1 << 20;
  const std::string schema_name = txt_file.stem().string() + ".SCH";
  const auto schema_file = FindFileIgnoringCase(txt_file.parent_path(), schema_name, listings);
  if (!schema_file) {
    throw EDBEngineError(DBIERR_NOSUCHFILE, {{"File", (txt_file.parent_path() / schema_name).string()}},
                         "a text table is described by the schema file of the same name, and there is none");
  }
  const auto bytes = ReadFileHead(*schema_file, kMaxSchemaSize + 1);
  if (bytes.size() > kMaxSchemaSize) {
    throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"File", schema_file->string()}},
                         "the schema is larger than " + std::to_string(kMaxSchemaSize) + " bytes");
  }
  return ParseSchema(std::string(bytes.begin(), bytes.end()), txt_file.stem().string(), schema_file->string());
}

}  // namespace orvinel::engine::ascii
