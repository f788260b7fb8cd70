#include "report/relationship_diagram.h"

#include <gtest/gtest.h>

#include <regex>

#include "report/relationship_groups.h"

namespace orvinel::report {
namespace {

// Tables named T0, T1 ... with the links given as (dependent, master) pairs.
DocumentedDatabase LinkedTables(int count, const std::vector<std::pair<int, std::string>>& links) {
  DocumentedDatabase database;
  for (int number = 0; number < count; ++number) {
    DocumentedTable table;
    table.name = "T" + std::to_string(number);
    database.tables.push_back(table);
  }
  for (const auto& [dependent, master] : links) {
    DocumentedForeignKey key;
    key.name = "Link" + std::to_string(dependent);
    key.master = master;
    database.tables[static_cast<std::size_t>(dependent)].foreign_keys.push_back(key);
  }
  return database;
}

TEST(RelationshipGroups, GroupsByComponentLargestFirstAndListsTheUnlinked) {
  // T0 alone; T1-T2 linked; T3-T4-T5 linked through T4; T6 refers to itself; T7 to a table not listed.
  const DocumentedDatabase database = LinkedTables(
      8, {{2, "T1"}, {3, "t4"}, {5, "T4"}, {6, "T6"}, {7, "elsewhere.db"}});
  const RelationshipGroups groups = GroupRelationships(database);
  EXPECT_EQ(groups.groups, (std::vector<std::vector<std::size_t>>{{3, 4, 5}, {1, 2}, {6}}));
  EXPECT_EQ(groups.unconnected, (std::vector<std::size_t>{0, 7}));
  ASSERT_EQ(groups.relationships.size(), 4u);
  EXPECT_EQ(groups.relationships[1].dependent, 3u);
  EXPECT_EQ(groups.relationships[1].master, 4u);  // letter case ignored
}

TEST(RelationshipDiagram, PlacesEveryLinkedTableInsideThePictureWithoutOverlap) {
  struct Case {
    const char* name;
    DocumentedDatabase database;
  };
  std::vector<std::pair<int, std::string>> chain;
  for (int number = 1; number < 120; ++number) chain.push_back({number, "T" + std::to_string(number - 1)});
  std::vector<std::pair<int, std::string>> long_chain;
  for (int number = 1; number < 400; ++number) long_chain.push_back({number, "T" + std::to_string(number - 1)});
  DocumentedDatabase overview = LinkedTables(400, long_chain);
  overview.tables.back().name = "Order lines of the shops abroad.db";  // the widest box sets the cells' width
  const Case cases[] = {
      {"layered groups", LinkedTables(7, {{1, "T0"}, {2, "T0"}, {4, "T3"}, {5, "T4"}})},
      {"one group too large for layers", LinkedTables(120, chain)},
      {"tables too many for the force-directed layout", overview},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RelationshipGroups groups = GroupRelationships(c.database);
    const RelationshipDiagram diagram =
        DrawRelationshipDiagram(c.database, groups, [](std::size_t table) { return "#t" + std::to_string(table); });
    std::smatch view_box;
    ASSERT_TRUE(std::regex_search(diagram.svg, view_box, std::regex(R"re(viewBox="0\.00 0\.00 ([0-9.]+) ([0-9.]+)")re")));
    const double width = std::stod(view_box[1]);
    const double height = std::stod(view_box[2]);

    std::size_t linked = 0;
    for (const auto& group : groups.groups) linked += group.size();
    ASSERT_EQ(diagram.nodes.size(), linked);
    for (std::size_t i = 0; i < diagram.nodes.size(); ++i) {
      const DiagramNode& node = diagram.nodes[i];
      EXPECT_GE(node.left, 0);
      EXPECT_GE(node.top, 0);
      EXPECT_LE(node.left + node.width, width + 0.5);
      EXPECT_LE(node.top + node.height, height + 0.5);
      const DiagramNode* found = diagram.NodeAt(node.left + node.width / 2, node.top + node.height / 2);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->table, node.table) << "boxes overlap";
      EXPECT_NE(diagram.svg.find("xlink:href=\"#t" + std::to_string(node.table) + "\""), std::string::npos);
    }
    EXPECT_EQ(diagram.svg.find("<!--"), std::string::npos);
    EXPECT_EQ(diagram.svg.rfind("<svg", 0), 0u);
  }
}

}  // namespace
}  // namespace orvinel::report
