#pragma once
// The start-up: opens the store and the state, then shows the window.

// Start-up: application object, name and icon, working database, store, state, window,
// event loop. A failure before the window shows ends with its message and status 1.
int run(int argc, char** argv);
