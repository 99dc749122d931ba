// The program's own art, SVG files of this folder compiled into the program,
// so that an installed or copied program never misses an icon and every icon
// is sharp at any display scaling.
#pragma once

#include <wx/bmpbndl.h>

// The icon drawn from `<name>.svg` of this folder at `size` (logical pixels);
// an empty bundle when there is no such file.
wxBitmapBundle LoadSvgIcon(const char* name, const wxSize& size);
