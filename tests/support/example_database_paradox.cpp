#include "tests/support/example_database_paradox.h"

namespace orvinel::testing {
namespace {

ParadoxCheckFixture Required(const std::string& field) {
  ParadoxCheckFixture check;
  check.field = field;
  check.required = true;
  return check;
}

ParadoxCheckFixture Range(const std::string& field, std::optional<std::string> minimum, std::optional<std::string> maximum,
                       std::optional<std::string> default_value = std::nullopt) {
  ParadoxCheckFixture check;
  check.field = field;
  check.minimum = std::move(minimum);
  check.maximum = std::move(maximum);
  check.default_value = std::move(default_value);
  return check;
}

ParadoxCheckFixture Picture(const std::string& field, const std::string& picture) {
  ParadoxCheckFixture check;
  check.field = field;
  check.picture = picture;
  return check;
}

ParadoxCheckFixture Lookup(ParadoxCheckFixture check, ParadoxLookup lookup, const std::string& table) {
  check.lookup = lookup;
  check.lookup_table = table;
  return check;
}

ParadoxCheckFixture Default(const std::string& field, const std::string& value) {
  ParadoxCheckFixture check;
  check.field = field;
  check.default_value = value;
  return check;
}

ParadoxTableFixture Table(const std::string& file_name, std::vector<ParadoxFieldFixture> fields, int key_fields) {
  ParadoxTableFixture table;
  table.file_name = file_name;
  table.level = ParadoxLevel::v7;
  table.code_page = 1252;
  table.sort_order = 0x4C;
  table.sort_order_name = "DBWINUS0";
  table.fields = std::move(fields);
  table.key_fields = key_fields;
  return table;
}

ParadoxTableFixture Customers() {
  ParadoxTableFixture table = Table("customer.db",
                                 {{"CustNo", '+'},
                                  {"Company", 'A', 30},
                                  {"Contact", 'A', 25},
                                  {"Street", 'A', 30},
                                  {"City", 'A', 20},
                                  {"State", 'A', 2},
                                  {"Zip", 'A', 10},
                                  {"Country", 'A', 20},
                                  {"Phone", 'A', 15},
                                  {"CreditLimit", '$'},
                                  {"Discount", 'N'},
                                  {"FirstOrder", 'D'},
                                  {"Active", 'L'},
                                  {"Notes", 'M', 40}},
                                 1);
  table.indexes = {
      {"", {"City"}},
      {"ByCompany", {"Company"}, true},
      {"CityState", {"City", "State"}},
  };
  ParadoxCheckFixture country = Required("Country");
  country.default_value = "USA";
  table.checks = {
      Required("Company"),
      country,
      Range("CreditLimit", "0", "50000", "1000"),
      Range("Discount", "0", "50"),
      Picture("Phone", "(###)###-####"),
      Picture("State", "&&"),
      Default("Active", "TRUE"),
  };
  table.rows = {
      {"1", "Kauai Dive Shoppe", "Erica Norman", "4-976 Sugarloaf Hwy", "Kapaa Kauai", "HI", "94766", "USA",
       "(808)555-0269", "5000", "5", "2019-04-03", "TRUE",
       "Prefers morning deliveries.\r\nAsk for Erica at the back door."},
      {"2", "Unisco", "George Weathers", "PO Box Z-547", "Freeport", "", "", "Bahamas", "(809)555-3915",
       "1000", "0", "2020-11-17", "TRUE", ""},
      {"3", "Caf\xc3\xa9 M\xc3\xbcller & S\xc3\xb6hne", "J\xc3\xbcrgen M\xc3\xbcller", "Hauptstra\xc3\x9f" "e 12",
       "K\xc3\xb6ln", "", "50667", "Germany", "(492)215-5501", "12500.5", "12.5", "2021-06-30", "FALSE",
       "Pays by transfer; invoices in German, amounts in \xe2\x82\xac."},
  };
  table.last_autoincrement = 3;
  return table;
}

ParadoxTableFixture Employees() {
  ParadoxTableFixture table = Table("employee.db",
                                 {{"EmpNo", 'S'},
                                  {"LastName", 'A', 20},
                                  {"FirstName", 'A', 15},
                                  {"HireDate", 'D'},
                                  {"Salary", '#', 2},
                                  {"StartsAt", 'T'},
                                  {"Photo", 'G', 0},
                                  {"Resume", 'F', 0},
                                  {"Badge", 'Y', 8}},
                                 1);
  table.indexes = {{"ByName", {"LastName", "FirstName"}, true}};
  table.checks = {
      Required("LastName"),
      Required("FirstName"),
      Range("HireDate", "1990-01-01", std::nullopt),
      Range("Salary", "15000", "250000.5"),
      Range("StartsAt", "06:00:00", "22:00:00"),
  };
  table.rows = {
      {"2", "Nelson", "Roberto", "1998-12-28", "40000", "08:30:00", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "{\\rtf1 Sales since 1998.}", "E-000002"},
      {"4", "Young", "Bruce", "2001-02-05", "55500.25", "09:00:00", "", "", "E-000004"},
      {"5", "Lambert", "Kim", "2006-09-11", "25050.5", "13:15:30", "", "{\\rtf1 Part time.}", ""},
  };
  return table;
}

ParadoxTableFixture Vendors() {
  ParadoxTableFixture table = Table("vendors.db",
                                 {{"VendorNo", 'I'},
                                  {"VendorName", 'A', 30},
                                  {"Address", 'A', 30},
                                  {"City", 'A', 20},
                                  {"Country", 'A', 20},
                                  {"Phone", 'A', 15},
                                  {"Preferred", 'L'},
                                  {"Contract", 'O', 0},
                                  {"Logo", 'B', 0}},
                                 1);
  table.indexes = {{"", {"VendorName"}}};
  table.checks = {Required("VendorName"), Default("Preferred", "FALSE")};
  table.rows = {
      {"2014", "Cacor Corporation", "161 Southfield Rd", "Southfield", "U.S.A.", "(313)555-1200", "TRUE",
       "", std::string("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0;", 20)},
      {"2641", "Underwater", "50 N 3rd Street", "Indianapolis", "U.S.A.", "(317)555-4523", "FALSE",
       std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8), ""},
  };
  return table;
}

ParadoxTableFixture Parts() {
  ParadoxTableFixture table = Table("parts.db",
                                 {{"PartNo", 'I'},
                                  {"VendorNo", 'I'},
                                  {"Description", 'A', 30},
                                  {"OnHand", 'S'},
                                  {"OnOrder", 'S'},
                                  {"Cost", '$'},
                                  {"ListPrice", '$'},
                                  {"Weight", 'N'}},
                                 1);
  table.indexes = {{"", {"VendorNo"}}, {"ByDescr", {"Description"}, true}};
  table.checks = {
      Lookup(Required("VendorNo"), ParadoxLookup::all_corresponding_help, "vendors.db"),
      Required("Description"),
      Range("OnHand", "0", std::nullopt, "0"),
      Range("ListPrice", "0.01", std::nullopt),
  };
  table.constraints = {{"PartVendor", {"VendorNo"}, "vendors.db", {1}, true}};
  table.rows = {
      {"900", "2014", "Dive kayak", "24", "16", "1356.75", "3999.95", "32.5"},
      {"912", "2014", "Underwater Diver Vehicle", "5", "3", "504", "1680", "85"},
      {"1313", "2641", "Regulator System", "165", "0", "117.5", "250", "1.25"},
  };
  return table;
}

ParadoxTableFixture Orders() {
  ParadoxTableFixture table = Table("orders.db",
                                 {{"OrderNo", '+'},
                                  {"CustNo", 'I'},
                                  {"EmpNo", 'S'},
                                  {"SaleDate", '@'},
                                  {"ShipDate", 'D'},
                                  {"ShipVia", 'A', 7},
                                  {"Terms", 'A', 6},
                                  {"PaymentMethod", 'A', 7},
                                  {"ItemsTotal", '$'},
                                  {"TaxRate", 'N'},
                                  {"AmountPaid", '$'}},
                                 1);
  table.indexes = {
      {"", {"CustNo"}},
      {"", {"EmpNo"}},
      {"ByCustDate", {"CustNo", "SaleDate"}},
      {"Recent", {"SaleDate"}, false, true},
  };
  table.checks = {
      Lookup(Required("CustNo"), ParadoxLookup::current_field, "customer.db"),
      Range("SaleDate", "2000-01-01 00:00:00", std::nullopt),
      Picture("ShipVia", "{UPS,FedEx,DHL,Post}"),
      Default("Terms", "Net 30"),
      Picture("PaymentMethod", "{Cash,Check,Credit}"),
      Range("TaxRate", "0", "0.25", "0.08"),
  };
  table.constraints = {
      {"OrderCustomer", {"CustNo"}, "customer.db", {1}, true},
      {"OrderEmployee", {"EmpNo"}, "employee.db", {1}, false},
  };
  table.rows = {
      {"1003", "1", "2", "2020-04-12 10:05:00.250", "2020-05-03", "UPS", "Net 30", "Credit", "1250", "0.08", "1250"},
      {"1004", "3", "4", "2021-07-01 16:45:12", "", "DHL", "Net 30", "Check", "7320", "0", "0"},
      {"1005", "1", "", "2022-01-15 09:00:00", "2022-01-20", "FedEx", "COD", "Cash", "250", "0.0725", "250"},
  };
  table.last_autoincrement = 1005;
  return table;
}

ParadoxTableFixture Items() {
  ParadoxTableFixture table = Table("items.db",
                                 {{"OrderNo", 'I'}, {"ItemNo", 'S'}, {"PartNo", 'I'}, {"Qty", 'S'}, {"Discount", 'N'}},
                                 2);
  table.indexes = {{"", {"PartNo"}}, {"PartOrder", {"PartNo", "OrderNo"}, false, false, true}};
  table.checks = {
      Required("PartNo"),
      Range("Qty", "1", std::nullopt, "1"),
      Range("Discount", "0", "1"),
  };
  table.constraints = {
      {"ItemOrder", {"OrderNo"}, "orders.db", {1}, true},
      {"ItemPart", {"PartNo"}, "parts.db", {1}, false},
  };
  table.rows = {
      {"1003", "1", "900", "1", "0"},
      {"1003", "2", "1313", "2", "0.1"},
      {"1004", "1", "912", "4", "0.05"},
      {"1005", "1", "1313", "1", ""},
  };
  return table;
}

}  // namespace

std::vector<ParadoxTableFixture> ParadoxExampleTables() {
  return {Customers(), Employees(), Items(), Orders(), Parts(), Vendors()};
}

void WriteParadoxExamples(const std::filesystem::path& directory) {
  WriteParadoxDatabase(directory, ParadoxExampleTables());
}

}  // namespace orvinel::testing
