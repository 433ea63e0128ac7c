// reg: read, write, delete and list the phone's registry through the layer's calls.
#include "ctl/ctl.h"

#include "registry/registry.h"
#include "ipc/link.h"
#include "registry/registry_fail_ops.h"
#include "registry/registry_ops.h"
#include "text/utf.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Printed whole by CtlUsage and by reg --help, after "usage: devicectl DIR ". The part on TYPE
// DATA describes what Format and Quoted write, so a change there must be made here as well.
const char* kUsage =
    "reg get KEY VALUE | reg set KEY VALUE TYPE DATA... | reg delete KEY [VALUE] | reg dump KEY\n"
    "  KEY: a root (HKCU, HKLM, HKCR or HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,\n"
    "       HKEY_CLASSES_ROOT) and the keys below it: HKCU\\Software\\Kestrin\\Veyra\n"
    "  VALUE: a value name (\"\" for the key's default value); names ignore case\n"
    "  set TYPE DATA (the key is created when missing):\n"
    "    dword N        decimal or 0x hex, 0 to 0xFFFFFFFF\n"
    "    sz TEXT        REG_SZ, written with its terminating zero (as the phone's tools do)\n"
    "    binary HEX     REG_BINARY, two hex digits a byte: 01ff (\"\" for no bytes)\n"
    "    multi_sz T...  REG_MULTI_SZ: each text and its zero, then a final zero\n"
    "  delete KEY removes the key with everything below it; delete KEY VALUE one value\n"
    "  get prints the value as TYPE DATA; dump prints KEY and everything below it, one\n"
    "  line each, keys and values in the order they were created, a key before its\n"
    "  values and its values before its subkeys:\n"
    "    HKCU\\Software\\Kestrin\\Veyra                 a key\n"
    "    HKCU\\Software\\Kestrin\\Veyra \"NAME\" TYPE DATA  a value of that key\n"
    "  TYPE DATA is one of:\n"
    "    dword 20 (0x14)      a four-byte REG_DWORD\n"
    "    sz \"TEXT\"            REG_SZ; expand_sz and multi_sz alike. The text is every\n"
    "                         character of the data: \\0 a zero (so a terminated text\n"
    "                         ends in \\0), \\\\ a backslash, \\\" a quote, \\xNN a control\n"
    "    binary 01ff          REG_BINARY as hex bytes\n"
    "    none HEX, dword HEX (not four bytes), type N HEX (other types)\n"
    "reg fail-writes on|off: while on, the phone refuses every registry write a program\n"
    "  asks for (creating a key, setting or deleting a value or key) with ERROR_CANTWRITE;\n"
    "  reads and devicectl's own writes go on";

bool ParseKey(const std::string& text, HKEY* root, std::u16string* subkey) {
    std::u16string path = Utf8ToUtf16(text);
    std::u16string_view rest;
    if (!RegParseKeyPath(path, root, &rest)) return false;
    // rest is a view that may point into path, which ends with this function, so the characters
    // are copied out for the caller.
    subkey->assign(rest);
    return true;
}

std::string ErrorText(LONG e) {
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
        return "not found";
    case ERROR_ACCESS_DENIED:
        return "not allowed";
    case ERROR_INVALID_PARAMETER:
        return "invalid name or data";
    case ERROR_CANTOPEN:
        return "the phone has no registry (see its run/device.log)";
    case ERROR_DEVICE_NOT_CONNECTED:
        return "the phone did not answer";
    // Codes without a text of their own keep their number, so that they can still be looked up.
    default:
        return "error " + std::to_string(e);
    }
}

std::string Hex(const std::vector<uint8_t>& data) {
    std::string s;
    // Room for two hex digits and the terminating zero that snprintf adds.
    char b[3];
    for (uint8_t c : data) {
        snprintf(b, sizeof b, "%02x", c);
        s += b;
    }
    return s;
}

