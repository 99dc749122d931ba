/*
 * Maps bitmap resource numbers to lists of SVG icon names and loads them as bitmap bundles,
 * keeping each image at its index in the strip.
 */
#include "ui/toolkit/gui_image_strip.h"

#include "res/icons.h"

const std::vector<std::string>& ImageStripNames(int bitmapId) {
    // The navigation items use images 2, 6, 3, 7 and 8 of their strip.
    static const std::vector<std::string> navigation = {
        "", "", "nav_connect", "nav_log", "", "", "nav_records", "nav_contact", "nav_history"};
    static const std::vector<std::string> status = {"connected", "not_connected"};
    static const std::vector<std::string> none;
    switch (bitmapId) {
    case kBitmapNavigation:
        return navigation;
    case kBitmapStatus:
        return status;
    default:
        return none;
    }
}

std::vector<wxBitmapBundle> LoadImageStrip(int bitmapId, int size) {
    std::vector<wxBitmapBundle> images;
    for (const std::string& name : ImageStripNames(bitmapId))
        images.push_back(name.empty() ? wxBitmapBundle()
                                      : LoadSvgIcon(name.c_str(), wxSize(size, size)));
    return images;
}
