#include "report/doc_type_text.h"

#include <array>

namespace orvinel::report {
namespace {

constexpr std::array<const char*, engine::kFieldTypeCount> kDocTypeNames = {
    "?",         "A",          "Short",    "Integer", "Word",      "Logical", "Float",   "Money",
    "BCD",       "Date",       "Time",     "@",       "Bytes",     "vBytes",  "+",       "Blob",
    "M",         "Graphic",    "FmtMemo",  "PdoxOLE", "DBaseOle",  "TypedBin", "Cursor", "FixedChar",
    "WideString", "Largeint",  "ADT",      "Array",   "Reference", "DataSet"};

// The text report names the first five options; the non-maintained flag is only in the richer formats.
constexpr std::array<const char*, 5> kDocOptionNames = {"Primary", "Unique", "Descend", "CaseInsens", "Expression"};
constexpr std::array<const char*, 6> kDocOptionWords = {"Primary",          "Unique",     "Descending",
                                                        "Case-insensitive", "Expression", "Not maintained"};

// The names of the options the index has, in option order, joined by `separator`.
template <std::size_t N>
std::string JoinOptions(const engine::TIndexOptions& options, const std::array<const char*, N>& names,
                        const char* separator) {
  std::string list;
  for (std::size_t option = 0; option < N; ++option) {
    if (!options.Contains(static_cast<engine::TIndexOption>(option))) continue;
    if (!list.empty()) list += separator;
    list += names[option];
  }
  return list;
}

}  // namespace

std::string DocTypeText(const engine::TFieldDef& field) {
  std::string text = kDocTypeNames[field.DataType];
  if (field.Size != 0) text += "(" + std::to_string(field.Size) + ")";
  return text;
}

std::string DocOptionList(const engine::TIndexOptions& options) {
  return "[" + JoinOptions(options, kDocOptionNames, ",") + "]";
}

std::string DocOptionWords(const engine::TIndexOptions& options) { return JoinOptions(options, kDocOptionWords, ", "); }

std::string DescriptionLine(std::string_view description) {
  std::string line(description);
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return line;
}

std::string ViewCreatedText(const engine::ViewDefinition& view) {
  if (view.reason.empty()) return "Yes, where the server's section has the View phrase";
  return "No: " + DescriptionLine(view.reason);
}

std::vector<std::string> DescriptionNotes(const engine::TableSnapshot& table) {
  std::vector<std::string> notes;
  if (!table.description.empty()) notes.push_back("Description: " + DescriptionLine(table.description));
  for (std::size_t i = 0; i < table.fields.size() && i < table.field_descriptions.size(); ++i) {
    if (table.field_descriptions[i].empty()) continue;
    notes.push_back("Field " + table.fields[i].Name + " description: " + DescriptionLine(table.field_descriptions[i]));
  }
  return notes;
}

}  // namespace orvinel::report
