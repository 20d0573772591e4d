#pragma once
// Stand-ins for the countdown and the truck bridge, registered under the names the garbage run
// calls, so its tests need neither the level run nor the vehicle kit.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

struct CountdownStub : binrun::Component {
    std::vector<int> started, added;
    void startTimerLevel(int s) { started.push_back(s); }
    void addTime(int s) { added.push_back(s); }
    static void reflect(binrun::Reflect<CountdownStub>& r) {
        r.op("startTimerLevel", &CountdownStub::startTimerLevel);
        r.op("addTime", &CountdownStub::addTime);
    }
};

struct BridgeStub : binrun::Component {
    std::vector<bool> calls;  // carActive arguments in order
    void carActive(bool v) { calls.push_back(v); }
    bool held() const { return !calls.empty() && !calls.back(); }
    static void reflect(binrun::Reflect<BridgeStub>& r) { r.op("carActive", &BridgeStub::carActive); }
};
