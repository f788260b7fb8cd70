/*
 * Keeps each sentence once, in the order first told, by searching the list before appending.
 */
#include "shell/run_outcome.h"

#include <algorithm>

namespace orvinel::shell {

bool RunOutcome::Add(const std::string& sentence) {
  if (std::find(m_left_out.begin(), m_left_out.end(), sentence) != m_left_out.end()) return false;
  m_left_out.push_back(sentence);
  return true;
}

}  // namespace orvinel::shell
