#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/database_snapshot.h"
#include "engine/field_types.h"

namespace orvinel::report {

// A field's type as the documentation writes it: "A(30)", "Integer", "M(10)".
std::string DocTypeText(const engine::TFieldDef& field);

// An index's options as the text report lists them: "[Primary,Unique]", "[]".
std::string DocOptionList(const engine::TIndexOptions& options);

// The same options for the richer formats, every one named: "Primary, Unique, Not maintained".
std::string DocOptionWords(const engine::TIndexOptions& options);

// A description as one line of the documentation: its line breaks and other control characters
// become blanks.
std::string DescriptionLine(std::string_view description);

// The text listing's notes for the table's description and its fields' descriptions, in field
// order: "Description: ...", "Field NAME description: ...".
std::vector<std::string> DescriptionNotes(const engine::TableSnapshot& table);

// Whether a saved query becomes a view of the target: "Yes", or "No: " and why not.
std::string ViewCreatedText(const engine::ViewDefinition& view);

}  // namespace orvinel::report
