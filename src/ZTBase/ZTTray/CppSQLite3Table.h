// The whole result of a query held in memory, row by row, for reading in any order.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CppSQLite3Query;

class CppSQLite3Table {
public:
    // Reads every remaining row of the query.
    explicit CppSQLite3Table(CppSQLite3Query&& query);

    int numRows() const { return int(rows_.size()); }
    int numFields() const { return int(names_.size()); }
    std::string fieldName(int column) const;
    // Chooses the row that the field reads refer to.
    void setRow(int row);
    bool fieldIsNull(int column) const;
    std::string getStringField(int column, const char* nullValue = "") const;
    int getIntField(int column, int nullValue = 0) const;

private:
    const std::optional<std::string>& Cell(int column) const;

    std::vector<std::string> names_;
    std::vector<std::vector<std::optional<std::string>>> rows_;
    int row_ = 0;
};
