// Feeds every kept input under tests/fuzz/corpus/<target>/ through its target: the seeds, every
// finding, and what long runs reached beyond the seeds, so that a fixed fault stays fixed and the
// code those inputs reach stays sound in ordinary test runs, with or without Clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {

std::vector<FuzzTarget>& FuzzTargets() {
  static std::vector<FuzzTarget> targets;
  return targets;
}

namespace {

std::filesystem::path CorpusDirectory() { return std::filesystem::path(ORVINEL_SOURCE_DIR) / "tests" / "fuzz" / "corpus"; }

std::vector<std::filesystem::path> KeptInputs(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(directory)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FuzzReplay, KeptInputsRunCleanly) {
  ASSERT_FALSE(FuzzTargets().empty());
  for (const FuzzTarget& target : FuzzTargets()) {
    const auto inputs = KeptInputs(CorpusDirectory() / target.name);
    EXPECT_FALSE(inputs.empty()) << "no seeds for " << target.name;
    for (const auto& file : inputs) {
      SCOPED_TRACE(target.name + ": " + file.filename().string());
      const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
      EXPECT_EQ(target.entry(bytes.data(), bytes.size()), 0);
    }
  }
}

TEST(FuzzReplay, EveryCorpusFolderBelongsToATarget) {
  std::set<std::string> names;
  for (const FuzzTarget& target : FuzzTargets()) names.insert(target.name);
  for (const auto& entry : std::filesystem::directory_iterator(CorpusDirectory())) {
    if (!entry.is_directory()) continue;
    EXPECT_TRUE(names.contains(entry.path().filename().string())) << entry.path();
  }
}

// The packing of several files into one input: what the seeds are written with reads back as the
// same files; names that could leave the folder or repeat are dropped, a short input cut.
TEST(FuzzFiles, PackedFilesReadBack) {
  const auto unpack = [](const std::string& packed) {
    return UnpackFuzzFiles(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size());
  };
  const std::string table("T.DB\0\1", 6);
  const std::string packed = PackFuzzFiles({{"T.DB", table}, {"T.PX", ""}, {"t.val", "v"}});
  const auto files = unpack(packed);  // views into `packed`
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].name, "T.DB");
  EXPECT_EQ(files[0].bytes, table);
  EXPECT_EQ(files[1].bytes, "");
  EXPECT_EQ(files[2].name, "t.val");

  const std::string with_bad_names = PackFuzzFiles({{"..", "x"}, {"a/b", "x"}, {"a\\b", "x"},
                                                   {std::string("a\0b", 3), "x"}, {"", "x"}, {".", "x"},
                                                   {"ok", "first"}, {"ok", "second"}});
  const auto kept = unpack(with_bad_names);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].bytes, "first");

  const std::string cut = PackFuzzFiles({{"long", "0123456789"}}).substr(0, 12);
  ASSERT_EQ(unpack(cut).size(), 1u);
  EXPECT_EQ(unpack(cut)[0].bytes, "012");
}

// A folder refilled for the next input holds exactly that input's files, whatever the last held.
TEST(FuzzFiles, RefilledFolderHoldsOnlyTheNewFiles) {
  FuzzFolder& folder = FuzzFolder::Named("refill_test");
  const auto contents = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  };
  folder.Fill({{"a", "kept"}, {"b", "old"}, {"c", "gone"}});
  folder.Fill({{"a", "kept"}, {"b", "new"}, {"d", ""}});
  EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"a", "kept"}, {"b", "new"}, {"d", ""}}));
  folder.Empty();
  folder.Fill({{"a", "kept"}});
  EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"a", "kept"}}));
}

}  // namespace
}  // namespace orvinel::testing
