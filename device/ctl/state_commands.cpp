// state: the system state values as the world changes them, and the switch that makes
// the registration of a watch on one value fail.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "registry/registry_ops.h"
#include "registry/state.h"
#include "state/state_ops.h"
#include "state/state_table.h"
#include "text/utf.h"

#include <cstdio>
#include <string>

namespace {

// A value by short name or as "ROOT\key\...\value".
struct Target {
    // The key keeps its root in front, as in HKCU\System\State. SplitKey takes the two apart when
    // a registry call needs them.
    std::u16string key, value;
    bool known = false; // from the table
    // Tells something only while known is true. For a value given by path it stays at this
    // default.
    StateKind kind = STATE_NUMBER;
};

// Tries the table's short names first and then reads the name as a path. The last backslash parts
// key and value: HKCU\Soft\App\Count gives the key HKCU\Soft\App and the value Count.
bool Resolve(const std::string& name, Target& t) {
    if (const StateValue* v = FindStateValue(name)) {
        t.key = v->key;
        t.value = v->value;
        t.known = true;
        t.kind = v->kind;
        return true;
    }
    std::u16string path = Utf8ToUtf16(name);
    size_t slash = path.rfind(u'\\');
    HKEY root = 0;
    std::u16string_view subkey;
    // A path that ends in a backslash is refused, so a key's unnamed value cannot be reached this
    // way.
    if (slash == std::u16string::npos || slash + 1 == path.size()) return false;
    t.key = path.substr(0, slash);
    t.value = path.substr(slash + 1);
    // The parsed root and subkey serve only as a check here. An empty subkey is refused, so
    // HKCU\Count, a value directly below a root, does not resolve.
    return RegParseKeyPath(t.key, &root, &subkey) && !subkey.empty();
}

bool SplitKey(const Target& t, HKEY& root, std::u16string& subkey) {
    std::u16string_view sub;
    if (!RegParseKeyPath(t.key, &root, &sub)) return false;
    // The copy supplies the null-ended string that the callers pass on with c_str(), which a
    // string_view does not promise.
    subkey = std::u16string(sub);
    return true;
}

int Set(const CtlArgs& args) {
    Target t;
    if (args.size() != 3) return CtlUsage("state");
    if (!Resolve(args[1], t)) return CtlFail("no state value '" + args[1] + "' (state list)");
    HKEY root;
    std::u16string subkey;
    if (!SplitKey(t, root, subkey)) return CtlFail("bad key in '" + args[1] + "'");
    long long n = 0;
    bool number = CtlParseNumber(args[2], n);
    // A table entry of number kind refuses text. A value given by path has no known kind, so there
    // the form of the input decides.
    if (t.known && t.kind == STATE_NUMBER && !number)
        return CtlFail(args[1] + " takes a number, not '" + args[2] + "'");
    // The range joins signed and unsigned 32 bits: -1 and 4294967295 both pass and give the same
    // DWORD, 0xFFFFFFFF.
    if (number && (n < INT32_MIN || n > (long long)UINT32_MAX))
        return CtlFail("'" + args[2] + "' does not fit into 32 bits");
    HRESULT hr;
    // A table entry of text kind is stored as a string even when the input is a number, so 42
    // becomes the text "42" there.
    if (number && !(t.known && t.kind == STATE_TEXT))
        hr = RegistrySetDWORD(root, subkey.c_str(), t.value.c_str(), (DWORD)n);
    else
        hr = RegistrySetString(root, subkey.c_str(), t.value.c_str(), Utf8ToUtf16(args[2]).c_str());
    if (FAILED(hr)) return CtlFail("the phone did not store " + args[1]);
    return 0;
}

int Clear(const CtlArgs& args) {
    Target t;
    if (args.size() != 2) return CtlUsage("state");
    if (!Resolve(args[1], t)) return CtlFail("no state value '" + args[1] + "' (state list)");
    HKEY root, key = 0;
    std::u16string subkey;
    if (!SplitKey(t, root, subkey)) return CtlFail("bad key in '" + args[1] + "'");
    LONG rc = RegOpenKeyExW(root, subkey.c_str(), 0, KEY_ALL_ACCESS, &key);
    // A missing key means that the value is gone already. Together with the same case for the
    // value below, this lets a second clear succeed.
    if (rc == ERROR_FILE_NOT_FOUND) return 0;
    if (rc != ERROR_SUCCESS) return CtlFail("cannot open the key of " + args[1]);
    rc = RegDeleteValueW(key, t.value.c_str());
    // Closed before rc is judged, so that a failed delete does not leave the key open.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        return CtlFail("cannot delete " + args[1]);
    return 0;
}

// Tries the value as a DWORD first and then as a string, so the stored type shows in the output: 5
// for a number, "5" in quotes for text. When neither read succeeds it gives (none).
std::string Show(const Target& t) {
    HKEY root;
    std::u16string subkey;
    if (!SplitKey(t, root, subkey)) return "?";
    DWORD n = 0;
    if (SUCCEEDED(RegistryGetDWORD(root, subkey.c_str(), t.value.c_str(), &n)))
        return std::to_string(n);
    WCHAR text[512];
    if (SUCCEEDED(RegistryGetString(root, subkey.c_str(), t.value.c_str(), text, 512)))
        return "\"" + Utf16ToUtf8(text) + "\"";
    return "(none)";
}

int List(const CtlArgs& args) {
    if (args.size() != 1) return CtlUsage("state");
    for (const StateValue& v : kStateValues) {
        Target t;
        // The result needs no check, because the name comes from the table that Resolve searches
        // first.
        Resolve(v.name, t);
        printf("%-13s %-12s %s\\%s\n", v.name, Show(t).c_str(), Utf16ToUtf8(t.key).c_str(),
               Utf16ToUtf8(t.value).c_str());
    }
    std::vector<uint8_t> reply;
    // The failing watches are an addition to the list: when this call gets no answer, the values
    // above stay printed and the command still succeeds.
    if (LinkCall(OP_STATE_FAIL_WATCH_LIST, WireWriter{}, reply)) {
        WireReader r = WireReaderOf(reply);
        std::string failing = LinkGetText(r).text;
        size_t start = 0;
        // Splits the text at line breaks. A last name without a line break ends at the text's
        // size, and start then lands one past it, which ends the loop. An empty text prints
        // nothing.
        while (start < failing.size()) {
            size_t end = failing.find('\n', start);
            if (end == std::string::npos) end = failing.size();
            printf("failing watch %s\n", failing.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
    return 0;
}

int FailWatch(const CtlArgs& args) {
    if (args.size() != 2) return CtlUsage("state");
    // Taken before Resolve, which would find no backslash in the word.
    if (args[1] == "none") {
        if (!LinkCall(OP_STATE_FAIL_WATCH_CLEAR, WireWriter{}))
            return CtlFail("the phone refused the change");
        return 0;
    }
    Target t;
    if (!Resolve(args[1], t)) return CtlFail("no state value '" + args[1] + "' (state list)");
    WireWriter w;
    // Sends the resolved key, root included, and the value name, so a short name and its full path
    // ask for the same watch.
    StatePutValueName(w, StateValueName{t.key, t.value});
    if (!LinkCall(OP_STATE_FAIL_WATCH, w)) return CtlFail("the phone refused the switch");
    return 0;
}

int CmdState(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("state");
    if (args[0] == "set") return Set(args);
    if (args[0] == "clear") return Clear(args);
    if (args[0] == "list") return List(args);
    if (args[0] == "fail-watch") return FailWatch(args);
    return CtlUsage("state");
}

CTL_COMMAND("state",
            "state list | state set NAME VALUE | state clear NAME | state fail-watch NAME|none\n"
            "  NAME: a name of 'state list' or a value as ROOT\\KEY\\VALUE (HKLM, HKCU);\n"
            "  a number is stored as a DWORD, other text as a string;\n"
            "  fail-watch makes every later watch registration on NAME fail",
            "the phone's system state values (unread counts, signal, headset, ...)", CmdState);

} // namespace
