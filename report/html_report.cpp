#include "report/html_report.h"

#include "report/markup_text.h"
#include "report/relationship_diagram.h"
#include "report/relationship_groups.h"

namespace orvinel::report {
namespace {

constexpr const char* kStyleSheet[] = {
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a long rule goes on over the next line
    "body{font:15px/1.45 system-ui,-apple-system,\"Segoe UI\",Roboto,Helvetica,Arial,sans-serif;color:#1d2430;"
    "background:#fff;max-width:72rem;margin:0 auto;padding:0 1rem 3rem}",
    "h1{font-size:1.6rem;margin:1.2rem 0 .2rem;overflow-wrap:anywhere}",
    "h2{font-size:1.25rem;margin:2rem 0 .5rem;padding-bottom:.2rem;border-bottom:1px solid #d5dbe5;"
    "overflow-wrap:anywhere}",
    "h3{font-size:1rem;margin:1rem 0 .3rem;color:#4a5568}",
    "p,li{overflow-wrap:anywhere}",
    ".source{color:#4a5568;margin:0}",
    "a{color:#2456a4}",
    ".toc{columns:16rem;padding-left:1.5rem}",
    ".wide{overflow-x:auto}",
    "table{border-collapse:collapse;font-size:.9rem}",
    "th,td{border:1px solid #d5dbe5;padding:.2rem .45rem;text-align:left;vertical-align:top}",
    "th{background:#eef3fb}",
    "tbody tr:nth-child(even){background:#f7f9fc}",
    ".diagram{overflow:auto;max-height:85vh;border:1px solid #d5dbe5}",
    ".diagram svg{display:block}",
    "@media (max-width:40rem){body{font-size:14px;padding:0 .5rem 2rem}.toc{columns:auto}th,td{padding:.15rem .3rem}}",
    "@media print{body{max-width:none;font-size:10pt;padding:0}a{color:inherit;text-decoration:none}"
    ".diagram{overflow:visible;max-height:none;border:0}.diagram svg{max-width:100%;height:auto}"
    ".wide{overflow:visible}th{background:none}tbody tr:nth-child(even){background:none}"
    "tr{break-inside:avoid}h2,h3{break-after:avoid}}",
};

std::string SectionId(std::size_t table) { return "table-" + std::to_string(table + 1); }

class HtmlWriter {
 public:
  HtmlWriter(const DocumentedDatabase& database, LineSink& lines)
      : m_database(database), m_tables(database), m_lines(lines) {}

