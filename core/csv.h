#pragma once

// Comma separated values with the usual quoting: a field that holds a comma,
// a quote or a line break is quoted, and a quote inside it doubled.

#include <string>
#include <string_view>
#include <vector>

// Splits CSV text into rows of fields (quotes and doubled quotes as usual,
// CR LF or LF, a leading UTF-8 byte order mark dropped). False with a reason
// naming the line when a quoted field never ends.
bool ParseCsv(std::string_view text, std::vector<std::vector<std::string>>& rows,
              std::string& error);

// One row as a line of CSV, ended by CR LF as spreadsheets write it.
std::string CsvLine(const std::vector<std::string>& fields);
