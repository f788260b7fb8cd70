#include "engine/engine_warnings.h"

#include <algorithm>
#include <utility>

#include "common/left_out_table.h"
#include "common/utf8.h"

namespace orvinel::engine {

void EngineWarnings::Add(const std::string& warning) {
  // A warning may quote a damaged file's bytes; what is shown is UTF-8 text.
  std::string text = IsValidUtf8(warning) ? warning : OneLineText(warning);
  if (std::find(m_pending.begin(), m_pending.end(), text) == m_pending.end()) m_pending.push_back(std::move(text));
}

std::vector<std::string> EngineWarnings::Take() { return std::exchange(m_pending, {}); }

}  // namespace orvinel::engine
