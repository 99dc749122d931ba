// CAboutView: the contact view in the right-hand pane: the maker's notice,
// name, web address, postal address and telephone number, centred on the
// form's face colour.
#pragma once

#include <wx/brush.h>
#include <wx/panel.h>

class wxStaticText;

class CAboutView : public wxPanel {
public:
    CAboutView() = default;
    explicit CAboutView(wxWindow* parent, wxWindowID id = wxID_ANY) { Create(parent, id); }

    // Makes the form with its text at the template position.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);
    // Called by the frame once the view is made: the form background.
    void OnInitialUpdate();

    wxStaticText* GetContactText() const { return m_text; }
    const wxBrush& GetBackgroundBrush() const { return m_brushBk; }

    // The five paragraphs, separated by an empty line (UTF-8 source text).
    static wxString ContactText();

private:
    wxBrush m_brushBk; // face colour of look 32770, made at initial update
    wxStaticText* m_text = nullptr;
};
