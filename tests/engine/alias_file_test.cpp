#include "engine/alias_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dbi_errors.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_directory.h"

namespace orvinel::engine {
namespace {

using testing::ScopedEnvironment;
using testing::TempDirectory;

std::filesystem::path WriteAliasFile(const TempDirectory& directory, const std::string& text) {
  const auto path = directory.Path() / "aliases.conf";
  testing::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
  return path;
}

TEST(AliasFile, ReadsOneAliasPerSection) {
  const TempDirectory directory;
  const auto file = WriteAliasFile(directory,
                                   "\xEF\xBB\xBF; shop data\r\n"
                                   "[SHOP]\r\n"
                                   "TYPE=STANDARD\r\n"
                                   "PATH=/srv/data/shop\r\n"
                                   "DEFAULT DRIVER=PARADOX\r\n"
                                   "\r\n"
                                   "# ledgers\n"
                                   "[ Ledger ]\n"
                                   "  path = /srv/data/my ledger  \n"
                                   "default driver=dbase\n"
                                   "enable bcd=false\n"
                                   "[Old]\n"
                                   "PATH=/srv/old\n"
                                   "ENABLE BCD=TRUE\n"
                                   "LANGDRIVER=DB866RU0\n");
  const std::vector<AliasDefinition> aliases = ReadAliasFile(file);
  ASSERT_EQ(aliases.size(), 3u);
  EXPECT_EQ(aliases[0].name, "SHOP");
  EXPECT_EQ(aliases[0].type, "STANDARD");
  EXPECT_EQ(aliases[0].path, "/srv/data/shop");
  EXPECT_EQ(aliases[0].default_driver, "PARADOX");
  EXPECT_TRUE(aliases[0].options.enable_bcd);
  EXPECT_EQ(aliases[1].name, "Ledger");
  EXPECT_EQ(aliases[1].path, "/srv/data/my ledger");
  EXPECT_EQ(aliases[1].default_driver, "DBASE");
  EXPECT_FALSE(aliases[1].options.enable_bcd);
  EXPECT_EQ(aliases[2].default_driver, "PARADOX");  // the default when the section names none
  EXPECT_TRUE(aliases[2].options.enable_bcd);
  EXPECT_EQ(aliases[0].options.code_page, 0);  // as the tables' headers say
  EXPECT_EQ(aliases[2].options.code_page, 866);
}

TEST(AliasFile, MissingFileMeansNoAliases) {
  const TempDirectory directory;
  EXPECT_TRUE(ReadAliasFile(directory.Path() / "none.conf").empty());
}

TEST(AliasFile, MalformedFileNamesFileAndLine) {
  struct Case {
    std::string name;
    std::string text;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"section without PATH", "[SHOP]\nPATH=/a\n[EMPTY]\nTYPE=STANDARD\n", "line 3: alias EMPTY has no PATH"},
      {"setting before any section", "PATH=/a\n[SHOP]\n", "line 1"},
      {"line without =", "[SHOP]\nPATH /a\n", "line 2"},
      {"empty section name", "[SHOP]\nPATH=/a\n[ ]\nPATH=/b\n", "line 3"},
      {"unclosed section", "[SHOP\nPATH=/a\n", "line 1"},
      {"name given twice", "[SHOP]\nPATH=/a\n[shop]\nPATH=/b\n", "line 3: alias shop is defined again (first on line 1)"},
      {"code page of no name", "[SHOP]\nPATH=/a\nLANGDRIVER=klingon\n", "line 3: LANGDRIVER klingon names no code page"},
      {"line past 64 KB", "[SHOP]\nPATH=/" + std::string(70'000, 'a') + "\n", "line 2: the line is longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDirectory directory;
    const auto file = WriteAliasFile(directory, c.text);
    try {
      ReadAliasFile(file);
      ADD_FAILURE() << "accepted";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_INVALIDPARAM);
      EXPECT_EQ(error.Context("File"), file.string());
      EXPECT_EQ(error.Detail().rfind(c.detail, 0), 0u) << error.Detail();
    }
  }
}

TEST(AliasFile, DirectoryInPlaceOfTheFileIsAnError) {
  const TempDirectory directory;
  try {
    ReadAliasFile(directory.Path());
    ADD_FAILURE() << "accepted";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), DBIERR_UNKNOWNFILE);
    EXPECT_EQ(error.Context("File"), directory.Path().string());
  }
}

TEST(AliasFile, LocationFromTheEnvironment) {
  {
    const ScopedEnvironment named("ORVINEL_ALIASES", "/etc/orvinel/aliases.conf");
    const ScopedEnvironment config("XDG_CONFIG_HOME", "/home/u/.cfg");
    EXPECT_EQ(DefaultAliasFile(), "/etc/orvinel/aliases.conf");
  }
  {
    const ScopedEnvironment named("ORVINEL_ALIASES", std::nullopt);
    const ScopedEnvironment config("XDG_CONFIG_HOME", "/home/u/.cfg");
    EXPECT_EQ(DefaultAliasFile(), "/home/u/.cfg/orvinel/aliases.conf");
  }
  {
    const ScopedEnvironment named("ORVINEL_ALIASES", "");
    const ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
    const ScopedEnvironment home("HOME", "/home/u");
    EXPECT_EQ(DefaultAliasFile(), "/home/u/.config/orvinel/aliases.conf");
  }
}

}  // namespace
}  // namespace orvinel::engine
