#pragma once
// A stand-in for the truck bridge, registered under the name the garbage run calls, so its tests
// need no vehicle kit.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

struct BridgeStub : binrun::Component {
    std::vector<bool> calls;  // carActive arguments in order
    void carActive(bool v) { calls.push_back(v); }
    bool held() const { return !calls.empty() && !calls.back(); }
    static void reflect(binrun::Reflect<BridgeStub>& r) { r.op("carActive", &BridgeStub::carActive); }
};
