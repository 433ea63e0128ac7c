// One statement at a time over a SQLite database of another program, its result kept as
// a table of texts. Databases are opened read-only by their phone path.
#pragma once

#include "base/types.h"

#include <sqlite3.h>
#include <string>

class SqlHelper {
  public:
    SqlHelper() = default;
    ~SqlHelper();
    SqlHelper(const SqlHelper&) = delete;
    SqlHelper& operator=(const SqlHelper&) = delete;

    sqlite3* database = nullptr;
    char** table = nullptr; // row 0 the column names, then rows × columns cells
    std::string error;
    int rows = 0, columns = 0;
    std::u16string text; // the last converted cell or error text
};

bool OpenSqlDatabase(SqlHelper& sql, LPCWSTR path);
// Runs statement (UTF-16) into the result table; false when it could not be converted
// or run (rows and columns are then 0).
bool QuerySql(SqlHelper& sql, LPCWSTR statement);
bool ExecSql(SqlHelper& sql, const char* statement);
bool GetSqlTable(SqlHelper& sql, const char* statement);
int GetSqlRowCount(const SqlHelper& sql);
int GetSqlColumnCount(const SqlHelper& sql);
// The cell of column and row (row 0: the names); empty outside the table.
LPCWSTR GetSqlCellText(SqlHelper& sql, int column, int row);
LPCWSTR GetSqlErrorText(SqlHelper& sql);
bool CloseSqlDatabase(SqlHelper& sql);
bool WideToUtf8(std::u16string_view text, std::string* out);
bool Utf8ToWide(const char* text, std::u16string* out);
void DeleteSqlHelper(SqlHelper* sql);

// Item n (from 1; n of 1 or less: the first) of a comma-separated list; empty when the
// list has fewer items.
std::u16string GetListItem(std::u16string_view list, int n);
