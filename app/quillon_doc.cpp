/*
 * The document's only work is its title: a new document takes the fixed caption text around the
 * running application's version.
 */
#include "app/quillon_doc.h"

#include "app/quillon_app.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQuillonDoc, wxDocument);

wxString CQuillonDoc::TitleFor(const wxString& version) {
    return wxString::FromUTF8("禾朗电子锁管理程序 ") + version +
           wxString::FromUTF8("   ----  广东省禾朗暖通设备有限公司");
}

bool CQuillonDoc::OnNewDocument() {
    if (!wxDocument::OnNewDocument())
        return false;
    SetTitle(TitleFor(CQuillonApp::Version()));
    return true;
}

bool CQuillonDoc::OnCreate(const wxString& /*path*/, long /*flags*/) {
    return true;
}
