// The Quillon program: the application object CQuillonApp does the work.
#include "app/quillon_app.h"

wxIMPLEMENT_APP(CQuillonApp);
