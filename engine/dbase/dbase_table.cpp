#include "engine/dbase/dbase_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "common/ascii_text.h"
#include "engine/code_page.h"
#include "engine/dbase/cdx_reader.h"
#include "engine/dbase/dbase_code_page.h"
#include "engine/dbase/dbase_layout.h"
#include "engine/dbase/dbc_container.h"
#include "engine/dbase/dbf_header.h"
#include "engine/dbase/level7_properties.h"
#include "engine/dbase/mdx_reader.h"
#include "engine/dbi_errors.h"
#include "engine/memo_file.h"
#include "engine/table_files.h"

namespace orvinel::engine {

using namespace dbase;

namespace {

using Parts = DbaseTableParts::Parts;

// The header of the table, with its code page; fields and index not yet read.
Parts OpenHeader(const std::filesystem::path& dbf_file, const DriverOptions& options) {
  Parts opened;
  opened.head = ReadFileHead(dbf_file, layout::kMaxHeaderLength);
  opened.header = ReadDbfHeader(opened.head, dbf_file.string());
  opened.text_code_page = DbfCodePage(dbf_file, opened.header, options);
  return opened;
}

TFieldDef FieldDefinition(const DbfHeader& header, const DbfFieldDescriptor& descriptor, const DriverOptions& options) {
  const bool visual_foxpro = header.family == DbfFamily::visual_foxpro;
  TFieldDef field;
  const auto set = [&](TFieldType type, std::uint16_t size = 0) {
    field.DataType = type;
    field.Size = size;
  };
  // Visual FoxPro's binary character and memo fields hold bytes that no code page translates.
  const bool binary = visual_foxpro && (descriptor.flags & layout::kFoxFieldBinary) != 0;
  switch (descriptor.type) {
    case 'C': binary ? set(ftBytes, descriptor.width) : set(ftString, descriptor.width); break;
    case 'V': binary ? set(ftVarBytes, descriptor.width) : set(ftString, descriptor.width); break;
    case 'N':
    case 'F':
      // Reported as the engine does with ENABLE BCD, so that no exact decimals are lost.
      if (options.enable_bcd) {
        set(ftBCD, descriptor.decimals);
        field.Precision = descriptor.width;
      } else {
        set(ftFloat);
      }
      break;
    case 'D': set(ftDate); break;
    case 'L': set(ftBoolean); break;
    // Memo, binary and OLE fields keep no text in the record: size 0.
    case 'M': binary ? set(ftBlob) : set(ftMemo); break;
    case 'B': set(visual_foxpro ? ftFloat : ftBlob); break;  // Visual FoxPro: a double
    case 'G': set(header.family == DbfFamily::dbase ? ftDBaseOle : ftBlob); break;
    case 'P': set(ftGraphic); break;
    case 'W': set(ftBlob); break;
    case 'Q': set(ftVarBytes, descriptor.width); break;
    case '0': set(ftBytes, descriptor.width); break;
    case 'I': set(ftInteger); break;
    case '+': set(ftAutoInc); break;
    case '@':
    case 'T': set(ftDateTime); break;
    case 'O': set(ftFloat); break;
    case 'Y': set(ftCurrency); break;
    default: set(ftBytes, descriptor.width); break;  // an unknown type letter: see AddUnknownTypeWarnings
  }
  return field;
}

// A field of a type letter no reader knows keeps its stored bytes; the user is told which.
void AddUnknownTypeWarnings(const std::filesystem::path& dbf_file, const DbfHeader& header, int code_page,
                            std::vector<std::string>& warnings) {
  constexpr std::string_view kKnownTypes = "CVNFDLMBGPWQ0I+@TOY";
  for (const auto& descriptor : header.fields) {
    if (kKnownTypes.find(descriptor.type) != std::string_view::npos) continue;
    const auto letter = static_cast<unsigned char>(descriptor.type);
    const std::string shown = letter >= 0x21 && letter < 0x7F ? std::string(1, descriptor.type)
                                                              : "byte " + std::to_string(letter);
    warnings.push_back("Field " + DecodeText(descriptor.raw_name, code_page) + " of table " + dbf_file.string() +
                       " has the unknown type " + shown + ": its values are kept as bytes.");
  }
}

const TFieldDef* FieldNamed(const std::vector<TFieldDef>& fields, const std::string& name) {
  const std::string trimmed = Trim(name);
  for (const auto& field : fields) {
    if (EqualsIgnoringCase(field.Name, trimmed)) return &field;
  }
  return nullptr;
}

using ProductionIndex = DbaseProductionIndex;

// The tags of the index the header flags: an .MDX for dBASE, the structural .CDX for FoxPro.
// Plain tables (0x03) are written by both families, so either file may be theirs.
std::optional<ProductionIndex> ReadProductionIndex(const std::filesystem::path& dbf_file, const Parts& opened,
                                                   DirectoryListings* listings) {
  const DbfHeader& header = opened.header;
  if (!header.production_index) return std::nullopt;
  const std::filesystem::path directory = dbf_file.parent_path();
  const std::string base = dbf_file.stem().string();
  const bool dbase = header.family == DbfFamily::dbase;
  if (dbase) {
    if (const auto mdx = FindFileIgnoringCase(directory, base + ".MDX", listings)) {
      return ProductionIndex{ReadMdxTags(*mdx, opened.text_code_page.code_page), false, std::nullopt};
    }
  }
  if (!header.level7) {
    if (const auto cdx = FindFileIgnoringCase(directory, base + ".CDX", listings)) {
      return ProductionIndex{ReadCdxTags(*cdx, opened.text_code_page.code_page), true, std::nullopt};
    }
  }
  // Production indexes get lost when tables are copied; the table is still read, and the caller
  // says what was left out.
  return ProductionIndex{{}, false, directory / (base + (dbase ? ".MDX" : ".CDX"))};
}

std::string MissingIndexWarning(const std::filesystem::path& dbf_file, const std::filesystem::path& missing) {
  return "Production index " + missing.string() + " is missing: table " + dbf_file.string() +
         " is read without its index tags.";
}

std::vector<TIndexDef> IndexDefinitions(const std::vector<IndexTag>& tags, const std::vector<TFieldDef>& fields,
                                        bool level7) {
  std::vector<TIndexDef> indexes;
  bool primary_given = false;
  for (const auto& tag : tags) {
    TIndexDef index;
    index.Name = tag.name;
    if (const TFieldDef* field = FieldNamed(fields, tag.expression)) {
      index.AddField(field->Name);
    } else {
      index.Options.Include(ixExpression);
      index.Expression = tag.expression;
    }
    if (tag.unique || tag.distinct) index.Options.Include(ixUnique);
    if (tag.descending) index.Options.Include(ixDescending);
    // Level 7 marks a primary tag as distinct; a table has one primary key, the first such tag.
    if (level7 && tag.distinct && !primary_given) {
      index.Options.Include(ixPrimary);
      primary_given = true;
    }
    indexes.push_back(index);
  }
  return indexes;
}

using TagKey = DbaseTableParts::TagKey;
using LinkKeys = DbaseTableParts::LinkKeys;
using Role = DbaseTableParts::Role;

// Each tag with the field numbers of its key: one field, or fields joined by "+".
std::vector<TagKey> TagKeys(const std::vector<IndexTag>& tags, const std::vector<TFieldDef>& fields) {
  std::vector<TagKey> keys;
  keys.reserve(tags.size());
  for (const auto& tag : tags) {
    TagKey key{tag.name, tag.expression, {}};
    std::size_t start = 0;
    for (;;) {
      const std::size_t plus = tag.expression.find('+', start);
      const std::string part = tag.expression.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
      const TFieldDef* field = FieldNamed(fields, part);
      if (!field) {
        key.fields.clear();
        break;
      }
      key.fields.push_back(static_cast<std::uint16_t>(field->FieldNo));
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

// Field numbers of the key of the tag a referential-integrity rule names.
const std::vector<std::uint16_t>& KeyFieldNumbers(const std::filesystem::path& dbf_file,
                                                  const std::vector<TagKey>& keys, const std::string& tag_name) {
  for (const auto& key : keys) {
    if (!EqualsIgnoringCase(key.name, tag_name)) continue;
    if (key.fields.empty()) {
      throw EDBEngineError(DBIERR_NOSUCHINDEX, {{"Index", key.name}, {"File", dbf_file.string()}},
                           "the key \"" + key.expression + "\" of a referential-integrity tag is not a list of fields");
    }
    return key.fields;
  }
  throw EDBEngineError(DBIERR_NOSUCHINDEX, {{"Index", tag_name}, {"File", dbf_file.string()}},
                       "a referential-integrity rule names a tag the production index does not hold");
}

void FillKeyFields(std::uint16_t (&target)[DBIMAXFLDSINKEY], const std::vector<std::uint16_t>& numbers,
                   const std::filesystem::path& dbf_file, const Level7Link& link) {
  if (numbers.size() != link.field_count) {
    throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"File", dbf_file.string()}},
                         "referential-integrity rule " + link.name + " links " + std::to_string(link.field_count) +
                             " fields, its tag holds " + std::to_string(numbers.size()));
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) target[i] = numbers[i];
}

std::shared_ptr<const LinkKeys> LinkKeysOf(const Parts& parts) {
  auto keys = std::make_shared<LinkKeys>();
  if (parts.index) {
    keys->missing_index = parts.index->missing;
    keys->tags = TagKeys(parts.index->tags, parts.fields);
  }
  return keys;
}

// The header, fields and production index of a table: kept ones when `parts` holds them, else
// read and kept, with the table's link keys.
std::shared_ptr<const Parts> PartsOf(const std::filesystem::path& dbf_file, const DriverOptions& options,
                                     DbaseTableParts* parts, Role role) {
  if (parts != nullptr) {
    if (auto kept = parts->Find(dbf_file, role)) return kept;
  }
  auto found = std::make_shared<Parts>(OpenHeader(dbf_file, options));
  found->fields = DbfFieldDefinitions(found->header, found->text_code_page.code_page, options);
  found->index = ReadProductionIndex(dbf_file, *found, options.listings);
  if (parts != nullptr) {
    parts->KeepKeys(dbf_file, LinkKeysOf(*found));
    parts->Keep(dbf_file, found, role);
  }
  return found;
}

// What a link needs of the table in `dbf_file`: its kept keys, else those of its parts.
std::shared_ptr<const LinkKeys> KeysOf(const std::filesystem::path& dbf_file, const DriverOptions& options,
                                       DbaseTableParts* parts) {
  if (parts != nullptr) {
    if (auto kept = parts->FindKeys(dbf_file)) return kept;
  }
  return LinkKeysOf(*PartsOf(dbf_file, options, parts, Role::link_target));
}

std::vector<RINTDesc> Constraints(const std::filesystem::path& dbf_file, const std::vector<Level7Link>& links,
                                  const ProductionIndex& index, const std::vector<TFieldDef>& fields,
                                  const DriverOptions& options, DbaseTableParts* parts,
                                  std::vector<std::string>& warnings) {
  std::vector<RINTDesc> constraints;
  if (links.empty()) return constraints;
  const std::vector<TagKey> keys = TagKeys(index.tags, fields);
  const std::filesystem::path directory = dbf_file.parent_path();
  for (const auto& link : links) {
    // A rule's keys are tags: without the index that holds them there is no key to name.
    if (index.missing) {
      warnings.push_back("Referential-integrity rule " + link.name + " of table " + dbf_file.string() +
                         " is left out: its tag " + link.this_tag + " was in the missing " +
                         index.missing->filename().string() + ".");
      continue;
    }
    std::filesystem::path other_name = link.other_table;
    if (other_name.extension().empty()) other_name += ".DBF";
    const auto found = FindFileIgnoringCase(directory, other_name.filename().string(), options.listings);
    if (!found) throw EDBEngineError(DBIERR_NOSUCHTABLE, {{"Table", (directory / other_name).string()}});
    const std::filesystem::path& other_file = *found;
    const std::shared_ptr<const LinkKeys> other = KeysOf(other_file, options, parts);
    if (other->missing_index) {
      warnings.push_back("Referential-integrity rule " + link.name + " of table " + dbf_file.string() +
                         " is left out: its tag " + link.other_tag + " was in the missing " +
                         other->missing_index->string() + ".");
      continue;
    }

    RINTDesc constraint;
    constraint.iRintNum = static_cast<std::uint16_t>(constraints.size() + 1);
    CopyText(constraint.szRintName, link.name);
    constraint.eType = link.master ? rintMASTER : rintDEPENDENT;
    CopyText(constraint.szTblName, other_file.string());
    constraint.eModOp = link.update_cascade ? rintCASCADE : rintRESTRICT;
    constraint.eDelOp = link.delete_cascade ? rintCASCADE : rintRESTRICT;
    constraint.iFldCount = link.field_count;
    FillKeyFields(constraint.aiThisTabFld, KeyFieldNumbers(dbf_file, keys, link.this_tag), dbf_file, link);
    FillKeyFields(constraint.aiOthTabFld, KeyFieldNumbers(other_file, other->tags, link.other_tag), other_file, link);
    constraints.push_back(constraint);
  }
  return constraints;
}

// The database container a Visual FoxPro table names in its header, read, with the table's object.
struct OwningContainer {
  std::filesystem::path file;
  DbcContainer container;
  const DbcObject* table = nullptr;
};

// The table's container, or none for a free table. A container that is missing, damaged or does
// not list the table leaves it a free table, with a warning saying why.
std::optional<OwningContainer> FindOwningContainer(const std::filesystem::path& dbf_file, const DbfHeader& header,
                                                   const DriverOptions& options, std::vector<std::string>& warnings) {
  if (header.backlink.empty()) return std::nullopt;
  const std::filesystem::path link = std::filesystem::path(header.backlink).lexically_normal();
  const std::filesystem::path directory = (dbf_file.parent_path() / link).parent_path();
  const auto found = FindFileIgnoringCase(directory, link.filename().string(), options.listings);
  if (!found) {
    warnings.push_back("Table " + dbf_file.string() + " belongs to the database container " +
                       (directory / link.filename()).string() + ", which is missing: it is read as a free table.");
    return std::nullopt;
  }
  auto owning = std::make_optional<OwningContainer>();
  owning->file = *found;
  try {
    owning->container = ReadDbcContainerFile(*found, options.listings);
  } catch (const EDBEngineError& error) {
    warnings.push_back("Table " + dbf_file.string() + " is read as a free table, as its database container cannot be read: " +
                       error.what());
    return std::nullopt;
  }
  owning->table = owning->container.TableForFile(dbf_file.filename().string());
  if (owning->table == nullptr) {
    warnings.push_back("The database container " + found->string() + " does not list table " + dbf_file.string() +
                       ": it is read as a free table.");
    return std::nullopt;
  }
  return owning;
}

// The table's fields with the container's long names: the n-th live Field child names the n-th
// field. When the counts differ the short names stay, with a warning.
std::vector<TFieldDef> LongNamedFields(const OwningContainer& owning, const DbcObject& table,
                                       std::vector<TFieldDef> fields, int code_page,
                                       std::vector<std::string>* warnings) {
  const auto names = owning.container.Children(table.id, "Field");
  if (names.size() != fields.size()) {
    if (warnings != nullptr) {
      warnings->push_back("The database container " + owning.file.string() + " lists " +
                          std::to_string(names.size()) + " fields of table " + table.name + ", its file holds " +
                          std::to_string(fields.size()) + ": the short field names are used.");
    }
    return fields;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i].Name = DecodeText(names[i]->name, code_page);
  return fields;
}

// A FoxPro default expression that SQL can hold as a plain value: a number, a quoted text, a
// logical or a strict date literal; none for anything else.
std::optional<std::string> PlainDefault(const std::string& expression) {
  const std::string text = Trim(expression);
  if (text.empty()) return std::nullopt;
  const std::string upper = UpperAscii(text);
  if (upper == ".T." || upper == ".Y.") return "TRUE";
  if (upper == ".F." || upper == ".N.") return "FALSE";
  const char first = text.front();
  const char last = text.back();
  if (text.size() >= 2 && ((first == '"' && last == '"') || (first == '\'' && last == '\'') || (first == '[' && last == ']'))) {
    const std::string inner = text.substr(1, text.size() - 2);
    if (inner.find(last) == std::string::npos) return inner;
    return std::nullopt;
  }
  if (text.size() == 13 && text.starts_with("{^") && last == '}') return text.substr(2, 10);
  std::size_t at = (first == '-' || first == '+') ? 1 : 0;
  bool digits = false, point = false;
  for (; at < text.size(); ++at) {
    if (text[at] >= '0' && text[at] <= '9') digits = true;
    else if (text[at] == '.' && !point) point = true;
    else return std::nullopt;
  }
  if (!digits) return std::nullopt;
  return first == '+' ? text.substr(1) : text;
}

// Defaults as checks where they are plain values; what SQL cannot hold (defaults that are
// expressions, rules, captions, comments) as notes with the FoxPro text.
void ApplyFieldProperties(const OwningContainer& owning, const DbcObject& table, TableStructure& structure) {
  const int code_page = structure.text_code_page.code_page;
  const auto text_of = [&](const DbcObject& object, std::uint16_t id) -> std::optional<std::string> {
    auto value = object.Property(id);
    if (value) value = DecodeText(*value, code_page);
    return value;
  };
  if (const auto comment = text_of(table, dbc_property::kComment)) {
    structure.notes.push_back("Comment: " + *comment);
  }
  if (const auto rule = text_of(table, dbc_property::kRuleExpression)) {
    const auto message = text_of(table, dbc_property::kRuleText);
    structure.notes.push_back("Record rule (FoxPro expression): " + *rule + (message ? ", message " + *message : ""));
  }
  const auto field_objects = owning.container.Children(table.id, "Field");
  if (field_objects.size() != structure.fields.size()) return;
  for (std::size_t i = 0; i < field_objects.size(); ++i) {
    const DbcObject& object = *field_objects[i];
    const TFieldDef& field = structure.fields[i];
    if (const auto caption = text_of(object, dbc_property::kCaption)) {
      structure.notes.push_back("Field " + field.Name + " caption: " + *caption);
    }
    if (const auto comment = text_of(object, dbc_property::kComment)) {
      structure.notes.push_back("Field " + field.Name + " comment: " + *comment);
    }
    if (const auto expression = text_of(object, dbc_property::kDefaultValue)) {
      const auto plain = PlainDefault(*expression);
      if (plain && plain->size() <= DBIMAXVCHKLEN) {
        VCHKDesc check;
        check.iFldNum = static_cast<std::uint16_t>(field.FieldNo);
        check.bHasDefVal = 1;
        CopyText(check.aDefVal, *plain);
        structure.validity_checks.push_back(check);
      } else {
        structure.notes.push_back("Field " + field.Name + " default (FoxPro expression): " + *expression);
      }
    }
    if (const auto rule = text_of(object, dbc_property::kRuleExpression)) {
      const auto message = text_of(object, dbc_property::kRuleText);
      structure.notes.push_back("Field " + field.Name + " rule (FoxPro expression): " + *rule +
                                (message ? ", message " + *message : ""));
    }
  }
}

// Primary and candidate keys: the container's Index objects marked unique, the one the table
// names as its primary key primary. A table that names none takes its first candidate key on
// fields as primary key: SQL has no unique index to reference otherwise, and relations do.
void ApplyKeys(const OwningContainer& owning, const DbcObject& table, std::vector<TIndexDef>& indexes) {
  std::string primary = table.Property(dbc_property::kPrimaryKey).value_or("");
  const auto candidates = owning.container.Children(table.id, "Index");
  for (const DbcObject* object : candidates) {
    if (!primary.empty()) break;
    if (!object->Flag(dbc_property::kIsUnique)) continue;
    for (const TIndexDef& index : indexes) {
      if (EqualsIgnoringCase(index.Name, object->name) && !index.Options.Contains(ixExpression)) primary = object->name;
    }
  }
  for (const DbcObject* object : candidates) {
    if (!object->Flag(dbc_property::kIsUnique)) continue;
    for (TIndexDef& index : indexes) {
      if (!EqualsIgnoringCase(index.Name, object->name)) continue;
      index.Options.Include(ixUnique);
      if (EqualsIgnoringCase(primary, object->name)) index.Options.Include(ixPrimary);
    }
  }
  // The primary index comes first, as every family lists it.
  std::stable_partition(indexes.begin(), indexes.end(),
                        [](const TIndexDef& index) { return index.Options.Contains(ixPrimary); });
}

// The update and delete rules of the RI builder; Ignore (or no rule) leaves a plain foreign key.
RINTQual RiRule(const std::string& riinfo, std::size_t position) {
  return riinfo.size() > position && (riinfo[position] == 'C' || riinfo[position] == 'c') ? rintCASCADE : rintRESTRICT;
}

std::string RiRuleName(const std::string& riinfo, std::size_t position) {
  const char letter = riinfo.size() > position ? static_cast<char>(std::toupper(static_cast<unsigned char>(riinfo[position]))) : ' ';
  switch (letter) {
    case 'C': return "Cascade";
    case 'R': return "Restrict";
    default: return "Ignore";
  }
}

// The persistent relations the table takes part in: as the child (the Relation object lies below
// it) and as the parent (another table's relation names it).
std::vector<RINTDesc> ContainerConstraints(const std::filesystem::path& dbf_file, const OwningContainer& owning,
                                           const DbcObject& table, const std::vector<TFieldDef>& fields,
                                           const std::vector<IndexTag>& tags, const DriverOptions& options,
                                           DbaseTableParts* parts, std::vector<std::string>& notes) {
  std::vector<RINTDesc> constraints;
  const std::vector<TagKey> keys = TagKeys(tags, fields);
  // The other table's tags, its keys named by its long field names.
  const auto keys_of = [&](const DbcObject& other, std::filesystem::path& file) {
    file = DbcTableFile(owning.file, other, options.listings);
    const std::shared_ptr<const Parts> other_parts = PartsOf(file, options, parts, Role::link_target);
    return TagKeys(other_parts->index ? other_parts->index->tags : std::vector<IndexTag>{},
                   LongNamedFields(owning, other, other_parts->fields, other_parts->text_code_page.code_page, nullptr));
  };
  const auto add = [&](const DbcObject& relation, bool master, const DbcObject& other) {
    std::filesystem::path other_file;
    const std::vector<TagKey> other_keys = keys_of(other, other_file);
    const std::string child_tag = relation.Property(dbc_property::kChildTag).value_or("");
    const std::string parent_tag = relation.Property(dbc_property::kRelatedTag).value_or("");
    const auto& own_numbers = KeyFieldNumbers(dbf_file, keys, master ? parent_tag : child_tag);
    const auto& other_numbers = KeyFieldNumbers(other_file, other_keys, master ? child_tag : parent_tag);
    if (own_numbers.size() != other_numbers.size() || own_numbers.size() > DBIMAXFLDSINKEY) {
      throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"File", owning.file.string()}, {"Object", std::to_string(relation.id)}},
                           "the keys of relation " + relation.name + " have different numbers of fields");
    }
    RINTDesc constraint;
    constraint.iRintNum = static_cast<std::uint16_t>(constraints.size() + 1);
    // Relation names recur under each child table; servers want constraint names unique.
    const std::string name = (master ? other.name : table.name) + "_" + relation.name;
    CopyText(constraint.szRintName, name);
    constraint.eType = master ? rintMASTER : rintDEPENDENT;
    CopyText(constraint.szTblName, other_file.string());
    constraint.eModOp = RiRule(relation.riinfo, 0);
    constraint.eDelOp = RiRule(relation.riinfo, 1);
    constraint.iFldCount = static_cast<std::uint16_t>(own_numbers.size());
    for (std::size_t i = 0; i < own_numbers.size(); ++i) {
      constraint.aiThisTabFld[i] = own_numbers[i];
      constraint.aiOthTabFld[i] = other_numbers[i];
    }
    constraints.push_back(constraint);
    if (!master) {
      notes.push_back("Relation " + relation.name + " to " + other.name + ": update " + RiRuleName(relation.riinfo, 0) +
                      ", delete " + RiRuleName(relation.riinfo, 1) + ", insert " + RiRuleName(relation.riinfo, 2) + ".");
    }
  };
  for (const DbcObject* relation : owning.container.Children(table.id, "Relation")) {
    const DbcObject* parent = owning.container.TableNamed(relation->Property(dbc_property::kRelatedTable).value_or(""));
    if (parent == nullptr) {
      throw EDBEngineError(DBIERR_NOSUCHTABLE, {{"File", owning.file.string()}, {"Object", std::to_string(relation->id)}},
                           "relation " + relation->name + " of table " + table.name + " names a table the container does not hold");
    }
    add(*relation, false, *parent);
  }
  for (const DbcObject* relation : owning.container.OfType("Relation")) {
    const DbcObject* child = owning.container.Find(relation->parent);
    if (child == &table) continue;
    if (EqualsIgnoringCase(relation->Property(dbc_property::kRelatedTable).value_or(""), table.name)) {
      add(*relation, true, *child);
    }
  }
  return constraints;
}

}  // namespace

