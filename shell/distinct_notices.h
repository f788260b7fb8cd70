#pragma once

#include <set>
#include <string>
#include <utility>

#include "common/notices.h"

namespace orvinel::shell {

// Passes each distinct notice on once: a fault that every table of a run meets is told once,
// not once per table.
class DistinctNotices final : public Notices {
 public:
  explicit DistinctNotices(Notices& target) : m_target(target) {}

  void ShowMessage(const std::string& text) override {
    if (m_shown.insert({false, text}).second) m_target.ShowMessage(text);
  }
  void ShowError(const std::string& text) override {
    if (m_shown.insert({true, text}).second) m_target.ShowError(text);
  }
  // Tells each notice again from here on.
  void Forget() { m_shown.clear(); }

 private:
  Notices& m_target;
  std::set<std::pair<bool, std::string>> m_shown;  // (error icon, text)
};

}  // namespace orvinel::shell
