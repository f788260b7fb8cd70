#pragma once

#include <string>
#include <vector>

namespace orvinel::shell {

// Exit status of a run that wrote its outputs and left out or set aside some tables, rows or values.
inline constexpr int kExitSomethingLeftOut = 3;

// What the outputs of a run leave out or set aside (a table, rows, values), one sentence each; the
// command line turns it into its exit status.
class RunOutcome {
 public:
  // Returns false when the sentence was told already.
  bool Add(const std::string& sentence);
  bool Complete() const { return m_left_out.empty(); }
  const std::vector<std::string>& LeftOut() const { return m_left_out; }
  void Clear() { m_left_out.clear(); }

 private:
  std::vector<std::string> m_left_out;
};

}  // namespace orvinel::shell
