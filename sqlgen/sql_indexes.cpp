#include "sqlgen/sql_indexes.h"

#include <algorithm>

#include "sqlgen/index_expression.h"
#include "sqlgen/name_limit.h"
#include "sqlgen/phrase_format.h"

namespace orvinel::sqlgen {
namespace {

bool IsTextColumn(engine::TFieldType type) {
  return type == engine::ftString || type == engine::ftFixedChar || type == engine::ftWideString ||
         type == engine::ftMemo;
}

const engine::TFieldDef* FieldNamed(const engine::TableSnapshot& table, const std::string& name) {
  for (const auto& field : table.fields) {
    if (field.Name == name) return &field;
  }
  return nullptr;
}

std::string Comment(const std::string& text, const tSQLStrings& phrases) {
  std::string comment = phrases.StartComment + " " + CommentText(text, phrases);
  if (!phrases.EndComment.empty()) comment += " " + phrases.EndComment;
  return comment;
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string joined;
  for (const auto& part : parts) joined += (joined.empty() ? "" : separator) + part;
  return joined;
}

bool HasTextColumn(const engine::TableSnapshot& table, const engine::TIndexDef& index) {
  return std::any_of(index.FieldNames.begin(), index.FieldNames.end(), [&](const std::string& name) {
    const engine::TFieldDef* field = FieldNamed(table, name);
    return field != nullptr && IsTextColumn(field->DataType);
  });
}

// Which of the source's options the server keeps for an index.
struct KeptOptions {
  bool unique = false;
  bool descending = false;
  bool case_insensitive = false;  // through IndexCaseInsensitive, or the server's text ignores case
  // The source tells letter case apart in the key's text, the server's text does not: a unique
  // index there would refuse keys the source holds.
  bool case_blind = false;
};

KeptOptions KeptBySection(const engine::TableSnapshot& table, const engine::TIndexDef& index,
                          const tSQLStrings& phrases) {
  KeptOptions kept;
  const bool case_insensitive = index.Options.Contains(engine::ixCaseInsensitive);
  kept.case_blind =
      !phrases.TextCaseSensitive && !case_insensitive && (index.FieldNames.empty() || HasTextColumn(table, index));
  kept.unique = index.RefusesDuplicates() && !phrases.IndexUnique.empty() && !kept.case_blind;
  kept.descending = index.Options.Contains(engine::ixDescending) &&
                    (!phrases.IndexDescending.empty() || !phrases.IndexDescendingKey.empty());
  kept.case_insensitive = case_insensitive && (!phrases.TextCaseSensitive || !phrases.IndexCaseInsensitive.empty());
  // A server with a statement of its own for expressions indexes one expression: several columns
  // keep their letter case there.
  if (phrases.TextCaseSensitive && !phrases.IndexComputed.empty() && index.FieldNames.size() > 1) {
    kept.case_insensitive = false;
  }
  return kept;
}

// What the source's index holds that its statement does not keep, as a comment; nothing for a
// section without IndexOn, whose scripts stay as they were.
std::string LostOptionsNote(const engine::TableSnapshot& table, const engine::TIndexDef& index, KeptOptions kept,
                            const tSQLStrings& phrases) {
  if (phrases.IndexOn.empty()) return {};
  std::vector<std::string> sentences;
  if (index.Options.Contains(engine::ixUnique) && index.DuplicatesInTable) {
    sentences.push_back("Index " + index.Name +
                        " is a UNIQUE tag, which lets duplicate keys into the table: not unique here");
  }
  std::vector<std::string> lost;
  if (index.RefusesDuplicates() && kept.case_blind) {
    sentences.push_back("Index " + index.Name +
                        " refuses duplicate keys in the source, telling letter case apart: not unique here, where "
                        "text ignores letter case");
  } else if (index.RefusesDuplicates() && !kept.unique) {
    lost.emplace_back("refuses duplicate keys");
  }
  if (index.Options.Contains(engine::ixDescending) && !kept.descending) lost.emplace_back("is descending");
  if (index.Options.Contains(engine::ixCaseInsensitive) && !kept.case_insensitive && HasTextColumn(table, index)) {
    lost.emplace_back("ignores letter case");
  }
  if (!lost.empty())
    sentences.push_back("Index " + index.Name + " " + Joined(lost, " and ") + " in the source; not here");
  return sentences.empty() ? std::string() : Comment(Joined(sentences, "; "), phrases);
}

// The key of an index as IndexOn or IndexComputed receive it.
struct WrittenKey {
  std::vector<std::string> parts;
  bool computed = false;  // a part is an expression
};

// The columns of the key, each text column through IndexCaseInsensitive when `fold_case`.
WrittenKey ColumnsKey(const engine::TableSnapshot& table, const engine::TIndexDef& index, bool fold_case,
                      const tSQLStrings& phrases) {
  WrittenKey key;
  for (const auto& name : index.FieldNames) {
    std::string part = FormatPhrase(phrases.FieldMask, {name});
    const engine::TFieldDef* field = FieldNamed(table, name);
    if (fold_case && field != nullptr && IsTextColumn(field->DataType)) {
      part = FormatPhrase(phrases.IndexCaseInsensitive, {part});
      key.computed = true;
    }
    key.parts.push_back(std::move(part));
  }
  return key;
}

// The statement of a secondary index through IndexOn, or nothing when the section writes none of
// its options (then "Index" writes it as before).
std::optional<KeyStatement> OptionStatement(const engine::TableSnapshot& table, const engine::TIndexDef& index,
                                            const std::string& base_name, const tSQLStrings& phrases) {
  if (phrases.IndexOn.empty()) return std::nullopt;
  const KeptOptions kept = KeptBySection(table, index, phrases);
  WrittenKey key;
  if (index.FieldNames.empty()) {
    const auto expression = ServerKeyExpression(index.Expression, table.fields, phrases);
    if (!expression) return std::nullopt;
    key.parts = {*expression};
    key.computed = true;
  } else {
    const bool fold_case = kept.case_insensitive && phrases.TextCaseSensitive;
    key = ColumnsKey(table, index, fold_case, phrases);
    if (!kept.unique && !kept.descending && !key.computed) return std::nullopt;
  }
  if (kept.descending && !phrases.IndexDescendingKey.empty()) {
    for (auto& part : key.parts) part = FormatPhrase(phrases.IndexDescendingKey, {part});
  }
  const std::string& statement =
      key.computed && !phrases.IndexComputed.empty() ? phrases.IndexComputed : phrases.IndexOn;
  const std::vector<PhraseArg> args{index.Name, base_name, Joined(key.parts, ","),
                                    kept.unique ? phrases.IndexUnique : std::string(),
                                    kept.descending ? phrases.IndexDescending : std::string()};
  KeyStatement written{FormatPhrase(statement, args)};
  written.made_name = NameMadeByPhrase(statement, {index.Name, base_name, std::string(), std::string(), std::string()});
  written.note = LostOptionsNote(table, index, kept, phrases);
  return written;
}

}  // namespace

std::vector<std::string> KeptIndexNotes(const engine::TableSnapshot& table, const tSQLStrings& phrases,
                                        const std::string& server) {
  std::vector<std::string> notes;
  if (phrases.IndexOn.empty()) return notes;
  for (const auto& index : table.indexes) {
    if (index.Options.Contains(engine::ixPrimary)) continue;
    const std::string start = "Index " + index.Name + " on " + server + ": ";
    if (index.FieldNames.empty()) {
      notes.push_back(start + (ServerKeyExpression(index.Expression, table.fields, phrases)
                                   ? "an index on its expression"
                                   : "left out, as its expression " + index.Expression + " has no SQL form there"));
      continue;
    }
    if (index.Options.Contains(engine::ixUnique) && index.DuplicatesInTable) {
      notes.push_back(start + "a plain index, as a UNIQUE tag lets duplicate keys into the table");
      continue;
    }
    const KeptOptions kept = KeptBySection(table, index, phrases);
    std::vector<std::string> kept_words;
    std::vector<std::string> lost_words;
    const auto sort = [&](bool in_source, bool in_target, const char* word) {
      if (in_source) (in_target ? kept_words : lost_words).emplace_back(word);
    };
    sort(index.RefusesDuplicates(), kept.unique, "unique");
    sort(index.Options.Contains(engine::ixDescending), kept.descending, "descending");
    sort(index.Options.Contains(engine::ixCaseInsensitive) && HasTextColumn(table, index), kept.case_insensitive,
         "case-insensitive");
    if (kept_words.empty() && lost_words.empty()) continue;
    std::string note = start;
    if (!kept_words.empty()) note += Joined(kept_words, ", ") + " kept";
    if (!lost_words.empty())
      note += std::string(kept_words.empty() ? "" : "; ") + Joined(lost_words, ", ") + " not kept";
    notes.push_back(note);
  }
  return notes;
}

std::string FirstListedField(const std::string& field_list) { return field_list.substr(0, field_list.find(',')); }

int CountChar(char ch, const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), ch)); }

