/*
 * Turns the saved queries of an Access file into view definitions: the Access SQL text of each
 * and, where one exists, a portable SELECT in pieces. ReadSavedQueries matches catalog rows with
 * query rows by object id and gathers the columns of the user tables. SavedQuery then writes the
 * Access text from the parts and, for a select query, lets PortableSelect build the pieces, with
 * AppendExpression translating the expressions. What has no common form raises NotPortable, which
 * SavedQuery turns into the view's reason, so that one such query does not stop the others.
 */
#include "engine/access/access_queries.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <string_view>

#include "common/ascii_text.h"
#include "engine/access/access_columns.h"
#include "engine/access/access_database.h"
#include "engine/access/access_layout.h"
#include "engine/access/access_rows.h"
#include "engine/dbi_errors.h"
#include "engine/table_files.h"

namespace orvinel::engine::access {
namespace {

namespace query = layout::query;

using TableColumns = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Why a query cannot be written for every server; raised while its portable form is built.
struct NotPortable {
  // A clause that speaks of the query as "it", such as "it groups its rows"; SavedQuery hands it
  // on unchanged as the view's reason.
  std::string reason;
};

// A name as Access SQL writes it: in brackets unless it is a plain word.
std::string AccessName(const std::string& name) {
  // An empty name and one that starts with a digit get brackets too: Order_Details stays as it is,
  // Order Details becomes [Order Details], 2020Sales becomes [2020Sales].
  const bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name.front())) &&
                     std::all_of(name.begin(), name.end(),
                                 [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
  return plain ? name : "[" + name + "]";
}

std::string Joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

// The pointers lead into `parts`, which must outlive the result and not grow meanwhile. The order
// of the parts is kept, and the column lists and join chains rely on it.
std::vector<const QueryPart*> PartsOf(const std::vector<QueryPart>& parts, int attribute) {
  std::vector<const QueryPart*> found;
  for (const auto& part : parts) {
    if (part.attribute == attribute) found.push_back(&part);
  }
  return found;
}

// The query's text in Access SQL, put together from its parts as Access shows it.
std::string AccessSql(const std::vector<QueryPart>& parts, int type, std::int64_t flags) {
  std::vector<std::string> columns;
  if (flags & query::kSelectStar) columns.emplace_back("*");
  for (const QueryPart* part : PartsOf(parts, query::kColumn)) {
    columns.push_back(part->expression + (part->name1.empty() ? "" : " AS " + AccessName(part->name1)));
  }
  // A table as the FROM clause names it: "Customers AS c" where it has an alias.
  const auto table_text = [&](const std::string& known_as) {
    // Joins name a side by its alias, so the alias is looked up first: with Customers under the
    // alias c, "c" gives "Customers AS c". A name that is no alias is written as it stands.
    for (const QueryPart* table : PartsOf(parts, query::kTable)) {
      if (table->name2 == known_as && !table->name2.empty())
        return AccessName(table->name1) + " AS " + AccessName(known_as);
    }
    return AccessName(known_as);
  };
  std::vector<std::string> tables;
  std::vector<std::string> joined_sides;
  std::string from;
  for (const QueryPart* join : PartsOf(parts, query::kJoin)) {
    const char* kind = join->flag == query::kLeftJoin    ? " LEFT JOIN "
                       : join->flag == query::kRightJoin ? " RIGHT JOIN "
                                                         : " INNER JOIN ";
    // Only the first join writes its left side; each later one adds its right side to the text so
    // far. Orders to Customers and then Orders to Staff gives "Orders INNER JOIN Customers ON ...
    // INNER JOIN Staff ON ...".
    if (from.empty()) from = table_text(join->name1);
    from += kind + table_text(join->name2) + " ON " + join->expression;
    joined_sides.push_back(join->name1);
    joined_sides.push_back(join->name2);
  }
  // The whole join chain counts as one entry of the FROM list; tables outside it follow after
  // commas.
  if (!from.empty()) tables.push_back(from);
  for (const QueryPart* table : PartsOf(parts, query::kTable)) {
    const std::string& known_as = table->name2.empty() ? table->name1 : table->name2;
    if (std::find(joined_sides.begin(), joined_sides.end(), known_as) != joined_sides.end()) continue;
    tables.push_back(table_text(known_as));
  }
  std::string predicate;
  // The TOP count stands in Name1 of the same row whose Flag holds the bits: flags 0x30 with the
  // count 10 give " TOP 10 PERCENT". One predicate at most is written, TOP before DISTINCTROW
  // before DISTINCT.
  if (flags & query::kTop) {
    for (const QueryPart* part : PartsOf(parts, query::kFlags)) predicate = " TOP " + part->name1;
    if (flags & query::kPercent) predicate += " PERCENT";
  } else if (flags & query::kDistinctRow) {
    predicate = " DISTINCTROW";
  } else if (flags & query::kDistinct) {
    predicate = " DISTINCT";
  }
  std::string sql = "SELECT" + predicate + " " + Joined(columns, ", ");
  if (type == query::kMakeTable) {
    for (const QueryPart* part : PartsOf(parts, query::kRemoteDatabase)) sql += " INTO " + AccessName(part->name1);
  }
  if (!tables.empty()) sql += " FROM " + Joined(tables, ", ");
  // Adds nothing when the query has no part of that kind. Sort parts City and Name, the second
  // marked "D", give " ORDER BY City, Name DESC".
  const auto clause = [&](int attribute, const char* words, const char* separator) {
    std::vector<std::string> items;
    for (const QueryPart* part : PartsOf(parts, attribute)) {
      items.push_back(part->expression + (attribute == query::kOrderBy && part->name1 == "D" ? " DESC" : ""));
    }
    if (!items.empty()) sql += std::string(" ") + words + " " + Joined(items, separator);
  };
  clause(query::kWhere, "WHERE", " AND ");
  clause(query::kGroupBy, "GROUP BY", ", ");
  clause(query::kHaving, "HAVING", " AND ");
  clause(query::kOrderBy, "ORDER BY", ", ");
  // The text was begun with SELECT above, so replacing its first six characters is enough and
  // leaves the column list in place.
  if (type == query::kDelete) sql.replace(0, std::string("SELECT").size(), "DELETE");
  std::string one_line;
  // Line breaks and tabs inside expressions become a space each, so a CR LF pair leaves two. The
  // unsigned cast keeps bytes from 0x80 up, which would be negative as signed characters and so
  // count as control characters.
  for (const char c : sql) one_line += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
  return one_line;
}

// Why a query of this kind is not a view; empty for a select query.
std::string KindReason(int type) {
  // The empty answer is what lets SavedQuery go on to build the portable form; every other kind
  // stops there with its Access text and this reason.
  switch (type) {
    case query::kSelect: return {};
    case query::kMakeTable: return "it is a make-table query, an action that changes data";
    case query::kAppend: return "it is an append query, an action that changes data";
    case query::kUpdate: return "it is an update query, an action that changes data";
    case query::kDelete: return "it is a delete query, an action that changes data";
    case query::kCrosstab: return "it is a crosstab query, which has no SQL form on other servers";
    case query::kDataDefinition: return "it is a data-definition query";
    case query::kPassThrough: return "it is a pass-through query, written for another server";
    case query::kUnion: return "it is a union query, whose parts Access keeps as text";
    default: return "its kind (" + std::to_string(type) + ") is not known";
  }
}

// The names an expression may use: the tables the query reads (by name or alias) and their columns.
struct Scope {
  std::vector<std::string> tables;   // names and aliases
  // The tables' columns stand in one list, so a name without a qualifier passes when at least one
  // of the tables has it.
  std::vector<std::string> columns;  // of all of them
  std::vector<std::string> aliases;  // of the query's own columns

  bool Has(const std::vector<std::string>& names, const std::string& name) const {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& known) { return EqualsIgnoringCase(known, name); });
  }
};

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// An Access expression as portable pieces; NotPortable for anything that is Access's own.
void AppendExpression(const std::string& expression, const Scope& scope, std::vector<SqlPiece>& pieces) {
  // Reads the expression once from left to right. Each turn of the loop consumes at least one
  // character or raises NotPortable. The pieces are appended to what the caller already has, so
  // after a throw they end in the middle of a statement and must be dropped with it.
  const auto sql = [&](std::string text) { pieces.push_back({SqlPiece::Kind::sql, std::move(text)}); };
  const auto name = [&](std::string text) { pieces.push_back({SqlPiece::Kind::name, std::move(text)}); };
  // Looks past white space without moving the scan, so "Sum (" is seen as a call just like "Sum(".
  // The end of the expression gives a null character, which matches none of the tests.
  const auto next_char = [&](std::size_t at) {
    while (at < expression.size() && std::isspace(static_cast<unsigned char>(expression[at]))) ++at;
    return at < expression.size() ? expression[at] : '\0';
  };
  // A name must be a table, a column of the tables read or a column alias: any other name is a
  // parameter Access would ask for.
  const auto check_name = [&](const std::string& word, bool qualifies) {
    // A name with a dot behind it must be a table or its alias; a name standing alone must be a
    // column or a column alias.
    const bool known =
        qualifies ? scope.Has(scope.tables, word) : scope.Has(scope.columns, word) || scope.Has(scope.aliases, word);
    if (!known) throw NotPortable{"it asks for " + word + ", which is no column of the tables it reads (a parameter)"};
  };
  // Set by the dot behind a name, so that the name after it is written without being looked up as
  // a table or a lone column.
  bool after_dot = false;
  std::size_t at = 0;
  while (at < expression.size()) {
    const char c = expression[at];
    if (std::isspace(static_cast<unsigned char>(c))) {
      // A run of spaces, tabs and line breaks comes out as a single space.
      if (!pieces.empty() && pieces.back().kind == SqlPiece::Kind::sql && pieces.back().text == " ") {
        ++at;
        continue;
      }
      sql(" ");
      ++at;
      continue;
    }
    if (c == '[' || IsWordStart(c)) {
      std::string word;
      // A name in brackets skips the word tests below: [Like] or [Date] is a plain name here,
      // while a bare Like is refused.
      if (c == '[') {
        const std::size_t end = expression.find(']', at + 1);
        if (end == std::string::npos) throw NotPortable{"a name in it has no closing bracket"};
        word = expression.substr(at + 1, end - at - 1);
        at = end + 1;
      } else {
        const std::size_t start = at;
        while (at < expression.size() && IsWordPart(expression[at])) ++at;
        word = expression.substr(start, at - start);
        const std::string upper = UpperAscii(word);
        static const char* const kWords[] = {"AND", "OR", "NOT", "IS", "NULL", "IN", "BETWEEN"};
        // These words must be recognised before the test for a call, or the parenthesis in "IN (1,
        // 2)" or "AND (" would make them look like Access functions.
        if (std::find_if(std::begin(kWords), std::end(kWords), [&](const char* known) { return upper == known; }) !=
            std::end(kWords)) {
          sql(upper);
          continue;
        }
        if (upper == "TRUE" || upper == "FALSE" || upper == "YES" || upper == "NO") {
          throw NotPortable{"it uses the Access logical " + word + ", which servers write differently"};
        }
        if (upper == "LIKE") throw NotPortable{"its LIKE uses Access wildcards"};
        // The parenthesis decides: a column named Count passes on as a name, while Count( is the
        // aggregate. Functions outside the list are refused.
        if (next_char(at) == '(') {
          static const char* const kAggregates[] = {"COUNT", "SUM", "MIN", "MAX", "AVG"};
          if (std::find_if(std::begin(kAggregates), std::end(kAggregates),
                           [&](const char* known) { return upper == known; }) == std::end(kAggregates)) {
            throw NotPortable{"it calls the Access function " + word};
          }
          sql(upper);
          continue;
        }
      }
      // With c as an alias of Customers, "c.[City] = 'Rome'" runs like this: c is followed by a
      // dot and checked as a table, then come the name c, the SQL ".", the name City, the SQL " ",
      // "=" and " ", and the text Rome.
      const bool qualifies = next_char(at) == '.';
      // Tested before the name is looked up, since Forms in "Forms![Orders]![Id]" would otherwise
      // be reported as a parameter.
      if (next_char(at) == '!') {
        throw NotPortable{EqualsIgnoringCase(word, "Forms") || EqualsIgnoringCase(word, "Reports")
                              ? "it reads a field of an open form or report"
                              : "it uses the Access ! operator"};
      }
      if (!after_dot) check_name(word, qualifies);
      name(word);
      after_dot = false;
      continue;
    }
    if (c == '.') {
      // A dot directly after a name piece qualifies. Any other dot falls through to the number
      // branch, which takes ".5" as a number.
      if (!pieces.empty() && pieces.back().kind == SqlPiece::Kind::name) {
        sql(".");
        after_dot = true;
        ++at;
        if (at < expression.size() && expression[at] == '*') {
          sql("*");
          ++at;
        }
        continue;
      }
    }
    // The piece holds the text without its quotes, and a doubled quote inside counts as one:
    // 'O''Brien' becomes O'Brien. Only the quote character that opened the text can close it, so
    // "it's" in double quotes stays whole.
    if (c == '"' || c == '\'') {
      std::string text;
      std::size_t end = at + 1;
      for (;; ++end) {
        if (end >= expression.size()) throw NotPortable{"a text in it has no closing quote"};
        if (expression[end] == c) {
          if (end + 1 < expression.size() && expression[end + 1] == c) {
            text += c;
            ++end;
            continue;
          }
          break;
        }
        text += expression[end];
      }
      pieces.push_back({SqlPiece::Kind::text, text});
      at = end + 1;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      const std::size_t start = at;
      while (at < expression.size() &&
             (std::isdigit(static_cast<unsigned char>(expression[at])) || expression[at] == '.'))
        ++at;
      // A letter right behind the digits ends in a refusal, so the exponent form 1.5E3 is not
      // portable either.
      if (at < expression.size() && IsWordStart(expression[at])) throw NotPortable{"a number in it has a suffix"};
      sql(expression.substr(start, at - start));
      continue;
    }
    if (c == '<' || c == '>') {
      std::string op(1, c);
      // Takes "<=", ">=" and "<>" as one operator; otherwise the sign stands alone.
      if (at + 1 < expression.size() && (expression[at + 1] == '=' || (c == '<' && expression[at + 1] == '>'))) {
        op += expression[at + 1];
      }
      sql(op);
      at += op.size();
      continue;
    }
    if (std::string_view("=+-*/(),").find(c) != std::string_view::npos) {
      sql(std::string(1, c));
      ++at;
      continue;
    }
    if (c == '#') throw NotPortable{"it holds an Access date literal (#...#)"};
    if (c == '&') throw NotPortable{"it joins texts with the Access & operator"};
    // The remaining Access operators, such as ^ and the backslash of integer division, end here.
    throw NotPortable{std::string("it holds the character ") + c + ", which has no SQL meaning here"};
  }
}

