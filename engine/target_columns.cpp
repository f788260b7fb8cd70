/*
 * Works out distinct column names for a table's fields and carries them into its field and index
 * definitions and into notes for the reader. Everything rests on TargetColumnNames, whose result
 * depends on nothing but the names and their order, so separate calls on the same fields agree.
 * Pass the source's own fields to the functions here: names that were already made distinct come
 * back unchanged, and there would be no renaming left to report.
 */
#include "engine/target_columns.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "common/ascii_text.h"

namespace orvinel::engine {
namespace {

std::vector<std::string> NamesOf(const std::vector<TFieldDef>& fields) {
  std::vector<std::string> names;
  names.reserve(fields.size());
  for (const auto& field : fields) names.push_back(field.Name);
  return names;
}

// Must fold the same letters as LowerAscii: if it folded fewer, the shortcut in TargetColumnNames
// would miss twins. Other bytes compare as they stand.
char FoldedAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool FoldedLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return FoldedAscii(x) < FoldedAscii(y); });
}

// Whether two of the names are the same, ASCII letter case aside: most tables have none, and their
// names are the columns' as they are.
bool AnyFoldedTwins(const std::vector<std::string>& names) {
  // The views point into `names`, so sorting copies no text; sorting puts twins side by side, "ID"
  // next to "id".
  std::vector<std::string_view> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end(), FoldedLess);
  // In sorted order a neighbour is never less than the one before it, so "not less" here means
  // equal.
  return std::adjacent_find(sorted.begin(), sorted.end(), [](std::string_view a, std::string_view b) {
           return !FoldedLess(a, b);
         }) != sorted.end();
}

}  // namespace

std::vector<std::string> TargetColumnNames(const std::vector<std::string>& field_names) {
  if (!AnyFoldedTwins(field_names)) return field_names;
  std::set<std::string> own_names;  // folded, so that a made name never takes a later field's
  for (const auto& name : field_names) own_names.insert(LowerAscii(name));
  std::set<std::string> given;
  std::vector<std::string> columns;
  columns.reserve(field_names.size());
  for (const auto& name : field_names) {
    std::string column = name;
    // Made names avoid every own name, so a field's name can be taken only by an earlier field of
    // that name.
    if (given.contains(LowerAscii(name))) {
      for (int suffix = 2;; ++suffix) {
        column = name + "_" + std::to_string(suffix);
        const std::string folded = LowerAscii(column);
        // For A, a, A_2 the second field skips "a_2", which the third field owns, and becomes
        // "a_3". For A, a, A the third skips "A_2", already given as "a_2", and becomes "A_3".
        if (!given.contains(folded) && !own_names.contains(folded)) break;
      }
    }
    given.insert(LowerAscii(column));
    columns.push_back(std::move(column));
  }
  return columns;
}

std::vector<std::string> TargetColumnNames(const std::vector<TFieldDef>& fields) {
  return TargetColumnNames(NamesOf(fields));
}

TableSnapshot WithTargetColumnNames(const TableSnapshot& table) {
  const std::vector<std::string> columns = TargetColumnNames(table.fields);
  TableSnapshot target = table;
  bool renamed = false;
  for (std::size_t field = 0; field < columns.size(); ++field) {
    // Compared with the source table, since the copy's names are being overwritten in this loop.
    renamed = renamed || columns[field] != table.fields[field].Name;
    target.fields[field].Name = columns[field];
  }
  if (!renamed) return target;
  // An index names its fields by name: the first field of that exact name is the one meant.
  const auto column_of = [&](const std::string& name) {
    // Searches the source's names, not the new ones: with fields ID and id, an index on "id" gets
    // "id_2".
    for (std::size_t field = 0; field < columns.size(); ++field) {
      if (table.fields[field].Name == name) return columns[field];
    }
    // A name that matches no field exactly stays as it is.
    return name;
  };
  for (auto& index : target.indexes) {
    // An index without field names keeps its Fields text, which clearing would lose.
    if (index.FieldNames.empty()) continue;
    // Copied first, because the list is cleared before the loop reads the names.
    const std::vector<std::string> names = index.FieldNames;
    index.Fields.clear();
    index.FieldNames.clear();
    for (const auto& name : names) index.AddField(column_of(name));
  }
  return target;
}

std::vector<std::string> RenamedColumnNotes(const std::vector<TFieldDef>& fields) {
  const std::vector<std::string> columns = TargetColumnNames(fields);
  std::vector<std::string> notes;
  for (std::size_t field = 0; field < columns.size(); ++field) {
    if (columns[field] == fields[field].Name) continue;
    notes.push_back("Field " + std::to_string(field + 1) + " " + fields[field].Name + " is column " + columns[field] +
                    ": an earlier field has the same name (letter case aside).");
  }
  return notes;
}

}  // namespace orvinel::engine