void GenerateSqlIndexes(const engine::TableSnapshot& table, const std::string& base_name, KeyList& key_list,
                        const tSQLStrings& phrases) {
  for (const auto& index : table.indexes) {
    const NameList fields{index.FieldNames};
    if (index.Options.Contains(engine::ixPrimary)) {
      if (CountChar('%', phrases.Primary) == 1) {
        key_list.push_back({FormatPhrase(phrases.Primary, {fields})});
      } else {
        key_list.push_back({FormatPhrase(phrases.Primary, {FirstListedField(JoinedNames(fields)), fields})});
      }
    } else if (auto written = OptionStatement(table, index, base_name, phrases)) {
      key_list.push_back(std::move(*written));
    } else if (fields.names.empty()) {
      // The expression is the source's own language; it stays out of the comment, which it could end.
      std::string note = phrases.StartComment + " Index " + CommentText(index.Name, phrases) +
                         " is on an expression, which has no SQL form here: left out";
      if (!phrases.EndComment.empty()) note += " " + phrases.EndComment;
      key_list.push_back({note, true});
    } else {
      KeyStatement plain{FormatPhrase(phrases.Index, {index.Name, base_name, fields})};
      plain.note = LostOptionsNote(table, index, KeptBySection(table, index, phrases), phrases);
      plain.made_name = NameMadeByPhrase(phrases.Index, {index.Name, base_name, NameList{}});
      key_list.push_back(std::move(plain));
    }
  }
}

}  // namespace orvinel::sqlgen
