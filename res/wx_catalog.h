// wx's own texts in Chinese (simplified): Debian's translation catalog of
// wxWidgets 3.2, compiled into the program so that the progress and file
// dialogs speak the program's language whatever the system's locale.
#pragma once

#include <cstddef>

struct WxCatalogBytes {
    const unsigned char* data;
    std::size_t size;
};

WxCatalogBytes WxChineseCatalog();
