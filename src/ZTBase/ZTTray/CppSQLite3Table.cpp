// A query result held in memory.
#include "CppSQLite3Table.h"

#include <sqlite3.h>

#include <cstdlib>

#include "CppSQLite3Exception.h"
#include "CppSQLite3Query.h"

// The query is moved into a local so it is released when the constructor ends, also when a row
// read throws. Names are read first because numFields() counts names_.
CppSQLite3Table::CppSQLite3Table(CppSQLite3Query&& query) {
    CppSQLite3Query rows(std::move(query));
    for (int column = 0; column < rows.numFields(); ++column)
        names_.push_back(rows.fieldName(column));
    for (; !rows.eof(); rows.nextRow()) {
        std::vector<std::optional<std::string>> row;
        for (int column = 0; column < numFields(); ++column) {
            // A NULL is kept as nullopt so that it stays distinct from empty text; every other
            // value is stored as its text form.
            if (rows.fieldIsNull(column))
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(rows.getStringField(column));
        }
        rows_.push_back(std::move(row));
    }
}

std::string CppSQLite3Table::fieldName(int column) const {
    if (column < 0 || column >= numFields())
        throw CppSQLite3Exception(SQLITE_RANGE, "invalid field index requested");
    return names_[size_t(column)];
}

// The index must lie in 0..numRows()-1; until it is set, reads use row 0.
void CppSQLite3Table::setRow(int row) {
    if (row < 0 || row >= numRows()) throw CppSQLite3Exception(SQLITE_RANGE, "invalid row index requested");
    row_ = row;
}

const std::optional<std::string>& CppSQLite3Table::Cell(int column) const {
    // An empty table has no row 0, so every field read on it throws.
    if (row_ >= numRows()) throw CppSQLite3Exception(SQLITE_RANGE, "no current row");
    if (column < 0 || column >= numFields())
        throw CppSQLite3Exception(SQLITE_RANGE, "invalid field index requested");
    return rows_[size_t(row_)][size_t(column)];
}

bool CppSQLite3Table::fieldIsNull(int column) const {
    return !Cell(column).has_value();
}

std::string CppSQLite3Table::getStringField(int column, const char* nullValue) const {
    const std::optional<std::string>& cell = Cell(column);
    return cell ? *cell : std::string(nullValue ? nullValue : "");
}

int CppSQLite3Table::getIntField(int column, int nullValue) const {
    const std::optional<std::string>& cell = Cell(column);
    // std::atoi reads the leading integer of the text. "42" gives 42, "3.7" gives 3 and "abc"
    // gives 0.
    return cell ? std::atoi(cell->c_str()) : nullValue;
}
