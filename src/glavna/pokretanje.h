#pragma once
// The two forms of the program. Each installs its main thread, runs the program
// (IzvrsiProgram) and returns its exit code; the process-wide set-up comes before.

// Without a display: the plain event loop, messages as log lines.
int PokreniBezProzora();
// With a display: Qt's event loop, the window and the tray icon.
int PokreniSaProzorom(char* program);
