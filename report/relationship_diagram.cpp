#include "report/relationship_diagram.h"

#include <graphviz/gvc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include "report/markup_text.h"

namespace orvinel::report {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kSvgMargin = 4;  // Graphviz pads its SVG drawing by 4 points on every side
// Layered drawing (dot) reads best, but a group of many tables becomes one row of boxes metres
// long; beyond this size the force-directed layout (sfdp) spreads it over a square instead.
constexpr std::size_t kLayeredGroupLimit = 80;
// The force-directed layout's cost grows faster than the tables do: with more linked tables than
// this the diagram becomes an overview, boxes in rows group after group, links as straight lines.
constexpr std::size_t kForceLayoutLimit = 250;
// The overview's grid: a box's cell is as wide as the longest name needs (Helvetica at 11 points
// averages under 7 points a character) and its rows are half an inch apart.
constexpr double kOverviewPointsPerCharacter = 7;
constexpr double kOverviewBoxPadding = 24;
constexpr double kOverviewColumnGap = 18;
constexpr double kOverviewRowPitch = 36;

// Graphviz reads backslash sequences (\N, \n ...) in labels and tooltips: a literal one is doubled.
std::string GraphvizText(const std::string& text) {
  std::string escaped;
  for (const char c : VisibleText(text)) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Graphviz would print warnings (a missing font) on standard error; the core prints nothing.
int DiscardGraphvizMessage(char*) { return 0; }

// Graphviz's own naming keys named objects by the address of their interned name, and orders
// subgraphs by that key: the clusters would come out in a different order from run to run. This
// naming numbers names in the order they are first used instead (even numbers; anonymous objects
// keep Graphviz's odd ones).
struct NamesInOrder {
  std::vector<std::string> names;
  std::map<std::string, IDTYPE, std::less<>> ids;
  IDTYPE next_anonymous = 1;
};

void* OpenNames(Agraph_t*, Agdisc_t*) { return new NamesInOrder; }

long MapName(void* state, int, char* name, IDTYPE* id, int create) {
  auto& names = *static_cast<NamesInOrder*>(state);
  if (name == nullptr) {
    *id = names.next_anonymous;
    names.next_anonymous += 2;
    return 1;
  }
  if (const auto found = names.ids.find(std::string_view(name)); found != names.ids.end()) {
    *id = found->second;
    return 1;
  }
  if (create == 0) return 0;
  names.names.emplace_back(name);
  *id = static_cast<IDTYPE>(2 * names.names.size());
  names.ids.emplace(names.names.back(), *id);
  return 1;
}

long AllocateId(void*, int, IDTYPE id) { return (id & 1) == 0 ? 1 : 0; }
void FreeId(void*, int, IDTYPE) {}

char* PrintName(void* state, int, IDTYPE id) {
  auto& names = *static_cast<NamesInOrder*>(state);
  if ((id & 1) != 0 || id == 0 || id / 2 > names.names.size()) return nullptr;
  return names.names[id / 2 - 1].data();
}

void CloseNames(void* state) { delete static_cast<NamesInOrder*>(state); }
void RegisterObject(void*, int, void*) {}

Agiddisc_t kNamesInOrderDiscipline = {OpenNames, MapName, AllocateId, FreeId, PrintName, CloseNames, RegisterObject};

// One Graphviz context for the program's life. Graphviz's Pango text measuring keeps a pointer to
// the last font name across contexts; freeing a context leaves it dangling, and the next diagram
// would read freed memory.
GVC_t* GraphvizContext() {
  static GVC_t* const context = gvContext();
  return context;
}
struct GraphDeleter {
  void operator()(Agraph_t* graph) const { agclose(graph); }
};

void Set(void* object, const char* name, const std::string& value) {
  agsafeset(object, const_cast<char*>(name), const_cast<char*>(value.c_str()), const_cast<char*>(""));
}

void SetDefaults(Agraph_t* graph) {
  agattr(graph, AGRAPH, const_cast<char*>("rankdir"), const_cast<char*>("LR"));
  agattr(graph, AGRAPH, const_cast<char*>("fontname"), const_cast<char*>("Helvetica,Arial,sans-serif"));
  agattr(graph, AGRAPH, const_cast<char*>("fontsize"), const_cast<char*>("12"));
  agattr(graph, AGRAPH, const_cast<char*>("nodesep"), const_cast<char*>("0.2"));
  agattr(graph, AGRAPH, const_cast<char*>("ranksep"), const_cast<char*>("0.5"));
  agattr(graph, AGNODE, const_cast<char*>("shape"), const_cast<char*>("box"));
  agattr(graph, AGNODE, const_cast<char*>("style"), const_cast<char*>("rounded,filled"));
  agattr(graph, AGNODE, const_cast<char*>("fillcolor"), const_cast<char*>("#eef3fb"));
  agattr(graph, AGNODE, const_cast<char*>("color"), const_cast<char*>("#4a6fa5"));
  agattr(graph, AGNODE, const_cast<char*>("fontname"), const_cast<char*>("Helvetica,Arial,sans-serif"));
  agattr(graph, AGNODE, const_cast<char*>("fontsize"), const_cast<char*>("11"));
  agattr(graph, AGNODE, const_cast<char*>("height"), const_cast<char*>("0.3"));
  agattr(graph, AGNODE, const_cast<char*>("label"), const_cast<char*>(""));
  agattr(graph, AGNODE, const_cast<char*>("tooltip"), const_cast<char*>(""));
  agattr(graph, AGNODE, const_cast<char*>("URL"), const_cast<char*>(""));
  agattr(graph, AGEDGE, const_cast<char*>("dir"), const_cast<char*>("both"));
  agattr(graph, AGEDGE, const_cast<char*>("arrowtail"), const_cast<char*>("tee"));
  agattr(graph, AGEDGE, const_cast<char*>("arrowhead"), const_cast<char*>("crow"));
  agattr(graph, AGEDGE, const_cast<char*>("color"), const_cast<char*>("#555555"));
  agattr(graph, AGEDGE, const_cast<char*>("tooltip"), const_cast<char*>(""));
}

// The SVG element alone, line by line as Graphviz writes it: the prolog, the doctype and
// Graphviz's comments (which carry its version) are dropped so the page stays reproducible.
class SvgLines {
 public:
  explicit SvgLines(const std::function<void(std::string_view)>& line) : m_line(line) {}

  void Write(std::string_view text) {
    while (!text.empty()) {
      const auto end = text.find('\n');
      m_pending.append(text.substr(0, end));
      if (end == std::string_view::npos) return;
      text.remove_prefix(end + 1);
      Finish();
    }
  }
  // The last line, when the text does not end with a line end.
  void Close() {
    if (!m_pending.empty()) Finish();
  }
  bool Started() const { return m_started; }

 private:
  void Finish() {
    std::string_view line = m_pending;
    if (!m_started) {
      const auto start = line.find("<svg");
      if (start != std::string_view::npos) {
        m_started = true;
        line.remove_prefix(start);
      }
    }
    if (m_started && line.rfind("<!--", 0) != 0) m_line(line);
    m_pending.clear();
  }

  const std::function<void(std::string_view)>& m_line;
  std::string m_pending;
  bool m_started = false;
};

ssize_t WriteSvg(void* lines, const char* text, std::size_t size) {
  static_cast<SvgLines*>(lines)->Write(std::string_view(text, size));
  return static_cast<ssize_t>(size);
}

// Renders the laid-out graph as SVG into `line`, one line at a time: the picture of a large
// database is never held whole.
bool RenderSvg(GVC_t* context, Agraph_t* graph, const std::function<void(std::string_view)>& line) {
  SvgLines lines(line);
  cookie_io_functions_t functions{};
  functions.write = WriteSvg;
  FILE* const out = fopencookie(&lines, "w", functions);
  if (out == nullptr) return false;
  const int status = gvRender(context, graph, "svg", out);
  const bool flushed = std::fclose(out) == 0;
  lines.Close();
  return status == 0 && flushed && lines.Started();
}

// A group's tables in the order a walk along its links meets them, from its first table: linked
// tables come out close together.
std::vector<std::size_t> WalkOrder(const std::vector<std::size_t>& group,
                                   const std::vector<std::vector<std::size_t>>& neighbours, std::vector<bool>& met) {
  std::vector<std::size_t> order{group.front()};
  met[group.front()] = true;
  for (std::size_t next = 0; next < order.size(); ++next) {
    for (const std::size_t neighbour : neighbours[order[next]]) {
      if (!met[neighbour]) {
        met[neighbour] = true;
        order.push_back(neighbour);
      }
    }
  }
  return order;
}

// The overview's places: a square of cells filled row by row, each row running the other way
// from the one before, so that tables next to each other in the walk stay next to each other.
void PlaceInRows(const DocumentedDatabase& database, const RelationshipGroups& groups,
                 const std::vector<Agnode_t*>& boxes) {
  std::vector<std::vector<std::size_t>> neighbours(database.tables.size());
  for (const auto& link : groups.relationships) {
    neighbours[link.master].push_back(link.dependent);
    neighbours[link.dependent].push_back(link.master);
  }
  std::size_t linked_tables = 0;
  std::size_t longest_name = 0;
  for (const auto& group : groups.groups) {
    linked_tables += group.size();
    for (const std::size_t table : group) longest_name = std::max(longest_name, database.tables[table].name.size());
  }
  std::vector<bool> met(database.tables.size(), false);
  const auto columns = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(linked_tables))));
  const double column_pitch =
      static_cast<double>(longest_name) * kOverviewPointsPerCharacter + kOverviewBoxPadding + kOverviewColumnGap;
  std::size_t cell = 0;
  for (const auto& group : groups.groups) {
    for (const std::size_t table : WalkOrder(group, neighbours, met)) {
      const std::size_t row = cell / columns;
      const std::size_t column = row % 2 == 0 ? cell % columns : columns - 1 - cell % columns;
      const double x = static_cast<double>(column) * column_pitch;
      const double y = -static_cast<double>(row) * kOverviewRowPitch;  // Graphviz's y axis points up
      Set(boxes[table], "pos", std::to_string(x) + "," + std::to_string(y) + "!");
      ++cell;
    }
  }
}

}  // namespace

