// The long-press Send shortcut pointed at the lock screen while it answers a call.
#pragma once

// Slide-to-answer applies to the caller screen being asked for.
bool IsSlideToAnswerActive();
