// The state-watch table and the rules that decide which watches are registered.
#include "protocol/protocol.h"
#include "registry/registry.h"
#include "state_watches.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the table of watched registry states and how ResolveWatch turns an entry into a
// registration. The first test walks the table for order, gaps, messages and masks. The second
// gives ResolveWatch an entry, a set of globals and the results of device probes, and compares
// whether the watch is registered and which root, subkey and value it ends up with.
TEST(StateWatches, TableNumbersAndMessages) {
    std::set<int> numbers;
    int previous = -1;
    for (size_t i = 0; i < kStateWatchCount; i++) {
        const StateWatch& w = kStateWatches[i];
        // Strictly greater, so this rules out duplicates as well as a wrong order. Starting from
        // -1 lets number 0 pass.
        EXPECT_GT(w.number, previous) << "registration order";
        previous = w.number;
        EXPECT_LT(w.number, STATE_WATCH_SLOTS);
        EXPECT_NE(ProtocolMessageName(w.message), nullptr) << w.number;
        numbers.insert(w.number);
    }
    // 26 to 35 are the FlexMail storages, 36 is never used.
    for (int n = 0; n < STATE_WATCH_SLOTS; n++)
        EXPECT_EQ(numbers.count(n) == 1, n < 26 || n > 36) << n;
    // The three Bluetooth watches share one value under three masks.
    EXPECT_EQ(kStateWatches[8].mask, 0x14u);
    // Index and number agree up to 25, as there is no gap before it. The 0x14 above is 0x10 and
    // 0x04 together, so it shares its lower bit with watch 25.
    EXPECT_EQ(kStateWatches[16].mask, 0x01u);
    EXPECT_EQ(kStateWatches[25].mask, 0x04u);
}

// Searches by number because the index falls behind after the gap: number 37 sits at index 26. An
// unknown number is recorded as a failure and gives an empty static entry, so the returned
// reference stays valid and the test goes on.
const StateWatch& Watch(int number) {
    for (size_t i = 0; i < kStateWatchCount; i++)
        if (kStateWatches[i].number == number) return kStateWatches[i];
    static StateWatch none{};
    ADD_FAILURE() << "no watch " << number;
    return none;
}

TEST(StateWatches, ConditionsFollowSettingsAndDevice) {
    struct Case {
        int number;
        void (*set)(ServiceGlobals&);
        // The first field decides watch 6. The second decides watch 37: 0 leaves it out, 1 takes
        // SlideKey and 2 takes SlidingOut.
        WatchProbes probes;
        bool registered;
        // A 0 root or a null text means that the case doesn't check that part, not that it must be
        // empty.
        HKEY root;
        const WCHAR* subkey;
        const WCHAR* value;
    } cases[] = {
        {2, [](ServiceGlobals&) {}, {}, true, HKEY_CURRENT_USER, nullptr, u"Count"},
        {2,
         [](ServiceGlobals& g) { g.KoreanSMSpatch = 1; },
         {},
         true,
         HKEY_LOCAL_MACHINE,
         nullptr,
         u"Count"},
        {6, [](ServiceGlobals&) {}, {false, 0}, false, 0, nullptr, nullptr},
        {6, [](ServiceGlobals&) {}, {true, 0}, true, HKEY_CURRENT_USER, nullptr, nullptr},
        {13, [](ServiceGlobals& g) { g.ShowTask = 0; }, {}, false, 0, nullptr, nullptr},
        {13, [](ServiceGlobals& g) { g.ShowTask = 1; }, {}, true, 0, nullptr, u"Active"},
        {13, [](ServiceGlobals& g) { g.ShowTask = 2; }, {}, true, 0, nullptr, u"Due Today"},
        {13, [](ServiceGlobals& g) { g.ShowTask = 3; }, {}, false, 0, nullptr, nullptr},
        {24, [](ServiceGlobals& g) { g.ShowWeather = 3; }, {}, false, 0, nullptr, nullptr},
        {24,
         [](ServiceGlobals& g) { g.ShowWeather = 7; },
         {},
         true,
         0,
         u"Software\\HTC\\Manila",
         u"Weather.LastUpdateTime"},
        {24,
         [](ServiceGlobals& g) { g.ShowWeather = 5; },
         {},
         true,
         0,
         u"Software\\Kestrin\\Veyra",
         u"UserWeather"},
        {37, [](ServiceGlobals&) {}, {false, 0}, false, 0, nullptr, nullptr},
        {37, [](ServiceGlobals&) {}, {false, 1}, true, 0, u"System\\GDI\\Rotation", u"SlideKey"},
        {37,
         [](ServiceGlobals&) {},
         {false, 2},
         true,
         0,
         u"Software\\OEM\\Keyboard",
         u"SlidingOut"},
        {41, [](ServiceGlobals& g) { g.ShowAppointment = 0; }, {}, false, 0, nullptr, nullptr},
        {42, [](ServiceGlobals& g) { g.ShowAppointment = 2; }, {}, true, 0, nullptr, nullptr},
        {46, [](ServiceGlobals& g) { g.CallerID = 0; }, {}, false, 0, nullptr, nullptr},
        {49, [](ServiceGlobals& g) { g.CallerID = 3; }, {}, true, 0, nullptr, u"Caller Name"},
        {45, [](ServiceGlobals&) {}, {}, true, HKEY_LOCAL_MACHINE, nullptr, u"Synchronizing"},
    };
    for (const Case& c : cases) {
        // The service's defaults are not applied here, so a case states each setting it depends
        // on.
        ServiceGlobals g{};
        // One setting can choose the source as well as switch the watch: ShowTask 1 watches
        // "Active", 2 watches "Due Today", and 0 or 3 registers nothing.
        c.set(g);
        ResolvedWatch r{};
        bool registered = ResolveWatch(Watch(c.number), g, c.probes, r);
        EXPECT_EQ(registered, c.registered) << "watch " << c.number;
        // The resolved fields are compared only when the watch is both expected and registered; a
        // mismatch between the two has been reported above.
        if (!registered || !c.registered) continue;
        if (c.root) {
            EXPECT_EQ(r.root, c.root) << "watch " << c.number;
        }
        if (c.subkey) {
            EXPECT_EQ(std::u16string(r.subkey), c.subkey) << "watch " << c.number;
        }
        if (c.value) {
            EXPECT_EQ(std::u16string(r.value), c.value) << "watch " << c.number;
        }
    }
}

} // namespace
