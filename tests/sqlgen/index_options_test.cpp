/*
 * Checks the index statements, comments and documentation notes that SQL generation gives for each
 * server section. Most tests pass a one-table snapshot through ScriptOf, which runs the generator
 * and expects no notices, then through IndexLines, which cuts the script down to what follows the
 * table statement. The last two tests skip that path: one loads a section's phrases and asks for
 * the notes, the other calls the table step directly to set the drop option. Whole lists are
 * compared, so an extra, missing or reordered line fails as surely as a wrong one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text_file.h"
#include "sqlgen/process_sql_tables.h"
#include "sqlgen/sql_indexes.h"
#include "sqlgen/sql_map_file.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/support/snapshot_values.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// The index lines of a one-table script: what follows the table statement, without its indent,
// the RunScript lines and blank lines.
LineList IndexLines(const LineList& script) {
  // The table statement's closing line carries this marker, so index statements and their comments
  // start on the line after it.
  const auto end_of_table = std::find_if(script.begin(), script.end(), [](const std::string& line) {
    return line.find("end with CreateTable") != std::string::npos;
  });
  LineList lines;
  for (auto line = end_of_table + 1; line < script.end(); ++line) {
    // Drops six characters of indent. The min keeps substr from throwing on a shorter line, which
    // becomes empty and is skipped below; a line of ten characters keeps its last four.
    const std::string text = line->substr(std::min(line->size(), std::size_t{6}));
    if (!text.empty() && text != "COMMIT;" && text != "GO") lines.push_back(text);
  }
  return lines;
}

// Generates the script of one table for the named server section and fails the calling test if a
// notice was shown. EXPECT does not stop the test, so the script is still returned and compared.
LineList ScriptOf(const engine::TableSnapshot& table, const std::filesystem::path& map_file,
                  const std::string& server) {
  RecordingNotices notices;
  engine::DatabaseSnapshot snapshot;
  snapshot.tables = {table};
  LineList script = GenerateSql(snapshot, map_file, server, notices);
  // front is evaluated only when the check fails, that is when there is at least one notice, so it
  // never reads an empty list.
  EXPECT_TRUE(notices.shown.empty()) << notices.shown.front();
  return script;
}

// Each shipped section keeps what its server can of each kind of index, composing unique,
// descending and case-insensitive; what it cannot keep is a comment before the statement. A
// dBASE/FoxPro UNIQUE tag is never unique, nor is an index that tells letter case apart where the
// server's text does not (MariaDB). (PostgreSQL, SQLite, MariaDB and Firebird take these
// statements: see the server tests.)
TEST(IndexOptions, EachKindOfIndexOnEachShippedServer) {
  // The six indexes come in the same order for each server. Only text fields are folded: Age stays
  // bare in All, since a number has no letter case. Firebird's DESCENDING is one word for the
  // whole index rather than for each field, and case is folded there through COMPUTED BY, which
  // serves the single-field NameCI but not All and Place with their two fields.
  const struct {
    const char* server;
    // A comment belongs to the statement right after it, so its place in the list is part of the
    // check. One comment can name two losses: All loses uniqueness and case folding on SQL Server,
    // but uniqueness alone on Oracle.
    LineList lines;
  } cases[] = {
      {"PostgreSQL",
       {"CREATE UNIQUE INDEX \"keys_NameU\" ON \"keys\" (\"Name\");",
        "CREATE INDEX \"keys_AgeDown\" ON \"keys\" (\"Age\" DESC);",
        "CREATE INDEX \"keys_NameCI\" ON \"keys\" (lower(\"Name\"));",
        "CREATE UNIQUE INDEX \"keys_All\" ON \"keys\" (lower(\"Name\") DESC,\"Age\" DESC);",
        "CREATE INDEX \"keys_Place\" ON \"keys\" (lower(\"Name\"),lower(\"City\"));",
        "/* Index Tag is a UNIQUE tag, which lets duplicate keys into the table: not unique here */",
        "CREATE INDEX \"keys_Tag\" ON \"keys\" (\"City\");"}},
      {"SQLite",
       {"CREATE UNIQUE INDEX \"keys_NameU\" ON \"keys\" (\"Name\");",
        "CREATE INDEX \"keys_AgeDown\" ON \"keys\" (\"Age\" DESC);",
        "CREATE INDEX \"keys_NameCI\" ON \"keys\" (\"Name\" COLLATE NOCASE);",
        "CREATE UNIQUE INDEX \"keys_All\" ON \"keys\" (\"Name\" COLLATE NOCASE DESC,\"Age\" DESC);",
        "CREATE INDEX \"keys_Place\" ON \"keys\" (\"Name\" COLLATE NOCASE,\"City\" COLLATE NOCASE);",
        "/* Index Tag is a UNIQUE tag, which lets duplicate keys into the table: not unique here */",
        "CREATE INDEX \"keys_Tag\" ON \"keys\" (\"City\");"}},
      {"MariaDB/MySQL",
       {"/* Index NameU refuses duplicate keys in the source, telling letter case apart: not unique here, where text "
        "ignores letter case */",
        "CREATE INDEX `keys_NameU` ON `keys` (`Name`);", "CREATE INDEX `keys_AgeDown` ON `keys` (`Age` DESC);",
        "CREATE INDEX `keys_NameCI` ON `keys` (`Name`);",
        "CREATE UNIQUE INDEX `keys_All` ON `keys` (`Name` DESC,`Age` DESC);",
        "CREATE INDEX `keys_Place` ON `keys` (`Name`,`City`);",
        "/* Index Tag is a UNIQUE tag, which lets duplicate keys into the table: not unique here */",
        "CREATE INDEX `keys_Tag` ON `keys` (`City`);"}},
      {"Firebird",
       {"CREATE UNIQUE INDEX \"keys_NameU\" ON \"keys\" (\"Name\");",
        "CREATE DESCENDING INDEX \"keys_AgeDown\" ON \"keys\" (\"Age\");",
        "CREATE INDEX \"keys_NameCI\" ON \"keys\" COMPUTED BY (LOWER(\"Name\"));",
        "/* Index All ignores letter case in the source; not here */",
        "CREATE UNIQUE DESCENDING INDEX \"keys_All\" ON \"keys\" (\"Name\",\"Age\");",
        "/* Index Place ignores letter case in the source; not here */",
        "CREATE INDEX \"keys_Place\" ON \"keys\" (\"Name\",\"City\");",
        "/* Index Tag is a UNIQUE tag, which lets duplicate keys into the table: not unique here */",
        "CREATE INDEX \"keys_Tag\" ON \"keys\" (\"City\");"}},
      {"SQL Server",
       {"/* Index NameU refuses duplicate keys in the source; not here */", "CREATE INDEX [NameU] ON [keys] ([Name]);",
        "CREATE INDEX [AgeDown] ON [keys] ([Age] DESC);",
        "/* Index NameCI ignores letter case in the source; not here */", "CREATE INDEX [NameCI] ON [keys] ([Name]);",
        "/* Index All refuses duplicate keys and ignores letter case in the source; not here */",
        "CREATE INDEX [All] ON [keys] ([Name] DESC,[Age] DESC);",
        "/* Index Place ignores letter case in the source; not here */",
        "CREATE INDEX [Place] ON [keys] ([Name],[City]);",
        "/* Index Tag is a UNIQUE tag, which lets duplicate keys into the table: not unique here */",
        "CREATE INDEX [Tag] ON [keys] ([City]);"}},
      {"Oracle",
       {"/* Index NameU refuses duplicate keys in the source; not here */",
        "CREATE INDEX \"keys_NameU\" ON \"keys\" (\"Name\");",
        "CREATE INDEX \"keys_AgeDown\" ON \"keys\" (\"Age\" DESC);",
        "CREATE INDEX \"keys_NameCI\" ON \"keys\" (UPPER(\"Name\"));",
        "/* Index All refuses duplicate keys in the source; not here */",
        "CREATE INDEX \"keys_All\" ON \"keys\" (UPPER(\"Name\") DESC,\"Age\" DESC);",
        "CREATE INDEX \"keys_Place\" ON \"keys\" (UPPER(\"Name\"),UPPER(\"City\"));",
        "/* Index Tag is a UNIQUE tag, which lets duplicate keys into the table: not unique here */",
        "CREATE INDEX \"keys_Tag\" ON \"keys\" (\"City\");"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    EXPECT_EQ(IndexLines(ScriptOf(IndexKindsTable(), ShippedMapFile(), c.server)), c.lines);
  }
}

