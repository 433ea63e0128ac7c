// sms, mms, email and message: messages arriving as the network would bring them, and
// what the owner does with them in the mail program or elsewhere.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "messaging/messaging_ops.h"
#include "text/utf.h"

#include <cstdio>

namespace {

// Accepts 1 to 0xFFFFFFFF and leaves *id alone on failure. Zero is refused because the phone
// answers 0 when it has no message to name.
bool ParseId(const std::string& s, uint32_t* id) {
    long long n = 0;
    if (!CtlParseNumber(s, n) || n <= 0 || n > 0xFFFFFFFFll) return false;
    *id = (uint32_t)n;
    return true;
}

// Shared by sms, mms and email: sends one arrival with its texts in UTF-16 and prints the new ID
// alone on a line, in the form that message read, delete and flags take back.
int Arrive(uint32_t kind, const std::string& account, const std::string& from,
           const std::string& subject) {
    // Only the sender is required; an empty subject goes through.
    if (from.empty()) return CtlFail("a message needs a sender");
    MsgWireArrival a;
    a.kind = kind;
    a.account = Utf8ToUtf16(account);
    a.from = Utf8ToUtf16(from);
    a.subject = Utf8ToUtf16(subject);
    WireWriter w;
    MsgPutArrival(w, a);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_MSG_ARRIVE, w, reply)) return CtlFail("the phone refused the message");
    WireReader r = WireReaderOf(reply);
    uint32_t id = WireGetU32(r);
    // Both tests are needed: r.ok catches a reply that could not be read, and an ID of 0 is a
    // readable answer meaning that nothing was stored.
    if (!r.ok || !id) return CtlFail("the phone could not store the message");
    printf("%u\n", id);
    return 0;
}

int CmdSms(const CtlArgs& args) {
    if (args.size() != 2) return CtlUsage("sms");
    // An SMS has no account, and its text travels in the subject field; an MMS does the same.
    return Arrive(MSG_STORE_SMS, "", args[0], args[1]);
}

int CmdMms(const CtlArgs& args) {
    if (args.size() != 2) return CtlUsage("mms");
    return Arrive(MSG_STORE_MMS, "", args[0], args[1]);
}

int CmdEmail(const CtlArgs& args) {
    // An empty account is refused here, while an empty sender is left to Arrive, which has its own
    // message for it.
    if (args.size() != 3 || args[0].empty()) return CtlUsage("email");
    return Arrive(MSG_STORE_EMAIL, args[0], args[1], args[2]);
}

// A request on one message that answers whether it was done.
int OnMessage(uint32_t op, uint32_t id, const uint32_t* value) {
    WireWriter w;
    WirePutU32(w, id);
    // A null value sends the ID alone, as delete does; otherwise the value follows the ID, and the
    // order is part of the request.
    if (value) WirePutU32(w, *value);
    std::vector<uint8_t> reply;
    if (!LinkCall(op, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    if (!WireGetU32(r) || !r.ok) return CtlFail("no message " + std::to_string(id));
    return 0;
}

int CmdMessage(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("message");
    const std::string& verb = args[0];
    uint32_t id = 0;
    // An empty list is passed because args still holds the verb, and CtlPrintReport answers any
    // leftover word with the usage text.
    if (verb == "list" && args.size() == 1) return CtlPrintReport({}, "message", OP_MSG_LIST);
    if (verb == "accounts" && args.size() == 1)
        return CtlPrintReport({}, "message", OP_MSG_ACCOUNTS);
    if ((verb == "read" || verb == "delete") && args.size() == 2) {
        if (!ParseId(args[1], &id)) return CtlUsage("message");
        // Marking a message read is the same request as message flags ID 1.
        const uint32_t read = 1;
        return verb == "read" ? OnMessage(OP_MSG_SET_FLAGS, id, &read)
                              : OnMessage(OP_MSG_DELETE, id, nullptr);
    }
    if (verb == "flags" && args.size() == 3) {
        long long flags = 0;
        // The number must parse before flags is compared. Unlike an ID, a flags value of 0 is
        // accepted.
        if (!ParseId(args[1], &id) || !CtlParseNumber(args[2], flags) || flags < 0 ||
            flags > 0xFFFFFFFFll)
            return CtlUsage("message");
        const uint32_t value = (uint32_t)flags;
        return OnMessage(OP_MSG_SET_FLAGS, id, &value);
    }
    if (verb == "account" && args.size() == 3 && args[1] == "add" && !args[2].empty()) {
        WireWriter w;
        WirePutStr16(w, Utf8ToUtf16(args[2]));
        std::vector<uint8_t> reply;
        if (!LinkCall(OP_MSG_ACCOUNT_ADD, w, reply)) return CtlFail("the phone did not answer");
        WireReader r = WireReaderOf(reply);
        uint32_t store = WireGetU32(r);
        // As with an arriving message, 0 in place of a store number means failure.
        if (!r.ok || !store) return CtlFail("the phone could not make the account");
        printf("%u\n", store);
        return 0;
    }
    if (verb == "fail" && args.size() == 3 && args[1] == "logon" &&
        (args[2] == "on" || args[2] == "off")) {
        WireWriter w;
        WirePutU32(w, args[2] == "on" ? 1 : 0);
        // No reply is read here, so success means just that the call itself went through.
        if (!LinkCall(OP_MSG_FAIL_LOGON, w)) return CtlFail("the phone did not answer");
        return 0;
    }
    // The tests above include the word count, so a known verb with too many or too few words also
    // ends here.
    return CtlUsage("message");
}

// The name given here must equal the one its function passes to CtlUsage, which finds the usage
// text by comparing names; a mismatch would print nothing.
CTL_COMMAND("sms", "sms FROM TEXT", "an SMS arrives from the number FROM; prints its ID", CmdSms);
CTL_COMMAND("mms", "mms FROM TEXT", "an MMS arrives from the number FROM; prints its ID", CmdMms);
CTL_COMMAND("email", "email ACCOUNT FROM SUBJECT",
            "an e-mail arrives in the account (made when missing); FROM is \"Name <address>\" "
            "or an address; prints its ID",
            CmdEmail);
CTL_COMMAND("message",
            "message list | message read ID | message delete ID | message flags ID VALUE | "
            "message account add NAME | message accounts | message fail logon on|off",
            "the message stores: list newest first, read or delete elsewhere, set flags, "
            "add an e-mail account, list accounts, make logging on fail",
            CmdMessage);

} // namespace
