#pragma once
// randomTexture: at start gives the shared material `mat` one of `texs` at random as its main
// texture (every renderer using the material changes with it). No candidates: nothing changes.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/render_refs.h"

class randomTexture : public binrun::Component {
  public:
    binrun::MaterialHandle mat;
    std::vector<binrun::TextureHandle> texs;

    void onStart() override;

    static void reflect(binrun::Reflect<randomTexture>& r) {
        r.field("mat", &randomTexture::mat);
        r.field("texs", &randomTexture::texs);
    }
};
