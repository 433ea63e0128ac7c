#pragma once

// Registers "ddraw.dll" and "GX.dll" with the program's module table. Runs once, before
// main, in every program that takes the keys (so every program with a display).
void RegisterScreenModules();
