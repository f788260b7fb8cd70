#pragma once

#include <stdexcept>

namespace orvinel::sqlgen {

// A table the server cannot be given as it is (a name over the section's NameLimit, no fields): the
// script leaves it out and says why.
class ETableNotWritable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvinel::sqlgen