// Null means that no user table has the name, which is also the answer for a source that is itself
// a saved query. Otherwise the pointer leads into `tables` and holds as long as that list is
// unchanged.
const std::vector<std::string>* ColumnsOf(const TableColumns& tables, const std::string& name) {
  for (const auto& [table, columns] : tables) {
    if (EqualsIgnoringCase(table, name)) return &columns;
  }
  return nullptr;
}

// The portable SELECT of a select query, or NotPortable.
std::vector<SqlPiece> PortableSelect(const std::vector<QueryPart>& parts, std::int64_t flags,
                                     const TableColumns& table_columns, std::vector<std::string>& tables_read) {
  // What rules out the query as a whole is tested before any piece is made. `tables_read` is
  // filled along the way, so after a later throw it can hold some of the tables; SavedQuery clears
  // it.
  if (!PartsOf(parts, query::kParameter).empty()) throw NotPortable{"it is a parameter query"};
  if (!PartsOf(parts, query::kRemoteDatabase).empty()) throw NotPortable{"it reads another database"};
  if (flags & query::kTop) throw NotPortable{"it keeps only its TOP rows, which servers write differently"};
  if (flags & query::kDistinctRow) throw NotPortable{"it uses DISTINCTROW, which only Access has"};
  for (int attribute : {query::kGroupBy, query::kHaving, query::kOrderBy}) {
    if (!PartsOf(parts, attribute).empty()) {
      throw NotPortable{attribute == query::kOrderBy ? "it sorts its rows, which not every server lets a view do"
                                                     : "it groups its rows"};
    }
  }
  Scope scope;
  std::map<std::string, std::string> table_of;  // name or alias -> table
  for (const QueryPart* part : PartsOf(parts, query::kTable)) {
    const std::vector<std::string>* columns = ColumnsOf(table_columns, part->name1);
    if (columns == nullptr) throw NotPortable{"it reads " + part->name1 + ", which is not a table of the database"};
    tables_read.push_back(part->name1);
    scope.tables.push_back(part->name2.empty() ? part->name1 : part->name2);
    scope.columns.insert(scope.columns.end(), columns->begin(), columns->end());
    // The key is what the rest of the query calls the table, in lower case: Customers under the
    // alias C is entered as "c" and leads to Customers; without an alias the key is "customers".
    table_of[LowerAscii(part->name2.empty() ? part->name1 : part->name2)] = part->name1;
  }
  if (tables_read.empty()) throw NotPortable{"it reads no table"};
  // All aliases are collected before the first expression is translated, because an expression may
  // use the alias of a column that comes later.
  for (const QueryPart* part : PartsOf(parts, query::kColumn)) {
    if (!part->name1.empty()) scope.aliases.push_back(part->name1);
  }

  std::vector<SqlPiece> pieces;
  const auto sql = [&](std::string text) { pieces.push_back({SqlPiece::Kind::sql, std::move(text)}); };
  const auto table_reference = [&](const std::string& known_as) {
    const auto found = table_of.find(LowerAscii(known_as));
    if (found == table_of.end()) throw NotPortable{"it joins " + known_as + ", which it does not read"};
    pieces.push_back({SqlPiece::Kind::name, found->second});
    // The second name is written only when it is a real alias: "Customers c", but just "Customers"
    // when the join spells it "customers".
    if (!EqualsIgnoringCase(found->second, known_as)) {
      sql(" ");
      pieces.push_back({SqlPiece::Kind::name, known_as});
    }
  };
  sql((flags & query::kDistinct) ? "SELECT DISTINCT " : "SELECT ");
  bool first = true;
  if (flags & query::kSelectStar) {
    sql("*");
    first = false;
  }
  for (const QueryPart* part : PartsOf(parts, query::kColumn)) {
    if (!first) sql(", ");
    first = false;
    AppendExpression(part->expression, scope, pieces);
    if (!part->name1.empty()) {
      sql(" AS ");
      pieces.push_back({SqlPiece::Kind::name, part->name1});
    }
  }
  // Still true only when there was neither a star nor a column part.
  if (first) throw NotPortable{"it names no columns"};
  sql(" FROM ");
  std::vector<std::string> joined;
  const auto joins = PartsOf(parts, query::kJoin);
  for (std::size_t i = 0; i < joins.size(); ++i) {
    const QueryPart& join = *joins[i];
    if (i == 0) {
      table_reference(join.name1);
      joined.push_back(LowerAscii(join.name1));
    } else if (std::find(joined.begin(), joined.end(), LowerAscii(join.name1)) == joined.end()) {
      throw NotPortable{"its joins do not form one chain"};
    }
    sql(join.flag == query::kLeftJoin    ? " LEFT JOIN "
        : join.flag == query::kRightJoin ? " RIGHT JOIN "
                                         : " INNER JOIN ");
    table_reference(join.name2);
    joined.push_back(LowerAscii(join.name2));
    sql(" ON ");
    AppendExpression(join.expression, scope, pieces);
  }
  // With joins before it, even the first table outside the chain needs a comma; without joins the
  // first one follows FROM directly.
  bool listed = !joins.empty();
  for (const QueryPart* part : PartsOf(parts, query::kTable)) {
    const std::string& known_as = part->name2.empty() ? part->name1 : part->name2;
    if (std::find(joined.begin(), joined.end(), LowerAscii(known_as)) != joined.end()) continue;
    if (listed) sql(", ");
    listed = true;
    table_reference(known_as);
  }
  const auto wheres = PartsOf(parts, query::kWhere);
  for (std::size_t i = 0; i < wheres.size(); ++i) {
    // Each condition gets its own parentheses, so that an OR inside one does not reach into the
    // next: "a = 1 OR b = 2" and "c = 3" give " WHERE (a = 1 OR b = 2) AND (c = 3)".
    sql(i == 0 ? " WHERE (" : ") AND (");
    AppendExpression(wheres[i]->expression, scope, pieces);
    if (i + 1 == wheres.size()) sql(")");
  }
  return pieces;
}

}  // namespace

