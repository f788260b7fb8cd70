#include "pascalgen/unit_file_name.h"

#include <algorithm>
#include <filesystem>

#include "pascalgen/pascal_text.h"

namespace orvinel::pascalgen {
namespace {

constexpr std::string_view kUnitHeaderLine = "  Unit Name:      ";

bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

std::string UnitNameOfFile(std::string_view file_name) {
  std::string name = std::filesystem::path(file_name).stem().string();
  if (name.empty() || !IsIdentifierStart(name.front()) || !std::all_of(name.begin(), name.end(), IsIdentifierPart)) {
    return {};
  }
  return name;
}

void NameUnitAfterFile(LineList& unit, LineList& library_project, const std::string& file_name) {
  const std::string name = UnitNameOfFile(file_name);
  const auto unit_line = std::find_if(unit.begin(), unit.end(), [](const std::string& line) {
    return line.starts_with("unit ") && line.ends_with(";");
  });
  if (unit_line != unit.end()) *unit_line = "unit " + name + ";";
  // The header stands before the unit line.
  const auto header_line =
      std::find_if(unit.begin(), unit_line, [](const std::string& line) { return line.starts_with(kUnitHeaderLine); });
  if (header_line != unit_line) *header_line = std::string(kUnitHeaderLine) + name;
  // The project names its one unit with the file it is in: "  Name in 'Name.pas';".
  const auto uses_line = std::find_if(library_project.begin(), library_project.end(), [](const std::string& line) {
    return line.starts_with("  ") && line.find(" in '") != std::string::npos && line.ends_with("';");
  });
  if (uses_line != library_project.end()) *uses_line = "  " + name + " in " + PascalString(file_name) + ";";
}

}  // namespace orvinel::pascalgen