// Writes UTF-16 data, low byte first, as quoted text. The length comes from the data and not from
// a terminator, so zeros are shown: the bytes 41 00 00 00 give "A\0".
std::string Quoted(const std::vector<uint8_t>& data) {
    std::u16string out;
    size_t n = data.size() / 2;
    for (size_t i = 0; i < n; i++) {
        char16_t c = (char16_t)(data[2 * i] | (data[2 * i + 1] << 8));
        if (c == 0) {
            out += u"\\0";
        } else if (c == u'\\' || c == u'"') {
            // The backslash is itself escaped so that the output stays unambiguous: a zero prints
            // as \0, while a real backslash followed by the digit 0 prints as \\0.
            out += u'\\';
            out += c;
        } else if (c < 0x20 || c == 0x7f) {
            char b[8];
            // Control characters would break the rule of one line per value; a newline comes out
            // as \x0a.
            snprintf(b, sizeof b, "\\x%02x", c);
            out += Utf8ToUtf16(b);
        } else {
            out += c;
        }
    }
    std::string s = "\"" + Utf16ToUtf8(out) + "\"";
    // An odd last byte is no character: shown as it is.
    if (data.size() % 2) s += " +" + Hex({data.back()});
    return s;
}

std::string Format(DWORD type, const std::vector<uint8_t>& data) {
    switch (type) {
    case REG_DWORD:
        // The registry does not force a REG_DWORD to be four bytes long, so the size is tested
        // before the bytes are read.
        if (data.size() == 4) {
            // The bytes are put together low first: 14 00 00 00 prints as dword 20 (0x14). The top
            // byte is cast to DWORD before the shift, since as an int it could be shifted into the
            // sign bit.
            DWORD v = data[0] | (data[1] << 8) | (data[2] << 16) | ((DWORD)data[3] << 24);
            char b[40];
            snprintf(b, sizeof b, "dword %u (0x%x)", v, v);
            return b;
        }
        return "dword " + Hex(data);
    case REG_SZ:
        return "sz " + Quoted(data);
    case REG_EXPAND_SZ:
        return "expand_sz " + Quoted(data);
    case REG_MULTI_SZ:
        return "multi_sz " + Quoted(data);
    case REG_BINARY:
        // With no bytes the type word stands alone, without a trailing space; none and the
        // numbered types below do the same.
        return data.empty() ? "binary" : "binary " + Hex(data);
    case REG_NONE:
        return data.empty() ? "none" : "none " + Hex(data);
    default:
        return "type " + std::to_string(type) + (data.empty() ? "" : " " + Hex(data));
    }
}