// The dBASE/FoxPro key expressions the shipped sections translate, each with the statement it
// gives on each server that indexes expressions (the server tests run them); the other sections
// leave each a comment.
TEST(IndexOptions, KeyExpressionsOnEachShippedServer) {
  // Joined keys need fixed widths to sort as the separate fields would, so LAST is padded to 20
  // before FIRST or a date, but not where it comes last. Dates become year * 10000 + month * 100 +
  // day: 5 March 1987 gives 19870305, and text order equals date order. Numbers are right-aligned,
  // so 7 sorts before 12; a PRICE of 3.5 becomes 3.50 behind three blanks, seven characters in
  // all.
  const struct {
    const char* server;
    // PostgreSQL wants extra parentheses round an index expression that is not a plain function
    // call, so the joins have them and upper(...) does not. It builds dates from EXTRACT because
    // to_char is not immutable and an index refuses it. In SQLite's printf the ! makes the width
    // count characters, not bytes.
    LineList lines;
  } cases[] = {
      {"PostgreSQL",
       {"CREATE INDEX \"people_UPLAST\" ON \"people\" (upper(\"LAST\"));",
        "CREATE INDEX \"people_NAMES\" ON \"people\" ((rpad(\"LAST\", 20) || \"FIRST\"));",
        "CREATE INDEX \"people_UPNAMES\" ON \"people\" (upper((rpad(\"LAST\", 20) || \"FIRST\")));",
        "CREATE INDEX \"people_UPFIRST\" ON \"people\" ((rpad(upper(\"LAST\"), 20) || \"FIRST\"));",
        "CREATE INDEX \"people_BORN\" ON \"people\" (lpad((EXTRACT(YEAR FROM \"BORN\") * 10000 + EXTRACT(MONTH FROM "
        "\"BORN\") * 100 + EXTRACT(DAY FROM \"BORN\"))::integer::text, 8, '0'));",
        "CREATE INDEX \"people_LASTBORN\" ON \"people\" ((rpad(\"LAST\", 20) || lpad((EXTRACT(YEAR FROM \"BORN\") * "
        "10000 + EXTRACT(MONTH FROM \"BORN\") * 100 + EXTRACT(DAY FROM \"BORN\"))::integer::text, 8, '0')));",
        "CREATE INDEX \"people_BORNLAST\" ON \"people\" ((lpad((EXTRACT(YEAR FROM \"BORN\") * 10000 + EXTRACT(MONTH "
        "FROM \"BORN\") * 100 + EXTRACT(DAY FROM \"BORN\"))::integer::text, 8, '0') || \"LAST\"));",
        "CREATE INDEX \"people_PRICE\" ON \"people\" (lpad(round(\"PRICE\"::numeric, 2)::text, 7));",
        "CREATE INDEX \"people_QTY\" ON \"people\" (lpad(round(\"QTY\"::numeric, 0)::text, 10));",
        "CREATE INDEX \"people_QTYLAST\" ON \"people\" ((lpad(round(\"QTY\"::numeric, 0)::text, 5) || \"LAST\"));"}},
      {"SQLite",
       {"CREATE INDEX \"people_UPLAST\" ON \"people\" (upper(\"LAST\"));",
        "CREATE INDEX \"people_NAMES\" ON \"people\" (printf('%!-20s', \"LAST\") || \"FIRST\");",
        "CREATE INDEX \"people_UPNAMES\" ON \"people\" (upper(printf('%!-20s', \"LAST\") || \"FIRST\"));",
        "CREATE INDEX \"people_UPFIRST\" ON \"people\" (printf('%!-20s', upper(\"LAST\")) || \"FIRST\");",
        "CREATE INDEX \"people_BORN\" ON \"people\" (strftime('%Y%m%d', \"BORN\"));",
        "CREATE INDEX \"people_LASTBORN\" ON \"people\" (printf('%!-20s', \"LAST\") || strftime('%Y%m%d', \"BORN\"));",
        "CREATE INDEX \"people_BORNLAST\" ON \"people\" (strftime('%Y%m%d', \"BORN\") || \"LAST\");",
        "CREATE INDEX \"people_PRICE\" ON \"people\" (printf('%7.2f', \"PRICE\"));",
        "CREATE INDEX \"people_QTY\" ON \"people\" (printf('%10.0f', \"QTY\"));",
        "CREATE INDEX \"people_QTYLAST\" ON \"people\" (printf('%5.0f', \"QTY\") || \"LAST\");"}},
      {"Firebird",
       {"CREATE INDEX \"people_UPLAST\" ON \"people\" COMPUTED BY (UPPER(\"LAST\"));",
        "CREATE INDEX \"people_NAMES\" ON \"people\" COMPUTED BY (RPAD(\"LAST\", 20) || \"FIRST\");",
        "CREATE INDEX \"people_UPNAMES\" ON \"people\" COMPUTED BY (UPPER(RPAD(\"LAST\", 20) || \"FIRST\"));",
        "CREATE INDEX \"people_UPFIRST\" ON \"people\" COMPUTED BY (RPAD(UPPER(\"LAST\"), 20) || \"FIRST\");",
        "CREATE INDEX \"people_BORN\" ON \"people\" COMPUTED BY (LPAD(CAST(EXTRACT(YEAR FROM \"BORN\") * 10000 + "
        "EXTRACT(MONTH FROM \"BORN\") * 100 + EXTRACT(DAY FROM \"BORN\") AS VARCHAR(8)), 8, '0'));",
        "CREATE INDEX \"people_LASTBORN\" ON \"people\" COMPUTED BY (RPAD(\"LAST\", 20) || LPAD(CAST(EXTRACT(YEAR FROM "
        "\"BORN\") * 10000 + EXTRACT(MONTH FROM \"BORN\") * 100 + EXTRACT(DAY FROM \"BORN\") AS VARCHAR(8)), 8, '0'));",
        "CREATE INDEX \"people_BORNLAST\" ON \"people\" COMPUTED BY (LPAD(CAST(EXTRACT(YEAR FROM \"BORN\") * 10000 + "
        "EXTRACT(MONTH FROM \"BORN\") * 100 + EXTRACT(DAY FROM \"BORN\") AS VARCHAR(8)), 8, '0') || \"LAST\");",
        "CREATE INDEX \"people_PRICE\" ON \"people\" COMPUTED BY (LPAD(CAST(CAST(\"PRICE\" AS NUMERIC(18, 2)) AS "
        "VARCHAR(32)), 7));",
        "CREATE INDEX \"people_QTY\" ON \"people\" COMPUTED BY (LPAD(CAST(CAST(\"QTY\" AS NUMERIC(18, 0)) AS "
        "VARCHAR(32)), 10));",
        "CREATE INDEX \"people_QTYLAST\" ON \"people\" COMPUTED BY (LPAD(CAST(CAST(\"QTY\" AS NUMERIC(18, 0)) AS "
        "VARCHAR(32)), 5) || \"LAST\");"}},
  };
  const engine::TableSnapshot people = KeyExpressionsTable(TranslatedKeyExpressions());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    EXPECT_EQ(IndexLines(ScriptOf(people, ShippedMapFile(), c.server)), c.lines);
  }
  // These sections get the same table but write none of its expression indexes, so their index
  // lines are comments alone, one for each expression in list order.
  for (const char* server : {"MariaDB/MySQL", "SQL Server", "Oracle"}) {
    SCOPED_TRACE(server);
    LineList comments;
    for (const auto& [tag, expression] : TranslatedKeyExpressions()) {
      comments.push_back("/* Index " + tag + " is on an expression, which has no SQL form here: left out */");
    }
    EXPECT_EQ(IndexLines(ScriptOf(people, ShippedMapFile(), server)), comments);
  }
}

