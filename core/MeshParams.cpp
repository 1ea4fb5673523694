#include "MeshParams.h"

#include <cstring>

#include "ParamFields.h"

void SetDefaultMeshParams(MeshParams* record) {
  // Fields without a first-use value (fromGo, the dialog rectangle) start at 0.
  std::memset(record, 0, sizeof *record);
  for (const ParamField& field : kParamFields) {
    if (field.hasFirstUse) SetFieldValue(record, field, field.firstUse);
  }
}
