// contact add, list and delete: the phone's contacts as the user's address book would
// hold them.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "pim/pim_ops.h"
#include "text/utf.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Adds, lists and deletes the phone's contacts, and makes logging on to their store fail on
// request. CmdContact chooses the action by the first word, and each action sends one request with
// LinkCall. Add reads the picture file whole on this side and sends its bytes, so the phone never
// needs the path; texts travel as UTF-16 and are turned back into UTF-8 for printing. Add and
// Delete both take a first number of 0 in the reply as a failure.
bool ReadPicture(const std::string& path, std::vector<uint8_t>* out, std::string* why) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *why = "cannot read the picture " + path;
        return false;
    }
    f.seekg(0, std::ios::end);
    // tellg gives -1 when it fails, and the test below refuses that together with an empty file.
    std::streamoff size = f.tellg();
    if (size <= 0) {
        *why = "the picture " + path + " is empty";
        return false;
    }
    // Tested before the read, so that an oversized file is not loaded into memory first. The shift
    // by 20 turns the limit from bytes into MiB for the message.
    if ((uint64_t)size > PIM_MAX_PICTURE_BYTES) {
        *why = "the picture " + path + " is larger than " +
               std::to_string(PIM_MAX_PICTURE_BYTES >> 20) + " MiB";
        return false;
    }
    f.seekg(0);
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return (std::streamoff)out->size() == size;
}

int Add(const CtlArgs& args) {
    std::vector<std::string> words;
    std::string email;
    for (size_t i = 1; i < args.size(); i++) {
        if (args[i] == "--email") {
            if (++i == args.size()) return CtlUsage("contact");
            email = args[i];
        } else {
            words.push_back(args[i]);
        }
    }
    // Two words are the name and the number, and a third is the picture's path. The name must not
    // be empty; the number may be.
    if (words.size() < 2 || words.size() > 3 || words[0].empty()) return CtlUsage("contact");
    std::vector<uint8_t> picture;
    std::string why;
    if (words.size() == 3 && !ReadPicture(words[2], &picture, &why)) return CtlFail(why);
    WireWriter w;
    PimPutContact(
        w, PimContact{Utf8ToUtf16(words[0]), Utf8ToUtf16(words[1]), Utf8ToUtf16(email), picture});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PIM_CONTACT_ADD, w, reply)) return CtlFail("the phone refused the contact");
    WireReader r = WireReaderOf(reply);
    uint32_t oid = PimGetPair(r, false).a;
    if (!r.ok || !oid) return CtlFail("the phone could not store the contact");
    printf("%u\n", oid);
    return 0;
}

int List() {
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PIM_CONTACT_LIST, WireWriter{}, reply))
        return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    PimList list = PimGetList(r);
    for (const PimListEntry& e : list.contacts) {
        uint32_t picture = e.picture_bytes;
        printf("%u\t%s\t%s\t%s\t%s\n", e.oid, Utf16ToUtf8(e.name).c_str(),
               Utf16ToUtf8(e.number).c_str(), Utf16ToUtf8(e.email).c_str(),
               picture ? (std::to_string(picture) + " bytes").c_str() : "no picture");
    }
    // Tested after the loop, so the entries that were read are still printed when the reply was
    // cut short, while the exit status tells that the list is not complete.
    if (!r.ok) return CtlFail("the phone's answer was cut short");
    return 0;
}

int Delete(const CtlArgs& args) {
    if (args.size() != 2 || args[1].empty()) return CtlUsage("contact");
    long long id = 0;
    WireWriter w;
    // A word that reads as a number from 1 to 4294967295 is taken as an id, and anything else as a
    // name: "12" and "0x1F" go as ids 12 and 31, "0" and "Anna" as names. Just one of the two is
    // filled in; the other goes as 0 or as an empty text. A contact whose name is such a number
    // can therefore be deleted only by its id.
    bool by_id = CtlParseNumber(args[1], id) && id > 0 && id <= 0xFFFFFFFFll;
    PimPutDelete(
        w, PimDelete{by_id ? (uint32_t)id : 0, by_id ? std::u16string() : Utf8ToUtf16(args[1])});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PIM_CONTACT_DELETE, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    uint32_t deleted = PimGetPair(r, false).a;
    if (!r.ok || !deleted) return CtlFail("no contact " + args[1]);
    printf("%u deleted\n", deleted);
    return 0;
}

int CmdContact(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("contact");
    if (args[0] == "add") return Add(args);
    if (args[0] == "list" && args.size() == 1) return List();
    if (args[0] == "delete") return Delete(args);
    if (args[0] == "fail" && args.size() == 3 && args[1] == "logon" &&
        (args[2] == "on" || args[2] == "off")) {
        WireWriter w;
        WirePutU32(w, args[2] == "on" ? 1 : 0);
        if (!LinkCall(OP_PIM_FAIL_LOGON, w)) return CtlFail("the phone did not answer");
        return 0;
    }
    return CtlUsage("contact");
}

CTL_COMMAND("contact",
            "contact add NAME NUMBER [PICTURE] [--email ADDRESS] | contact list | "
            "contact delete ID|NAME | contact fail logon on|off",
            "the phone's contacts: add one (with a picture file), list them, delete one; "
            "make logging on to the store fail",
            CmdContact);

} // namespace
