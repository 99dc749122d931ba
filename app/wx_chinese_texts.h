// wx's own texts (the progress dialog's "Elapsed time", the file dialogs'
// buttons, stock labels) in Chinese like every other text of the program,
// whatever the system's locale: wx's translation catalog is compiled into
// the program and installed as wx's translations at start-up. Only wx's
// messages change; the C library's locale (number and date formats) stays.
#pragma once

// Installs the catalog; true when wx took it.
bool UseChineseWxTexts();
