#pragma once

#include <stdexcept>

namespace orvinel {

// A file that cannot be read or written; the message names the path and the system's reason.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvinel
