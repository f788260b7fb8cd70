#include "engine/engine_warnings.h"

#include <algorithm>
#include <utility>

namespace orvinel::engine {

void EngineWarnings::Add(const std::string& text) {
  if (std::find(m_pending.begin(), m_pending.end(), text) == m_pending.end()) m_pending.push_back(text);
}

std::vector<std::string> EngineWarnings::Take() { return std::exchange(m_pending, {}); }

}  // namespace orvinel::engine
