// Where the record view finds the unlocker: the application's main window
// offers the device operations (CMainFrame over the library it loaded;
// the record tests' frame likewise).
#pragma once

#include "transfer/unlocker_operations.h"

class CUnlockerBindings {
public:
    virtual ~CUnlockerBindings() = default;
    virtual transfer::UnlockerOperations& UnlockerOperations() = 0;
    // Whether the unlocker is still connected, as far as can be told without
    // a word to it; a main window that finds it gone shows so at once.
    virtual bool UnlockerConnected() = 0;
};

// The operations of the application's main window, or null when the main
// window offers none (the record view then treats every operation as failed).
transfer::UnlockerOperations* FindUnlockerOperations();
// UnlockerConnected of the application's main window; false without one.
bool UnlockerConnected();
