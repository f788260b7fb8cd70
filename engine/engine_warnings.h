#pragma once

#include <string>
#include <vector>

namespace orvinel::engine {

// What a read left out without failing (a production index that is not there, a missing memo
// file), collected for the caller to show. A table is read several times in one command, so each
// text is kept once until the caller takes the list.
class EngineWarnings {
 public:
  void Add(const std::string& warning);
  std::vector<std::string> Take();

 private:
  std::vector<std::string> m_pending;
};

}  // namespace orvinel::engine
