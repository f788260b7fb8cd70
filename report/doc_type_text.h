#pragma once

#include <string>

#include "engine/field_types.h"

namespace orvinel::report {

// A field's type as the documentation writes it: "A(30)", "Integer", "M(10)".
std::string DocTypeText(const engine::TFieldDef& field);

// An index's options as the text report lists them: "[Primary,Unique]", "[]".
std::string DocOptionList(const engine::TIndexOptions& options);

// The same options for the richer formats, every one named: "Primary, Unique, Not maintained".
std::string DocOptionWords(const engine::TIndexOptions& options);

}  // namespace orvinel::report
