#include "report/markdown_report.h"

#include <map>

#include "report/markup_text.h"
#include "report/relationship_groups.h"

namespace orvinel::report {
namespace {

std::string Row(const std::vector<std::string>& cells) {
  std::string row = "|";
  for (const auto& cell : cells) row += " " + cell + " |";
  return row;
}

void AppendTable(const std::vector<std::string>& heading, const std::vector<std::vector<std::string>>& rows,
                 LineList& lines) {
  lines.push_back(Row(heading));
  lines.push_back(Row(std::vector<std::string>(heading.size(), "---")));
  for (const auto& row : rows) lines.push_back(Row(row));
  lines.push_back("");
}

std::string JoinedNames(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + MarkdownText(name);
  return text;
}

// Unique heading anchors, counted the way the hosting sites count repeats: "name", "name-1", ...
class Anchors {
 public:
  std::string For(const std::string& heading) {
    const std::string slug = HeadingSlug(heading);
    const int repeat = m_seen[slug]++;
    return repeat == 0 ? slug : slug + "-" + std::to_string(repeat);
  }

 private:
  std::map<std::string, int> m_seen;
};

// Mermaid names are words: letters, digits and "_" only, starting with a letter, unique.
class MermaidNames {
 public:
  std::string For(const std::string& name) {
    std::string word = Word(name);
    if (word.empty() || !IsLetter(word.front())) word = "T_" + word;
    const int repeat = m_seen[word]++;
    return repeat == 0 ? word : word + "_" + std::to_string(repeat + 1);
  }

  static std::string Word(const std::string& name) {
    std::string word;
    for (const char c : name) word += IsLetter(c) || (c >= '0' && c <= '9') ? c : '_';
    return word;
  }

