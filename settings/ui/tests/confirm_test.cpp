// The bottom bar's questions and their answers: what Yes runs, what No and a touch
// elsewhere leave, and which buttons the special pages let through.
#include "input_fixture.h"

#include "status_bar.h"
#include "theme_job.h"

void SettingsWindowTest::StopRegistryNotificationsForTest() {
    StopRegistryNotifications();
}

namespace {

class ConfirmTest : public InputTest {
  protected:
    LONG BarX(int index) { return index * (g_settings.ui.ScreenWidth / 4) + 10; }
    LONG BarY() { return g_settings.ui.BottomBarTop + 5; }
    void Ask(int index) { Touch(BarX(index), BarY(), 50); }
    void Yes() {
        const PageUiState& ui = g_settings.ui;
        Touch(ui.YesButtonX + 5, ui.ConfirmButtonY + 5, 50, true);
    }
    void No() {
        const PageUiState& ui = g_settings.ui;
        Touch(ui.NoButtonX + 5, ui.ConfirmButtonY + 5, 50);
    }
    // A switch of the first page that is always enabled, flipped by the test.
    int FlipASwitch() {
        g_store.CallerIdAtLoad = 0; // no notice box on the way out
        OpenPage(0);
        for (int i = 0; i < g_settings.table.categories[0].count; i++) {
            SettingsItem& r = Row(0, i);
            if (r.kind != KindSwitch || r.dependsOn != ALWAYS_ENABLED) continue;
            r.value = 1 - r.value;
            return i;
        }
        return -1;
    }
};

TEST_F(ConfirmTest, SaveAndYesSavesRestartsTheOthersAndQuits) {
    PageUiState& ui = g_settings.ui;
    ASSERT_GE(FlipASwitch(), 0);
    Ask(1);
    EXPECT_EQ(ui.PendingConfirm, ConfirmSave);
    Yes();
    EXPECT_EQ(ui.Quitting, 1);
    EXPECT_FALSE(g_store.ResetPending);
    Ctl({"clock", "run"}); // the quit timer fades the screen on the phone's clock
    ASSERT_TRUE(PumpUntil([&] { return !SeenBy(lock, WM_CLOSE).empty(); }));
    std::ifstream exported(InstallFolder(phone.phone) + "/veyra Settings.reg");
    EXPECT_TRUE(exported.good()) << "the save wrote its export";
}

TEST_F(ConfirmTest, ASaveThatFailsKeepsThePageAndQuitsNothing) {
    PageUiState& ui = g_settings.ui;
    ASSERT_GE(FlipASwitch(), 0);
    Ctl({"reg", "fail-writes", "on"});
    Ask(1);
    std::thread answer([&] { TestPhoneAnswerBox(phone.phone, "Cannot save the settings."); });
    Yes();
    answer.join();
    Ctl({"reg", "fail-writes", "off"});
    EXPECT_EQ(ui.PendingConfirm, ConfirmNone);
    EXPECT_EQ(ui.Quitting, 0);
    EXPECT_EQ(ui.PageState, State_Settings);
    PumpMessages();
    EXPECT_TRUE(SeenBy(lock, WM_CLOSE).empty());
    EXPECT_TRUE(SeenBy(service, WM_CLOSE).empty());
}

TEST_F(ConfirmTest, ExitDefaultAndNoDoWhatTheyAsk) {
    PageUiState& ui = g_settings.ui;
    const int row = FlipASwitch();
    ASSERT_GE(row, 0);
    const int32_t flipped = Row(0, row).value;
    // No closes the question; a touch elsewhere leaves it; a row tap while it is open
    // changes nothing.
    Ask(2);
    EXPECT_EQ(ui.PendingConfirm, ConfirmDefault);
    Touch(ui.ScreenWidth / 2, ui.ConfirmButtonY + 5, 50);
    EXPECT_EQ(ui.PendingConfirm, ConfirmDefault);
    Touch(ui.OnOffX + 2, RowTop(row) + 2, 50);
    EXPECT_EQ(Row(0, row).value, flipped);
    No();
    EXPECT_EQ(ui.PendingConfirm, ConfirmNone);
    // Default and Yes: the values back to their defaults, the question closed.
    Ask(2);
    Yes();
    EXPECT_EQ(ui.PendingConfirm, ConfirmNone);
    EXPECT_TRUE(g_store.ResetPending);
    EXPECT_EQ(ui.Quitting, 0);
    // Exit and Yes: quit, nothing saved, nobody restarted.
    Ask(3);
    EXPECT_EQ(ui.PendingConfirm, ConfirmExit);
    Yes();
    EXPECT_EQ(ui.Quitting, 1);
    Ctl({"clock", "run"});
    PumpMessages();
    EXPECT_TRUE(SeenBy(lock, WM_CLOSE).empty());
    std::ifstream exported(InstallFolder(phone.phone) + "/veyra Settings.reg");
    EXPECT_FALSE(exported.good());
}

TEST_F(ConfirmTest, TheSpecialPagesLetOnlyExitAndAnIdleBackThrough) {
    PageUiState& ui = g_settings.ui;
    for (BYTE state : {State_SleepTimer, State_Theme}) {
        SCOPED_TRACE((int)state);
        ui.PageState = state;
        Ask(1);
        Ask(2);
        EXPECT_EQ(ui.PendingConfirm, ConfirmNone);
        Ask(3);
        EXPECT_EQ(ui.PendingConfirm, ConfirmExit);
        No();
        EXPECT_EQ(ui.PendingConfirm, ConfirmNone);
    }
    g_theme_job.ThemeJobState = ThemeSaving;
    Ask(0);
    EXPECT_EQ(ui.PageState, State_Theme);
    g_theme_job.ThemeJobState = ThemeIdle;
    ASSERT_TRUE(LoadThemePageGraphics());
    Touch(BarX(0), BarY(), 50, true);
    EXPECT_EQ(ui.PageState, State_Menu);
    EXPECT_EQ(g_settings.images.SpecialPageImage.width, 0) << "the Theme page unloaded";
}

TEST_F(ConfirmTest, YesOnTheLanguageQuestionSavesAndQuitsOnTheDeleteQuestionCloses) {
    PageUiState& ui = g_settings.ui;
    ui.PageState = State_Language;
    ui.PendingConfirm = ConfirmLanguage;
    ui.ConfirmYesPressed = 0;
    Yes();
    EXPECT_EQ(ui.Quitting, 1);
    Ctl({"clock", "run"}); // the quit timer fades the screen on the phone's clock
    ASSERT_TRUE(PumpUntil([&] { return !SeenBy(lock, WM_CLOSE).empty(); }));
    // Delete and Yes: the exception goes, the question closes.
    ui.Quitting = 0;
    ui.PageState = State_Exception;
    ui.PendingConfirm = ConfirmDelete;
    Yes();
    EXPECT_EQ(ui.PendingConfirm, ConfirmNone);
    EXPECT_EQ(ui.Quitting, 0);
}

} // namespace
