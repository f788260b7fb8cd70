// What each output gives for a database container chosen as the database: long table and field
// names, keys, relations with their rules, defaults, and the notes of what SQL cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "tests/support/dbc_writer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::shell {
namespace {

using testing::ReadFileText;
using testing::TempDirectory;

// A case is one complete run. The parameters are copied and completed before use, the output is a
// name relative to the run's own output folder, and the fragments are looked for one by one, so
// neither their order nor the text between them is checked.
struct OutputCase {
  std::vector<std::string> parameters;  // OUT stands for the output folder
  const char* output;                   // the file read back
  std::vector<std::string> fragments;   // each in it
};

// One container database serves all the cases, and each case then makes a run of its own with a
// fresh output folder, session and workspace. A new output format needs only another entry in the
// table of cases.
TEST(ContainerOutputs, EachOutputShowsWhatTheContainerSays) {
  // SOURCE_DATE_EPOCH is the common convention for giving a program a fixed time in place of the
  // clock. It is set before the first session exists and stays set until the last run is over.
  const testing::ScopedEnvironment stamp{"SOURCE_DATE_EPOCH", "1709820300"};
  const TempDirectory aliases;
  const TempDirectory source;
  testing::WriteExampleContainerDatabase(source.Path());
  testing::SilentNotices notices;
  const std::vector<OutputCase> cases = {
      {{"DOCFILE=OUT/doc.txt"},
       "doc.txt",
       {"Table: customer_accounts", "    customer_name ", "CUST_ID:    cust_id                   [Primary,Unique]",
        "EMAIL:      email                     [Unique]", "Field cust_id caption: Customer number",
        "Field email description: Where invoices go", "Description: People who buy",
        "    Description: What's ordered */ -- then  DROP TABLE orders;\r\n",
        "Field placed_on default (FoxPro expression): DATE()",
        "Relation Relation 1 to orders: update Ignore, delete Cascade, insert Ignore.",
        "\r\nView: big_orders\r\n  SQL: SELECT * FROM orders WHERE quantity > 10\r\n"
        "  Created: No: it is a Visual FoxPro view, whose FoxPro SQL is listed, not translated\r\n"}},
      {{"DOCFILE=OUT/doc.md"},
       "doc.md",
       {"## customer\\_accounts", "| item\\_description |", "| customer\\_name | A(30) | No | unknown |",
        "| CUST\\_ID | cust\\_id | Primary, Unique |", "customer_accounts ||--o{ orders",
        "- Field cust\\_id caption: Customer number", "**Description:** People who buy",
        "| Field | Type | Required | Default | Min | Max | Picture | Lookup | Description |",
        "| email | A(40) | No |  |  |  |  |  | Where invoices go |", "## Views",
        "| big\\_orders | SELECT \\* FROM orders WHERE quantity \\> 10 | No: it is a Visual FoxPro view"}},
      {{"DOCFILE=OUT/doc.html"},
       "doc.html",
       {"customer_accounts", "item_description", "Customer number", "<p><strong>Description:</strong> People who buy</p>",
        "<th>Description</th>", "<td>Item as invoiced", "<h2>Views</h2>",
        "<tr><td>big_orders<td><code>SELECT * FROM orders WHERE quantity &gt; 10</code><td>No: "}},
      {{"PROCFILE=OUT/unit.pas", "PROCNAME=Create_Shop"},
       "unit.pas",
       {"Add('customer_name',ftString,30,false);", "Add('CUST_ID','cust_id',[ixPrimary,ixUnique]);",
        "Add('EMAIL','email',[ixUnique]);"}},
      {{"TARGET=PostgreSQL", "PROCFILE=OUT/tables.sql", "DATAFILE=OUT/data.sql"},
       "tables.sql",
       {"CREATE TABLE \"customer_accounts\"", "\"customer_name\" VARCHAR(30)", "PRIMARY KEY (\"cust_id\")",
        "PRIMARY KEY (\"order_id\"),\r\n      CONSTRAINT \"orders_Relation 1\" FOREIGN KEY (\"cust_id\") REFERENCES \"customer_accounts\" (\"cust_id\") "
        "ON DELETE RESTRICT ON UPDATE CASCADE",
        "CONSTRAINT \"order_lines_Relation 1\" FOREIGN KEY (\"order_id\") REFERENCES \"orders\" (\"order_id\") "
        "ON DELETE CASCADE",
        "'unknown'",
        "COMMENT ON TABLE \"customer_accounts\" IS 'People who buy';\r\n",
        "COMMENT ON COLUMN \"customer_accounts\".\"email\" IS 'Where invoices go';\r\n",
        "COMMENT ON TABLE \"orders\" IS 'What''s ordered */ -- then  DROP TABLE orders;';\r\n",
        "/* View big_orders not created: it is a Visual FoxPro view, whose FoxPro SQL is listed, not translated */\r\n"
        "      /* Its SQL: SELECT * FROM orders WHERE quantity > 10 */\r\n"}},
      {{"TARGET=SQLite", "PROCFILE=OUT/tables.sql"},
       "tables.sql",
       {"/* Table customer_accounts: People who buy */\r\n",
        "\"item_description\" VARCHAR(40) NULL  /* Item as invoiced */,\r\n",
        "/* Table orders: What's ordered * / -- then  DROP TABLE orders; */\r\n"}},
      {{"TARGET=MariaDB/MySQL", "PROCFILE=OUT/tables.sql"},
       "tables.sql",
       {"`email` VARCHAR(40) CHARACTER SET utf8mb4 NULL  COMMENT 'Where invoices go',",
        "ALTER TABLE `orders` COMMENT = 'What''s ordered */ -- then  DROP TABLE orders;';\r\n"}},
      {{"TARGET=PostgreSQL", "PROCFILE=OUT/tables.sql", "DATAFILE=OUT/data.sql"},
       "data.sql",
       {"COPY \"customer_accounts\" (\"cust_id\", \"email\", \"customer_name\", \"status\")", "ann@example.org"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    // Several cases write a file named tables.sql, so each needs its own folder: a script left by
    // an earlier target could otherwise satisfy the fragments of a later one.
    const TempDirectory output;
    // Nothing creates none.conf, so the session starts without aliases, whatever the machine that
    // runs the test has set up.
    engine::Session session(aliases.Path() / "none.conf");
    Workspace workspace(session, notices, ORVINEL_SOURCE_DIR);
    // The path names the container file itself and not its folder, which is what makes the run
    // take its tables, long names and relations from the container.
    std::vector<std::string> parameters = {"DBPATH=" + (source.Path() / "SHOP.DBC").string()};
    // The loop variable is a copy, because the next line changes it and the table of cases is
    // const.
    for (std::string parameter : c.parameters) {
      // Only the first OUT in a parameter is replaced, and a parameter without one, such as
      // TARGET=SQLite, passes unchanged. DOCFILE=OUT/doc.txt becomes DOCFILE= followed by the
      // folder and /doc.txt. A parameter whose own name held OUT in capitals would be spoiled
      // here.
      if (const auto at = parameter.find("OUT"); at != std::string::npos) parameter.replace(at, 3, output.Path().string());
      parameters.push_back(parameter);
    }
    ApplyParameters(workspace, parameters);
    RunUnattended(workspace, {});
    const std::string text = ReadFileText(output.Path() / c.output);
    // EXPECT rather than ASSERT lets one run report each missing fragment, together with the whole
    // text it was looked for in.
    for (const auto& fragment : c.fragments) EXPECT_NE(text.find(fragment), std::string::npos) << fragment << " in\n" << text;
  }
}

}  // namespace
}  // namespace orvinel::shell
