#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "common/text_file.h"
#include "engine/session.h"
#include "report/html_report.h"
#include "report/markdown_report.h"
#include "report/markup_text.h"
#include "report/relationship_groups.h"
#include "tests/pascalgen/shop_database.h"
#include "tests/support/golden_file.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/snapshot_values.h"
#include "tests/support/temp_directory.h"

namespace orvinel::report {
namespace {

using testing::ParadoxCheckFixture;
using testing::ParadoxTableFixture;
using testing::TempDirectory;

constexpr const char* kStamp = "12/13/2026 04:52";

DocumentedDatabase ReadDirectory(const std::filesystem::path& directory, const std::string& shown_name) {
  engine::Session session(directory / "no-aliases.conf");
  const std::string database = directory.string() + "/";
  std::vector<std::string> names;
  session.GetTableNames(database, "*.*", true, false, names);
  SortTableNames(names);
  return DocumentDatabase(shown_name, shown_name + "/",
                          engine::ReadDatabaseSnapshot(session, database, names, kDocumentedReading), kStamp);
}

// Names and values that would break a pipe table, open markup or inject HTML if written as they are.
void WriteHostileDatabase(const std::filesystem::path& directory) {
  ParadoxTableFixture master;
  master.file_name = "m&n <b>.db";
  master.fields = {{"Key|1", 'A', 10}, {"<script>alert(1)</script>", 'I'}};
  master.key_fields = 1;

  ParadoxTableFixture dependent;
  dependent.file_name = "d|*x*_`y`.db";
  dependent.fields = {{"Id", 'I'}, {"Ref|erence", 'A', 10}, {"line\nbreak", 'A', 20}, {"__bold__ **too**", 'I'},
                      {"a\\|b", 'A', 5}};
  dependent.key_fields = 1;
  dependent.indexes = {{"ix|<i>", {"Ref|erence", "line\nbreak"}}};
  dependent.constraints = {{"fk`<img src=x>`", {"Ref|erence"}, "m&n <b>.db", {1}, true}};
  ParadoxCheckFixture check;
  check.field = "line\nbreak";
  check.minimum = "a|b";
  check.maximum = "<z>";
  check.default_value = "*x*\tand `code`";
  check.picture = "[!]&|#";
  dependent.checks = {check};
  testing::WriteParadoxDatabase(directory, {master, dependent});
}

TEST(RichDocumentation, MatchesGoldenFiles) {
  struct Case {
    const char* name;
    std::function<std::filesystem::path(const TempDirectory&)> source;
  };
  const Case cases[] = {
      {"shop",
       [](const TempDirectory& directory) {
         testing::WriteShopDatabase(directory.Path());
         return directory.Path();
       }},
      {"examples", [](const TempDirectory&) { return std::filesystem::path(ORVINEL_SOURCE_DIR) / "examples"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    const DocumentedDatabase database = ReadDirectory(c.source(directory), c.name);
    LineList markdown;
    GenerateMarkdownDocumentation(database, markdown);
    testing::ExpectMatchesGolden(markdown, "report", std::string(c.name) + ".md");
    LineList html;
    GenerateHtmlDocumentation(database, html);
    testing::ExpectMatchesGolden(html, "report", std::string(c.name) + ".html");
  }
}

TEST(RichDocumentation, ReadsChecksLinksAndDependents) {
  TempDirectory directory;
  testing::WriteShopDatabase(directory.Path());
  const DocumentedDatabase database = ReadDirectory(directory.Path(), "shop");

  const DocumentedTable* orders = database.Find("ORDERS.DB");
  ASSERT_NE(orders, nullptr);
  const std::vector<DocumentedField> order_fields =
      database.FieldsOf(static_cast<std::size_t>(orders - database.tables.data()));
  const DocumentedField& total = order_fields.at(3);
  EXPECT_EQ(total.name, "Total");
  EXPECT_EQ(total.minimum, "0");
  EXPECT_EQ(total.maximum, "99999.99");
  EXPECT_EQ(total.default_value, "0");
  EXPECT_EQ(order_fields.at(4).picture, "&&&&&&");
  EXPECT_EQ(orders->dependents, (std::vector<std::string>{"items.db"}));

  const DocumentedTable* shipments = database.Find("shipments.db");
  ASSERT_NE(shipments, nullptr);
  ASSERT_EQ(shipments->foreign_keys.size(), 1u);
  const DocumentedForeignKey& key = shipments->foreign_keys[0];
  EXPECT_EQ(key.master, "items.db");
  EXPECT_EQ(key.fields, (std::vector<std::string>{"OrderNo", "ItemNo"}));
  EXPECT_EQ(key.master_fields, (std::vector<std::string>{"OrderNo", "ItemNo"}));
  EXPECT_EQ(key.update_rule, "Restrict");

  const DocumentedTable* items = database.Find("items.db");
  ASSERT_NE(items, nullptr);
  const std::vector<DocumentedField> item_fields =
      database.FieldsOf(static_cast<std::size_t>(items - database.tables.data()));
  EXPECT_EQ(item_fields.at(2).lookup, "parts.db (help)");
  EXPECT_EQ(items->foreign_keys[0].update_rule, "Cascade");
}

// A link's master fields come from the listed master, else from the master read for the link; a
// master that could not be read, or that lacks a field, leaves the link told by field numbers.
TEST(RichDocumentation, NamesMasterFieldsOfListedAndUnlistedMasters) {
  engine::TableSnapshot customer = testing::Table("customer.db", {testing::Field("CustNo", engine::ftInteger)});
  engine::TableSnapshot orders = testing::Table(
      "orders.db", {testing::Field("OrderNo", engine::ftInteger), testing::Field("CustNo", engine::ftInteger)});
  orders.links = {testing::DependentLink("OrderCustomer", "/data/customer.db", {2}, {1})};
  engine::MasterSnapshot unreadable;
  unreadable.error = std::make_exception_ptr(engine::EDBEngineError(engine::DBIERR_NOSUCHTABLE));
  engine::MasterSnapshot shorter = testing::MasterOf(customer);
  shorter.field_names.clear();
  struct Case {
    const char* name;
    std::vector<engine::TableSnapshot> tables;
    std::map<std::string, engine::MasterSnapshot> masters;
    std::vector<std::string> master_fields;
  };
  const Case cases[] = {
      {"listed master", {orders, customer}, {}, {"CustNo"}},
      {"unlisted master", {orders}, {{"customer.db", testing::MasterOf(customer)}}, {"CustNo"}},
      {"unreadable master", {orders}, {{"customer.db", unreadable}}, {"field 1"}},
      {"master without the field", {orders}, {{"customer.db", shorter}}, {"field 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::DatabaseSnapshot snapshot;
    snapshot.tables = c.tables;
    snapshot.masters = c.masters;
    const DocumentedDatabase database = DocumentDatabase("shop", "shop/", snapshot, kStamp);
    const DocumentedForeignKey& key = database.tables.at(0).foreign_keys.at(0);
    EXPECT_EQ(key.master, "customer.db");
    EXPECT_EQ(key.fields, (std::vector<std::string>{"CustNo"}));
    EXPECT_EQ(key.master_fields, c.master_fields);
  }
}

// Links name tables by path: the listed table of that file name ignoring letter case, else of
// that base name. A master lists each dependent once, whether its own record or the dependent's
// link told of it.
TEST(RichDocumentation, MatchesLinkedTablesByNameIgnoringCase) {
  engine::TableSnapshot customer = testing::Table("Customer.DB", {testing::Field("CustNo", engine::ftInteger)});
  engine::TableLink told_by_master = testing::DependentLink("OrderCustomer", "/data/ORDERS.DB", {1}, {2});
  told_by_master.side = engine::rintMASTER;
  customer.links = {told_by_master};
  engine::TableSnapshot orders = testing::Table(
      "orders.db", {testing::Field("OrderNo", engine::ftInteger), testing::Field("CustNo", engine::ftInteger)});
  orders.links = {testing::DependentLink("OrderCustomer", "/data/customer.db", {2}, {1})};
  engine::TableSnapshot returns = testing::Table("returns.db", {testing::Field("Client", engine::ftInteger)});
  returns.links = {testing::DependentLink("ReturnCustomer", "/old/CUSTOMER.dbf", {1}, {1})};
  engine::DatabaseSnapshot snapshot;
  snapshot.tables = {customer, orders, returns};

  const DocumentedDatabase database = DocumentDatabase("shop", "shop/", snapshot, kStamp);
  EXPECT_EQ(database.tables[0].dependents, (std::vector<std::string>{"orders.db", "returns.db"}));
  for (const std::size_t dependent : {1u, 2u}) {
    const DocumentedForeignKey& key = database.tables[dependent].foreign_keys.at(0);
    EXPECT_EQ(key.master, "Customer.DB");
    EXPECT_EQ(key.master_fields, (std::vector<std::string>{"CustNo"}));
  }
  const RelationshipGroups groups = GroupRelationships(database);
  EXPECT_EQ(groups.relationships.size(), 2u);
  EXPECT_EQ(groups.groups, (std::vector<std::vector<std::size_t>>{{0, 1, 2}}));
}

// cmark-gfm's XML tree of a Markdown text: the level-2 headings and, under each, its tables as
// rows of cell texts (header first), plus every kind of node that occurred.
struct MarkdownTree {
  struct Section {
    std::string heading;
    std::vector<std::vector<std::vector<std::string>>> tables;
  };
  std::vector<Section> sections;
  std::set<std::string> node_kinds;
};

std::string XmlText(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::strlen(entity), character);
    }
  }
  return text;
}

MarkdownTree ParseWithCmark(const std::filesystem::path& markdown) {
  MarkdownTree tree;
  const std::string command = "cmark-gfm -e table -e strikethrough -e autolink --to xml '" + markdown.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return tree;
  std::string xml;
  char buffer[4096];
  while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) xml.append(buffer, read);
  EXPECT_EQ(pclose(pipe), 0) << command;

  const std::regex tag(R"(<(/?)([a-z_]+)[^>]*?(/?)>(?:([^<]*)</[a-z_]+>)?)");
  bool in_heading = false;
  std::vector<std::string>* row = nullptr;
  std::string* cell = nullptr;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const bool closing = m[1].matched && m[1].length() > 0;
    const std::string kind = m[2];
    const bool empty = m[3].length() > 0;
    if (!closing) tree.node_kinds.insert(kind);
    if (kind == "heading" && !closing) {
      in_heading = m.str(0).find("level=\"2\"") != std::string::npos;
      if (in_heading) tree.sections.push_back({});
    } else if (kind == "heading" && closing) {
      in_heading = false;
    } else if (kind == "table" && !closing && !tree.sections.empty()) {
      tree.sections.back().tables.emplace_back();
    } else if ((kind == "table_header" || kind == "table_row") && !closing && !tree.sections.empty()) {
      row = &tree.sections.back().tables.back().emplace_back();
    } else if (kind == "table_cell" && !closing && row != nullptr) {
      cell = &row->emplace_back();
      if (empty) cell = nullptr;
    } else if (kind == "table_cell" && closing) {
      cell = nullptr;
    } else if ((kind == "text" || kind == "code") && m[4].matched) {
      const std::string text = XmlText(m[4]);
      if (in_heading) tree.sections.back().heading += text;
      if (cell != nullptr) *cell += text;
    }
  }
  return tree;
}

bool HaveCmark() { return std::system("command -v cmark-gfm >/dev/null 2>&1") == 0; }

TEST(RichDocumentation, MarkdownParsesIntoOneSectionAndWholeTablesPerTable) {
  if (!HaveCmark()) GTEST_SKIP() << "cmark-gfm is not installed (Debian package cmark-gfm)";
  struct Case {
    const char* name;
    void (*write)(const std::filesystem::path&);
  };
  for (const Case& c : {Case{"shop", testing::WriteShopDatabase}, Case{"hostile names", WriteHostileDatabase},
                        Case{"quoted names", testing::WriteQuotedNamesDatabase}}) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    c.write(directory.Path());
    const DocumentedDatabase database = ReadDirectory(directory.Path(), "db|<b>");
    LineList markdown;
    GenerateMarkdownDocumentation(database, markdown);
    WriteTextFile(directory.Path() / "doc.md", markdown);
    const MarkdownTree tree = ParseWithCmark(directory.Path() / "doc.md");

    // Only what the writer itself makes: no HTML, emphasis, code or images out of names.
    const std::set<std::string> ours = {"document", "heading",  "paragraph",    "text",      "strong",
                                        "list",     "item",     "link",         "code_block", "table",
                                        "table_header", "table_row", "table_cell", "softbreak"};
    for (const auto& kind : tree.node_kinds) EXPECT_TRUE(ours.count(kind)) << "node " << kind << " from a name";

    for (std::size_t number = 0; number < database.tables.size(); ++number) {
      const DocumentedTable& table = database.tables[number];
      const std::vector<DocumentedField> table_fields = database.FieldsOf(number);
      SCOPED_TRACE(table.name);
      const auto section = std::find_if(tree.sections.begin(), tree.sections.end(),
                                        [&](const auto& s) { return s.heading == VisibleText(table.name); });
      ASSERT_NE(section, tree.sections.end()) << "no section";
      ASSERT_FALSE(section->tables.empty());
      const auto& fields = section->tables[0];
      ASSERT_EQ(fields.size(), table_fields.size() + 1);
      for (std::size_t row = 0; row < fields.size(); ++row) {
        ASSERT_EQ(fields[row].size(), 8u) << "row " << row;
        if (row == 0) continue;
        const DocumentedField& field = table_fields[row - 1];
        EXPECT_EQ(fields[row][0], VisibleText(field.name));
        EXPECT_EQ(fields[row][3], VisibleText(field.default_value));
        EXPECT_EQ(fields[row][4], VisibleText(field.minimum));
        EXPECT_EQ(fields[row][5], VisibleText(field.maximum));
        EXPECT_EQ(fields[row][6], VisibleText(field.picture));
      }
      std::size_t next = 1;
      if (!table.indexes.empty()) {
        ASSERT_GT(section->tables.size(), next);
        const auto& indexes = section->tables[next++];
        ASSERT_EQ(indexes.size(), table.indexes.size() + 1);
        for (std::size_t row = 0; row < indexes.size(); ++row) EXPECT_EQ(indexes[row].size(), 3u);
        EXPECT_EQ(indexes[1][0], VisibleText(table.indexes[0].name));
      }
      if (!table.foreign_keys.empty()) {
        ASSERT_GT(section->tables.size(), next);
        const auto& keys = section->tables[next++];
        ASSERT_EQ(keys.size(), table.foreign_keys.size() + 1);
        for (std::size_t row = 0; row < keys.size(); ++row) EXPECT_EQ(keys[row].size(), 5u);
        EXPECT_EQ(keys[1][0], VisibleText(table.foreign_keys[0].name));
        EXPECT_EQ(keys[1][2], VisibleText(table.foreign_keys[0].master));
      }
      EXPECT_EQ(section->tables.size(), next);
    }
  }
}

