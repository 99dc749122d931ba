/*
 * Both functions look up the application's top window on each call and cast it to
 * CUnlockerBindings, yielding null or false when there is no application or the window offers no
 * bindings.
 */
#include "ui/bindings/unlocker_bindings.h"

#include <wx/app.h>
#include <wx/window.h>

transfer::UnlockerOperations* FindUnlockerOperations() {
    if (!wxTheApp)
        return nullptr;
    auto* bindings = dynamic_cast<CUnlockerBindings*>(wxTheApp->GetTopWindow());
    return bindings ? &bindings->UnlockerOperations() : nullptr;
}

bool UnlockerConnected() {
    if (!wxTheApp)
        return false;
    auto* bindings = dynamic_cast<CUnlockerBindings*>(wxTheApp->GetTopWindow());
    return bindings && bindings->UnlockerConnected();
}
