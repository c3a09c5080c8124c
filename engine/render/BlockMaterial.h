// The materials that model, static mesh and effect files carry as TXTR blocks: a NAME leaf and
// optionally the image of the texture as a BTMP leaf. Readers append one result per TXTR block,
// empty or not, so that a mesh's material index counts TXTR blocks in file order.
#pragma once
#include <memory>
#include <string>
#include "IMaterial.h"
#include "foundation/blockfile.h"

namespace client {

// Where a light-mapped file's materials without an embedded image are looked for.
extern const char* const kTextureFolder;

// base: the asset's name without its extension. An embedded image becomes the material
// base + "/" + NAME, made once and shared through the resource cache; without one the material
// is looked up by name (in kTextureFolder when light-mapped, else beside the asset), and a
// light-mapped one-layer material gains the light-map layer once. Empty for a block with
// neither an image nor a name. Logs nothing; a material that can't be loaded throws.
std::shared_ptr<IMaterial> LoadBlockMaterial(const std::string& base,
                                             const shared::BlockFile::Block& block,
                                             bool lightmapped);

}  // namespace client
