// The power thread's work on one broadcast: the rule chosen, its facts gathered from
// the service's state, its decision carried out.
#pragma once

#include "power_rules.h"

void ActOnPowerBroadcast(const PowerBroadcastView& b);
