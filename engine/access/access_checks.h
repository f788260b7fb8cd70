#pragma once

#include <optional>
#include <string>

#include "engine/field_types.h"

namespace orvinel::engine::access {

// An Access default (an expression such as 0, "abc", True, #1/31/2000#, Now()) as a check value
// as a person types it; nothing when it is an expression rather than a value.
std::optional<std::string> DefaultCheckValue(const std::string& expression, TFieldType type);

// The bounds a validation rule sets when it is a plain inclusive comparison with values
// (">=1", "<= 100", "Between 1 And 10", ">=#1/1/2000#"); nothing for any other rule.
struct RuleBounds {
  std::optional<std::string> minimum;
  std::optional<std::string> maximum;
};
std::optional<RuleBounds> RuleBoundsOf(const std::string& rule, TFieldType type);

}  // namespace orvinel::engine::access
