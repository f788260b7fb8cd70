// Texts and choices the window shows that the core decides: the map file's places, the
// selection count, and notices told once per run.
#include <gtest/gtest.h>

#include "shell/commands.h"
#include "shell/distinct_notices.h"
#include "shell/map_file_places.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

namespace fs = std::filesystem;

// The heading turns to the plural from two folders on, and the folders follow one per line in the
// order given, which is the order of the search.
TEST(SqlMapPlaces, TheNoticeNamesEveryFolderLookedIn) {
  EXPECT_EQ(shell::MissingSqlMapNotice({"/opt/start"}), "Cannot open SQL Maps.txt\nLooked in this folder:\n/opt/start");
  EXPECT_EQ(shell::MissingSqlMapNotice({"/opt/start", "/home/u/.config/orvinel", "/usr/share/orvinel"}),
            "Cannot open SQL Maps.txt\nLooked in these folders:\n/opt/start\n/home/u/.config/orvinel\n"
            "/usr/share/orvinel");
}

TEST(SelectionSummary, CountsTheTablesProcessListReads) {
  struct Case {
    std::vector<std::string> items;
    std::vector<bool> selected;
    std::string summary;
  };
  // Selecting nothing means all tables, whether the flags are missing or all false, so {false,
  // false} reads the same as {true, true}. A single table is never called "all" or "selected".
  const Case cases[] = {
      {{}, {}, "no tables"},
      {{"A.DB"}, {}, "1 table"},
      {{"A.DB"}, {true}, "1 table"},
      {{"A.DB", "B.DB"}, {}, "all 2 tables"},
      {{"A.DB", "B.DB"}, {false, false}, "all 2 tables"},
      {{"A.DB", "B.DB"}, {true, true}, "all 2 tables"},
      {{"A.DB", "B.DB"}, {false, true}, "1 of 2 tables selected"},
      {{"A.DB", "B.DB", "C.DB"}, {true, false, true}, "2 of 3 tables selected"},
  };
  for (const Case& c : cases) {
    TablesList tables{c.items, c.selected};
    EXPECT_EQ(shell::SelectionSummary(tables), c.summary) << c.summary;
  }
}

// Puts the kind before the text, so that a message and an error with the same words can be told
// apart in one list.
class RecordedNotices final : public Notices {
 public:
  void ShowMessage(const std::string& text) override { shown.push_back("message: " + text); }
  void ShowError(const std::string& text) override { shown.push_back("error: " + text); }
  std::vector<std::string> shown;
};

TEST(DistinctNotices, EachNoticeIsToldOnceInItsOwnKind) {
  RecordedNotices recorded;
  shell::DistinctNotices once_each(recorded);
  // Three rounds make six calls, of which two are passed on. The message after the loop repeats
  // the words of the error but is of the other kind, so it is passed on as the third.
  for (int table = 0; table < 3; ++table) {
    once_each.ShowMessage("Cannot open SQL Maps.txt");
    once_each.ShowError("Error opening file please check File name");
  }
  once_each.ShowMessage("Error opening file please check File name");
  EXPECT_EQ(recorded.shown, (std::vector<std::string>{"message: Cannot open SQL Maps.txt",
                                                      "error: Error opening file please check File name",
                                                      "message: Error opening file please check File name"}));
}

}  // namespace
}  // namespace orvinel::testing
