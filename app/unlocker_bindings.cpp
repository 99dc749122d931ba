/*
 * Gives the top window's bindings, or null without an application or bindings.
 */
#include "app/unlocker_bindings.h"

#include <wx/app.h>
#include <wx/window.h>

CUnlockerBindings* FindUnlockerBindings() {
    if (!wxTheApp)
        return nullptr;
    return dynamic_cast<CUnlockerBindings*>(wxTheApp->GetTopWindow());
}
