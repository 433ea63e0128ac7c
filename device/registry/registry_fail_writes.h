// Whether `reg fail-writes on` makes the phone refuse programs' registry writes.
#pragma once

bool RegWritesRefused();
