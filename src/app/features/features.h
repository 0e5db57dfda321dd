#pragma once
// Every feature of the main window, each adding its command rows (and keeping its state and its
// windows) through one registration call. A feature that is not built yet registers rows that say
// so; when it arrives, its file registers the real rows in their place.

#include "app/commands.h"
#include "app/features/feature_context.h"

namespace vel {

void registerViewingFeature(FeatureContext& ctx);    // frames, window, zoom, layouts, switches, cine
void registerMeasuringFeature(FeatureContext& ctx);  // tools and measurement keys
void registerExportFeature(FeatureContext& ctx);     // export, print, clipboard
void registerOpeningFeature(FeatureContext& ctx);    // open dialogs, recent list, new window, exit
void registerAppearanceFeature(FeatureContext& ctx); // themes and languages
void registerDialogsFeature(FeatureContext& ctx);    // tags, help, about
void registerLinkFeature(FeatureContext& ctx);       // open a shared link
void registerDiscFeature(FeatureContext& ctx);       // Open CD-ROM
void registerPacsFeature(FeatureContext& ctx);       // PACS search
void registerMprFeature(FeatureContext& ctx);        // MPR window, reformats, four-pane view
void registerVolume3dFeature(FeatureContext& ctx);   // 3D window
void registerMaskFeature(FeatureContext& ctx);       // segmentation mask
void registerCaseOrderFeature(FeatureContext& ctx);  // case order and smart fill of the mask
void registerDerivedFeature(FeatureContext& ctx);    // DSA, fusion, time-intensity curve

// All of the above, in this order.
void registerFeatures(FeatureContext& ctx);

} // namespace vel
