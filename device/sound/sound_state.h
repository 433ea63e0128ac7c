// What the sound area's files share: the failure switches and the wave volume of device
// 0 with its history, so that a log line can tell the volume at any moment.
#pragma once

#include <cstdint>

uint32_t SoundFailBits();
uint32_t SoundWaveVolume();
// The wave volume as it was at that phone tick (the last change at or before it).
uint32_t SoundWaveVolumeAt(uint64_t tick);
