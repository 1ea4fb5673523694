// The resource ids, shared by QuibMesh.rc and the code that asks the host for the
// resources. Plain definitions, so that the resource compiler reads them too.
#pragma once

#define QUIB_PIPL_ID 16000            // the PiPL: how the host loads the module
#define QUIB_FILTER_STRINGS_ID 16000  // string list: the filter's category and title
#define QUIB_ERROR_STRINGS_ID 16050   // string list: error codes and their sentences
#define QUIB_ABOUT_DIALOG_ID 16050    // dialog template: the About box
#define QUIB_ERROR_DIALOG_ID 16051    // dialog template: the error report
#define QUIB_MESH_DIALOG_ID 16100     // dialog template: the parameter dialog, items made in code
