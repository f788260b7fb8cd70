#include "common/base_name.h"

namespace orvinel {

std::string ExtractBaseName(std::string_view name) {
  return std::string(name.substr(0, name.find('.')));
}

std::string ExtractFileName(std::string_view path) {
  const auto cut = path.rfind('/');
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace orvinel
