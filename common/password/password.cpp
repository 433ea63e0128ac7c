// Password records on libsodium: Argon2id at its interactive limits, constant-time
// comparison, and every copy of a PIN or hash wiped before it goes out of scope.
#include "password.h"

#include <sodium.h>

namespace {

// The static runs sodium_init once and remembers the outcome; 1 means it was already initialised,
// so only negative values are failures.
bool InitSodium() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// The four characters of pin as ASCII digits into out; false unless all are '0'..'9'.
bool PinDigits(const WCHAR* pin, unsigned char* out) {
    if (!pin) return false;
    for (size_t i = 0; i < PASSWORD_PIN_DIGITS; i++) {
        // A short string stops here at its terminator, which is below '0', so nothing past it is
        // read.
        if (pin[i] < u'0' || pin[i] > u'9') {
            sodium_memzero(out, PASSWORD_PIN_DIGITS);
            return false;
        }
        out[i] = (unsigned char)pin[i];
    }
    return true;
}

// The record does not store the limits or the algorithm, so changing them here would make existing
// hashed records stop matching. False when the hash cannot be computed, for instance for lack of
// memory.
bool Hash(const unsigned char* digits, const BYTE* salt, unsigned char* hash) {
    return crypto_pwhash(hash, PASSWORD_HASH_BYTES, (const char*)digits, PASSWORD_PIN_DIGITS, salt,
                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

} // namespace

// crypto_pwhash takes no salt length and reads exactly this many bytes from the record.
static_assert(PASSWORD_SALT_BYTES == crypto_pwhash_SALTBYTES);

// The size is tested first: four bytes can only be a legacy record of plain digits, and a hashed
// one needs both its full size and its format byte.
PasswordRecordKind ClassifyPasswordRecord(const BYTE* bytes, size_t size) {
    if (!bytes) return PASSWORD_NONE;
    if (size == PASSWORD_PIN_DIGITS) {
        for (size_t i = 0; i < size; i++)
            if (bytes[i] < '0' || bytes[i] > '9') return PASSWORD_NONE;
        return PASSWORD_LEGACY;
    }
    if (size == PASSWORD_RECORD_BYTES && bytes[0] == PASSWORD_RECORD_FORMAT) return PASSWORD_HASHED;
    return PASSWORD_NONE;
}

bool MakePasswordRecord(const WCHAR* pin, BYTE* record) {
    if (!record || !InitSodium()) return false;
    unsigned char digits[PASSWORD_PIN_DIGITS];
    if (!PinDigits(pin, digits)) return false;
    // The layout is the format byte, the salt, then the hash; VerifyPassword reads it by the same
    // offsets.
    record[0] = PASSWORD_RECORD_FORMAT;
    randombytes_buf(record + 1, PASSWORD_SALT_BYTES);
    bool ok = Hash(digits, record + 1, record + 1 + PASSWORD_SALT_BYTES);
    sodium_memzero(digits, sizeof digits);
    // A failed hash leaves zeros, not a format byte and salt that would classify as a hashed
    // record.
    if (!ok) sodium_memzero(record, PASSWORD_RECORD_BYTES);
    return ok;
}

bool VerifyPassword(const BYTE* record, size_t size, const WCHAR* entry) {
    PasswordRecordKind kind = ClassifyPasswordRecord(record, size);
    if (kind == PASSWORD_NONE || !InitSodium()) return false;
    unsigned char digits[PASSWORD_PIN_DIGITS];
    if (!PinDigits(entry, digits)) return false;
    bool match = false;
    if (kind == PASSWORD_LEGACY) {
        match = sodium_memcmp(digits, record, PASSWORD_PIN_DIGITS) == 0;
    } else {
        unsigned char hash[PASSWORD_HASH_BYTES];
        // The entry is hashed with the record's own salt, since a new one would give a different
        // hash for the same PIN.
        if (Hash(digits, record + 1, hash))
            match = sodium_memcmp(hash, record + 1 + PASSWORD_SALT_BYTES, sizeof hash) == 0;
        sodium_memzero(hash, sizeof hash);
    }
    sodium_memzero(digits, sizeof digits);
    return match;
}

// sodium_memzero is used because a compiler may drop a plain memset on memory that is not read
// again.
void WipePasswordBytes(void* bytes, size_t size) {
    if (bytes && size) sodium_memzero(bytes, size);
}
