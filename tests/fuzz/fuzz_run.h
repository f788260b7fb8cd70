#pragma once

// What the targets that drive a whole run share: notices that go nowhere, a start-up folder
// with the shipped map file, and the promise that generated text is UTF-8.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/line_list.h"
#include "common/notices.h"
#include "common/utf8.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_input.h"

namespace orvinel::testing {

class IgnoredFuzzNotices final : public Notices {
 public:
  explicit IgnoredFuzzNotices(bool utf8_promised) : m_utf8_promised(utf8_promised) {}
  void ShowMessage(const std::string& text) override { CheckText(text); }
  void ShowError(const std::string& text) override { CheckText(text); }

 private:
  void CheckText(const std::string& text) const {
    if (m_utf8_promised && !IsValidUtf8(text)) std::abort();
  }
  bool m_utf8_promised;
};

// A folder of its own holding the map file the program ships ("SQL Maps.txt"), written once.
inline FuzzFolder& StartupFolderWithMapFile(const std::string& name) {
  FuzzFolder& folder = FuzzFolder::Named(name);
  static std::string map_text = [] {
    std::ifstream file(std::string(ORVINEL_SOURCE_DIR) + "/SQL Maps.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }();
  if (map_text.empty()) std::abort();  // the build's source tree is gone
  std::error_code error;
  if (!std::filesystem::exists(folder.Path() / "SQL Maps.txt", error)) folder.Write("SQL Maps.txt", map_text);
  return folder;
}

// Generated text is UTF-8 inside the program, whatever bytes the source's files and their names hold.
inline void CheckUtf8Lines(const LineList& lines) {
  for (const auto& line : lines) {
    if (!IsValidUtf8(line)) std::abort();
  }
}

}  // namespace orvinel::testing
