// The phone's contacts: a name (filed as), phone numbers, an e-mail address and a
// picture file's bytes, in pim.db. Programs find a contact and read its properties;
// devicectl adds, lists and deletes them.
#include "core/device.h"
#include "pim/pim.h"
#include "pim/pim_ops.h"
#include "pim/pim_store.h"
#include "pim/contacts.h"
#include "text/utf.h"
#include "text/wcase.h"

#include <string>

namespace {

// Numbers carry the property they are (mobile, home, business); devicectl adds mobile
// numbers.
const char* kSchema = R"(
CREATE TABLE contacts(oid INTEGER PRIMARY KEY AUTOINCREMENT, file_as TEXT NOT NULL,
                      email TEXT NOT NULL DEFAULT '', picture BLOB);
CREATE TABLE contact_numbers(contact INTEGER NOT NULL, property INTEGER NOT NULL,
                             number TEXT NOT NULL);
CREATE INDEX contact_numbers_contact ON contact_numbers(contact);
)";

// Start order 45 puts this after the hook of order 40 that opens pim.db. Once version 1 is
// recorded for "contacts" the script is skipped, so a change to kSchema reaches an existing store
// only with a higher version number and a script that copes with the tables already there.
void Prepare(uint32_t) {
    if (!PimStoreEnsure("contacts", 1, kSchema)) DeviceLog("pim: the contacts are not available");
}
DEVICE_HOOK(HOOK_START, 45, Prepare);

// Drops everything but 0-9, the plus sign included: "+1 (202) 555-0143" gives "12025550143". Text
// without digits gives an empty string, which NumbersMatch treats as matching nothing.
std::string Digits(const std::string& number) {
    std::string d;
    for (char c : number)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

// Equal digits, or the same last seven digits when both have that many: a number
// written with a country code matches the same number written with a trunk prefix.
bool NumbersMatch(const std::string& a, const std::string& b) {
    std::string x = Digits(a), y = Digits(b);
    // Without this, two texts that hold no digits would count as equal.
    if (x.empty() || y.empty()) return false;
    if (x == y) return true;
    // "+1 202 555 0143" and "0202 555 0143" differ as a whole but both end in 5550143, so they
    // match. "0143" matches only another "0143", because a number under seven digits is never
    // compared by its tail.
    const size_t tail = 7;
    return x.size() >= tail && y.size() >= tail &&
           x.compare(x.size() - tail, tail, y, y.size() - tail, tail) == 0;
}

// Lowers one UTF-16 unit at a time, so the length stays the same. OpFind folds both sides with it
// and compares them for equality; a part of a name or address does not match.
std::u16string Folded(const std::string& utf8) {
    std::u16string s = Utf8ToUtf16(utf8);
    for (char16_t& c : s)
        c = towlower(c);
    return s;
}

} // namespace

std::string PimContactNameForNumber(const std::string& number) {
    return PimContactNameForNumber(number, nullptr);
}

// Matching is done here and not in SQL, since the numbers are stored as typed and must be reduced
// to digits first. The join leaves out contacts without numbers, and its order makes the lowest
// oid win, then the number added first.
std::string PimContactNameForNumber(const std::string& number, std::string* label) {
    // Cleared before the search, so that the caller does not keep an old label when nothing
    // matches or the store is not open.
    if (label) label->clear();
    PimQuery q("SELECT c.file_as, n.number, n.property FROM contacts c JOIN contact_numbers n "
               "ON n.contact = c.oid ORDER BY c.oid, n.rowid");
    while (q.s && sqlite3_step(q.s) == SQLITE_ROW) {
        if (!NumbersMatch(PimColumnText(q.s, 1), number)) continue;
        if (label) {
            // Any property other than home or business is labelled "m".
            uint32_t property = (uint32_t)sqlite3_column_int64(q.s, 2);
            *label = property == PIMPR_HOME_TELEPHONE_NUMBER       ? "h"
                     : property == PIMPR_BUSINESS_TELEPHONE_NUMBER ? "w"
                                                                   : "m";
        }
        return PimColumnText(q.s, 0);
    }
    return "";
}

