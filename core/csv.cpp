/*
 * Turns CSV text into rows of fields, and a row back into a line of CSV. The reader goes through
 * the text once, gathering characters into a field, fields into a row and rows into the caller's
 * vector. The writer quotes what the reader would otherwise split or drop.
 */
#include "core/csv.h"

bool ParseCsv(std::string_view text, std::vector<std::vector<std::string>>& rows,
              std::string& error) {
    rows.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::vector<std::string> row;
    std::string field;
    size_t line = 1;
    size_t i = 0;
    bool rowStarted = false;
    while (i < text.size()) {
        char c = text[i];
        // A quote opens a quoted part only while the field is empty; in ab"c it is an ordinary
        // character.
        if (c == '"' && field.empty()) {
            // Line breaks inside the quotes move the line count on, so the opening line is kept
            // for the error.
            size_t quoteLine = line;
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    error = "line " + std::to_string(quoteLine) + ": a quoted field never ends";
                    return false;
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (text[i] == '\n') {
                    ++line;
                }
                field += text[i++];
            }
            // A line holding just "" leaves the field empty, and this flag alone makes it a row.
            rowStarted = true;
            continue;
        }
        if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            rowStarted = true;
            ++i;
            continue;
        }
        // Only a CR right before LF is dropped; a lone one stays in the field.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c == '\n') {
            // A blank line gives no row, while "a," gives two fields, the second empty.
            if (rowStarted || !field.empty()) {
                row.push_back(std::move(field));
                rows.push_back(std::move(row));
            }
            row.clear();
            field.clear();
            rowStarted = false;
            ++line;
            ++i;
            continue;
        }
        field += c;
        rowStarted = true;
        ++i;
    }
    // The last line may lack a line break, so its row is added here.
    if (rowStarted || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return true;
}

namespace {

std::string CsvField(const std::string& field) {
    // A byte order mark in front would be taken for the file's own.
    if (field.find_first_of(",\"\r\n") == std::string::npos && !field.starts_with("\xEF\xBB\xBF")) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        // The quote is already copied, so this doubles it: a"b becomes "a""b".
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

}  // namespace

std::string CsvLine(const std::vector<std::string>& fields) {
    // A lone empty field is quoted: an empty line reads as no row at all.
    if (fields.size() == 1 && fields[0].empty()) {
        return "\"\"\r\n";
    }
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        line += (i > 0 ? "," : "") + CsvField(fields[i]);
    }
    return line + "\r\n";
}