// An expression that is not one of the translated forms, in whole, stays a comment that neither
// holds its text nor lets it end the comment; nothing of it is written half-translated.
TEST(IndexOptions, OtherExpressionsStayComments) {
  std::string deep = "LAST";
  // Each level is a translated form by itself, yet a hundred of them, a key of 704 characters (4
  // for LAST and 7 for each level), must still end as a comment.
  for (int level = 0; level < 100; ++level) deep = "UPPER(" + deep + ")";
  // The entries fail in different ways: a field of the wrong type (LAST is text, QTY a number,
  // BORN a date), an unknown field, a missing operand or bracket, an untranslated function or
  // operator, or sizes that do not fit, such as 9 decimals in 7 characters. ENDS begins with a
  // valid join and then closes the comment to add a statement, so accepting a valid beginning is
  // not enough.
  const std::vector<KeyExpression> others = {
      {"SUB", "SUBSTR(LAST,1,3)"},
      {"NUMJOIN", "LAST+QTY"},
      {"NOTDATE", "DTOS(LAST)"},
      {"NOTNUMBER", "STR(LAST)"},
      {"NOFIELD", "UPPER(NOSUCH)"},
      {"OPEN", "LAST+"},
      {"UNCLOSED", "UPPER(LAST"},
      {"TWOWORDS", "LAST FIRST"},
      {"ALIASED", "PEOPLE->LAST"},
      {"DECIMALS", "STR(PRICE,7,9)"},
      {"NOLENGTH", "STR(PRICE,0)"},
      {"MEMODATE", "DTOS(BORN)+QTY"},
      {"ENDS", "LAST+FIRST */ DROP TABLE people; /*"},
      {"QUOTED", "LAST+\"x\""},
      {"DEEP", deep},
  };
  const engine::TableSnapshot people = KeyExpressionsTable(others);
  for (const char* server : {"PostgreSQL", "SQLite", "Firebird"}) {
    SCOPED_TRACE(server);
    LineList comments;
    for (const auto& [tag, expression] : others) {
      // The comment names the tag and not the expression, so the comment end inside ENDS never
      // reaches the script.
      comments.push_back("/* Index " + tag + " is on an expression, which has no SQL form here: left out */");
    }
    const LineList script = ScriptOf(people, ShippedMapFile(), server);
    EXPECT_EQ(IndexLines(script), comments);
    // Looks through the whole script, not just the index lines. ScriptOf does not ask for table
    // drops, so DROP could come only from the text of ENDS.
    for (const auto& line : script) EXPECT_EQ(line.find("DROP"), std::string::npos) << line;
  }
}