const DiagramNode* RelationshipDiagram::NodeAt(double x, double y) const {
  for (const auto& node : nodes) {
    if (x >= node.left && x <= node.left + node.width && y >= node.top && y <= node.top + node.height) return &node;
  }
  return nullptr;
}

namespace {

// The boxes' places; the SVG goes to `line`, nothing when no table has a link.
std::vector<DiagramNode> Draw(const DocumentedDatabase& database, const RelationshipGroups& groups,
                              const std::function<std::string(std::size_t)>& table_link,
                              const std::function<void(std::string_view)>& line) {
  std::vector<DiagramNode> nodes;
  if (groups.relationships.empty()) return nodes;

  agseterrf(DiscardGraphvizMessage);
  GVC_t* const context = GraphvizContext();
  Agdisc_t discipline = {&AgMemDisc, &kNamesInOrderDiscipline, &AgIoDisc};
  const std::unique_ptr<Agraph_t, GraphDeleter> graph(
      agopen(const_cast<char*>("relationships"), Agdirected, &discipline));
  if (context == nullptr || !graph) throw std::runtime_error("Graphviz could not start to draw the relationship diagram.");
  SetDefaults(graph.get());
  std::size_t largest_group = 0;
  std::size_t linked_tables = 0;
  for (const auto& group : groups.groups) {
    largest_group = std::max(largest_group, group.size());
    linked_tables += group.size();
  }
  const bool layered = largest_group <= kLayeredGroupLimit;
  const bool overview = !layered && linked_tables > kForceLayoutLimit;
  if (overview) {
    Set(graph.get(), "splines", "line");
  } else if (!layered) {
    Set(graph.get(), "overlap", "prism");
  }

  std::vector<Agnode_t*> boxes(database.tables.size(), nullptr);
  // Dot stacks unconnected clusters last-made on top; made in reverse, the largest comes first.
  for (std::size_t group = groups.groups.size(); group-- > 0;) {
    Agraph_t* owner = graph.get();
    if (layered && groups.groups.size() > 1) {
      const std::string cluster = "cluster_" + std::to_string(group + 1);
      owner = agsubg(graph.get(), const_cast<char*>(cluster.c_str()), 1);
      const std::size_t size = groups.groups[group].size();
      Set(owner, "label", "Group " + std::to_string(group + 1) + " (" + std::to_string(size) +
                              (size == 1 ? " table)" : " tables)"));
      Set(owner, "color", "#b8c4d6");
      Set(owner, "style", "dashed");
    }
    for (const std::size_t table : groups.groups[group]) {
      const std::string id = "n" + std::to_string(table);
      Agnode_t* box = agnode(owner, const_cast<char*>(id.c_str()), 1);
      const std::string name = GraphvizText(database.tables[table].name);
      Set(box, "label", name);
      Set(box, "tooltip", name);
      if (table_link) Set(box, "URL", table_link(table));
      boxes[table] = box;
    }
  }
  for (const auto& link : groups.relationships) {
    Agedge_t* edge = agedge(graph.get(), boxes[link.master], boxes[link.dependent], nullptr, 1);
    Set(edge, "tooltip", GraphvizText(link.key->name));
  }
  if (overview) PlaceInRows(database, groups, boxes);

  const char* const layout = layered ? "dot" : overview ? "nop" : "sfdp";
  if (gvLayout(context, graph.get(), layout) != 0) {
    throw std::runtime_error("Graphviz could not lay out the relationship diagram.");
  }
  const bool rendered = RenderSvg(context, graph.get(), line);

  const boxf bounds = GD_bb(graph.get());
  for (std::size_t table = 0; table < boxes.size(); ++table) {
    if (boxes[table] == nullptr) continue;
    const pointf centre = ND_coord(boxes[table]);
    const double width = ND_width(boxes[table]) * kPointsPerInch;
    const double height = ND_height(boxes[table]) * kPointsPerInch;
    nodes.push_back({table, centre.x - bounds.LL.x - width / 2 + kSvgMargin,
                             bounds.UR.y - centre.y - height / 2 + kSvgMargin, width, height});
  }
  gvFreeLayout(context, graph.get());
  if (!rendered) throw std::runtime_error("Graphviz could not draw the relationship diagram as SVG.");
  return nodes;
}

}  // namespace

RelationshipDiagram DrawRelationshipDiagram(const DocumentedDatabase& database, const RelationshipGroups& groups,
                                            const std::function<std::string(std::size_t)>& table_link) {
  RelationshipDiagram diagram;
  diagram.nodes = Draw(database, groups, table_link, [&](std::string_view line) {
    diagram.svg += line;
    diagram.svg += '\n';
  });
  return diagram;
}

void WriteRelationshipDiagram(const DocumentedDatabase& database, const RelationshipGroups& groups,
                              const std::function<std::string(std::size_t)>& table_link, LineSink& svg) {
  Draw(database, groups, table_link, [&](std::string_view line) { svg.Add(line); });
}

}  // namespace orvinel::report
