#include "tests/support/snapshot_values.h"

namespace orvinel::testing {

engine::TFieldDef Field(std::string name, engine::TFieldType type, std::uint16_t size, bool required) {
  engine::TFieldDef field;
  field.Name = std::move(name);
  field.DataType = type;
  field.Size = size;
  field.Required = required;
  return field;
}

engine::TIndexDef Index(std::string name, const std::vector<std::string>& fields, engine::TIndexOptions options) {
  engine::TIndexDef index;
  index.Name = std::move(name);
  for (const auto& field : fields) index.AddField(field);
  index.Options = options;
  return index;
}

engine::TableSnapshot Table(std::string name, std::vector<engine::TFieldDef> fields,
                            std::vector<engine::TIndexDef> indexes) {
  engine::TableSnapshot table;
  table.path = "/data/" + name;
  table.name = std::move(name);
  table.driver = "PARADOX";
  for (std::size_t number = 0; number < fields.size(); ++number) fields[number].FieldNo = static_cast<int>(number + 1);
  table.fields = std::move(fields);
  table.indexes = std::move(indexes);
  return table;
}

engine::TableLink DependentLink(std::string name, std::string master_path, std::vector<std::uint16_t> fields,
                                std::vector<std::uint16_t> master_fields, engine::RINTQual update_rule) {
  engine::TableLink link;
  link.number = 1;
  link.name = std::move(name);
  link.side = engine::rintDEPENDENT;
  link.other_table = std::move(master_path);
  link.update_rule = update_rule;
  link.field_count = static_cast<std::uint16_t>(fields.size());
  link.fields = std::move(fields);
  link.other_fields = std::move(master_fields);
  return link;
}

engine::MasterSnapshot MasterOf(const engine::TableSnapshot& table) {
  engine::MasterSnapshot master;
  master.path = table.path;
  for (const auto& field : table.fields) master.field_names.push_back(field.Name);
  master.indexes = table.indexes;
  return master;
}

}  // namespace orvinel::testing