// Appends the text as UTF-16, low byte first, with its terminating zero: "A" adds 41 00 00 00. It
// does not clear out, which lets multi_sz call it once for each text.
void PutText(std::vector<uint8_t>& out, const std::string& utf8) {
    for (char16_t c : Utf8ToUtf16(utf8)) {
        out.push_back((uint8_t)c);
        out.push_back((uint8_t)(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

// An empty text is valid and gives no bytes. On a bad digit the bytes before it are already in
// out, so the caller must drop out when this returns false.
bool ParseHex(const std::string& s, std::vector<uint8_t>& out) {
    if (s.size() % 2) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        unsigned v;
        // Both characters are tested first because sscanf with %x would also accept a space or a
        // sign, as in " f" or "+f".
        if (!isxdigit((unsigned char)s[i]) || !isxdigit((unsigned char)s[i + 1]) ||
            sscanf(s.substr(i, 2).c_str(), "%x", &v) != 1)
            return false;
        out.push_back((uint8_t)v);
    }
    return true;
}

// The data of `reg set` from its TYPE and DATA words; false with a message.
bool ParseData(const CtlArgs& args, DWORD* type, std::vector<uint8_t>& data, std::string* why) {
    // Relies on Set having checked for at least four words; otherwise this read and the
    // subtraction below would go out of range.
    const std::string& t = args[3];
    size_t words = args.size() - 4;
    if (t == "dword") {
        long long n;
        // The count is tested first, so args[4] is read only when it exists.
        if (words != 1 || !CtlParseNumber(args[4], n) || n < 0 || n > 0xFFFFFFFFLL) {
            *why = "dword needs one number from 0 to 0xFFFFFFFF";
            return false;
        }
        *type = REG_DWORD;
        // Stored low byte first, the order Format reads: 0x01020304 becomes 04 03 02 01.
        for (int i = 0; i < 4; i++)
            data.push_back((uint8_t)(n >> (8 * i)));
        return true;
    }
    if (t == "sz") {
        if (words != 1) {
            *why = "sz needs one text (quote it)";
            return false;
        }
        *type = REG_SZ;
        PutText(data, args[4]);
        return true;
    }
    if (t == "binary") {
        if (words != 1 || !ParseHex(args[4], data)) {
            *why = "binary needs hex bytes such as 01ff";
            return false;
        }
        *type = REG_BINARY;
        return true;
    }
    if (t == "multi_sz") {
        *type = REG_MULTI_SZ;
        // The texts a and b become 61 00 00 00 62 00 00 00, then the final 00 00 that ends the
        // list. With no texts the data is that final zero alone.
        for (size_t i = 4; i < args.size(); i++)
            PutText(data, args[i]);
        data.push_back(0);
        data.push_back(0);
        return true;
    }
    *why = "unknown type '" + t + "' (dword, sz, binary or multi_sz)";
    return false;
}

int Get(const CtlArgs& args) {
    HKEY root, key;
    std::u16string subkey;
    if (args.size() != 3 || !ParseKey(args[1], &root, &subkey)) return CtlUsage("reg");
    // A registry call returns 0 for success, so the branch is taken only on an error. No key is
    // open at that point, and nothing needs closing.
    if (LONG e = RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key))
        return CtlFail("key " + args[1] + ": " + ErrorText(e));
    std::u16string name = Utf8ToUtf16(args[2]);
    DWORD type = 0, size = 0;
    // The first query passes no buffer and learns only the size; the second one, below, fetches
    // the bytes into a vector of that size.
    LONG e = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<uint8_t> data(size);
    // Skipped after a failed first query, so that e keeps the error that explains the failure.
    if (!e) e = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
    // Closed before e is looked at, so the failing path gives up the key too.
    RegCloseKey(key);
    if (e) return CtlFail("value '" + args[2] + "' under " + args[1] + ": " + ErrorText(e));
    // The second query rewrites size with the bytes it really delivered, which can be fewer if the
    // value changed between the two calls.
    data.resize(size);
    printf("%s\n", Format(type, data).c_str());
    return 0;
}

int Set(const CtlArgs& args) {
    HKEY root, key;
    std::u16string subkey;
    if (args.size() < 4 || !ParseKey(args[1], &root, &subkey)) return CtlUsage("reg");
    DWORD type = 0;
    std::vector<uint8_t> data;
    std::string why;
    // The data is parsed before the key is created, so a mistyped value does not leave a new empty
    // key behind.
    if (!ParseData(args, &type, data, &why)) return CtlFail(why);
    // Opens the key when it exists and creates it when it does not, so set needs no separate step
    // for a new key.
    if (LONG e = RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr))
        return CtlFail("key " + args[1] + ": " + ErrorText(e));
    std::u16string name = Utf8ToUtf16(args[2]);
    // The size is in bytes and includes the zeros that PutText added; nothing adds a terminator
    // later.
    LONG e = RegSetValueExW(key, name.c_str(), 0, type, data.data(), (DWORD)data.size());
    RegCloseKey(key);
    if (e) return CtlFail("value '" + args[2] + "' under " + args[1] + ": " + ErrorText(e));
    return 0;
}

int Delete(const CtlArgs& args) {
    HKEY root, key;
    std::u16string subkey;
    if (args.size() < 2 || args.size() > 3 || !ParseKey(args[1], &root, &subkey))
        return CtlUsage("reg");
    if (args.size() == 2) {
        if (subkey.find_first_not_of(u'\\') == std::u16string::npos)
            return CtlFail("a root cannot be deleted");
        if (LONG e = RegDeleteKeyW(root, subkey.c_str()))
            return CtlFail("key " + args[1] + ": " + ErrorText(e));
        return 0;
    }
    if (LONG e = RegOpenKeyExW(root, subkey.c_str(), 0, KEY_ALL_ACCESS, &key))
        return CtlFail("key " + args[1] + ": " + ErrorText(e));
    // An empty name stands for the key's default value, so "" as the last word deletes that one
    // and not the key.
    LONG e = RegDeleteValueW(key, Utf8ToUtf16(args[2]).c_str());
    RegCloseKey(key);
    if (e) return CtlFail("value '" + args[2] + "' under " + args[1] + ": " + ErrorText(e));
    return 0;
}

// Prints the key, its values, then each subkey the same way.
LONG DumpKey(HKEY key, const std::string& path) {
    printf("%s\n", path.c_str());
    // One name buffer serves the values and then the subkeys; the extra place is for the
    // terminating zero.
    std::vector<WCHAR> name(REG_MAX_VALUE_NAME + 1);
    std::vector<uint8_t> data(4096);
    for (DWORD i = 0;; i++) {
        // cch and size go in as capacities and come back as lengths, so they are set afresh each
        // round; otherwise a short name would shrink the room for the next one.
        DWORD cch = (DWORD)name.size(), size = (DWORD)data.size(), type = 0;
        LONG e = RegEnumValueW(key, i, name.data(), &cch, nullptr, &type, data.data(), &size);
        // Grows the buffer and asks for the same value again. At i = 0 the decrement wraps around
        // and the loop's increment brings it back to 0, which is defined for an unsigned type.
        // Requiring a larger size means each retry makes progress; any other ERROR_MORE_DATA is
        // returned as an error below.
        if (e == ERROR_MORE_DATA && size > data.size()) {
            data.resize(size);
            i--;
            continue;
        }
        if (e == ERROR_NO_MORE_ITEMS) break;
        if (e) return e;
        // The buffer is often larger than the value and may hold bytes of an earlier one, so only
        // the first size bytes are taken.
        std::vector<uint8_t> value(data.begin(), data.begin() + size);
        // The name is viewed as raw bytes so that Quoted can escape it just like data. cch counts
        // characters without the terminator, so no \0 is added at its end.
        std::vector<uint8_t> name_bytes((uint8_t*)name.data(), (uint8_t*)(name.data() + cch));
        printf("%s %s %s\n", path.c_str(), Quoted(name_bytes).c_str(), Format(type, value).c_str());
    }
    // The subkeys come after all the values, the order the help text describes.
    for (DWORD i = 0;; i++) {
        DWORD cch = (DWORD)name.size();
        LONG e = RegEnumKeyExW(key, i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr);
        if (e == ERROR_NO_MORE_ITEMS) break;
        if (e) return e;
        HKEY sub;
        if ((e = RegOpenKeyExW(key, name.data(), 0, KEY_READ, &sub))) return e;
        // The call goes down a level with a longer path: HKCU\Software and the subkey Kestrin give
        // HKCU\Software\Kestrin.
        e = DumpKey(sub, path + "\\" + Utf16ToUtf8(std::u16string_view(name.data(), cch)));
        // Closed before the error is passed up, so a failure deep in the tree leaves no key open
        // at the levels above it.
        RegCloseKey(sub);
        if (e) return e;
    }
    return ERROR_SUCCESS;
}

int Dump(const CtlArgs& args) {
    HKEY root, key;
    std::u16string subkey;
    if (args.size() != 2 || !ParseKey(args[1], &root, &subkey)) return CtlUsage("reg");
    if (LONG e = RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key))
        return CtlFail("key " + args[1] + ": " + ErrorText(e));
    // The path as given, with the root's short name and without stray backslashes.
    std::string path = RegRootShortName(root);
    std::string rest = Utf16ToUtf8(subkey);
    for (size_t start = 0; start < rest.size();) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) path += "\\" + rest.substr(start, end - start);
        start = end + 1;
    }
    // Rows are printed as they are found, so those written before an error stay on the output and
    // the exit status tells that the list is incomplete.
    LONG e = DumpKey(key, path);
    RegCloseKey(key);
    if (e) return CtlFail("listing " + args[1] + ": " + ErrorText(e));
    return 0;
}

int FailWrites(const CtlArgs& args) {
    if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) return CtlUsage("reg");
    RegFailWrites r;
    // The check above let through only on and off, so anything but on means off here.
    r.on = args[1] == "on";
    WireWriter w;
    RegPutFailWrites(w, r);
    // Goes straight over the link because this sets the phone's behaviour and is not a registry
    // call.
    if (!LinkCall(OP_REG_FAIL_WRITES, w)) return CtlFail("the phone refused the switch");
    return 0;
}

int CmdReg(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("reg");
    // Each function gets the whole word list, so args[0] is the verb and KEY is args[1]. Each one
    // also checks its own word count.
    if (args[0] == "get") return Get(args);
    if (args[0] == "set") return Set(args);
    if (args[0] == "delete") return Delete(args);
    if (args[0] == "dump") return Dump(args);
    if (args[0] == "fail-writes") return FailWrites(args);
    return CtlUsage("reg");
}

CTL_COMMAND("reg", kUsage, "read, write, delete and list registry values", CmdReg);

} // namespace
