// What each output gives for an Access database with descriptions and saved queries: the
// documentation lists every query with its Access SQL and what becomes of it; each shipped section
// creates the portable queries as views in its own quoting, after the tables, and comments the
// others; a map file without the new phrases writes the script it wrote before.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "tests/support/access_writer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::shell {
namespace {

using testing::ReadFileText;
using testing::TempDirectory;

// Runs the program on the database with `parameters` (OUT: the output folder) and the map file of
// `map_folder`, and gives the text of `output`.
std::string Output(const std::filesystem::path& source, const std::filesystem::path& map_folder,
                   std::vector<std::string> parameters, const char* output) {
  const TempDirectory out;
  const TempDirectory aliases;
  testing::SilentNotices notices;
  engine::Session session(aliases.Path() / "none.conf");
  Workspace workspace(session, notices, map_folder);
  parameters.insert(parameters.begin(), "DBPATH=" + source.string());
  for (auto& parameter : parameters) {
    if (const auto at = parameter.find("OUT"); at != std::string::npos) parameter.replace(at, 3, out.Path().string());
  }
  ApplyParameters(workspace, parameters);
  RunUnattended(workspace, {});
  return ReadFileText(out.Path() / output);
}

TEST(SavedQueryOutputs, DocumentationListsEveryQueryAndEachSectionCreatesThePortableOnes) {
  const testing::ScopedEnvironment stamp{"SOURCE_DATE_EPOCH", "1709820300"};
  const TempDirectory source;
  const auto file = source.Path() / "shop.accdb";
  testing::WriteFileBytes(file, test::AccessShopDatabase());
  const std::filesystem::path map_folder = ORVINEL_SOURCE_DIR;
  struct Case {
    std::vector<std::string> parameters;
    const char* output;
    std::vector<std::string> fragments;
  };
  const std::vector<Case> cases = {
      {{"DOCFILE=OUT/doc.txt"},
       "doc.txt",
       {"  Notes\r\n    Description: People who buy\r\n    Field Name description: Full name, as it's printed\r\n",
        "\r\nView: Customer orders\r\n  SQL: SELECT c.Name AS Customer, o.Amount FROM Customers AS c INNER JOIN Orders "
        "AS o ON c.Id = o.CustomerId WHERE c.City <> \"Nowhere's\"\r\n  Created: Yes",
        "\r\nView: Orders of\r\n  SQL: SELECT * FROM Orders WHERE CustomerId = [Which customer]\r\n"
        "  Created: No: it is a parameter query\r\n"}},
      {{"DOCFILE=OUT/doc.md"},
       "doc.md",
       {"| Form pick | SELECT Name FROM Customers WHERE Id = Forms\\!Pick\\!CustomerId |"}},
      {{"TARGET=PostgreSQL", "PROCFILE=OUT/t.sql"},
       "t.sql",
       {"CREATE VIEW \"Big orders\" AS SELECT \"Orders\".\"OrderId\", \"Orders\".\"Amount\" FROM \"Orders\" WHERE "
        "(\"Orders\".\"Amount\" > 10);\r\n",
        "/* View Shouted names not created: it calls the Access function UCase */\r\n"
        "      /* Its SQL: SELECT UCase(Name) AS Shouted FROM Customers */\r\n"}},
      {{"TARGET=MariaDB/MySQL", "PROCFILE=OUT/t.sql"},
       "t.sql",
       {"CREATE VIEW `Customer orders` AS SELECT `c`.`Name` AS `Customer`, `o`.`Amount` FROM `Customers` `c` INNER "
        "JOIN `Orders` `o` ON `c`.`Id` = `o`.`CustomerId` WHERE (`c`.`City` <> 'Nowhere''s');\r\n",
        "`Name` VARCHAR(40) CHARACTER SET utf8mb4 NULL  COMMENT 'Full name, as it''s printed',"}},
      {{"TARGET=SQL Server", "PROCFILE=OUT/t.sql"},
       "t.sql",
       {"CREATE VIEW [Big orders] AS SELECT [Orders].[OrderId], [Orders].[Amount] FROM [Orders] WHERE "
        "([Orders].[Amount] > 10);\r\n      GO\r\n",
        "@value = N'Full name, as it''s printed', @level0type = N'SCHEMA', @level0name = N'dbo', @level1type = "
        "N'TABLE', "
        "@level1name = N'Customers', @level2type = N'COLUMN', @level2name = N'Name';"}},
      {{"TARGET=Firebird", "PROCFILE=OUT/t.sql"},
       "t.sql",
       {"COMMENT ON COLUMN \"Orders\".\"Amount\" IS 'Total in euros';\r\n      COMMIT;\r\n",
        "CREATE VIEW \"Big orders\" AS SELECT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters.front() + " " + c.output);
    const std::string text = Output(file, map_folder, c.parameters, c.output);
    for (const auto& fragment : c.fragments)
      EXPECT_NE(text.find(fragment), std::string::npos) << fragment << " in\n" << text;
  }

  // The views come after the last table.
  const std::string script = Output(file, map_folder, {"TARGET=PostgreSQL", "PROCFILE=OUT/t.sql"}, "t.sql");
  EXPECT_LT(script.rfind("CREATE TABLE"), script.find("CREATE VIEW"));

  // Without the phrases, the section writes what it wrote before they existed.
  const TempDirectory old_map;
  {
    std::ifstream shipped(map_folder / "SQL Maps.txt", std::ios::binary);
    std::ofstream stripped(old_map.Path() / "SQL Maps.txt", std::ios::binary);
    std::string line;
    while (std::getline(shipped, line)) {
      if (line.starts_with("Comment") || line.starts_with("View~")) continue;
      stripped << line << "\n";
    }
  }
  for (const char* target : {"TARGET=PostgreSQL", "TARGET=SQLite", "TARGET=MariaDB/MySQL", "TARGET=SQL Server"}) {
    SCOPED_TRACE(target);
    const std::string text = Output(file, old_map.Path(), {target, "PROCFILE=OUT/t.sql"}, "t.sql");
    for (const char* absent : {"COMMENT", "VIEW", "View", "sp_addextendedproperty", "People who buy", "Full name"}) {
      EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
    }
  }
}

}  // namespace
}  // namespace orvinel::shell