TEST(RichDocumentation, HtmlHoldsOnlyTheWritersOwnElements) {
  TempDirectory directory;
  WriteHostileDatabase(directory.Path());
  const DocumentedDatabase database = ReadDirectory(directory.Path(), "db|<b>");
  LineList html;
  GenerateHtmlDocumentation(database, html);
  std::string page;
  for (const auto& line : html) page += line + "\n";

  const std::set<std::string> ours = {"!DOCTYPE", "html", "head", "meta",  "title", "style",   "body", "header",
                                      "h1",       "h2",   "h3",   "p",     "nav",   "ol",      "ul",   "li",
                                      "a",        "section", "div", "table", "thead", "tbody", "tr",   "th",
                                      "td",       "strong", "svg", "g",    "polygon", "path",  "text", "polyline"};
  const std::regex tag(R"(<(/?)([!A-Za-z][A-Za-z0-9]*))");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), tag); it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(ours.count((*it)[2])) << "element " << (*it)[2] << " in the page";
  }
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  // Each table's section is there for the diagram's links.
  for (std::size_t table = 0; table < database.tables.size(); ++table) {
    const std::string anchor = "table-" + std::to_string(table + 1);
    EXPECT_NE(page.find("<section id=\"" + anchor + "\">"), std::string::npos) << anchor;
    EXPECT_NE(page.find("xlink:href=\"#" + anchor + "\""), std::string::npos) << anchor;
  }
}