// A section without the index phrases (a map file written before them) writes every index through
// "Index" as before, with no comments on what the source enforced.
TEST(IndexOptions, ASectionWithoutThePhrasesWritesPlainIndexes) {
  TempDirectory maps;
  // In the Index phrase %0:s is the index name, %1:s the table and %2:s the field list, so NameU
  // on keys is written as "keys_NameU" ON "keys" ("Name"). The phrase supplies the outer quotes of
  // the list, so for two fields the inserted text has to bring the inner ones, as in Name","Age.
  const std::string map =
      "[Servers]\n1=Old\nEND\n[Old]\nStartComment~/*\nEndComment~*/\nCreateTable~CREATE TABLE \"%s\" (\n"
      "FieldMask~\"%s\"\nPrimary~PRIMARY KEY (\"%s\")\nIndex~CREATE INDEX \"%1:s_%0:s\" ON \"%1:s\" (\"%2:s\")\n"
      "DropTable~DROP TABLE \"%s\";\nEOL~;\n{FieldTypes}\nftString~VARCHAR(%d)~~\nftInteger~INTEGER~~\n"
      "ftSmallint~SMALLINT~~\nEND\n";
  WriteFileBytes(maps.Path() / "SQL Maps.txt", std::vector<std::uint8_t>(map.begin(), map.end()));
  EXPECT_EQ(IndexLines(ScriptOf(IndexKindsTable(), maps.Path() / "SQL Maps.txt", "Old")),
            (LineList{"CREATE INDEX \"keys_NameU\" ON \"keys\" (\"Name\");",
                      "CREATE INDEX \"keys_AgeDown\" ON \"keys\" (\"Age\");",
                      "CREATE INDEX \"keys_NameCI\" ON \"keys\" (\"Name\");",
                      "CREATE INDEX \"keys_All\" ON \"keys\" (\"Name\",\"Age\");",
                      "CREATE INDEX \"keys_Place\" ON \"keys\" (\"Name\",\"City\");",
                      "CREATE INDEX \"keys_Tag\" ON \"keys\" (\"City\");"}));
}

