#include "engine/migration_settings.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "common/ascii_text.h"
#include "common/base_name.h"
#include "engine/code_page.h"
#include "engine/table_files.h"

namespace orvinel::engine {
namespace {

constexpr std::string_view kLineBlanks = " \t\r";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// No setting needs more; a longer line is a damaged or wrong file.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

struct SettingsParser {
  explicit SettingsParser(const std::filesystem::path& settings_file) : file(settings_file) {}

  const std::filesystem::path& file;
  MigrationSettings settings;
  int line = 0;
  std::map<std::string, int> key_lines;  // of the current section, by upper-cased key

  [[noreturn]] void Fail(const std::string& what) const { throw ESettingsError(file, line, what); }

  bool Flag(const std::string& key, const std::string& value) const {
    const std::string upper = UpperAscii(value);
    if (upper == "TRUE" || upper == "YES") return true;
    if (upper == "FALSE" || upper == "NO") return false;
    Fail(key + "=" + value + ": the value is TRUE or FALSE (or YES or NO)");
  }

  void Section(const std::string& text) {
    const std::string name = text.back() == ']' ? Trim(text.substr(1, text.size() - 2), kLineBlanks) : std::string();
    if (name.empty()) Fail("a section is \"[TABLE]\", the table as the source lists it");
    for (const auto& table : settings.tables) {
      if (EqualsIgnoringCase(table.table, name)) {
        Fail("table " + name + " has a section again (first on line " + std::to_string(table.line) + ")");
      }
    }
    settings.tables.push_back({});
    settings.tables.back().table = name;
    settings.tables.back().line = line;
    key_lines.clear();
  }

  void TableKey(TableSetting& table, const std::string& key, const std::string& value) const {
    if (key == "TARGET") {
      if (value.empty()) Fail("TARGET names the table in the target; it is empty");
      if (value.find('.') != std::string::npos)
        Fail("TARGET=" + value + ": a table's name in the target holds no \".\"");
      table.target = value;
      table.target_line = line;
    } else if (key == "SKIP") {
      table.skip = Flag(key, value);
    } else if (key == "CODEPAGE") {
      table.code_page = CodePageOfSetting(value);
      if (table.code_page == 0) {
        Fail("CODEPAGE=" + value +
             " names no code page this system can read (a number such as 850 or 1252, or a "
             "language driver name such as DB437US0)");
      }
    } else if (key == "BADVALUES") {
      table.bad_values = UpperAscii(value);
      if (table.bad_values != "SKIP" && table.bad_values != "NULL" && table.bad_values != "STOP") {
        Fail("BADVALUES=" + value + " names no bad-value policy: SKIP, NULL or STOP");
      }
    } else if (key == "DELETED") {
      table.deleted_records = Flag(key, value);
      table.deleted_line = line;
    } else if (key == "FROM") {
      table.from.clear();
      std::string_view rest = value;
      while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string name = Trim(rest.substr(0, comma), kLineBlanks);
        if (name.empty()) Fail("FROM lists tables separated by \",\"; one of them is empty");
        table.from.push_back(name);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
      if (table.from.empty()) Fail("FROM lists the tables whose rows fill this one; it is empty");
      if (!NamesTable(table.from.front(), table.table)) {
        Fail("FROM=" + value + " starts with " + table.from.front() + ": it starts with the section's own table " +
             table.table + ", whose structure the target table takes");
      }
      table.from_line = line;
    } else {
      Fail("a table's key is TARGET, SKIP, CODEPAGE, BADVALUES, DELETED or FROM, and a field's FIELD.KEY; " + key +
           " is neither");
    }
  }

