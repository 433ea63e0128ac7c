// Keys and values in the database. Names are looked up by their folded form and kept
// as first written; data is stored byte for byte.
#include "registry/registry_tree.h"

#include "core/device.h"

#include "registry/registry_db.h"
#include "registry/registry_ops.h"
#include "registry/registry_watch.h"
#include "text/wcase.h"

namespace {

// RegTreeDeleteKey refuses ids up to this one, so the roots must keep the lowest ids, with this
// one the highest among them.
constexpr uint64_t LAST_ROOT_ID = REG_ID_LOCAL_MACHINE;

// The names of a subkey path; empty names (doubled or outer backslashes) are skipped.
uint32_t SplitNames(std::u16string_view subkey, std::vector<std::u16string_view>* names) {
    // The bound is inclusive so that an empty subkey, or one ending in a backslash, gets a last
    // pass with an empty name, which is skipped. "\System\\State" yields "System" and "State". The
    // views point into subkey and are valid only as long as its text is.
    size_t start = 0;
    while (start <= subkey.size()) {
        size_t end = subkey.find(u'\\', start);
        if (end == std::u16string_view::npos) end = subkey.size();
        std::u16string_view name = subkey.substr(start, end - start);
        if (name.size() > REG_MAX_KEY_NAME) return ERROR_INVALID_PARAMETER;
        if (!name.empty()) names->push_back(name);
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

// Counts the names below the root: "HKEY_LOCAL_MACHINE\SYSTEM\STATE" has depth 2, a root 0.
size_t Depth(const std::u16string& path) {
    size_t n = 0;
    for (char16_t c : path)
        if (c == u'\\') n++;
    return n;
}

// Reads the stored folded path of a key id. It also serves as the check that the database is open
// and the key still exists, which is why Resolve and RegTreeJoinPath call it first. A missing row
// means the id is stale and gives ERROR_KEY_DELETED, while a failed query gives ERROR_CANTREAD.
uint32_t KeyPath(uint64_t key, std::u16string* path) {
    if (!RegDbIsOpen()) return ERROR_CANTOPEN;
    RegQuery q("SELECT path FROM keys WHERE id = ?1");
    if (!q.s) return ERROR_CANTREAD;
    sqlite3_bind_int64(q.s, 1, (sqlite3_int64)key);
    int rc = sqlite3_step(q.s);
    if (rc == SQLITE_ROW) {
        *path = RegColumnText(q.s, 0);
        return ERROR_SUCCESS;
    }
    if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
    RegDbFault("key lookup");
    return ERROR_CANTREAD;
}

// Expects a path that is already folded. On a miss or a fault id is left as it was, and Resolve
// depends on that.
uint32_t FindKey(const std::u16string& path, uint64_t* id) {
    RegQuery q("SELECT id FROM keys WHERE path = ?1");
    if (!q.s) return ERROR_CANTREAD;
    RegBindText(q.s, 1, path);
    int rc = sqlite3_step(q.s);
    if (rc == SQLITE_ROW) {
        *id = (uint64_t)sqlite3_column_int64(q.s, 0);
        return ERROR_SUCCESS;
    }
    if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    RegDbFault("key lookup");
    return ERROR_CANTREAD;
}

// Stores the name as written for listing and the folded path for lookup. The new id is read right
// after the insert, from the same connection, before another insert could replace it.
uint32_t InsertKey(uint64_t parent, std::u16string_view name, const std::u16string& path,
                   uint64_t* id) {
    RegQuery q("INSERT INTO keys(parent, name, path) VALUES(?1, ?2, ?3)");
    if (!q.s) return ERROR_CANTWRITE;
    sqlite3_bind_int64(q.s, 1, (sqlite3_int64)parent);
    RegBindText(q.s, 2, name);
    RegBindText(q.s, 3, path);
    if (sqlite3_step(q.s) != SQLITE_DONE) {
        RegDbFault("key insert");
        return ERROR_CANTWRITE;
    }
    *id = (uint64_t)sqlite3_last_insert_rowid(sqlite3_db_handle(q.s));
    return ERROR_SUCCESS;
}

// The key of subkey below key, created (inside the caller's transaction) when asked.
uint32_t Resolve(uint64_t key, std::u16string_view subkey, bool create, uint64_t* out,
                 bool* created, std::u16string* path) {
    if (created) *created = false;
    if (uint32_t e = KeyPath(key, path)) return e;
    std::vector<std::u16string_view> names;
    if (uint32_t e = SplitNames(subkey, &names)) return e;
    // The limit applies to the whole path, not just to the part added: a key at depth 2 with three
    // more names is checked as depth 5.
    if (Depth(*path) + names.size() > REG_MAX_KEY_DEPTH) return ERROR_INVALID_PARAMETER;
    uint64_t id = key;
    for (size_t i = 0; i < names.size(); i++) {
        *path += u'\\';
        *path += RegFold(names[i]);
        // Without creating, only the whole path matters.
        if (!create && i + 1 < names.size()) continue;
        // When creating, each level is looked up in turn, since each new key needs its parent's
        // id. When only opening, "System\State\Phone" costs a single lookup of the full path.
        uint32_t e = FindKey(*path, &id);
        if (e == ERROR_FILE_NOT_FOUND && create) {
            // After the miss id still holds the level above, or the starting key on the first
            // pass. It is passed by value as the parent and then overwritten with the new key's
            // id.
            e = InsertKey(id, names[i], *path, &id);
            if (!e && created) *created = true;
        }
        if (e) return e;
    }
    *out = id;
    return ERROR_SUCCESS;
}

// Both statements rely on key and fold together being unique. A plain write to an existing value
// replaces type and data but not name, so the first spelling stays. With only_if_missing the
// conflicting insert is dropped and the step still ends in SQLITE_DONE; RegTreeSet tells the two
// outcomes apart by the number of changed rows.
uint32_t WriteValue(uint64_t key, std::u16string_view name, const std::u16string& fold,
                    uint32_t type, const uint8_t* data, size_t size, bool only_if_missing) {
    RegQuery q(only_if_missing
                   ? "INSERT OR IGNORE INTO vals(key, name, fold, type, data) "
                     "VALUES(?1, ?2, ?3, ?4, ?5)"
                   : "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                     "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, "
                     "data = excluded.data");
    if (!q.s) return ERROR_CANTWRITE;
    sqlite3_bind_int64(q.s, 1, (sqlite3_int64)key);
    RegBindText(q.s, 2, name);
    RegBindText(q.s, 3, fold);
    sqlite3_bind_int64(q.s, 4, type);
    RegBindBlob(q.s, 5, data, size);
    if (sqlite3_step(q.s) == SQLITE_DONE) return ERROR_SUCCESS;
    RegDbFault("value write");
    return ERROR_CANTWRITE;
}

// Ends the open transaction and hands the code through, so that an error exit after RegDbBegin is
// a single return. Use it only between RegDbBegin and RegDbCommit.
uint32_t Fail(uint32_t e) {
    RegDbRollback();
    return e;
}

} // namespace

// Works on one UTF-16 unit at a time, so the length never changes. Stored paths and folds were
// made with this function; a different folding would no longer find the rows already in the
// database.
std::u16string RegFold(std::u16string_view s) {
    std::u16string f(s);
    for (char16_t& c : f)
        c = towupper(c);
    return f;
}

// Only key itself is looked up, so a watch can be set on a subkey before it is created. Folding,
// joining and the limits match those of Resolve, because watches are found by comparing this path
// with the one a write reports.
uint32_t RegTreeJoinPath(uint64_t key, std::u16string_view subkey, std::u16string* path) {
    if (uint32_t e = KeyPath(key, path)) return e;
    std::vector<std::u16string_view> names;
    if (uint32_t e = SplitNames(subkey, &names)) return e;
    if (Depth(*path) + names.size() > REG_MAX_KEY_DEPTH) return ERROR_INVALID_PARAMETER;
    for (auto name : names) {
        *path += u'\\';
        *path += RegFold(name);
    }
    return ERROR_SUCCESS;
}

uint32_t RegTreeOpen(uint64_t key, std::u16string_view subkey, bool create, uint64_t* out,
                     bool* created) {
    std::u16string path;
    // Opening changes nothing and needs no transaction. Creating may insert several levels, and
    // the transaction keeps either all of them or none.
    if (!create) return Resolve(key, subkey, false, out, created, &path);
    if (!RegDbIsOpen()) return ERROR_CANTOPEN;
    if (!RegDbBegin()) return ERROR_CANTWRITE;
    if (uint32_t e = Resolve(key, subkey, true, out, created, &path)) return Fail(e);
    return RegDbCommit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

uint32_t RegTreeCheckKey(uint64_t key) {
    std::u16string path;
    return KeyPath(key, &path);
}

uint32_t RegTreeGet(uint64_t key, std::u16string_view subkey, std::u16string_view name,
                    RegValueData* out) {
    uint64_t id;
    std::u16string path;
    if (uint32_t e = Resolve(key, subkey, false, &id, nullptr, &path)) return e;
    // A false from the lookup becomes ERROR_FILE_NOT_FOUND, the same code that Resolve gives for a
    // missing key.
    return RegTreeGetByPath(path, RegFold(name), out) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Needs path and fold already folded, as it compares them as they are. It takes no key id, so a
// watch can use it while its key is missing or after the key was deleted and created again.
bool RegTreeGetByPath(const std::u16string& path, const std::u16string& fold, RegValueData* out) {
    RegQuery q("SELECT v.type, v.data FROM vals v JOIN keys k ON v.key = k.id "
               "WHERE k.path = ?1 AND v.fold = ?2");
    if (!q.s) return false;
    RegBindText(q.s, 1, path);
    RegBindText(q.s, 2, fold);
    int rc = sqlite3_step(q.s);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) RegDbFault("value lookup");
        return false;
    }
    out->type = (uint32_t)sqlite3_column_int64(q.s, 0);
    const uint8_t* p = (const uint8_t*)sqlite3_column_blob(q.s, 1);
    int n = sqlite3_column_bytes(q.s, 1);
    // SQLite gives a null pointer for an empty blob, in which case the range is empty and old data
    // is cleared. The bytes are copied because the pointer does not outlive the query.
    out->data.assign(p, p + (p ? n : 0));
    return true;
}

uint32_t RegTreeSet(uint64_t key, std::u16string_view subkey, std::u16string_view name,
                    uint32_t type, const uint8_t* data, size_t size, bool only_if_missing) {
    // Sizes are checked before the transaction starts, so an oversized name or value creates no
    // keys.
    if (name.size() > REG_MAX_VALUE_NAME || size > REG_MAX_DATA) return ERROR_INVALID_PARAMETER;
    if (!RegDbIsOpen()) return ERROR_CANTOPEN;
    if (!RegDbBegin()) return ERROR_CANTWRITE;
    uint64_t id;
    std::u16string path;
    // Missing keys are created in the same transaction as the value. If the value cannot be
    // written, Fail removes them too.
    if (uint32_t e = Resolve(key, subkey, true, &id, nullptr, &path)) return Fail(e);
    std::u16string fold = RegFold(name);
    if (uint32_t e = WriteValue(id, name, fold, type, data, size, only_if_missing)) return Fail(e);
    // Zero when only_if_missing kept an existing value; the watches are then not told. Writing
    // identical data still counts as a change here, and the watches compare the contents
    // themselves.
    bool written = RegDbChanges() > 0;
    if (!RegDbCommit()) return ERROR_CANTWRITE;
    // Must come after the commit: a watch reads the value back from the database and may post a
    // message about it.
    if (written) RegWatchValueChanged(path, fold);
    return ERROR_SUCCESS;
}

uint32_t RegTreeDeleteValue(uint64_t key, std::u16string_view subkey, std::u16string_view name) {
    uint64_t id;
    std::u16string path;
    if (uint32_t e = Resolve(key, subkey, false, &id, nullptr, &path)) return e;
    std::u16string fold = RegFold(name);
    {
        // A single statement is its own transaction, so no begin or commit is needed. The block
        // ends the query before the watches do their own lookups.
        RegQuery q("DELETE FROM vals WHERE key = ?1 AND fold = ?2");
        if (!q.s) return ERROR_CANTWRITE;
        sqlite3_bind_int64(q.s, 1, (sqlite3_int64)id);
        RegBindText(q.s, 2, fold);
        if (sqlite3_step(q.s) != SQLITE_DONE) {
            RegDbFault("value delete");
            return ERROR_CANTWRITE;
        }
    }
    // Nothing matched, so no watch needs to look again.
    if (RegDbChanges() == 0) return ERROR_FILE_NOT_FOUND;
    RegWatchValueChanged(path, fold);
    return ERROR_SUCCESS;
}

uint32_t RegTreeDeleteKey(uint64_t key, std::u16string_view subkey) {
    uint64_t id;
    std::u16string path;
    if (uint32_t e = Resolve(key, subkey, false, &id, nullptr, &path)) return e;
    // Checked on the resolved id, so a root is refused even when it is reached through an empty
    // subkey or one made only of backslashes. With any other key an empty subkey deletes that key
    // itself.
    if (id <= LAST_ROOT_ID) return ERROR_ACCESS_DENIED;
    if (!RegDbBegin()) return ERROR_CANTWRITE;
    // A damaged file may hold keys whose parents form a cycle: walked without a bound it
    // would never end. No key nests deeper than the phone allows, so reaching that depth
    // means a cycle, and nothing is deleted.
    {
        // UNION alone would not stop this walk on a cycle, since the same id comes back with a
        // greater depth and counts as a new row. The bound on depth ends it. The start has depth
        // 0, so even a walk from a root down to the deepest permitted key stays one below the
        // bound bound here.
        RegQuery q("WITH RECURSIVE sub(id, depth) AS (SELECT ?1, 0 UNION SELECT keys.id, "
                   "sub.depth + 1 FROM keys JOIN sub ON keys.parent = sub.id WHERE sub.depth < "
                   "?2) SELECT 1 FROM sub WHERE depth >= ?2 LIMIT 1");
        if (!q.s) return Fail(ERROR_CANTWRITE);
        sqlite3_bind_int64(q.s, 1, (sqlite3_int64)id);
        sqlite3_bind_int64(q.s, 2, (sqlite3_int64)REG_MAX_KEY_DEPTH + 1);
        int rc = sqlite3_step(q.s);
        if (rc == SQLITE_ROW) {
            DeviceLog("registry: the keys below %s form a cycle; the key is not deleted",
                      std::string(path.begin(), path.end()).c_str());
            return Fail(ERROR_BADKEY);
        }
        if (rc != SQLITE_DONE) {
            RegDbFault("key walk");
            return Fail(ERROR_CANTWRITE);
        }
    }
    // The order matters: the values go first, because finding them needs the parent links in the
    // key rows that the second statement removes. These walks carry only ids, so UNION drops an id
    // already seen.
    static const char* const kDeletes[] = {
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT keys.id FROM keys JOIN sub "
        "ON keys.parent = sub.id) DELETE FROM vals WHERE key IN (SELECT id FROM sub)",
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT keys.id FROM keys JOIN sub "
        "ON keys.parent = sub.id) DELETE FROM keys WHERE id IN (SELECT id FROM sub)",
    };
    for (const char* sql : kDeletes) {
        RegQuery q(sql);
        if (!q.s) return Fail(ERROR_CANTWRITE);
        sqlite3_bind_int64(q.s, 1, (sqlite3_int64)id);
        if (sqlite3_step(q.s) != SQLITE_DONE) {
            RegDbFault("key delete");
            return Fail(ERROR_CANTWRITE);
        }
    }
    if (!RegDbCommit()) return ERROR_CANTWRITE;
    // One call covers the whole subtree: the watch side picks out the watches at or below this
    // path and lets each look again.
    RegWatchKeyDeleted(path);
    return ERROR_SUCCESS;
}

// Checks the key first, so a deleted key gives ERROR_KEY_DELETED and not an empty list. The index
// is a position in the current list: after subkey 0 is deleted, the former subkey 1 is found at 0,
// so a caller that deletes while listing must allow for the shift.
uint32_t RegTreeEnumKey(uint64_t key, uint32_t index, std::u16string* name) {
    if (uint32_t e = RegTreeCheckKey(key)) return e;
    RegQuery q("SELECT name FROM keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    if (!q.s) return ERROR_CANTREAD;
    sqlite3_bind_int64(q.s, 1, (sqlite3_int64)key);
    sqlite3_bind_int64(q.s, 2, index);
    int rc = sqlite3_step(q.s);
    if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW) {
        RegDbFault("key list");
        return ERROR_CANTREAD;
    }
    *name = RegColumnText(q.s, 0);
    return ERROR_SUCCESS;
}

// Lists like RegTreeEnumKey, with the same shift after a deletion. Overwriting a value updates its
// row in place, so it keeps its position; deleting and writing it again makes a new row.
uint32_t RegTreeEnumValue(uint64_t key, uint32_t index, std::u16string* name, RegValueData* value) {
    if (uint32_t e = RegTreeCheckKey(key)) return e;
    RegQuery q("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2");
    if (!q.s) return ERROR_CANTREAD;
    sqlite3_bind_int64(q.s, 1, (sqlite3_int64)key);
    sqlite3_bind_int64(q.s, 2, index);
    int rc = sqlite3_step(q.s);
    if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW) {
        RegDbFault("value list");
        return ERROR_CANTREAD;
    }
    *name = RegColumnText(q.s, 0);
    value->type = (uint32_t)sqlite3_column_int64(q.s, 1);
    const uint8_t* p = (const uint8_t*)sqlite3_column_blob(q.s, 2);
    int n = sqlite3_column_bytes(q.s, 2);
    // As in RegTreeGetByPath, a null pointer stands for empty data.
    value->data.assign(p, p + (p ? n : 0));
    return ERROR_SUCCESS;
}