namespace {

// Walks the contacts in oid order and stops at the first that matches by a way the flags allow.
// Within one contact the phone numbers are tried first, then the e-mail address, then the name.
// The answer pairs the oid with the property that matched; both are 0 when nothing did, which no
// contact can be mistaken for because AUTOINCREMENT oids start at 1.
uint32_t OpFind(DevConn&, WireReader& in, WireWriter& out) {
    PimFind find = PimGetFind(in);
    const std::u16string& text = find.text;
    uint32_t flags = find.flags;
    if (!in.ok) return LINK_BAD_REQUEST;
    std::string utf8 = Utf16ToUtf8(text);
    std::u16string folded = Folded(utf8);
    uint32_t oid = 0, property = 0;
    PimQuery q("SELECT oid, file_as, email FROM contacts ORDER BY oid");
    PimQuery numbers("SELECT property, number FROM contact_numbers WHERE contact = ?1 "
                     "ORDER BY rowid");
    // A nonzero oid doubles as the "found" mark that ends both loops and skips the remaining tests
    // for the contact.
    while (q.s && numbers.s && !oid && sqlite3_step(q.s) == SQLITE_ROW) {
        uint32_t id = (uint32_t)sqlite3_column_int64(q.s, 0);
        if ((flags & FMCF_FINDPHONE)) {
            // The statement is used again for each contact. SQLite refuses to bind to a statement
            // that has been stepped and not reset, so the reset has to come before the bind.
            sqlite3_reset(numbers.s);
            sqlite3_bind_int64(numbers.s, 1, id);
            while (!oid && sqlite3_step(numbers.s) == SQLITE_ROW)
                if (NumbersMatch(PimColumnText(numbers.s, 1), utf8)) {
                    oid = id;
                    property = (uint32_t)sqlite3_column_int64(numbers.s, 0);
                }
        }
        // Contacts without an address store '', so an empty search text would match the first of
        // them if it were not ruled out here.
        if (!oid && (flags & FMCF_FINDEMAIL) && !folded.empty() &&
            Folded(PimColumnText(q.s, 2)) == folded) {
            oid = id;
            property = PIMPR_EMAIL1_ADDRESS;
        }
        if (!oid && (flags & FMCF_FINDFILEAS) && !folded.empty() &&
            Folded(PimColumnText(q.s, 1)) == folded) {
            oid = id;
            property = PIMPR_FILEAS;
        }
    }
    PimPutPair(out, PimPair{oid, property});
    return LINK_OK;
}

// Sends text as the bytes of its UTF-16 units, low byte first and without a terminator: "A"
// becomes 41 00. The leading 1 in the PimValue is what OpProperty also sends with picture bytes.
void PutText(WireWriter& out, const std::string& utf8) {
    std::u16string s = Utf8ToUtf16(utf8);
    PimValue v{1, {}};
    for (char16_t c : s) {
        v.value.push_back((uint8_t)c);
        v.value.push_back((uint8_t)(c >> 8));
    }
    PimPutValue(out, v);
}

// Picture, name and e-mail address are columns of the contact's row; any other property is looked
// up among its numbers. An unknown oid, an unset property and a store that is not open all end in
// the same default PimValue with LINK_OK, so the caller cannot tell them apart.
uint32_t OpProperty(DevConn&, WireReader& in, WireWriter& out) {
    PimPair request = PimGetPair(in);
    uint32_t oid = request.a;
    uint32_t property = request.b;
    if (!in.ok) return LINK_BAD_REQUEST;
    if (property == PIMPR_PICTURE || property == PIMPR_FILEAS || property == PIMPR_EMAIL1_ADDRESS) {
        PimQuery q("SELECT picture, file_as, email FROM contacts WHERE oid = ?1");
        if (q.s && sqlite3_bind_int64(q.s, 1, oid) == SQLITE_OK &&
            sqlite3_step(q.s) == SQLITE_ROW) {
            if (property == PIMPR_PICTURE) {
                int n = sqlite3_column_bytes(q.s, 0);
                // A contact without a picture holds NULL here, which has 0 bytes, and falls
                // through to the empty answer.
                if (n > 0) {
                    const uint8_t* blob = (const uint8_t*)sqlite3_column_blob(q.s, 0);
                    // The bytes are copied because the blob pointer is valid only until the
                    // statement is stepped, reset or finalised.
                    PimPutValue(out, PimValue{1, std::vector<uint8_t>(blob, blob + n)});
                    return LINK_OK;
                }
            } else {
                std::string text = PimColumnText(q.s, property == PIMPR_FILEAS ? 1 : 2);
                if (!text.empty()) {
                    PutText(out, text);
                    return LINK_OK;
                }
            }
        }
    } else {
        // When a contact has several numbers of one property, the one added first is answered.
        PimQuery q("SELECT number FROM contact_numbers WHERE contact = ?1 AND property = ?2 "
                   "ORDER BY rowid");
        if (q.s && sqlite3_bind_int64(q.s, 1, oid) == SQLITE_OK &&
            sqlite3_bind_int64(q.s, 2, property) == SQLITE_OK && sqlite3_step(q.s) == SQLITE_ROW) {
            PutText(out, PimColumnText(q.s, 0));
            return LINK_OK;
        }
    }
    PimPutValue(out, PimValue{});
    return LINK_OK;
}

bool Exec(const char* sql) {
    return sqlite3_exec(PimDb(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Writes the contact and its optional number in one transaction, so a failure at the number leaves
// no contact behind. A malformed request, an empty name or a picture above PIM_MAX_PICTURE_BYTES
// is a bad request; a failure in the store is answered with LINK_OK and oid 0.
uint32_t OpAdd(DevConn&, WireReader& in, WireWriter& out) {
    PimContact contact = PimGetContact(in);
    std::string name = Utf16ToUtf8(contact.name);
    std::string number = Utf16ToUtf8(contact.number);
    std::string email = Utf16ToUtf8(contact.email);
    const std::vector<uint8_t>& picture = contact.picture;
    if (!in.ok || name.empty() || picture.size() > PIM_MAX_PICTURE_BYTES) return LINK_BAD_REQUEST;
    if (!PimDb() || !Exec("BEGIN")) {
        PimPutPair(out, PimPair{0, 0}, false);
        return LINK_OK;
    }
    sqlite3_int64 oid = 0;
    bool ok = false;
    {
        PimQuery q("INSERT INTO contacts(file_as, email, picture) VALUES(?1, ?2, ?3)");
        if (q.s) {
            sqlite3_bind_text(q.s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(q.s, 2, email.c_str(), -1, SQLITE_TRANSIENT);
            // No picture is stored as NULL, not as an empty blob.
            if (picture.empty())
                sqlite3_bind_null(q.s, 3);
            else
                sqlite3_bind_blob(q.s, 3, picture.data(), (int)picture.size(), SQLITE_TRANSIENT);
            ok = sqlite3_step(q.s) == SQLITE_DONE;
            // Read before the number is inserted, as that insert would replace the last rowid with
            // its own.
            oid = sqlite3_last_insert_rowid(PimDb());
        }
    }
    // A contact may have no number; it then gets no row in contact_numbers and OpList shows an
    // empty text for it.
    if (ok && !number.empty()) {
        PimQuery q("INSERT INTO contact_numbers(contact, property, number) VALUES(?1, ?2, ?3)");
        ok = q.s && sqlite3_bind_int64(q.s, 1, oid) == SQLITE_OK &&
             sqlite3_bind_int64(q.s, 2, PIMPR_MOBILE_TELEPHONE_NUMBER) == SQLITE_OK &&
             sqlite3_bind_text(q.s, 3, number.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_step(q.s) == SQLITE_DONE;
    }
    Exec(ok ? "COMMIT" : "ROLLBACK");
    if (ok) DeviceLog("pim: contact %lld added", (long long)oid);
    PimPutPair(out, PimPair{ok ? (uint32_t)oid : 0, 0}, false);
    return LINK_OK;
}

// One entry per contact, with its numbers joined into one text such as "5550143, 5550188". Only
// the size of the picture is sent, not its bytes.
uint32_t OpList(DevConn&, WireReader&, WireWriter& out) {
    struct Row {
        uint32_t oid;
        std::string name, number, email;
        uint32_t picture;
    };
    std::vector<Row> rows;
    PimQuery q("SELECT c.oid, c.file_as, c.email, length(c.picture), "
               "(SELECT group_concat(number, ', ') FROM contact_numbers WHERE contact = c.oid) "
               "FROM contacts c ORDER BY c.oid");
    // The columns are not in the order of Row's fields: the numbers are column 4 and the address
    // column 2. A NULL length, from a contact without a picture, reads as 0, and NULL numbers read
    // as empty text.
    while (q.s && sqlite3_step(q.s) == SQLITE_ROW)
        rows.push_back(Row{(uint32_t)sqlite3_column_int64(q.s, 0), PimColumnText(q.s, 1),
                           PimColumnText(q.s, 4), PimColumnText(q.s, 2),
                           (uint32_t)sqlite3_column_int64(q.s, 3)});
    PimList list;
    for (const Row& r : rows)
        list.contacts.push_back(PimListEntry{r.oid, Utf8ToUtf16(r.name), Utf8ToUtf16(r.number),
                                             Utf8ToUtf16(r.email), r.picture});
    PimPutList(out, list);
    return LINK_OK;
}

// A nonzero oid deletes that contact and the name is ignored; oid 0 deletes every contact with the
// given name. The answer is the number of contacts deleted, 0 when none matched or the transaction
// was rolled back.
uint32_t OpDelete(DevConn&, WireReader& in, WireWriter& out) {
    PimDelete request = PimGetDelete(in);
    uint32_t oid = request.oid;
    std::string name = Utf16ToUtf8(request.name);
    if (!in.ok) return LINK_BAD_REQUEST;
    int deleted = 0;
    if (PimDb() && Exec("BEGIN")) {
        bool ok;
        {
            // NOCASE folds only the letters A to Z, so "ANNA" deletes "Anna", while "Ä" and "ä"
            // stay different. OpFind compares names through Folded instead.
            PimQuery q(oid ? "DELETE FROM contacts WHERE oid = ?1"
                           : "DELETE FROM contacts WHERE file_as = ?2 COLLATE NOCASE");
            if (q.s) {
                if (oid)
                    sqlite3_bind_int64(q.s, 1, oid);
                else
                    sqlite3_bind_text(q.s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            }
            ok = q.s && sqlite3_step(q.s) == SQLITE_DONE;
            // Has to be read before the next DELETE, which would replace the count with that of
            // the numbers.
            deleted = ok ? sqlite3_changes(PimDb()) : 0;
        }
        // The schema has no foreign key, so the numbers of deleted contacts are removed here, by
        // looking for rows whose contact is gone. This works the same for one contact or several.
        ok = ok &&
             Exec("DELETE FROM contact_numbers WHERE contact NOT IN (SELECT oid FROM contacts)");
        Exec(ok ? "COMMIT" : "ROLLBACK");
        if (!ok) deleted = 0;
    }
    PimPutPair(out, PimPair{(uint32_t)deleted, 0}, false);
    return LINK_OK;
}

DEVICE_OP(OP_PIM_CONTACT_FIND, "pim.contact.find", OpFind);
DEVICE_OP(OP_PIM_CONTACT_PROPERTY, "pim.contact.property", OpProperty);
DEVICE_OP(OP_PIM_CONTACT_ADD, "pim.contact.add", OpAdd);
DEVICE_OP(OP_PIM_CONTACT_LIST, "pim.contact.list", OpList);
DEVICE_OP(OP_PIM_CONTACT_DELETE, "pim.contact.delete", OpDelete);

std::string Status() {
    PimQuery q("SELECT count(*) FROM contacts");
    // count(*) gives a row even for an empty table, so a missing row means the store or the table
    // could not be read, not that there are no contacts.
    if (!q.s || sqlite3_step(q.s) != SQLITE_ROW) return "contacts unavailable\n";
    return "contacts " + std::to_string(sqlite3_column_int64(q.s, 0)) + "\n";
}
DEVICE_STATUS(Status);

} // namespace
