/*
 * Runs statements on a SQLite database opened read only and hands results back as wide text.
 * GetSqlTable and QuerySql replace the result table held in the SqlHelper, and closing frees it.
 * GetSqlCellText and GetSqlErrorText share one text buffer, so a returned pointer holds only until
 * the next call of either. GetListItem stands apart and picks an item from a comma-separated list.
 */
#include "sql_helper.h"

#include "sqlite/sqlite_phone.h"
#include "text/codepage.h"

#include <vector>

namespace {

void FreeResult(SqlHelper& sql) {
    if (sql.table) sqlite3_free_table(sql.table);
    sql.table = nullptr;
    sql.rows = sql.columns = 0;
}

} // namespace

SqlHelper::~SqlHelper() {
    CloseSqlDatabase(*this);
}

bool WideToUtf8(std::u16string_view text, std::string* out) {
    out->clear();
    if (text.empty()) return true;
    // An explicit length is passed, so the view needs no terminator and none is counted in n.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr,
                                nullptr);
    if (n <= 0) return false;
    out->resize((size_t)n);
    return WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), out->data(), n, nullptr,
                               nullptr) == n;
}

bool Utf8ToWide(const char* text, std::u16string* out) {
    out->clear();
    if (!text || !*text) return true;
    // Length -1 counts the terminator: "abc" gives 4. Assigning from the buffer pointer stops at
    // that terminator, so out gets 3 characters.
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 0) return false;
    std::vector<WCHAR> buffer((size_t)n);
    if (MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer.data(), n) != n) return false;
    *out = buffer.data();
    return true;
}

bool OpenSqlDatabase(SqlHelper& sql, LPCWSTR path) {
    CloseSqlDatabase(sql);
    // Another program's database: read only, and never made when it is missing.
    int rc = SqliteOpenPhoneFile(path, SQLITE_OPEN_READONLY, &sql.database);
    if (rc == SQLITE_OK) return true;
    sql.error = sqlite3_errstr(rc);
    sql.database = nullptr;
    return false;
}

bool GetSqlTable(SqlHelper& sql, const char* statement) {
    // The old result goes before the checks, so after a failure no earlier rows can be read as the
    // answer.
    FreeResult(sql);
    sql.error.clear();
    if (!sql.database || !statement) return false;
    char* message = nullptr;
    int rc =
        sqlite3_get_table(sql.database, statement, &sql.table, &sql.rows, &sql.columns, &message);
    if (message) {
        sql.error = message;
        sqlite3_free(message);
    }
    if (rc != SQLITE_OK) {
        FreeResult(sql);
        return false;
    }
    return true;
}

bool QuerySql(SqlHelper& sql, LPCWSTR statement) {
    std::string utf8;
    if (!statement || !WideToUtf8(statement, &utf8)) {
        FreeResult(sql);
        sql.error = "the statement could not be converted";
        return false;
    }
    return GetSqlTable(sql, utf8.c_str());
}

bool ExecSql(SqlHelper& sql, const char* statement) {
    sql.error.clear();
    if (!sql.database || !statement) return false;
    char* message = nullptr;
    int rc = sqlite3_exec(sql.database, statement, nullptr, nullptr, &message);
    if (message) {
        sql.error = message;
        sqlite3_free(message);
    }
    return rc == SQLITE_OK;
}

int GetSqlRowCount(const SqlHelper& sql) {
    return sql.rows;
}

int GetSqlColumnCount(const SqlHelper& sql) {
    return sql.columns;
}

// Row 0 holds the column names and data rows run from 1, which is why row may equal sql.rows. With
// 3 columns, column 1 of row 2 is entry 7. A NULL cell or a position outside the table gives an
// empty text.
LPCWSTR GetSqlCellText(SqlHelper& sql, int column, int row) {
    sql.text.clear();
    if (sql.table && column >= 0 && column < sql.columns && row >= 0 && row <= sql.rows)
        Utf8ToWide(sql.table[column + row * sql.columns], &sql.text);
    return sql.text.c_str();
}

LPCWSTR GetSqlErrorText(SqlHelper& sql) {
    Utf8ToWide(sql.error.c_str(), &sql.text);
    return sql.text.c_str();
}

bool CloseSqlDatabase(SqlHelper& sql) {
    FreeResult(sql);
    if (!sql.database) return true;
    bool ok = sqlite3_close(sql.database) == SQLITE_OK;
    sql.database = nullptr;
    return ok;
}

void DeleteSqlHelper(SqlHelper* sql) {
    delete sql;
}

// Items count from 1. For "a,b,c" and n 2, start is 2 and end 3, giving "b"; an n past the last
// item gives an empty text, just as an empty item does.
std::u16string GetListItem(std::u16string_view list, int n) {
    size_t start = 0;
    for (int i = 1; i < n; i++) {
        size_t comma = list.find(u',', start);
        if (comma == std::u16string_view::npos) return u"";
        start = comma + 1;
    }
    size_t end = list.find(u',', start);
    return std::u16string(list.substr(start, end == std::u16string_view::npos ? end : end - start));
}
