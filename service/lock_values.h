// Values of the system and of device makers that the service changes while locked: the
// system's lock bit, the HTC long-press End action and the Samsung mouse action. Each is
// put back at unlock and, after a crash, at the next start (from the Backup subkey).
#pragma once

// Bit 0 of HKLM "System\State" "Lock" (only while Locked, without NoSystemLock); the
// phone-line monitor clears it while a call rings and sets it again afterwards.
void SetSystemLockBit();
void ClearSystemLockBit();
// Start-up: puts back what a run that ended while locked left changed.
void RestoreLockValueBackups();
