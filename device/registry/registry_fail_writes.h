// Whether `reg fail-writes on` makes the phone refuse a registry write: only programs'
// writes are refused; the control tool (the world around the phone) still writes.
#pragma once

struct DevConn;

bool RegWritesRefused(const DevConn& c);
