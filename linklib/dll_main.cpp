// Entry point of vaultix.dll: nothing to set up or tear down here (the one
// serial port is a global object, closed by its destructor at unloading).
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) {
    return TRUE;
}
