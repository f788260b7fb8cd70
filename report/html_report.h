#pragma once

#include "common/line_list.h"
#include "common/line_sink.h"
#include "report/documented_database.h"

namespace orvinel::report {

// The documentation as one self-contained HTML page: inline style sheet, no script and nothing
// fetched from elsewhere. Contents, the relationship diagram as inline SVG (each box links to its
// table's section "table-n"), tables without links listed apart, then a section per table. Every
// name and value is escaped. Narrow screens scroll wide tables sideways; print drops the colours
// and keeps rows whole.
void GenerateHtmlDocumentation(const DocumentedDatabase& database, LineSink& lines);
void GenerateHtmlDocumentation(const DocumentedDatabase& database, LineList& lines);

}  // namespace orvinel::report
