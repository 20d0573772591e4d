/*
 * Gathers the folders' type registrations into one Registry, then checks the level run's contracts
 * against it, so registration has to come first.
 */
#include "app/component_registry.h"

void registerAllTypes(binrun::Registry& r) {
    registerPlatformTypes(r);
    registerProgressTypes(r);
    registerLevelRunTypes(r);
    registerGarbageRunTypes(r);
    registerVehicleTypes(r);
    registerPlayerTypes(r);
    registerMenuTypes(r);
    registerEffectTypes(r);
    registerAuthoringTypes(r);
}

std::vector<std::string> checkAllContracts(const binrun::Registry& r) {
    std::vector<std::string> problems;
    // An empty string means the contract holds; only problems are kept.
    for (const binrun::NamedContract& c : levelRunContracts())
        if (std::string p = binrun::checkContract(r, c); !p.empty()) problems.push_back(p);
    return problems;
}
