// Reminders of appointments and tasks, as the system shows them: one subkey per reminder
// under HKCU "System\State\Shell\Reminders" with its time, place and subject, "Active"
// naming the one shown, and the bubble.
#include "core/device.h"
#include "pim/calendar_store.h"
#include "pim/pim_ops.h"
#include "registry/registry_store.h"
#include "shell/notify_bubble.h"
#include "text/utf.h"
#include "oleaut/variant_time.h"
#include "time/format.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::u16string kReminders = u"HKCU\\System\\State\\Shell\\Reminders";

std::vector<uint32_t> g_active; // fired and not dismissed, oldest first

// Oid 12 gives the subkey "12" under kReminders. Fire, Dismiss and the report all go through this,
// so they agree on the name.
std::u16string KeyOf(uint32_t oid) {
    return kReminders + u"\\" + Utf8ToUtf16(std::to_string(oid));
}

// An OLE date counts days, with the time as the fraction: 36526.5 is noon on 1 January 2000. Only
// the time is formatted; a date that cannot be converted gives an empty text.
std::u16string ShortTime(double date) {
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st)) return u"";
    WCHAR text[32] = {};
    if (!GetTimeFormatW(0, TIME_NOSECONDS, &st, nullptr, text, 32)) return u"";
    return text;
}

// Has to follow each change of g_active. The newest reminder is the active one, and the value is
// removed when none is left.
void SetActive() {
    if (g_active.empty())
        RegStoreDeleteValue(kReminders, u"Active");
    else
        RegStoreSetString(kReminders, u"Active", Utf8ToUtf16(std::to_string(g_active.back())));
}

// The oid leaves the list first, so a second dismissal of the same reminder ends at the search and
// changes nothing.
bool Dismiss(uint32_t oid) {
    auto it = std::find(g_active.begin(), g_active.end(), oid);
    if (it == g_active.end()) return false;
    g_active.erase(it);
    RegStoreDeleteKey(KeyOf(oid));
    SetActive();
    ShellBubbleClose(oid);
    return true;
}

void DismissedInBubble(uint32_t oid) {
    Dismiss(oid);
}

// Appointments are looked up before tasks. An oid that is neither changes nothing and gives false.
// For a task, Time and Location are written as empty texts, which also replaces values from an
// earlier firing.
bool Fire(uint32_t oid) {
    std::u16string time, location, description;
    PimWireAppointment a;
    PimWireTask t;
    if (PimFindAppointment(oid, &a)) {
        if (!a.all_day) time = ShortTime(a.start) + u" - " + ShortTime(a.end);
        location = a.location;
        description = a.subject;
    } else if (PimFindTask(oid, &t)) {
        description = t.subject;
    } else {
        return false;
    }
    const std::u16string key = KeyOf(oid);
    RegStoreSetString(key, u"Time", time);
    RegStoreSetString(key, u"Location", location);
    RegStoreSetString(key, u"Description", description);
    // Firing again moves a reminder to the end and does not list it twice: {3, 5, 7} with 3 fired
    // becomes {5, 7, 3}, and "Active" becomes "3".
    std::erase(g_active, oid);
    g_active.push_back(oid);
    SetActive();
    ShellBubblePop("reminder", oid, DismissedInBubble);
    return true;
}

uint32_t OpReminder(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t action = WireGetU32(in);
    uint32_t oid = WireGetU32(in);
    // Past this check, an action other than PIM_REMINDER_FIRE is taken as a dismissal.
    if (!in.ok || action > PIM_REMINDER_DISMISS) return LINK_BAD_REQUEST;
    bool done = action == PIM_REMINDER_FIRE ? Fire(oid) : Dismiss(oid);
    WirePutU32(out, done ? 1 : 0);
    return LINK_OK;
}
DEVICE_OP(OP_PIM_REMINDER, "pim.reminder", OpReminder);

} // namespace

std::string PimReminderReport() {
    std::string text;
    for (uint32_t oid : g_active) {
        std::u16string description;
        // The subject is read back from the registry, so the report shows what the key holds now.
        // A line looks like: 12 "Lunch" active.
        RegStoreGetString(KeyOf(oid), u"Description", &description);
        text += std::to_string(oid) + " \"" + Utf16ToUtf8(description) + "\"" +
                (oid == g_active.back() ? " active" : "") + "\n";
    }
    return text;
}
