// The summary zotscene prints after a scene file's log.
#include "tools/zotscene/scene_summary.h"

namespace {

// Any code not listed here prints "unknown" rather than failing.
const char* loadErrorText(int32_t error) {
  switch (error) {
    case NoLoadError: return "none";
    case CannotOpen: return "Err=1, the file cannot be opened";
    case OutOfMemory: return "Err=2, out of memory";
    case KindNotFound: return "Err=3, the file ended while a keyword still wanted a value";
    case UnexpectedEnd: return "Err=4, the file ended inside a block or after a value no keyword took";
    case TooDeep: return "Err=5, blocks nested too deep";
    default: return "unknown";
  }
}

}  // namespace

// The member pointer picks the ambient, diffuse or specular array, so all three setters share one
// path; marking the slot used is what lets print list it.
void SceneSummary::setColour(int32_t index, float (MaterialInfo::*colour)[3], float r, float g, float b) {
  MaterialInfo& material = materials[index];
  material.used = true;
  (material.*colour)[0] = r;
  (material.*colour)[1] = g;
  (material.*colour)[2] = b;
}

// Marks the slot used too, so a material with only a power set is still printed.
void SceneSummary::setMaterialPower(int32_t index, float power) {
  materials[index].used = true;
  materials[index].power = power;
}

void SceneSummary::print(FILE* out, const SceneLoader& loader) const {
  std::fprintf(out, "\n== Summary\n");
  std::fprintf(out, "meshes: %zu\n", meshes.size());
  for (size_t i = 0; i < meshes.size(); ++i) {
    const MeshInfo& mesh = meshes[i];
    // A mesh whose vertex or face count reads -1 never had an allocation call, since -1 is the
    // default; a material such as -1 gets "(no such slot)".
    std::fprintf(out, "  mesh %zu: %d vertices (%d set, %d normals), %d faces (%d set), material %d%s\n", i,
                 mesh.vertexCount, mesh.verticesSet, mesh.normalsSet, mesh.faceCount, mesh.facesSet, mesh.material,
                 mesh.material < 0 || mesh.material >= SceneStore::kMaterialCount ? " (no such slot)" : "");
  }
  // The loader's count of materials read sits beside the fixed number of slots, and the two can
  // differ.
  std::fprintf(out, "materials: %d in the file, %d slots\n", loader.materialCounter, SceneStore::kMaterialCount);
  for (int32_t i = 0; i < SceneStore::kMaterialCount; ++i) {
    const MaterialInfo& m = materials[i];
    if (!m.used) continue;
    std::fprintf(out, "  material %d: ambient %g %g %g, diffuse %g %g %g, specular %g %g %g, power %g\n", i,
                 double(m.ambient[0]), double(m.ambient[1]), double(m.ambient[2]), double(m.diffuse[0]),
                 double(m.diffuse[1]), double(m.diffuse[2]), double(m.specular[0]), double(m.specular[1]),
                 double(m.specular[2]), double(m.power));
  }
  // The loader's counts of keys read are printed beside the counts of key calls that reached this
  // builder.
  std::fprintf(out, "camera keys: %d positions, %d rotations, %d Bezier (stored %d, %d, %d)\n", loader.positionCounter,
               loader.rotationCounter, loader.bezierCounter, positionKeys, rotationKeys, targetKeys);
  std::fprintf(out, "refused lines: %d\n", loader.refusedLines);
  std::fprintf(out, "load error: %s\n", loadErrorText(loader.loadError));
  // The open-blocks line appears only when the file ended with blocks still open.
  if (loader.openBlocksAtEnd > 0) {
    std::fprintf(out, "open blocks: %d at the end, the file is cut short\n", loader.openBlocksAtEnd);
  }
}

int exitStatus(const SceneLoader& loader) {
  // CannotOpen is tested first: otherwise the next test would also catch it and give 3.
  if (loader.loadError == CannotOpen) return kSceneNotRead;
  // No error but 2 open blocks still gives kSceneLoadedInPart.
  if (loader.loadError != NoLoadError || loader.openBlocksAtEnd > 0) return kSceneLoadedInPart;
  return kSceneLoaded;
}
