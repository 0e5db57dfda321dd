/*
 * Calls each feature's registration once, in a fixed order, on one shared context. Each call adds
 * its rows to the same command table, and a state type that an earlier call created is the same
 * object for later ones.
 */
#include "app/features/features.h"

namespace vel {

void registerFeatures(FeatureContext& ctx) {
    registerViewingFeature(ctx);
    registerMeasuringFeature(ctx);
    registerExportFeature(ctx);
    registerOpeningFeature(ctx);
    registerAppearanceFeature(ctx);
    registerDialogsFeature(ctx);
    registerLinkFeature(ctx);
    registerDiscFeature(ctx);
    registerPacsFeature(ctx);
    registerMprFeature(ctx);
    registerVolume3dFeature(ctx);
    registerMaskFeature(ctx);
    registerCaseOrderFeature(ctx);
    registerDerivedFeature(ctx);
}

} // namespace vel
