#pragma once
// Quality and debug switches for drawing a frame; the settings screen and the console change them.

namespace binrun {

struct RenderSettings {
    bool shadows = true;
    int shadowMapSize = 2048;      // texels along each side of the sun's shadow map
    float shadowDistance = 70.0f;  // metres in front of the camera that receive shadows
    float drawDistance =
        400.0f;  // metres along the camera's axis; farther things are not drawn (the fog hides the edge)
    // The 3D pass is drawn at this fraction of the window's size and stretched to it; the UI is always
    // drawn at full size. The frame is paid per pixel, so 0.75 costs about half of 1.0.
    float renderScale = 1.0f;     // 0.25 .. 1
    bool showDebugLines = false;  // development views: debug lines
    bool showGizmos = false;      // development views: authoring gizmos (lines and cubes)
};

}  // namespace binrun