  void FieldKey(TableSetting& table, const std::string& field_name, const std::string& key,
                const std::string& value) const {
    auto found = std::find_if(table.fields.begin(), table.fields.end(),
                              [&](const FieldSetting& field) { return field.field == field_name; });
    if (found == table.fields.end()) {
      table.fields.push_back({});
      found = std::prev(table.fields.end());
      found->field = field_name;
      found->line = line;
    }
    FieldSetting& field = *found;
    if (key == "TARGET") {
      if (value.empty()) Fail(field_name + ".TARGET names the field in the target; it is empty");
      field.target = value;
      field.target_line = line;
    } else if (key == "SKIP") {
      field.skip = Flag(field_name + "." + key, value);
    } else if (key == "TYPE") {
      const auto* const named = std::find_if(FieldTypeNames.begin(), FieldTypeNames.end(), [&](std::string_view name) {
        return EqualsIgnoringCase(std::string(name), value);
      });
      if (named == FieldTypeNames.end() || named == FieldTypeNames.begin()) {
        Fail(field_name + ".TYPE=" + value +
             " is no field type of the map file's {FieldTypes} (ftString, ftInteger, "
             "ftLargeint, ftBlob, ftMemo ...)");
      }
      field.type = static_cast<TFieldType>(named - FieldTypeNames.begin());
    } else if (key == "BLANK") {
      const std::string upper = UpperAscii(value);
      if (upper == "NULL") {
        field.blank = BlankText::null;
      } else if (upper == "EMPTY") {
        field.blank = BlankText::empty;
      } else {
        Fail(field_name + ".BLANK=" + value + ": blank text becomes NULL or EMPTY");
      }
    } else if (key == "TRIM") {
      const std::string upper = UpperAscii(value);
      if (upper == "NONE" || upper == "FALSE") {
        field.trim = TrimText::none;
      } else if (upper == "LEFT") {
        field.trim = TrimText::left;
      } else if (upper == "RIGHT") {
        field.trim = TrimText::right;
      } else if (upper == "BOTH" || upper == "TRUE") {
        field.trim = TrimText::both;
      } else {
        Fail(field_name + ".TRIM=" + value + ": the blanks are cut at the LEFT, the RIGHT, at BOTH ends or NONE");
      }
    } else {
      Fail("a field's key is TARGET, SKIP, TYPE, BLANK or TRIM; " + field_name + "." + key + " is none of them");
    }
  }

  void Setting(const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos) Fail("a setting is \"KEY=value\" or \"FIELD.KEY=value\"");
    if (settings.tables.empty()) Fail("a setting stands before the first \"[TABLE]\"");
    const std::string name = Trim(text.substr(0, equals), kLineBlanks);
    const std::string value = Trim(text.substr(equals + 1), kLineBlanks);
    // A field's name may hold "." itself: the key is what follows the last one.
    const auto dot = name.rfind('.');
    const std::string key = UpperAscii(dot == std::string::npos ? name : name.substr(dot + 1));
    const std::string field = dot == std::string::npos ? std::string() : Trim(name.substr(0, dot), kLineBlanks);
    if (dot != std::string::npos && field.empty())
      Fail("a field's setting is \"FIELD.KEY=value\"; the field is missing");
    const std::string seen = dot == std::string::npos ? key : field + "." + key;
    if (const auto [first, added] = key_lines.emplace(UpperAscii(seen), line); !added) {
      Fail(seen + " is given again (first on line " + std::to_string(first->second) + ")");
    }
    TableSetting& table = settings.tables.back();
    if (dot == std::string::npos) {
      TableKey(table, key, value);
    } else {
      FieldKey(table, field, key, value);
    }
  }

