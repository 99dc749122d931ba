/*
 * Builds the contact panel shown in the content pane. Create makes the panel and one centred
 * static text that holds ContactText's paragraphs. OnInitialUpdate, called after Create, sets the
 * face-colour brush and applies the form background.
 */
#include "app/about_view.h"

#include <wx/stattext.h>

#include "ui/toolkit/form_layout.h"
#include "ui/toolkit/gui_draw_layer.h"

wxString CAboutView::ContactText() {
    // Each paragraph ends in a CRLF pair, so an empty line falls between paragraphs. FromUTF8
    // decodes the non-ASCII characters from the UTF-8 source bytes.
    return wxString::FromUTF8("本软件由 Norvane-Harlo 开发并提供技术支持\r\n"
                              "\r\n"
                              "Norvane-Harlo Systems 2019-2026\r\n"
                              "\r\n"
                              "www.norvane-harlo.example\r\n"
                              "\r\n"
                              "地址：示例市云杉路 88 号 B 座 5 楼\r\n"
                              "\r\n"
                              "电话：555-0142-8800");
}

bool CAboutView::Create(wxWindow* parent, wxWindowID id) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                         wxTAB_TRAVERSAL | wxBORDER_NONE))
        return false;
    SetVirtualSize(DialogRect(this, 0, 0, 289, 178).GetSize());
    m_text = new wxStaticText(this, wxID_ANY, ContactText(), wxDefaultPosition, wxDefaultSize,
                              wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_text->SetSize(DialogRect(this, 7, 61, 275, 110));
    return true;
}

void CAboutView::OnInitialUpdate() {
    m_brushBk = wxBrush(ColourOf(GuiDrawLayer::GetRGBColorFace(kStyleOffice2003)));
    ApplyFormBackground(this);
}
