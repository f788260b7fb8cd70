/*
 * Feeds settings text to ParseMigrationSettings and checks the tables and fields that come out,
 * the line numbers kept with them, and the exact wording of each error. Table keys stand directly
 * under a "[TABLE]" section, field keys carry the field's name before a dot, and both kinds are
 * matched without regard to letter case. MigrationSettingsLines goes the other way, and its output
 * must parse to the same settings. ReadMigrationSettings is tried on a path that cannot be read.
 * The tests share no state and touch no real settings file.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/migration_settings.h"

namespace orvinel::engine {
namespace {

TEST(MigrationSettingsFile, ReadsTablesAndFieldsWithTheirKeysInAnyLetterCase) {
  // The text mixes what an editor may leave behind: a UTF-8 byte order mark before the first
  // comment, one CRLF line ending among LF ones, spaces around keys and values, and both comment
  // signs.
  const MigrationSettings settings = ParseMigrationSettings(
      "\xEF\xBB\xBF; comment\n"
      "[people.dbf]\r\n"
      "  target = heroes  \n"
      "skip=false\n"
      "CodePage=DBWINUS0\n"
      "badvalues=null\n"
      "DELETED=TRUE\n"
      "FROM=people.dbf , people2\n"
      "# a field whose name holds a dot\n"
      "Amt. Due.TARGET=amount_due\n"
      "IMAGE.type=FTBLOB\n"
      "NAME.TRIM=both\n"
      "NAME.BLANK=Empty\n"
      "[scratch]\n"
      "SKIP=TRUE\n",
      "s.conf");
  ASSERT_EQ(settings.tables.size(), 2u);
  const TableSetting& people = settings.tables[0];
  EXPECT_EQ(people.line, 2);
  EXPECT_EQ(people.target, "heroes");
  EXPECT_EQ(people.target_line, 3);
  EXPECT_FALSE(people.skip);
  // A language driver name is resolved while parsing, so the setting holds the code page number
  // and not the text DBWINUS0.
  EXPECT_EQ(people.code_page, 1252);
  EXPECT_EQ(people.bad_values, "NULL");
  EXPECT_TRUE(people.deleted_records);
  EXPECT_EQ(people.from, (std::vector<std::string>{"people.dbf", "people2"}));
  // Four field lines make three fields, because NAME.TRIM and NAME.BLANK are gathered into one
  // entry.
  ASSERT_EQ(people.fields.size(), 3u);
  // The key is what follows the last dot. Splitting at the first one would give a field "Amt" and
  // an unknown key.
  EXPECT_EQ(people.fields[0].field, "Amt. Due");
  EXPECT_EQ(people.fields[0].target, "amount_due");
  EXPECT_EQ(people.fields[1].type, ftBlob);
  EXPECT_EQ(people.fields[2].trim, TrimText::both);
  EXPECT_EQ(people.fields[2].blank, BlankText::empty);
  EXPECT_EQ(people.fields[2].line, 12);
  EXPECT_TRUE(settings.tables[1].skip);
  // A section names a table with or without its extension, letter case aside.
  EXPECT_EQ(settings.Table("SCRATCH.DBF"), &settings.tables[1]);
  // Lookups return pointers into `settings`, so comparing addresses proves which entry was found.
  // Such a pointer is good only while `settings` lives and its vectors are unchanged.
  EXPECT_EQ(settings.Table("people.DBF"), &settings.tables[0]);
  // Being listed in another table's FROM does not give people2 a section of its own, so the lookup
  // yields null.
  EXPECT_EQ(settings.Table("people2.dbf"), nullptr);
  EXPECT_EQ(people.Field("amt. due"), &people.fields[0]);
}

TEST(MigrationSettingsFile, AMalformedLineIsAnErrorNamingTheFileAndLine) {
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"a setting before any section", "TARGET=x\n", "line 1: a setting stands before the first \"[TABLE]\""},
      {"a line without =", "[t]\nTARGET x\n", "line 2: a setting is \"KEY=value\" or \"FIELD.KEY=value\""},
      {"an empty section name", "[ ]\n", "line 1: a section is \"[TABLE]\", the table as the source lists it"},
      {"a section without its bracket", "[t\n", "line 1: a section is \"[TABLE]\", the table as the source lists it"},
      {"a table given twice", "[t.dbf]\n\n[T.DBF]\n", "line 3: table T.DBF has a section again (first on line 1)"},
      {"a key given twice", "[t]\nA.SKIP=TRUE\na.skip=FALSE\n", "line 3: a.SKIP is given again (first on line 2)"},
      {"an unknown table key", "[t]\nRENAME=x\n",
       "line 2: a table's key is TARGET, SKIP, CODEPAGE, BADVALUES, DELETED or FROM, and a field's FIELD.KEY; RENAME "
       "is neither"},
      {"an unknown field key", "[t]\nA.WIDTH=3\n",
       "line 2: a field's key is TARGET, SKIP, TYPE, BLANK or TRIM; A.WIDTH is none of them"},
      {"a field type the map file does not know", "[t]\nA.TYPE=ftImage\n",
       "line 2: A.TYPE=ftImage is no field type of the map file's {FieldTypes} (ftString, ftInteger, ftLargeint, "
       "ftBlob, ftMemo ...)"},
      {"the unknown type", "[t]\nA.TYPE=ftUnknown\n",
       "line 2: A.TYPE=ftUnknown is no field type of the map file's {FieldTypes} (ftString, ftInteger, ftLargeint, "
       "ftBlob, ftMemo ...)"},
      {"a flag that is neither", "[t]\nSKIP=maybe\n", "line 2: SKIP=maybe: the value is TRUE or FALSE (or YES or NO)"},
      {"a code page nobody reads", "[t]\nCODEPAGE=99999\n",
       "line 2: CODEPAGE=99999 names no code page this system can read (a number such as 850 or 1252, or a language "
       "driver name such as DB437US0)"},
      {"a bad-value policy that is none", "[t]\nBADVALUES=IGNORE\n",
       "line 2: BADVALUES=IGNORE names no bad-value policy: SKIP, NULL or STOP"},
      {"a blank setting that is none", "[t]\nA.BLANK=ZERO\n", "line 2: A.BLANK=ZERO: blank text becomes NULL or EMPTY"},
      {"an empty target", "[t]\nTARGET=\n", "line 2: TARGET names the table in the target; it is empty"},
      {"a target with an extension", "[t]\nTARGET=x.dbf\n",
       "line 2: TARGET=x.dbf: a table's name in the target holds no \".\""},
      {"a field without its name", "[t]\n.SKIP=TRUE\n",
       "line 2: a field's setting is \"FIELD.KEY=value\"; the field is missing"},
      {"a FROM list with a gap", "[t]\nFROM=t,,u\n",
       "line 2: FROM lists tables separated by \",\"; one of them is empty"},
      {"a FROM list that starts elsewhere", "[t.dbf]\nFROM=u.dbf, t.dbf\n",
       "line 2: FROM=u.dbf, t.dbf starts with u.dbf: it starts with the section's own table t.dbf, whose structure "
       "the target table takes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Each text holds one mistake, so the expected message does not depend on which check runs
      // first.
      ParseMigrationSettings(c.text, "s.conf");
      ADD_FAILURE() << "no error";
    } catch (const ESettingsError& error) {
      EXPECT_EQ(std::string(error.what()), "Settings file s.conf, " + std::string(c.error) + ".");
    }
  }
}

// What the window saves reads back as the same settings.
TEST(MigrationSettingsFile, WrittenLinesReadBackAsTheSameSettings) {
  // The comparison is byte for byte, so this text must already be in the writer's own form: table
  // keys in a fixed order, then the fields, BLANK before TRIM, values in their standard spelling,
  // and an empty line between sections. The bare [scratch] shows that a section without settings
  // is still written.
  const std::string text =
      "[people.dbf]\nTARGET=heroes\nSKIP=TRUE\nCODEPAGE=1251\nBADVALUES=STOP\nDELETED=TRUE\nFROM=people.dbf, p2\n"
      "Amt. Due.TARGET=amount\nAmt. Due.SKIP=TRUE\nIMAGE.TYPE=ftBlob\nNAME.BLANK=NULL\nNAME.TRIM=RIGHT\n"
      "NOTE.BLANK=EMPTY\nNOTE.TRIM=LEFT\n\n[scratch]\n";
  const std::vector<std::string> lines = MigrationSettingsLines(ParseMigrationSettings(text, "s.conf"));
  std::string written;
  // The lines come without their line ends, which are added here.
  for (const auto& line : lines) written += line + "\n";
  EXPECT_EQ(written, text);
}

TEST(MigrationSettingsFile, AFileThatCannotBeReadIsAnError) {
  try {
    ReadMigrationSettings("/nonexistent/settings.conf");
    ADD_FAILURE() << "no error";
  } catch (const ESettingsError& error) {
    // The fault concerns the file as a whole, so the message has no line number, unlike the
    // parser's errors.
    EXPECT_EQ(std::string(error.what()), "Settings file /nonexistent/settings.conf: the file cannot be read.");
  }
}

}  // namespace
}  // namespace orvinel::engine
