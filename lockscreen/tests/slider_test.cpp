// The knob: the jump rule, the glide after release, the spring back, which slider the
// state makes, and what each end completes.
#include "lock_timers.h"
#include "lock_window_fixture.h"
#include "slider.h"
#include "slider_forms.h"

#include <vector>

namespace {

// The tests put the slider's geometry, pen data and settings into g, call one slider function and
// read the result back from g. Track() writes the same track, knob position and lock flag each
// time, so a row that unlocked or moved the knob does not affect the next one. It leaves the pen,
// key, label and timer state alone, and tests that change those set them per row. The last test
// goes the whole way instead: TakeKnob, then KnobPenMove for each pen position, until the service
// gets its message and the window is hidden.
class SliderTest : public LockWindowTest {
  protected:
    // The one-way track of the example: knob 40 wide, from 20 to 172, rest in the middle.
    void Track() {
        LockLayout& l = g.layout;
        l.KnobWidth = 40;
        l.KnobStartX = 20;
        l.KnobEndX = 172;
        l.KnobRestX = 96;
        g.content.KnobX = 20;
        g.modes.LockedFlag = 1;
    }
};

TEST_F(SliderTest, AMoveLongerThanTheTrackIsAJump) {
    // The knob starts at 25, so the rows are moves of 145, 135, 142 to the left and 143 to the
    // right. The 142 is still taken and the 143 is refused, which pins the limit to the pixel.
    struct Row {
        LONG to;
        bool taken;
    } rows[] = {{170, false}, {160, true}, {25 - 142, true}, {25 + 143, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.to);
        Track();
        g.content.KnobX = 25;
        g.modes.PenOnKnob = 1;
        // Start values other than zero, or the checks for cleared accumulators in a refused move
        // would pass without any clearing.
        g.content.AccDx = -30;
        g.content.AccDt = 40;
        KnobDrag(g, r.to);
        if (r.taken) {
            // The leftward row aims at -117; the move is taken but the knob is held at KnobStartX,
            // 20.
            EXPECT_EQ(g.content.KnobX, r.to < 20 ? 20 : r.to);
            EXPECT_EQ(g.modes.PenOnKnob, 1);
        } else {
            EXPECT_EQ(g.content.KnobX, 25) << "the knob stays";
            EXPECT_EQ(g.modes.PenOnKnob, 0) << "the pen lost it";
            EXPECT_EQ(g.content.AccDx, 0);
            EXPECT_EQ(g.content.AccDt, 0u);
        }
    }
}

TEST_F(SliderTest, GlideStepsShrinkByTheDecayAndMayCompleteTheSlide) {
    struct Row {
        const char* name;
        double acc_dx;
        // With AccDx -10 the steps are 50, 30, just under 18, 10.8, 6.48 and so on, giving 20, 70,
        // 100, 117. The third step would be 18 by hand, but in double precision it falls a hair
        // short and truncates to 17. A negative AccDx moves the knob to the right.
        std::vector<LONG> knob; // after each step; -1 once the slide completed
    } rows[] = {
        // Each step truncated toward zero after the 0.6 decay in double precision.
        {"a short flick glides and stops", -10, {70, 100, 117, 127, 133, 136, 138, 139, 139}},
        {"a fast flick unlocks", -20, {120, -1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Track();
        g.settings.SliderInertia = 5;
        g.content.AccDx = r.acc_dx;
        g.content.AccDt = 100;
        for (LONG want : r.knob) {
            GlideStep(g);
            // The fast flick steps 100 to 120, and the next 60 would reach 180, past KnobEndX at
            // 172, so that step completes the slide.
            if (want < 0) {
                EXPECT_EQ(g.modes.LockedFlag, 0) << "unlocked";
                EXPECT_EQ(g.content.KnobX, g.layout.KnobStartX) << "the knob back at rest";
            } else {
                EXPECT_EQ(g.content.KnobX, want);
            }
        }
        // The ninth step is about 0.84 and truncates to nothing: the knob stays at 139, and AccDx
        // must be zero or the glide would stay pending for ever.
        if (r.knob.back() >= 0) {
            EXPECT_EQ(g.content.AccDx, 0) << "the glide has ended";
            EXPECT_EQ(g.modes.LockedFlag, 1);
        }
    }
}

// Either of the last two speeds reaching 60 is enough for a glide, so one slow sample before the
// release does not cancel it. A last move more than 150 old cancels it at any speed. GlideDecision
// reports through AccDx: left as it was the glide goes on, zeroed it is dropped.
TEST_F(SliderTest, ReleaseDropsTheGlideWhenThePenSlowedOrRested) {
    struct Row {
        double speed, prev_speed;
        DWORD last_dt;
        bool glides;
    } rows[] = {{59, 59, 20, false},
                {60, 10, 20, true},
                {10, 60, 20, true},
                {500, 500, 151, false},
                {500, 500, 150, true}};
    for (const Row& r : rows) {
        Track();
        g.content.Speed = r.speed;
        g.content.PrevSpeed = r.prev_speed;
        g.content.LastMoveDt = r.last_dt;
        g.content.AccDx = -40;
        g.content.AccDt = 60;
        GlideDecision(g);
        EXPECT_EQ(g.content.AccDx != 0, r.glides)
            << r.speed << " " << r.prev_speed << " " << r.last_dt;
    }
}

TEST_F(SliderTest, SpringBackAndKeySlide) {
    const LONG spring = g.sizes.SpringStep;
    EXPECT_EQ(spring, ScaleForDpi(32)) << "32 pixels, 64 on a high-resolution screen";
    struct Row {
        const char* name;
        BYTE slider_position, dual, key;
        // Where the step is longer than the way left, the knob lands on the rest position: 21
        // stops at 20, and 100 stops at 96. Either SliderPosition or DualLabels makes the middle
        // the rest position.
        LONG from, want;
    } rows[] = {
        {"one-way: toward the start", 0, 0, 0, 100, 100 - spring},
        {"one-way: not past the start", 0, 0, 0, 21, 20},
        {"centred: toward the middle from the left", 1, 0, 0, 30, std::min<LONG>(30 + spring, 96)},
        {"centred: stops at the middle", 0, 1, 0, 100, 96},
        {"a key drives the knob toward the end", 0, 0, 1, 20, 20 + g.sizes.AutoSlideStep},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Track();
        g.settings.SliderPosition = r.slider_position;
        g.modes.DualLabels = r.dual;
        g.modes.KeyAutoSlide = r.key;
        g.modes.PenOnKnob = r.key;
        g.content.KnobX = r.from;
        SliderTick(g);
        EXPECT_EQ(g.content.KnobX, r.want);
    }
    // A pending glide keeps the knob where it is.
    Track();
    // The last row left both flags set and Track() does not clear them. With them on, the tick
    // would drive the knob to the end and not test the glide.
    g.modes.KeyAutoSlide = g.modes.PenOnKnob = 0;
    g.content.KnobX = 100;
    g.content.AccDx = -5;
    g.content.AccDt = 10;
    SliderTick(g);
    EXPECT_EQ(g.content.KnobX, 100);
}

// Two labels win over a target: the third row has both and gives SlideDismiss, not SlideView.
TEST_F(SliderTest, KindByState) {
    struct Row {
        const char* name;
        BYTE state, target, dual;
        SliderKind want;
    } rows[] = {
        {"plain", ScreenLock, TargetNone, 0, SlideUnlock},
        {"a target", ScreenLock, TargetVoicemail, 0, SlideView},
        {"two labels", ScreenMessagePreview, TargetMessage, 1, SlideDismiss},
        {"power off", ScreenPowerOff, TargetNone, 0, SlidePowerOff},
    };
    for (const Row& r : rows) {
        g.modes.ScreenState = r.state;
        g.modes.SlideTarget = r.target;
        g.modes.DualLabels = r.dual;
        EXPECT_EQ(GetSliderKind(g), r.want) << r.name;
    }
}

TEST_F(SliderTest, TheStartEndUnlocksWithACentredKnobAndDismissesWithTwoLabels) {
    struct Row {
        const char* name;
        BYTE slider_position, dual;
        bool unlocked, knob_locked;
    } rows[] = {
        {"one-way: held at the start", 0, 0, false, false},
        {"centred: unlocks", 1, 0, true, false},
        {"two labels: dismisses", 0, 1, false, false},
        {"two labels, centred: dismisses and holds the knob", 1, 1, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Track();
        g.settings.SliderPosition = r.slider_position;
        g.modes.DualLabels = r.dual;
        g.modes.ScreenState = r.dual ? ScreenMessagePreview : ScreenLock;
        g.modes.SlideTarget = r.dual ? TargetMessage : TargetNone;
        g.content.KnobX = 40;
        // From 40 to 20 is a short move, so the jump rule does not interfere and the knob arrives
        // exactly at KnobStartX.
        KnobDrag(g, 20);
        EXPECT_EQ(g.modes.LockedFlag, r.unlocked ? 0 : 1);
        EXPECT_EQ(g.modes.KnobLocked, r.knob_locked ? 1 : 0);
        if (r.dual) {
            EXPECT_EQ(g.modes.ScreenState, ScreenLock);
            EXPECT_EQ(g.modes.SlideTarget, TargetNone);
            EXPECT_EQ(g.modes.DualLabels, 0);
            EXPECT_EQ(TimerRan(KNOB_RESET_TIMER), r.knob_locked);
        }
        // Track() does not reset KnobLocked, so a held knob would carry over into a following row.
        g.modes.KnobLocked = 0;
        g.modes.LockedFlag = 1;
    }
}

TEST_F(SliderTest, DraggingTheKnobToTheEndUnlocks) {
    Track();
    g.layout.TrackY = 200;
    g.content.PenX = 40;
    g.content.PenY = 210;
    TakeKnob(g);
    // Steps of 60 pixels stay under the jump limit; one move of 160 would be refused. Together
    // they exceed the 152 pixels between the two ends.
    for (LONG x : {80, 140, 200}) {
        g.content.PenX = x;
        KnobPenMove(g);
    }
    EXPECT_EQ(g.modes.LockedFlag, 0);
    EXPECT_EQ(Count(service, WM_Unlocked), 1);
    EXPECT_FALSE(IsWindowVisible(g.LockWindow));
}

} // namespace
