#pragma once
// Quality and debug switches for drawing a frame; the settings screen and the console change them.

namespace binrun {

struct RenderSettings {
    bool shadows = true;
    int shadowMapSize = 2048;      // texels along each side of the sun's shadow map
    float shadowDistance = 70.0f;  // metres in front of the camera that receive shadows
    float drawDistance = 400.0f;   // metres; farther things are not drawn (the fog hides the edge)
    bool showDebugLines = false;   // development views: debug lines
    bool showGizmos = false;       // development views: authoring gizmos (lines and cubes)
};

}  // namespace binrun
