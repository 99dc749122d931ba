#include "app/wx_chinese_texts.h"

#include <wx/arrstr.h>
#include <wx/translation.h>

#include "res/wx_catalog.h"

namespace {

const char* const kLanguage = "zh_CN";

// Hands wx the compiled-in catalog for its own text domain ("wxstd-3.2" or
// "wxstd", whichever wx asks for) and nothing else.
class CompiledInCatalog : public wxTranslationsLoader {
public:
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override {
        if (!domain.StartsWith("wxstd") || lang != kLanguage)
            return nullptr;
        const WxCatalogBytes bytes = WxChineseCatalog();
        return wxMsgCatalog::CreateFromData(
            wxScopedCharBuffer::CreateNonOwned(reinterpret_cast<const char*>(bytes.data),
                                               bytes.size),
            domain);
    }

    wxArrayString GetAvailableTranslations(const wxString& domain) const override {
        wxArrayString languages;
        if (domain.StartsWith("wxstd"))
            languages.push_back(kLanguage);
        return languages;
    }
};

} // namespace

bool UseChineseWxTexts() {
    auto* translations = new wxTranslations;
    translations->SetLoader(new CompiledInCatalog);
    translations->SetLanguage(kLanguage);
    const bool loaded = translations->AddStdCatalog();
    wxTranslations::Set(translations); // wx owns it from here
    return loaded;
}
