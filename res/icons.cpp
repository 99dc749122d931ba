/*
 * Scans the embedded SVG table in order, and the first entry whose name matches exactly is
 * rendered as a scalable bundle of the asked size.
 */
#include "res/icons.h"

#include <cstring>
#include <string>

#include "res/icons_data.h"

wxBitmapBundle LoadSvgIcon(const char* name, const wxSize& size) {
    for (const EmbeddedSvg& svg : kEmbeddedSvgs) {
        if (std::strcmp(svg.name, name) == 0)
            return wxBitmapBundle::FromSVG(std::string(svg.text).c_str(), size);
    }
    return wxBitmapBundle();
}
