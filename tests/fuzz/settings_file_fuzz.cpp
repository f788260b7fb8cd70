// Input: the text of a migration settings file.
#include <string>

#include "engine/migration_settings.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(settings_file, data, size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    orvinel::engine::ParseMigrationSettings(text, "settings.conf");
  } catch (const orvinel::engine::ESettingsError&) {
  }
  return 0;
}
