#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "sqlgen/sql_map_file.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::sqlgen {
namespace {

using testing::RecordingNotices;
using testing::TempDirectory;

class MapFileTest : public ::testing::Test {
 protected:
  void WriteMap(const std::string& text) {
    testing::WriteFileBytes(SqlMapPath(directory.Path()), std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  std::vector<std::string> Servers() {
    std::vector<std::string> targets{"PARADOX"};
    LoadServerList(SqlMapPath(directory.Path()), notices, targets);
    return targets;
  }
  int Load(const std::string& header) { return LoadSqlMaps(SqlMapPath(directory.Path()), header, maps, notices); }
  // How a message names a line of the map file.
  std::string Place(int line) const {
    return "\"" + SqlMapPath(directory.Path()).string() + "\" line " + std::to_string(line) + ": ";
  }

  TempDirectory directory;
  RecordingNotices notices;
  SqlMaps maps;
};

TEST(NextMapField, TakesFieldsOffTheFront) {
  std::string rest = "ftString~VARCHAR(%d)~~ '%s' ";
  std::string field;
  std::vector<std::string> fields;
  for (int i = 0; i < 5; ++i) {
    NextMapField(rest, field);
    fields.push_back(field);
  }
  EXPECT_EQ(fields, (std::vector<std::string>{"ftString", "VARCHAR(%d)", "", " '%s' ", ""}));
}

TEST_F(MapFileTest, ServerListNamesTextAfterEqualsBeforeTilde) {
  WriteMap("free text\r\n[servers]\r\n[Servers] \r\n[Servers]\r\n1=Alpha\r\nBeta~anything\r\n\r\n=Gamma\r\nX=\r\n"
           "PARADOX\r\n2=a=b~c\r\nEND\r\n3=Late\r\n");
  EXPECT_EQ(Servers(), (std::vector<std::string>{"PARADOX", "Alpha", "Beta", "Gamma", "", "PARADOX", "a=b"}));
  EXPECT_TRUE(notices.shown.empty());
}

TEST_F(MapFileTest, ServerListWithoutHeaderOrEndOrFile) {
  WriteMap("1=Alpha\nEND\n");
  EXPECT_EQ(Servers(), std::vector<std::string>{"PARADOX"});
  WriteMap("[Servers]\n1=Alpha\n2=Omega");  // the last line has no line end
  EXPECT_EQ(Servers(), (std::vector<std::string>{"PARADOX", "Alpha", "Omega"}));
  EXPECT_TRUE(notices.shown.empty());

  std::filesystem::remove(SqlMapPath(directory.Path()));
  EXPECT_EQ(Servers(), std::vector<std::string>{"PARADOX"});
  EXPECT_EQ(notices.shown, std::vector<std::string>{"Cannot open SQL Maps.txt"});
}

TEST_F(MapFileTest, SectionPhrasesAndTypes) {
  WriteMap(
      "[Servers]\n1=Alpha\nEND\n[Beta]\nEOL~WRONG\nEND\n"
      "[Alpha]\nStartComment~/*\nEndComment~*/\nEOL~ ;\nRequired\nNotRequired~NULL~ignored\nFoo~bar\nfree text\n\n"
      "FieldMask~\"%s\"\nFieldMask~[%s]\n{FieldTypes} here\nftString~VARCHAR(%d)~Y~'%s'~extra\nftMemo~BLOB\n"
      "ftInteger~INTEGER~N~%s\nCheck~ignored\nEND\nftDate~DATE~Y~'%s'\n");
  maps.SqlPhrases.Required = "before";
  EXPECT_EQ(Load("[Alpha]"), 5);
  const tSQLStrings& phrases = maps.SqlPhrases;
  EXPECT_EQ(phrases.StartComment, "/*");
  EXPECT_EQ(phrases.EndComment, "*/");
  EXPECT_EQ(phrases.EOL, " ;");
  EXPECT_EQ(phrases.Required, "");
  EXPECT_EQ(phrases.NotRequired, "NULL");
  EXPECT_EQ(phrases.FieldMask, "[%s]");  // the later line wins
  EXPECT_EQ(phrases.Check, "");          // after {FieldTypes} it is a type line
  EXPECT_EQ(maps.TypeMap[0].TypeName, "{FieldTypes} here");
  EXPECT_EQ(maps.TypeMap[1].TypeName, "ftString");
  EXPECT_EQ(maps.TypeMap[1].SqlType, "VARCHAR(%d)");
  EXPECT_TRUE(maps.TypeMap[1].UsesNullPhrase);
  EXPECT_EQ(maps.TypeMap[1].DefaultFormat, "'%s'");
  EXPECT_EQ(maps.TypeMap[2].SqlType, "BLOB");
  EXPECT_FALSE(maps.TypeMap[2].UsesNullPhrase);
  EXPECT_EQ(maps.TypeMap[2].DefaultFormat, "");
  EXPECT_TRUE(maps.TypeMap[3].UsesNullPhrase);  // "N" is a flag like any other text
  EXPECT_EQ(maps.TypeMap[4].TypeName, "Check");
  EXPECT_EQ(maps.TypeMap[4].SqlType, "ignored");
  EXPECT_EQ(notices.shown,
            (std::vector<std::string>{Place(13) + "the section [Alpha] has no phrase \"Foo\"; the line is ignored.",
                                      Place(14) + "the section [Alpha] has no phrase \"free text\"; the line is ignored."}));
}

TEST_F(MapFileTest, NumbersFlagsAndDatesAreTypedAtLoad) {
  WriteMap("[Alpha]\nNameLimit~63\nDataRows~500\nDataLiteralLimit~0\nDataInvalid~NULL\nDataTextNul~NO\n"
           "DataDateRange~-0044-03-15 9999-12-31\nDataTimestampRange~4714-11-24 BC 294276-12-31\n"
           "DecimalPrecision~18\nDataDecimalDigits~15\n"
           "DataDoubleRange~2.2250738585072014e-308 1.7976931348623157e308\n{FieldTypes}\nEND\n"
           "[Beta]\nDataRows~\nDataInvalid~\n{FieldTypes}\nEND\n");
  ASSERT_EQ(Load("[Alpha]"), 1);
  const tSQLStrings& phrases = maps.SqlPhrases;
  EXPECT_EQ(phrases.NameLimit, 63u);
  EXPECT_EQ(phrases.DataRows, 500u);
  EXPECT_EQ(phrases.DataLiteralLimit, 0u);
  EXPECT_EQ(phrases.DataInvalid, InvalidValues::write_null);
  EXPECT_EQ(phrases.DataTextNul, TextNul::refused);
  EXPECT_EQ(phrases.DataDateRange.first, (engine::CivilDate{-44, 3, 15}));
  EXPECT_EQ(phrases.DataDateRange.last, (engine::CivilDate{9999, 12, 31}));
  EXPECT_FALSE(phrases.DataDateRange.before_christ);
  ASSERT_TRUE(phrases.DataTimestampRange);
  // 4714 BC is the proleptic year -4713.
  EXPECT_EQ(phrases.DataTimestampRange->first, (engine::CivilDate{-4713, 11, 24}));
  EXPECT_EQ(phrases.DataTimestampRange->last, (engine::CivilDate{294276, 12, 31}));
  EXPECT_TRUE(phrases.DataTimestampRange->before_christ);
  EXPECT_EQ(phrases.DecimalPrecision, 18u);
  EXPECT_EQ(phrases.DataDecimalDigits, 15u);
  EXPECT_EQ(phrases.DataDoubleRange.least, 2.2250738585072014e-308);
  EXPECT_EQ(phrases.DataDoubleRange.greatest, 1.7976931348623157e308);
  // An empty value is the default; what the section does not name stays as the earlier load left it.
  ASSERT_EQ(Load("[Beta]"), 1);
  EXPECT_EQ(phrases.DataRows, 1u);
  EXPECT_EQ(phrases.DataInvalid, InvalidValues::stop);
  EXPECT_EQ(phrases.NameLimit, 63u);
  EXPECT_TRUE(notices.shown.empty());
}

TEST_F(MapFileTest, MalformedValuesStopTheLoadNamingTheirLine) {
  struct Case {
    const char* name;
    const char* line;
    const char* reason;
  };
  const Case cases[] = {
      {"rows not a number", "DataRows~five", "DataRows must be a whole number of rows from 1, not \"five\""},
      {"no rows", "DataRows~0", "DataRows must be a whole number of rows from 1, not \"0\""},
      {"rows with a blank", "DataRows~500 ", "DataRows must be a whole number of rows from 1, not \"500 \""},
      {"negative literal limit", "DataLiteralLimit~-1",
       "DataLiteralLimit must be a whole number of characters (0 for no limit), not \"-1\""},
      {"literal limit past any size", "DataLiteralLimit~99999999999999999999999",
       "DataLiteralLimit must be a whole number of characters (0 for no limit), not \"99999999999999999999999\""},
      {"name limit of 0", "NameLimit~0", "NameLimit must be a whole number of bytes from 1, not \"0\""},
      {"negative name limit", "NameLimit~-5", "NameLimit must be a whole number of bytes from 1, not \"-5\""},
      {"name limit with a unit", "NameLimit~63 bytes",
       "NameLimit must be a whole number of bytes from 1, not \"63 bytes\""},
      {"flag in lower case", "DataInvalid~null", "DataInvalid must be NULL or empty, not \"null\""},
      {"flag with another word", "DataTextNul~YES", "DataTextNul must be NO or empty, not \"YES\""},
      {"digest of another name", "VerifyDigest~SHA1", "VerifyDigest must be MD5, SHA3-256 or ELF64, not \"SHA1\""},
      {"one date", "DataDateRange~1900-01-01",
       "DataDateRange must be two dates yyyy-mm-dd (each may be followed by BC), the first not after the last, not \"1900-01-01\""},
      {"no such month", "DataDateRange~1900-13-01 2099-12-31",
       "DataDateRange must be two dates yyyy-mm-dd (each may be followed by BC), the first not after the last, not \"1900-13-01 2099-12-31\""},
      {"dates the wrong way round", "DataDateRange~2099-12-31 1900-01-01",
       "DataDateRange must be two dates yyyy-mm-dd (each may be followed by BC), the first not after the last, not \"2099-12-31 1900-01-01\""},
      {"a year 0 BC", "DataTimestampRange~0000-01-01 BC 2099-12-31",
       "DataTimestampRange must be two dates yyyy-mm-dd (each may be followed by BC), the first not after the last, "
       "not \"0000-01-01 BC 2099-12-31\""},
      {"decimal digits of 0", "DataDecimalDigits~0",
       "DataDecimalDigits must be a whole number of digits from 1, not \"0\""},
      {"precision not a number", "DecimalPrecision~eighteen",
       "DecimalPrecision must be a whole number of digits from 1, not \"eighteen\""},
      {"one double", "DataDoubleRange~1e-308",
       "DataDoubleRange must be two positive numbers, the least and the greatest magnitude, the first not above "
       "the second, not \"1e-308\""},
      {"negative double", "DataDoubleRange~-1 1e308",
       "DataDoubleRange must be two positive numbers, the least and the greatest magnitude, the first not above "
       "the second, not \"-1 1e308\""},
      {"doubles the wrong way round", "DataDoubleRange~1e308 1e-308",
       "DataDoubleRange must be two positive numbers, the least and the greatest magnitude, the first not above "
       "the second, not \"1e308 1e-308\""},
      {"text after a date", "DataDateRange~1900-01-01 2099-12-31x",
       "DataDateRange must be two dates yyyy-mm-dd (each may be followed by BC), the first not after the last, not \"1900-01-01 2099-12-31x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMap("[Servers]\n1=Alpha\nEND\n[Alpha]\nEOL~;\n\n" + std::string(c.line) + "\n{FieldTypes}\nEND\n");
    maps = SqlMaps();
    try {
      Load("[Alpha]");
      ADD_FAILURE() << "no error";
    } catch (const ESqlMapError& error) {
      EXPECT_EQ(error.Line(), 7u);
      EXPECT_EQ(std::string(error.what()), Place(7) + c.reason + ".");
    }
    EXPECT_EQ(maps.SqlPhrases.EOL, "");  // nothing of the section is taken
  }
}

// A damaged section is an error naming the line, never a load that takes another section's lines
// or a type without its column type.
TEST_F(MapFileTest, DamagedSectionsStopTheLoadNamingTheirLine) {
  struct Case {
    const char* name;
    std::string map;
    std::size_t line;
    const char* reason;
  };
  const Case cases[] = {
      {"END gone before the next section",
       "[Alpha]\nEOL~;\n{FieldTypes}\nftString~VARCHAR(%d)~Y~'%s'\n[Beta]\nEOL~GO\n{FieldTypes}\nEND\n", 5,
       "the section [Alpha] of line 1 has no END line before the next section [Beta]"},
      {"END gone at the end of the file", "[Beta]\nEND\n[Alpha]\nEOL~;\n{FieldTypes}\n", 3,
       "the section [Alpha] has no END line"},
      {"type line without column type", "[Alpha]\n{FieldTypes}\nftInteger~INTEGER~Y~%s\nftString~~Y~'%s'\nEND\n",
       4, "the type line for ftString has no column type"},
      {"NUL in a phrase", std::string("[Alpha]\nEOL~;\0x\n{FieldTypes}\nEND\n", 33), 2,
       "the line holds the control character 0x00 at byte 6"},
      {"escape in a type line", "[Alpha]\n{FieldTypes}\nftString~VARCHAR\x1b[2J~Y~'%s'\nEND\n", 3,
       "the line holds the control character 0x1B at byte 17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMap(c.map);
    maps = SqlMaps();
    try {
      Load("[Alpha]");
      ADD_FAILURE() << "no error";
    } catch (const ESqlMapError& error) {
      EXPECT_EQ(error.Line(), c.line);
      EXPECT_EQ(std::string(error.what()), Place(static_cast<int>(c.line)) + c.reason + ".");
    }
    EXPECT_EQ(maps.SqlPhrases.EOL, "");
  }
}

TEST_F(MapFileTest, LaterLoadsKeepWhatTheirSectionLacks) {
  WriteMap("[Alpha]\nEOL~;\nRunScript~COMMIT\n{FieldTypes}\nftString~VARCHAR(%d)~Y~'%s'\nEND\n"
           "[Beta]\nRunScript~GO\nEND\n");
  EXPECT_EQ(Load("[Alpha]"), 2);
  EXPECT_EQ(Load("[Beta]"), 0);  // no {FieldTypes}
  EXPECT_EQ(maps.SqlPhrases.EOL, ";");
  EXPECT_EQ(maps.SqlPhrases.RunScript, "GO");
  EXPECT_EQ(Load("[Gamma]"), 0);
  EXPECT_EQ(Load("[alpha]"), 0);
  EXPECT_EQ(maps.SqlPhrases.RunScript, "GO");
  EXPECT_TRUE(notices.shown.empty());

  std::filesystem::remove(SqlMapPath(directory.Path()));
  EXPECT_EQ(Load("[Alpha]"), 0);
  EXPECT_EQ(maps.SqlPhrases.EOL, ";");
  EXPECT_EQ(notices.shown, std::vector<std::string>{"Cannot open SQL Maps.txt"});
}

TEST_F(MapFileTest, TypeMapGrowsPastFortyNineLines) {
  std::string text = "[Alpha]\n{FieldTypes}\n";
  for (int i = 1; i <= 60; ++i) text += "ftType" + std::to_string(i) + "~T" + std::to_string(i) + "~Y~%s\n";
  WriteMap(text + "END\n");
  EXPECT_EQ(Load("[Alpha]"), 61);
  ASSERT_GE(maps.TypeMap.size(), 61u);
  EXPECT_EQ(maps.TypeMap[60].SqlType, "T60");
}

TEST_F(MapFileTest, DirectoryOfThatNameIsNoFile) {
  std::filesystem::create_directory(SqlMapPath(directory.Path()));
  EXPECT_EQ(Load("[Alpha]"), 0);
  EXPECT_EQ(notices.shown, std::vector<std::string>{"Cannot open SQL Maps.txt"});
}

TEST_F(MapFileTest, UnreadableFileGivesBothMessages) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: file permissions do not stop reading";
  WriteMap("[Alpha]\nEOL~;\n");
  std::filesystem::permissions(SqlMapPath(directory.Path()), std::filesystem::perms::none);
  EXPECT_EQ(Load("[Alpha]"), 0);
  EXPECT_EQ(notices.shown, (std::vector<std::string>{"error: Error opening file please check File name",
                                                     "Cannot open SQL Maps.txt"}));
}

// Hostile files: any bytes, very long lines, thousands of sections. Loading ends normally.
TEST_F(MapFileTest, HostileFilesLoadWithoutHarm) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::string text;
    const int length = static_cast<int>(random() % 4000);
    for (int i = 0; i < length; ++i) {
      const auto pick = random() % 8;
      text += pick == 0 ? '~' : pick == 1 ? '\n' : pick == 2 ? '\r' : pick == 3 ? '%' : static_cast<char>(random());
    }
    if (round % 2 == 0) text = "[Servers]\n" + text + "\n[Alpha]\n" + text;
    WriteMap(text);
    Servers();
    try {
      Load("[Alpha]");
    } catch (const ESqlMapError&) {
    }
  }

  WriteMap("[Servers]\n" + std::string(2'000'000, 'x') + "\nEND\n[Alpha]\nEOL~" + std::string(1'000'000, ';') + "\nEND\n");
  EXPECT_EQ(Servers().back().size(), 2'000'000u);
  Load("[Alpha]");
  EXPECT_EQ(maps.SqlPhrases.EOL.size(), 1'000'000u);

  std::string sections = "[Servers]\n";
  for (int i = 0; i < 5000; ++i) sections += std::to_string(i) + "=S" + std::to_string(i) + "\n";
  sections += "END\n";
  for (int i = 0; i < 5000; ++i) sections += "[S" + std::to_string(i) + "]\nEOL~" + std::to_string(i) + "\n{FieldTypes}\nEND\n";
  WriteMap(sections);
  EXPECT_EQ(Servers().size(), 5001u);
  EXPECT_EQ(Load("[S4999]"), 1);
  EXPECT_EQ(maps.SqlPhrases.EOL, "4999");
}

}  // namespace
}  // namespace orvinel::sqlgen
