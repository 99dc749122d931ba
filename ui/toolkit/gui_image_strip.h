// The program's image strips: a bitmap resource number names a list of SVG
// files of res/, one per image index ("" where the strip has no image).
#pragma once

#include <string>
#include <vector>

#include <wx/bmpbndl.h>

constexpr int kBitmapNavigation = 130; // 32-pixel navigation images
constexpr int kBitmapStatus = 131;     // 16-pixel connection state images

// The SVG names of a strip, by image index; empty for an unknown strip.
const std::vector<std::string>& ImageStripNames(int bitmapId);

// The images of a strip at `size` logical pixels (an empty bundle where the
// strip has no image).
std::vector<wxBitmapBundle> LoadImageStrip(int bitmapId, int size);