TextCodePage DbfCodePage(const std::filesystem::path& dbf_file, const DbfHeader& header, const DriverOptions& options) {
  if (options.code_page != 0) return {options.code_page, "the setting"};
  if (const auto cpg = FindFileIgnoringCase(dbf_file.parent_path(), dbf_file.stem().string() + ".cpg", options.listings)) {
    const auto bytes = ReadFileHead(*cpg, layout::kCodePageFileMaxSize);
    if (const int code_page = CodePageOfCpgText(std::string(bytes.begin(), bytes.end())); code_page != 0) {
      return {code_page, "the file " + cpg->filename().string()};
    }
  }
  if (header.level7) {
    if (const int code_page = CodePageOfLanguageName(header.language_name); code_page != 0) {
      return {code_page, "the language driver name " + header.language_name};
    }
  } else if (const int code_page = CodePageOfLanguageDriver(header.language_driver); code_page != 0) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", header.language_driver);
    return {code_page, std::string("the language driver byte ") + byte};
  }
  // Tables whose header names no code page come from DOS-era programs.
  return {layout::kUnmarkedTableCodePage, "the default for tables that name none"};
}

std::vector<TFieldDef> DbfFieldDefinitions(const DbfHeader& header, int code_page, const DriverOptions& options) {
  std::vector<TFieldDef> fields;
  fields.reserve(header.fields.size());
  int field_number = 0;
  for (const auto& descriptor : header.fields) {
    ++field_number;
    if (descriptor.system_column) continue;  // hidden columns such as _NullFlags
    TFieldDef field = FieldDefinition(header, descriptor, options);
    field.Name = DecodeText(descriptor.raw_name, code_page);
    field.FieldNo = field_number;
    fields.push_back(std::move(field));
  }
  return fields;
}

