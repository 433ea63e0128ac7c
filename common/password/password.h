// The stored password record (the registry value SavedPassword): a salted Argon2id hash
// of the four-digit PIN, or the four plain digits older versions stored. Nothing here
// logs, and no call gives a PIN back.
#pragma once

#include "base/types.h"

#include <cstddef>

constexpr size_t PASSWORD_PIN_DIGITS = 4;
constexpr BYTE PASSWORD_RECORD_FORMAT = 1;
constexpr size_t PASSWORD_SALT_BYTES = 16;
constexpr size_t PASSWORD_HASH_BYTES = 32;
// Format byte, salt, hash.
constexpr size_t PASSWORD_RECORD_BYTES = 1 + PASSWORD_SALT_BYTES + PASSWORD_HASH_BYTES;
// The most a reader takes of the stored value.
constexpr size_t PASSWORD_VALUE_MAX = 64;

enum PasswordRecordKind {
    PASSWORD_NONE,   // missing, or neither of the two forms
    PASSWORD_LEGACY, // exactly four bytes '0'..'9'
    PASSWORD_HASHED, // PASSWORD_RECORD_BYTES bytes starting with the format byte
};

PasswordRecordKind ClassifyPasswordRecord(const BYTE* bytes, size_t size);

// A new record of pin (four characters '0'..'9') with a fresh random salt into record
// (PASSWORD_RECORD_BYTES bytes). False for another pin or when hashing fails.
bool MakePasswordRecord(const WCHAR* pin, BYTE* record);

// Whether entry (four characters) is the PIN of the record. A record of neither form
// matches nothing.
bool VerifyPassword(const BYTE* record, size_t size, const WCHAR* entry);

// Overwrites bytes in a way the compiler keeps.
void WipePasswordBytes(void* bytes, size_t size);