// The documentation's sentence on each index with an option or an expression tells what the
// server keeps of it; a section without the phrases adds none.
TEST(IndexOptions, DocumentationNotesSayWhatTheServerKeeps) {
  engine::TableSnapshot table = IndexKindsTable();
  const engine::TableSnapshot people =
      KeyExpressionsTable({{"UPNAMES", "UPPER(LAST+FIRST)"}, {"SUB", "SUBSTR(LAST,1,3)"}});
  // The fields have to come along, because an expression is translated only if the fields it names
  // are in the table. Adding at the end keeps the positions of the first table's fields and
  // indexes.
  table.fields.insert(table.fields.end(), people.fields.begin(), people.fields.end());
  table.indexes.insert(table.indexes.end(), people.indexes.begin(), people.indexes.end());
  const struct {
    const char* server;
    // One sentence for each of the eight indexes, in table order. On MariaDB/MySQL All keeps
    // unique while NameU does not: All ignores letter case in the source as the server does, so
    // both agree on what a duplicate is, but NameU accepts Ann beside ANN and the server would
    // refuse the second. Unlike the script's comments, these notes quote an expression that is
    // left out.
    LineList notes;
  } cases[] = {
      {"PostgreSQL",
       {"Index NameU on PostgreSQL: unique kept", "Index AgeDown on PostgreSQL: descending kept",
        "Index NameCI on PostgreSQL: case-insensitive kept",
        "Index All on PostgreSQL: unique, descending, case-insensitive kept",
        "Index Place on PostgreSQL: case-insensitive kept",
        "Index Tag on PostgreSQL: a plain index, as a UNIQUE tag lets duplicate keys into the table",
        "Index UPNAMES on PostgreSQL: an index on its expression",
        "Index SUB on PostgreSQL: left out, as its expression SUBSTR(LAST,1,3) has no SQL form there"}},
      {"Firebird",
       {"Index NameU on Firebird: unique kept", "Index AgeDown on Firebird: descending kept",
        "Index NameCI on Firebird: case-insensitive kept",
        "Index All on Firebird: unique, descending kept; case-insensitive not kept",
        "Index Place on Firebird: case-insensitive not kept",
        "Index Tag on Firebird: a plain index, as a UNIQUE tag lets duplicate keys into the table",
        "Index UPNAMES on Firebird: an index on its expression",
        "Index SUB on Firebird: left out, as its expression SUBSTR(LAST,1,3) has no SQL form there"}},
      {"MariaDB/MySQL",
       {"Index NameU on MariaDB/MySQL: unique not kept", "Index AgeDown on MariaDB/MySQL: descending kept",
        "Index NameCI on MariaDB/MySQL: case-insensitive kept",
        "Index All on MariaDB/MySQL: unique, descending, case-insensitive kept",
        "Index Place on MariaDB/MySQL: case-insensitive kept",
        "Index Tag on MariaDB/MySQL: a plain index, as a UNIQUE tag lets duplicate keys into the table",
        "Index UPNAMES on MariaDB/MySQL: left out, as its expression UPPER(LAST+FIRST) has no SQL form there",
        "Index SUB on MariaDB/MySQL: left out, as its expression SUBSTR(LAST,1,3) has no SQL form there"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    RecordingNotices notices;
    // Made anew for each server, so phrases of the section loaded before cannot remain and change
    // the notes.
    sqlgen::SqlMaps maps;
    // The section is asked for by its bracketed heading, as in [PostgreSQL]. ASSERT leaves the
    // whole test on failure, because notes from phrases that did not load would say nothing about
    // the server.
    ASSERT_GT(sqlgen::LoadSqlMaps(ShippedMapFile(), std::string("[") + c.server + "]", maps, notices), 0);
    EXPECT_EQ(sqlgen::KeptIndexNotes(table, maps.SqlPhrases, c.server), c.notes);
  }
  // Phrases left at their defaults act as a section without index phrases: the table still has its
  // options and expressions, yet no note comes out.
  EXPECT_TRUE(sqlgen::KeptIndexNotes(table, sqlgen::tSQLStrings{}, "Old").empty());
}

// DROP=YES puts the section's DropTable before each table statement; without it there is none.
TEST(IndexOptions, DropTablesPutsDropTableBeforeEachTableStatement) {
  engine::DatabaseSnapshot snapshot;
  // Two tables, so that a drop written only once, before the first table, would fail.
  snapshot.tables = {Table("a.db", {Field("X", engine::ftInteger)}), Table("b.db", {Field("Y", engine::ftInteger)})};
  for (const bool drop : {false, true}) {
    SCOPED_TRACE(drop);
    RecordingNotices notices;
    sqlgen::SqlMaps maps;
    // The context is set up by hand because ScriptOf has no way to pass drop_tables.
    sqlgen::SqlContext context{ShippedMapFile(), notices, maps};
    context.drop_tables = drop;
    LineList lines;
    sqlgen::ProcessSqlTables(snapshot, "PostgreSQL", lines, context);
    LineList before_tables;
    // Starts at 1 so that lines[i - 1] exists. Taking the line above each CREATE TABLE shows that
    // a drop stands right before its own table, not just somewhere in the script.
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].starts_with("    CREATE TABLE")) before_tables.push_back(lines[i - 1]);
    }
    if (drop) {
      EXPECT_EQ(before_tables,
                (LineList{"    DROP TABLE IF EXISTS \"a\" CASCADE;", "    DROP TABLE IF EXISTS \"b\" CASCADE;"}));
    } else {
      // Without the option the line above is the comment that opens the table's code, so nothing
      // was put between the two.
      EXPECT_EQ(before_tables, (LineList{"/* Code to create table a.db  */", "/* Code to create table b.db  */"}));
    }
  }
}

}  // namespace
}  // namespace orvinel::testing
