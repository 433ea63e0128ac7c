// password-record PIN: prints the record of a four-digit PIN as hex, for
// `devicectl DIR reg set "HKCU\Software\Kestrin\Veyra" SavedPassword binary HEX`.
#include "password.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 || strlen(argv[1]) != PASSWORD_PIN_DIGITS) {
        fprintf(stderr, "usage: password-record PIN (four digits)\n");
        return 2;
    }
    WCHAR pin[PASSWORD_PIN_DIGITS + 1] = {};
    for (size_t i = 0; i < PASSWORD_PIN_DIGITS; i++)
        pin[i] = (WCHAR)(unsigned char)argv[1][i];
    BYTE record[PASSWORD_RECORD_BYTES];
    bool ok = MakePasswordRecord(pin, record);
    WipePasswordBytes(pin, sizeof pin);
    if (!ok) {
        fprintf(stderr, "password-record: the PIN must be four digits 0-9\n");
        return 1;
    }
    for (BYTE b : record)
        printf("%02x", b);
    printf("\n");
    WipePasswordBytes(record, sizeof record);
    return 0;
}