TableStructure ReadDbaseTable(const std::filesystem::path& dbf_file, const DriverOptions& options,
                              DbaseTableParts* parts) {
  const DirectoryListings::Hold folder(options.listings, dbf_file.parent_path());
  const std::shared_ptr<const Parts> own = PartsOf(dbf_file, options, parts, Role::itself);
  const DbfHeader& header = own->header;
  TableStructure structure;
  structure.table_type = header.family == DbfFamily::dbase ? "DBASE" : "FOXPRO";
  structure.fields = own->fields;
  structure.text_code_page = own->text_code_page;
  const bool foxpro = header.family != DbfFamily::dbase;
  if (auto warning = MissingMemoFileWarning(dbf_file, structure.fields,
                                            foxpro ? std::initializer_list<const char*>{".FPT", ".DBT", ".SMT"}
                                                   : std::initializer_list<const char*>{".DBT", ".FPT", ".SMT"},
                                            options.listings)) {
    structure.warnings.push_back(std::move(*warning));
  }

  AddUnknownTypeWarnings(dbf_file, header, own->text_code_page.code_page, structure.warnings);

  const auto owning = FindOwningContainer(dbf_file, header, options, structure.warnings);
  if (owning) {
    structure.fields = LongNamedFields(*owning, *owning->table, std::move(structure.fields),
                                       own->text_code_page.code_page, &structure.warnings);
  }

  const ProductionIndex index = own->index.value_or(ProductionIndex{});
  if (index.missing) structure.warnings.push_back(MissingIndexWarning(dbf_file, *index.missing));
  const std::vector<IndexTag>& tags = index.tags;
  // A structural .CDX beside a plain table means the FoxPro driver is the one that reads it.
  if (index.compound) structure.table_type = "FOXPRO";
  structure.indexes = IndexDefinitions(tags, structure.fields, header.level7);

  if (owning) {
    ApplyKeys(*owning, *owning->table, structure.indexes);
    ApplyFieldProperties(*owning, *owning->table, structure);
    structure.constraints = ContainerConstraints(dbf_file, *owning, *owning->table, structure.fields, tags, options,
                                                 parts, structure.notes);
  }

  if (header.level7) {
    const auto header_bytes = std::span<const std::uint8_t>(own->head).first(header.header_length);
    const Level7Properties properties = ReadLevel7Properties(header_bytes, header, dbf_file.string(), own->text_code_page.code_page);
    structure.validity_checks = properties.checks;
    structure.ApplyRequiredChecks();
    structure.constraints =
        Constraints(dbf_file, properties.links, index, structure.fields, options, parts, structure.warnings);
  }
  return structure;
}