 private:
  static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  std::map<std::string, int> m_seen;
};

// Renderers refuse a diagram text longer than this (the common default of Mermaid).
constexpr std::size_t kMermaidTextLimit = 50000;

std::size_t TextSize(const LineList& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 1;
  return size;
}

// An entity with its key fields only: the fields tables below hold the rest.
void AppendEntity(const DocumentedTable& table, const std::vector<DocumentedField>& fields, const std::string& entity,
                  LineList& lines) {
  std::map<std::string, std::string> keys;  // field -> "PK", "FK" or "PK, FK"
  for (const auto& index : table.indexes) {
    if (index.options.rfind("Primary", 0) != 0) continue;
    for (const auto& field : index.fields) keys[field] = "PK";
  }
  for (const auto& key : table.foreign_keys) {
    for (const auto& field : key.fields) keys[field] = keys[field].empty() ? "FK" : keys[field] + ", FK";
  }
  LineList attributes;
  for (const auto& field : fields) {
    const auto found = keys.find(field.name);
    if (found == keys.end()) continue;
    attributes.push_back("        " + field.mermaid_type + " " + MermaidNames::Word(field.name) + " " + found->second);
  }
  if (attributes.empty()) return;  // its links name it
  lines.push_back("    " + entity + " {");
  lines.insert(lines.end(), attributes.begin(), attributes.end());
  lines.push_back("    }");
}

// One diagram per connected group, so that each stays within what renderers take: with the key
// fields when that fits, else tables and links alone, else a note that the HTML draws it.
void AppendMermaid(const DocumentedDatabase& database, const RelationshipGroups& groups, LineList& lines) {
  MermaidNames names;
  std::vector<std::string> entity(database.tables.size());
  std::vector<std::size_t> group_of(database.tables.size(), groups.groups.size());
  for (std::size_t group = 0; group < groups.groups.size(); ++group) {
    for (const std::size_t table : groups.groups[group]) {
      entity[table] = names.For(database.tables[table].name);
      group_of[table] = group;
    }
  }
  for (std::size_t group = 0; group < groups.groups.size(); ++group) {
    const std::size_t size = groups.groups[group].size();
    if (groups.groups.size() > 1) {
      lines.push_back("**Group " + std::to_string(group + 1) + "** (" + std::to_string(size) +
                      (size == 1 ? " table)" : " tables)"));
      lines.push_back("");
    }
    LineList entities;
    for (const std::size_t table : groups.groups[group]) {
      AppendEntity(database.tables[table], database.FieldsOf(table), entity[table], entities);
    }
    LineList links;
    for (const auto& link : groups.relationships) {
      if (group_of[link.master] != group) continue;
      const std::string label = link.key->name.empty() ? "link" : MermaidNames::Word(link.key->name);
      links.push_back("    " + entity[link.master] + " ||--o{ " + entity[link.dependent] + " : \"" + label + "\"");
    }
    const std::size_t frame = std::string("```mermaid\nerDiagram\n```\n").size();
    if (frame + TextSize(links) > kMermaidTextLimit) {
      lines.push_back("These " + std::to_string(size) +
                      " linked tables are too many for one Mermaid diagram; the HTML documentation draws them.");
      lines.push_back("");
      continue;
    }
    lines.push_back("```mermaid");
    lines.push_back("erDiagram");
    if (frame + TextSize(entities) + TextSize(links) <= kMermaidTextLimit) {
      lines.insert(lines.end(), entities.begin(), entities.end());
    }
    lines.insert(lines.end(), links.begin(), links.end());
    lines.push_back("```");
    lines.push_back("");
  }
}

std::string Link(const std::string& name, const std::map<std::string, std::string>& anchors) {
  const auto found = anchors.find(name);
  if (found == anchors.end()) return MarkdownText(name);
  return "[" + MarkdownText(name) + "](#" + found->second + ")";
}

void AppendTableSection(const DocumentedTable& table, const std::vector<DocumentedField>& fields,
                        const std::map<std::string, std::string>& anchors, LineList& lines) {
  lines.push_back("## " + MarkdownText(table.name));
  lines.push_back("");
  if (!table.left_out.empty()) {
    lines.push_back("**Left out:** " + MarkdownText(table.left_out));
    lines.push_back("");
    return;
  }
  if (!table.description.empty()) {
    lines.push_back("**Description:** " + MarkdownText(table.description));
    lines.push_back("");
  }
  lines.push_back("**Fields**");
  lines.push_back("");
  std::vector<std::vector<std::string>> rows;
  rows.reserve(fields.size());
  for (const auto& field : fields) {
    rows.push_back({MarkdownText(field.name), MarkdownText(field.type), field.required ? "Yes" : "No",
                    MarkdownText(field.default_value), MarkdownText(field.minimum), MarkdownText(field.maximum),
                    MarkdownText(field.picture), MarkdownText(field.lookup)});
    if (table.field_descriptions) rows.back().push_back(MarkdownText(field.description));
  }
  std::vector<std::string> headings = {"Field", "Type", "Required", "Default", "Min", "Max", "Picture", "Lookup"};
  if (table.field_descriptions) headings.emplace_back("Description");
  AppendTable(headings, rows, lines);

  if (!table.indexes.empty()) {
    lines.push_back("**Indexes**");
    lines.push_back("");
    rows.clear();
    for (const auto& index : table.indexes) {
      rows.push_back({MarkdownText(index.name), JoinedNames(index.fields), MarkdownText(index.options)});
    }
    AppendTable({"Index", "Fields", "Options"}, rows, lines);
  }
  if (!table.foreign_keys.empty()) {
    lines.push_back("**Foreign keys**");
    lines.push_back("");
    rows.clear();
    for (const auto& key : table.foreign_keys) {
      rows.push_back({MarkdownText(key.name), JoinedNames(key.fields), Link(key.master, anchors),
                      JoinedNames(key.master_fields), key.update_rule});
    }
    AppendTable({"Name", "Fields", "Master", "Master fields", "Update rule"}, rows, lines);
  }
  if (!table.dependents.empty()) {
    std::string dependents;
    for (const auto& name : table.dependents) dependents += (dependents.empty() ? "" : ", ") + Link(name, anchors);
    lines.push_back("**Dependent tables:** " + dependents);
    lines.push_back("");
  }
  if (!table.code_page.empty()) {
    lines.push_back("**Code page:** " + MarkdownText(table.code_page));
    lines.push_back("");
  }
  if (!table.notes.empty()) {
    lines.push_back("**Notes**");
    lines.push_back("");
    for (const auto& note : table.notes) lines.push_back("- " + MarkdownText(note));
    lines.push_back("");
  }
}

}  // namespace

// The title, contents and diagrams first, then the sections, each handed on once it is made: a
// large database's text is never held whole.
void GenerateMarkdownDocumentation(const DocumentedDatabase& database, LineSink& sink) {
  LineList lines;
  const RelationshipGroups groups = GroupRelationships(database);
  Anchors anchors;
  const std::string title = "Database structure: " + database.source_name;
  anchors.For(VisibleText(title));
  anchors.For("Contents");
  const std::string relationships_anchor = anchors.For("Relationships");
  const std::string linked_anchor = database.linked_tables.empty() ? "" : anchors.For("Linked tables");
  std::map<std::string, std::string> table_anchors;
  for (const auto& table : database.tables) table_anchors[table.name] = anchors.For(VisibleText(table.name));
  const std::string views_anchor = database.views.empty() ? "" : anchors.For("Views");

  lines.push_back("# " + MarkdownText(title));
  lines.push_back("");
  lines.push_back("Source: " + MarkdownText(database.source_path) + " \u00B7 " + MarkdownText(database.stamp));
  lines.push_back("");
  lines.push_back("## Contents");
  lines.push_back("");
  lines.push_back("- [Relationships](#" + relationships_anchor + ")");
  if (!linked_anchor.empty()) lines.push_back("- [Linked tables](#" + linked_anchor + ")");
  for (const auto& table : database.tables) lines.push_back("- " + Link(table.name, table_anchors));
  if (!views_anchor.empty()) lines.push_back("- [Views](#" + views_anchor + ")");
  lines.push_back("");

  lines.push_back("## Relationships");
  lines.push_back("");
  if (groups.relationships.empty()) {
    lines.push_back("No table has a link to another listed table.");
    lines.push_back("");
  } else {
    AppendMermaid(database, groups, lines);
  }
  if (!groups.unconnected.empty() && !groups.relationships.empty()) {
    std::string names;
    for (const std::size_t number : groups.unconnected) {
      names += (names.empty() ? "" : ", ") + Link(database.tables[number].name, table_anchors);
    }
    lines.push_back("Tables without links: " + names);
    lines.push_back("");
  }
  if (!database.linked_tables.empty()) {
    lines.push_back("## Linked tables");
    lines.push_back("");
    lines.push_back("Not read; their data lives elsewhere.");
    lines.push_back("");
    for (const auto& text : database.linked_tables) lines.push_back("- " + MarkdownText(text));
    lines.push_back("");
  }
  for (std::size_t table = 0; table < database.tables.size(); ++table) {
    sink.Add(lines);
    lines.clear();
    AppendTableSection(database.tables[table], database.FieldsOf(table), table_anchors, lines);
  }
  if (!database.views.empty()) {
    lines.push_back("## Views");
    lines.push_back("");
    std::vector<std::vector<std::string>> rows;
    for (const auto& view : database.views) {
      rows.push_back({MarkdownText(view.name), MarkdownText(view.sql), MarkdownText(view.created)});
    }
    AppendTable({"View", "SQL", "Created"}, rows, lines);
  }
  sink.Add(lines);
}

void GenerateMarkdownDocumentation(const DocumentedDatabase& database, LineList& lines) {
  LineListSink sink(lines);
  GenerateMarkdownDocumentation(database, sink);
}

}  // namespace orvinel::report