  void Write() {
    const RelationshipGroups groups = GroupRelationships(m_database);
    const std::string title = HtmlText("Database structure: " + m_database.source_name);
    Line("<!DOCTYPE html>");
    Line("<html lang=\"en\">");
    Line("<head>");
    Line("<meta charset=\"utf-8\">");
    Line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    // The page needs nothing but its own style sheet; the browser refuses anything else.
    Line("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">");
    Line("<title>" + title + "</title>");
    Line("<style>");
    for (const char* rule : kStyleSheet) Line(rule);
    Line("</style>");
    Line("</head>");
    Line("<body>");
    Line("<header>");
    Line("<h1>" + title + "</h1>");
    Line("<p class=\"source\">Source: " + HtmlText(m_database.source_path) + " &middot; " +
         HtmlText(m_database.stamp) + "</p>");
    Line("</header>");
    WriteContents();
    WriteRelationships(groups);
    WriteLinkedTables();
    for (std::size_t table = 0; table < m_database.tables.size(); ++table) WriteTable(table);
    WriteViews();
    Line("</body>");
    Line("</html>");
  }

 private:
  void Line(std::string_view text) { m_lines.Add(text); }

  std::string TableLink(const std::string& name) const {
    const DocumentedTable* table = m_tables.Find(name);
    if (table == nullptr) return HtmlText(name);
    const auto number = static_cast<std::size_t>(table - m_database.tables.data());
    return "<a href=\"#" + SectionId(number) + "\">" + HtmlText(table->name) + "</a>";
  }

  static std::string Names(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + HtmlText(name);
    return text;
  }

  void WriteContents() {
    Line("<nav>");
    Line("<h2>Contents</h2>");
    Line("<ol class=\"toc\">");
    Line("<li><a href=\"#relationships\">Relationships</a></li>");
    if (!m_database.linked_tables.empty()) Line("<li><a href=\"#linked-tables\">Linked tables</a></li>");
    for (std::size_t table = 0; table < m_database.tables.size(); ++table) {
      Line("<li><a href=\"#" + SectionId(table) + "\">" + HtmlText(m_database.tables[table].name) + "</a></li>");
    }
    if (!m_database.views.empty()) Line("<li><a href=\"#views\">Views</a></li>");
    Line("</ol>");
    Line("</nav>");
  }

  void WriteRelationships(const RelationshipGroups& groups) {
    Line("<section id=\"relationships\">");
    Line("<h2>Relationships</h2>");
    if (groups.relationships.empty()) {
      Line("<p>No table has a link to another listed table.</p>");
    } else {
      Line("<div class=\"diagram\">");
      WriteRelationshipDiagram(m_database, groups, [](std::size_t table) { return "#" + SectionId(table); }, m_lines);
      Line("</div>");
      if (!groups.unconnected.empty()) {
        std::string names;
        for (const std::size_t table : groups.unconnected) {
          names += (names.empty() ? "" : ", ") + TableLink(m_database.tables[table].name);
        }
        Line("<h3>Tables without links</h3>");
        Line("<p>" + names + "</p>");
      }
    }
    Line("</section>");
  }

  void WriteLinkedTables() {
    if (m_database.linked_tables.empty()) return;
    Line("<section id=\"linked-tables\">");
    Line("<h2>Linked tables</h2>");
    Line("<p>Not read; their data lives elsewhere.</p>");
    Line("<ul>");
    for (const auto& text : m_database.linked_tables) Line("<li>" + HtmlText(text) + "</li>");
    Line("</ul>");
    Line("</section>");
  }

  void WriteViews() {
    if (m_database.views.empty()) return;
    Line("<section id=\"views\">");
    Line("<h2>Views</h2>");
    Line("<div class=\"wide\"><table>");
    Line("<thead><tr><th>View</th><th>SQL</th><th>Created</th></tr></thead>");
    Line("<tbody>");
    for (const auto& view : m_database.views) {
      Row({HtmlText(view.name), "<code>" + HtmlText(view.sql) + "</code>", HtmlText(view.created)});
    }
    TableEnd();
    Line("</section>");
  }

  void TableStart(const std::string& caption, const std::vector<std::string>& headings) {
    Line("<h3>" + caption + "</h3>");
    Line("<div class=\"wide\"><table>");
    std::string row = "<thead><tr>";
    for (const auto& heading : headings) row += "<th>" + heading + "</th>";
    Line(row + "</tr></thead>");
    Line("<tbody>");
  }

  void TableEnd() {
    Line("</tbody>");
    Line("</table></div>");
  }

  // Rows leave their cells unclosed, as HTML allows: it keeps a page of a thousand tables small.
  void Row(const std::vector<std::string>& cells) {
    std::string row = "<tr>";
    for (const auto& cell : cells) row += "<td>" + cell;
    Line(row);
  }

  void WriteTable(std::size_t number) {
    const DocumentedTable& table = m_database.tables[number];
    Line("<section id=\"" + SectionId(number) + "\">");
    Line("<h2>" + HtmlText(table.name) + "</h2>");
    if (!table.left_out.empty()) {
      Line("<p><strong>Left out:</strong> " + HtmlText(table.left_out) + "</p>");
      Line("</section>");
      return;
    }
    if (!table.description.empty()) Line("<p><strong>Description:</strong> " + HtmlText(table.description) + "</p>");
    std::vector<std::string> headings = {"Field", "Type", "Required", "Default", "Min", "Max", "Picture", "Lookup"};
    if (table.field_descriptions) headings.emplace_back("Description");
    TableStart("Fields", headings);
    for (const auto& field : m_database.FieldsOf(number)) {
      std::vector<std::string> cells = {HtmlText(field.name),          HtmlText(field.type),
                                        field.required ? "Yes" : "No", HtmlText(field.default_value),
                                        HtmlText(field.minimum),       HtmlText(field.maximum),
                                        HtmlText(field.picture),       HtmlText(field.lookup)};
      if (table.field_descriptions) cells.push_back(HtmlText(field.description));
      Row(cells);
    }
    TableEnd();
    if (!table.indexes.empty()) {
      TableStart("Indexes", {"Index", "Fields", "Options"});
      for (const auto& index : table.indexes) Row({HtmlText(index.name), Names(index.fields), HtmlText(index.options)});
      TableEnd();
    }
    if (!table.foreign_keys.empty()) {
      TableStart("Foreign keys", {"Name", "Fields", "Master", "Master fields", "Update rule"});
      for (const auto& key : table.foreign_keys) {
        Row({HtmlText(key.name), Names(key.fields), TableLink(key.master), Names(key.master_fields), key.update_rule});
      }
      TableEnd();
    }
    if (!table.dependents.empty()) {
      std::string names;
      for (const auto& name : table.dependents) names += (names.empty() ? "" : ", ") + TableLink(name);
      Line("<p><strong>Dependent tables:</strong> " + names + "</p>");
    }
    if (!table.code_page.empty()) Line("<p><strong>Code page:</strong> " + HtmlText(table.code_page) + "</p>");
    if (!table.notes.empty()) {
      Line("<h3>Notes</h3>");
      Line("<ul>");
      for (const auto& note : table.notes) Line("<li>" + HtmlText(note) + "</li>");
      Line("</ul>");
    }
    Line("</section>");
  }

  const DocumentedDatabase& m_database;
  const TableNameIndex m_tables;
  LineSink& m_lines;
};

}  // namespace

void GenerateHtmlDocumentation(const DocumentedDatabase& database, LineSink& lines) {
  HtmlWriter(database, lines).Write();
}

void GenerateHtmlDocumentation(const DocumentedDatabase& database, LineList& lines) {
  LineListSink sink(lines);
  GenerateHtmlDocumentation(database, sink);
}

}  // namespace orvinel::report