std::shared_ptr<const DbaseTableParts::Parts> DbaseTableParts::Find(const std::filesystem::path& dbf_file, Role role) {
  if (const auto waiting = m_waiting.find(dbf_file.native()); waiting != m_waiting.end()) {
    std::shared_ptr<const Parts> parts = waiting->second;
    if (role == Role::itself) {
      m_waiting.erase(waiting);
      KeepRecent(dbf_file, parts);
    }
    return parts;
  }
  // By the text of the path: comparing paths part by part would cost more than the parts save.
  const auto kept = std::find_if(m_recent.begin(), m_recent.end(),
                                 [&](const auto& entry) { return entry.first.native() == dbf_file.native(); });
  if (kept == m_recent.end()) return nullptr;
  std::rotate(kept, std::next(kept), m_recent.end());
  return m_recent.back().second;
}

void DbaseTableParts::Keep(const std::filesystem::path& dbf_file, std::shared_ptr<const Parts> parts, Role role) {
  if (role == Role::link_target) {
    m_waiting.insert_or_assign(dbf_file.native(), std::move(parts));
  } else {
    KeepRecent(dbf_file, std::move(parts));
  }
}

void DbaseTableParts::KeepRecent(const std::filesystem::path& dbf_file, std::shared_ptr<const Parts> parts) {
  if (m_recent.size() == kKeptTables) m_recent.pop_front();
  m_recent.emplace_back(dbf_file, std::move(parts));
}

std::shared_ptr<const DbaseTableParts::LinkKeys> DbaseTableParts::FindKeys(const std::filesystem::path& dbf_file) const {
  const auto kept = m_keys.find(dbf_file.native());
  return kept == m_keys.end() ? nullptr : kept->second;
}

void DbaseTableParts::KeepKeys(const std::filesystem::path& dbf_file, std::shared_ptr<const LinkKeys> keys) {
  m_keys.insert_or_assign(dbf_file.native(), std::move(keys));
}

}  // namespace orvinel::engine
