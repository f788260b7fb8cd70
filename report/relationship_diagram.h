#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/line_sink.h"
#include "report/documented_database.h"
#include "report/relationship_groups.h"

namespace orvinel::report {

// Where a table's box lies in the picture, in the SVG's user units (top-left origin).
struct DiagramNode {
  std::size_t table = 0;
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The relationship diagram as one SVG element (no XML prolog, no comments), ready to stand in an
// HTML page or a Qt SVG view; empty when no table has a link to another.
struct RelationshipDiagram {
  std::string svg;
  std::vector<DiagramNode> nodes;

  // The table whose box holds the point, if any.
  const DiagramNode* NodeAt(double x, double y) const;
};

// Lays out the linked tables with Graphviz, layered with one cluster per connected group when
// there are several, or force-directed when a group is too large to read in layers, or as an
// overview in rows when the tables are too many even for that: a box per table, a line per link
// (a bar at the master, a crow's foot at the dependent).
// Tables without links are left out; the caller lists them. Each box links to `table_link(n)`
// when that is not empty. Names reach Graphviz as plain attribute values, never as DOT text.
RelationshipDiagram DrawRelationshipDiagram(const DocumentedDatabase& database, const RelationshipGroups& groups,
                                            const std::function<std::string(std::size_t)>& table_link = {});
// The same SVG, each line handed to `svg` as Graphviz writes it.
void WriteRelationshipDiagram(const DocumentedDatabase& database, const RelationshipGroups& groups,
                              const std::function<std::string(std::size_t)>& table_link, LineSink& svg);

}  // namespace orvinel::report
