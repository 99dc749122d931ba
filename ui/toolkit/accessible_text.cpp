/*
 * Gives a created window an accessible name, role and description: on GTK through its ATK object,
 * elsewhere only the name, which becomes the window label.
 */
#include "ui/toolkit/accessible_text.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

void SetAccessibleText(wxWindow* window, const wxString& name, AccessibleRole role,
                       const wxString& description) {
    if (!window)
        return;
#ifdef __WXGTK__
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    AtkObject* accessible = widget ? gtk_widget_get_accessible(widget) : nullptr;
    // A window without a native widget or ATK object is left unchanged.
    if (!accessible)
        return;
    // Any role other than PushButton maps to the ATK label role.
    atk_object_set_role(accessible,
                        role == AccessibleRole::PushButton ? ATK_ROLE_PUSH_BUTTON : ATK_ROLE_LABEL);
    atk_object_set_name(accessible, name.utf8_str());
    atk_object_set_description(accessible, description.utf8_str());
#else
    (void)role;
    (void)description;
    window->SetLabel(name);
#endif
}