// A chain of linked tables with long names and a key field each, built in code.
DocumentedDatabase LongChain(int count) {
  DocumentedDatabase database;
  for (int number = 0; number < count; ++number) {
    DocumentedTable table;
    table.name = "a_rather_long_table_name_of_the_warehouse_" + std::to_string(number) + ".db";
    for (const char* name : {"Id", "Parent"}) {
      DocumentedField field;
      field.name = name;
      field.type = field.mermaid_type = "Integer";
      table.fields.push_back(field);
    }
    table.indexes = {{"(primary key)", {"Id"}, "Primary, Unique"}};
    if (number > 0) {
      table.foreign_keys = {{"Up", {"Parent"}, database.tables.back().name, {"Id"}, "Restrict", "Restrict"}};
    }
    database.tables.push_back(table);
  }
  return database;
}

TEST(RichDocumentation, MermaidDiagramsStayWithinWhatRenderersTake) {
  struct Case {
    int tables;
    bool key_fields;
    bool drawn;
  };
  for (const Case& c : {Case{20, true, true}, Case{400, false, true}, Case{1000, false, false}}) {
    SCOPED_TRACE(c.tables);
    LineList lines;
    GenerateMarkdownDocumentation(LongChain(c.tables), lines);
    std::size_t block = 0;
    bool in_block = false;
    bool any_block = false;
    bool attributes = false;
    for (const auto& line : lines) {
      if (line == "```mermaid") in_block = any_block = true;
      if (in_block) block += line.size() + 1;
      if (in_block && line.find(" PK") != std::string::npos) attributes = true;
      if (line == "```") {
        EXPECT_LE(block, 50000u);
        in_block = false;
        block = 0;
      }
    }
    EXPECT_EQ(any_block, c.drawn);
    EXPECT_EQ(attributes, c.key_fields);
    const bool noted = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                         return line.find("too many for one Mermaid diagram") != std::string::npos;
                       }) != lines.end();
    EXPECT_EQ(noted, !c.drawn);
  }
}