ViewDefinition SavedQuery(const std::string& name, const std::vector<QueryPart>& parts,
                          const TableColumns& table_columns) {
  ViewDefinition view;
  view.name = name;
  // A query without a type row counts as a select query, and one without a flags row has no flags
  // set. Should there be several such rows, the last one counts.
  int type = query::kSelect;
  for (const QueryPart* part : PartsOf(parts, query::kType)) type = static_cast<int>(part->flag);
  std::int64_t flags = 0;
  for (const QueryPart* part : PartsOf(parts, query::kFlags)) flags = part->flag;
  view.sql = AccessSql(parts, type, flags);
  view.reason = KindReason(type);
  if (!view.reason.empty()) return view;
  try {
    view.select = PortableSelect(parts, flags, table_columns, view.tables);
  } catch (const NotPortable& not_portable) {
    // The throw came before the assignment, so `select` is still empty; the tables were written
    // through the reference and have to be removed here.
    view.tables.clear();
    view.reason = not_portable.reason;
  }
  return view;
}

std::vector<ViewDefinition> ReadSavedQueries(AccessDatabase& database) {
  std::vector<ViewDefinition> views;
  const TableDefinition queries = database.ReadSystemTable("MSysQueries");
  const TableDefinition objects = database.ReadSystemTable("MSysObjects");
  // A file without one of the two system tables yields no views rather than an error.
  if (!queries || !objects) return views;
  const auto column_map = [&](const MdbTableDef& table, std::vector<AccessColumn>& columns,
                              std::initializer_list<const char*> needed) {
    std::vector<std::string> notes;
    columns = DescribeColumns(table, database.IsJet3(), notes);
    std::map<std::string, const AccessColumn*> by_name;
    // The map points into `columns`, which is why the caller supplies the vector and must keep it
    // unchanged as long as it uses the map.
    for (const auto& column : columns) by_name[column.name] = &column;
    for (const char* name : needed) {
      // Checked once here, so that the at() calls in the row loops below find their columns and a
      // damaged catalog is reported with the file's name.
      if (!by_name.contains(name)) {
        throw EDBEngineError(DBIERR_FILECORRUPT, {{"File", database.File().string()}},
                             std::string("the system table ") + table.name + " has no column " + name);
      }
    }
    return by_name;
  };
  // One buffer for all reads: text() and number() each overwrite it and return a copy, so earlier
  // results stay valid.
  FieldValue value;
  const auto text = [&](AccessRows& rows, const AccessColumn& column) {
    rows.Read(column, value);
    // A value that is not text, a null among them, reads as an empty string, which the code above
    // takes as "no alias"; number() likewise gives 0.
    return value.kind == FieldValue::Kind::text ? value.text : std::string();
  };
  const auto number = [&](AccessRows& rows, const AccessColumn& column) {
    rows.Read(column, value);
    return value.kind == FieldValue::Kind::integer || value.kind == FieldValue::Kind::boolean ? value.integer : 0;
  };

  std::vector<AccessColumn> object_columns;
  const auto object = column_map(*objects, object_columns, {"Id", "Name", "Type"});
  std::vector<std::pair<std::int64_t, std::string>> saved;  // catalog id, name
  {
    AccessRows rows(database, *objects);
    while (rows.Next()) {
      if (number(rows, *object.at("Type")) != layout::kObjectQuery) continue;
      const std::string name = text(rows, *object.at("Name"));
      // Access keeps the queries behind forms and combo boxes under names that start with "~".
      if (name.empty() || name.front() == '~') continue;
      saved.emplace_back(number(rows, *object.at("Id")), name);
    }
  }
  // Without saved queries there is no need to read the query rows or any table definition.
  if (saved.empty()) return views;

  std::vector<AccessColumn> query_columns;
  const auto part =
      column_map(*queries, query_columns, {"Attribute", "Expression", "Flag", "Name1", "Name2", "ObjectId"});
  // Keyed by the ObjectId of the query rows, which matches the catalog's Id. Within a query the
  // parts stay in the order they were read.
  std::map<std::int64_t, std::vector<QueryPart>> parts;
  {
    AccessRows rows(database, *queries);
    while (rows.Next()) {
      QueryPart read;
      read.attribute = static_cast<int>(number(rows, *part.at("Attribute")));
      read.flag = number(rows, *part.at("Flag"));
      read.expression = text(rows, *part.at("Expression"));
      read.name1 = text(rows, *part.at("Name1"));
      read.name2 = text(rows, *part.at("Name2"));
      parts[number(rows, *part.at("ObjectId"))].push_back(std::move(read));
    }
  }

  TableColumns table_columns;
  // Only user tables are listed, so a query that reads a linked or a system table is reported as
  // reading something that is not a table of the database.
  for (const auto& table_name : database.UserTableNames()) {
    const TableDefinition table = database.ReadTable(table_name);
    std::vector<std::string> notes;
    std::vector<std::string> names;
    for (const auto& column : DescribeColumns(*table, database.IsJet3(), notes)) names.push_back(column.name);
    table_columns.emplace_back(table_name, std::move(names));
  }
  // The views come in catalog order. An id without query rows gets an empty list from the map, and
  // its view then carries the reason "it reads no table".
  for (const auto& [id, name] : saved) views.push_back(SavedQuery(name, parts[id], table_columns));
  return views;
}

}  // namespace orvinel::engine::access
