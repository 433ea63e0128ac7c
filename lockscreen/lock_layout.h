// Every position and size on the lock screen's screens, computed by the layout and only
// read elsewhere. Pixels of the current orientation.
#pragma once

#include "base/types.h"

struct LockLayout {
    BYTE LayoutOrientation = 0; // the orientation the layout was last made for
    LONG ScreenCentreX = 0;
    LONG KnobWidth = 0; // half the knob image's width: one of its two frames

    // The bottom bar: curtain, notice row, track, knob and labels.
    LONG BottomBarY = 0;
    LONG NoticeY = 0, NoticeHitBottom = 0, NoticeRowX = 0;
    LONG TrackX = 0, TrackY = 0;
    LONG KnobStartX = 0, KnobEndX = 0, KnobRestX = 0, KnobY = 0;
    LONG LabelY = 0, LabelEndX = 0, LabelLeftX = 0, LabelRightX = 0;

    // The status bar and the bottom line.
    LONG StatusBatteryX = 0, StatusCentreX = 0, StatusRightX = 0;
    LONG CreditY = 0;
    LONG OwnerX = 0, OwnerY = 0;

    // The top band: clock, date, alarm, appointments, music bar.
    LONG ClockX = 0, ClockBackgroundX = 0;
    LONG AmPmMarkX = 0, HourHandX = 0, MinuteHandX = 0, SecondHandX = 0;
    LONG DateX = 0, DateY = 0;
    LONG AlarmX = 0, AlarmY = 0;
    LONG AppointmentsY = 0, TopBandBottom = 0, TopBandHeight = 0;
    LONG PlayX = 0, BackwardX = 0, ForwardX = 0;
    LONG MusicVolumeBarX = 0, MusicBarY = 0, MusicVolumeBarY = 0, MusicVolumeKnobY = 0;
    LONG MusicVolumeKnobX = 0; // set when the music bar is drawn

    // Weather.
    LONG WeatherIconX = 0, WeatherIconY = 0, WeatherTextX = 0, WeatherTextY = 0;

    // The charging screen.
    LONG BatteryScreenX1 = 0, BatteryScreenX2 = 0, BatteryScreenX3 = 0, BatteryScreenY = 0;

    // The volume overlay (step and button width are set when it loads its images).
    LONG VolumeLeftX = 0, VolumeRightX = 0, VolumeTop = 0, VolumeBarX = 0;
    LONG VolumeButtonX = 0, VolumeButtonY1 = 0, VolumeButtonY2 = 0;
    LONG VolumeBarStep = 0, VolumeButtonWidth = 0;

    // The caller screen, the password pad and the preview panel.
    LONG CallerPictureX = 0, CallerPictureY = 0, CallerNameX = 0, CallerNumberX = 0;
    LONG CallerTextY = 0;
    LONG PadY = 0;
    LONG PanelX = 0, PanelY = 0, PanelIconX = 0, PanelIconY = 0;
    LONG PanelIconSourceX = 0; // the kind's cell in notice.png, set by the panel loaders
    LONG BusySmsButtonGap = 0;
};
