#pragma once

#include <stdexcept>

namespace orvinel::sqlgen {

// Values the target server cannot hold (each line names table, record and field), or a section
// without data phrases. Nothing of the data script is kept.
class EDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user stopped the data script; nothing of it is kept.
class EDataCancelled : public std::runtime_error {
 public:
  EDataCancelled() : std::runtime_error("Writing the data script was cancelled.") {}
};

}  // namespace orvinel::sqlgen