TEST(MarkupText, EscapesWhatCouldOpenMarkup) {
  struct Case {
    const char* name;
    std::string text;
    std::string markdown;
    std::string html;
  };
  const Case cases[] = {
      {"plain", "Orders 2024.db", "Orders 2024.db", "Orders 2024.db"},
      {"table border", "a|b", "a\\|b", "a|b"},
      {"emphasis", "*x* _y_ ~z~", "\\*x\\* \\_y\\_ \\~z\\~", "*x* _y_ ~z~"},
      {"html", "<b>&amp;", "\\<b\\>\\&amp;", "&lt;b&gt;&amp;amp;"},
      {"code and link", "`c` [l](u) ![i]", "\\`c\\` \\[l\\](u) \\!\\[i\\]", "`c` [l](u) ![i]"},
      {"backslash and hash", "a\\ #", "a\\\\ \\#", "a\\ #"},
      {"quotes", "it's \"q\"", "it's \"q\"", "it&#39;s &quot;q&quot;"},
      {"line break and tab", "a\r\nb\tc", "a\u240D\u240Ab\u2409c", "a\u240D\u240Ab\u2409c"},
      {"accented", "Stra\u00DFe", "Stra\u00DFe", "Stra\u00DFe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarkdownText(c.text), c.markdown);
    EXPECT_EQ(HtmlText(c.text), c.html);
  }
}

}  // namespace
}  // namespace orvinel::report