  void Parse(std::istream& in) {
    settings.file = file;
    std::string raw;
    while (std::getline(in, raw)) {
      ++line;
      if (raw.size() > kMaxLineBytes) Fail("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
      // An editor may have put a byte-order mark in front of the first line.
      if (line == 1 && raw.starts_with(kByteOrderMark)) raw.erase(0, kByteOrderMark.size());
      const std::string text = Trim(raw, kLineBlanks);
      if (text.empty() || text[0] == ';' || text[0] == '#') continue;
      if (text.front() == '[') {
        Section(text);
      } else {
        Setting(text);
      }
    }
  }
};

}  // namespace

ESettingsError::ESettingsError(const std::filesystem::path& file, int line, const std::string& what)
    : std::runtime_error((file.empty() ? std::string("Settings") : "Settings file " + file.string()) +
                         (line > 0 ? ", line " + std::to_string(line) : "") + ": " + what + ".") {}

bool NamesTable(const std::string& section, const std::string& listed_name) {
  // Links name their other table without extension, and sections may do so too.
  return EqualsIgnoringCase(section, listed_name) || EqualsIgnoringCase(section, ExtractBaseName(listed_name)) ||
         EqualsIgnoringCase(ExtractBaseName(section), listed_name);
}

const FieldSetting* TableSetting::Field(const std::string& name) const {
  for (const auto& field : fields) {
    if (field.field == name) return &field;
  }
  for (const auto& field : fields) {
    if (EqualsIgnoringCase(field.field, name)) return &field;
  }
  return nullptr;
}

FieldSetting& TableSetting::FieldFor(const std::string& name) {
  if (const FieldSetting* found = Field(name)) return fields[static_cast<std::size_t>(found - fields.data())];
  fields.push_back({});
  fields.back().field = name;
  return fields.back();
}

TableSetting& MigrationSettings::TableFor(const std::string& listed_name) {
  if (const TableSetting* found = Table(listed_name)) return tables[static_cast<std::size_t>(found - tables.data())];
  tables.push_back({});
  tables.back().table = listed_name;
  return tables.back();
}

namespace {

std::string_view BlankName(BlankText blank) { return blank == BlankText::null ? "NULL" : "EMPTY"; }

std::string_view TrimName(TrimText trim) {
  switch (trim) {
    case TrimText::left: return "LEFT";
    case TrimText::right: return "RIGHT";
    case TrimText::both: return "BOTH";
    case TrimText::none: break;
  }
  return "NONE";
}

}  // namespace

std::vector<std::string> MigrationSettingsLines(const MigrationSettings& settings) {
  std::vector<std::string> lines;
  for (const auto& table : settings.tables) {
    if (!lines.empty()) lines.emplace_back();
    lines.push_back("[" + table.table + "]");
    if (table.target) lines.push_back("TARGET=" + *table.target);
    if (table.skip) lines.emplace_back("SKIP=TRUE");
    if (table.code_page != 0) lines.push_back("CODEPAGE=" + std::to_string(table.code_page));
    if (!table.bad_values.empty()) lines.push_back("BADVALUES=" + table.bad_values);
    if (table.deleted_records) lines.emplace_back("DELETED=TRUE");
    if (!table.from.empty()) {
      std::string from = "FROM=";
      for (std::size_t i = 0; i < table.from.size(); ++i) from += (i == 0 ? "" : ", ") + table.from[i];
      lines.push_back(from);
    }
    for (const auto& field : table.fields) {
      const std::string key = field.field + ".";
      if (field.target) lines.push_back(key + "TARGET=" + *field.target);
      if (field.skip) lines.push_back(key + "SKIP=TRUE");
      if (field.type) lines.push_back(key + "TYPE=" + std::string(FieldTypeNames[*field.type]));
      if (field.blank != BlankText::as_read) lines.push_back(key + "BLANK=" + std::string(BlankName(field.blank)));
      if (field.trim != TrimText::none) lines.push_back(key + "TRIM=" + std::string(TrimName(field.trim)));
    }
  }
  return lines;
}

const TableSetting* MigrationSettings::Table(const std::string& listed_name) const {
  for (const auto& table : tables) {
    if (NamesTable(table.table, listed_name)) return &table;
  }
  return nullptr;
}

MigrationSettings ReadMigrationSettings(const std::filesystem::path& file) {
  std::error_code error;
  std::ifstream in(file, std::ios::binary);
  if (!in || std::filesystem::is_directory(file, error)) throw ESettingsError(file, 0, "the file cannot be read");
  SettingsParser parser(file);
  parser.Parse(in);
  if (in.bad()) throw ESettingsError(file, 0, "the file cannot be read");
  return std::move(parser.settings);
}

MigrationSettings ParseMigrationSettings(const std::string& text, const std::filesystem::path& file) {
  std::istringstream in(text);
  SettingsParser parser(file);
  parser.Parse(in);
  return std::move(parser.settings);
}

}  // namespace orvinel::engine
