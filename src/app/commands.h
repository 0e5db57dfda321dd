#pragma once
// The main window's command identifiers; the dispatcher that runs them is ui/dispatcher.h.

#include "ui/dispatcher.h"

namespace vel {

namespace cmd {
inline constexpr int kMenu = 41001, kOpen = 41002, kLink = 41003, kPacs = 41004, kExport = 41005;
inline constexpr int kPrint = 41006, kLayout = 41007, kSync = 41008, kAnnotations = 41009;
inline constexpr int kFrames = 41010, kWindow = 41011, kPan = 41012, kZoom = 41013, kMeasure = 41014;
inline constexpr int kRotate = 41015, kCine = 41016, kMpr = 41017, kVr = 41018, kFusion = 41019;
inline constexpr int kSubtraction = 41020, kHelp = 41021, kScreen = 41022, kDisc = 41030;
inline constexpr int kCrosshair = 41040;
inline constexpr int kLanguageFirst = 41590; // + language index 0–9
inline constexpr int kExit = 41600, kOpenFiles = 41601, kOpenFolder = 41602, kOpenZip = 41603;
inline constexpr int kNewWindow = 41604, kDuplicateWindow = 41605, kAcceptSent = 41606;
inline constexpr int kExportJpeg = 41607, kAnonymize = 41608, kCopyAll = 41609, kPrintView = 41610;
inline constexpr int kPrintAll = 41611, kImportDb = 41612, kLayoutFirst = 41613; // + layout 0–3
inline constexpr int kClosePane = 41617, kCloseAllPanes = 41618, kSeriesPanel = 41619;
inline constexpr int kDistractionFree = 41620, kSyncPos = 41621, kSyncZoom = 41622, kSyncWl = 41623;
inline constexpr int kCrossRef = 41624, kHidePatient = 41625, kHideMeasurements = 41626;
inline constexpr int kHideOverlay = 41627, kShowTags = 41628, kPrevImage = 41629, kNextImage = 41630;
inline constexpr int kPageUp = 41631, kPageDown = 41632, kPrevSeries = 41633, kNextSeries = 41634;
inline constexpr int kFirstImage = 41635, kLastImage = 41636, kPresetFirst = 41637; // + preset 0–5
inline constexpr int kNegative = 41643, kZoomFit = 41644, kZoom100 = 41645, kZoom200 = 41646;
inline constexpr int kZoom400 = 41647, kZoom800 = 41648, kZoomIn = 41649, kZoomOut = 41650;
inline constexpr int kToolLength = 41651, kToolEllipse = 41652, kToolRect = 41653, kToolPoly = 41654;
inline constexpr int kToolOpenPoly = 41655, kToolAngle = 41656, kToolCobb = 41657;
inline constexpr int kToolDeviation = 41658, kToolArrow = 41659, kToolFreehand = 41660;
inline constexpr int kToolCursor3d = 41661, kRotateRight = 41662, kRotateLeft = 41663;
inline constexpr int kFlipH = 41664, kFlipV = 41665, kResetAll = 41666, kMprWindow = 41667;
inline constexpr int kMprThreePlanes = 41668, kCopyView = 41669, kHelpWindow = 41670;
inline constexpr int kConfigureKeys = 41671, kConfigureToolbar = 41672, kUpdates = 41673;
inline constexpr int kAbout = 41675, kFullDynamic = 41676, kAngio = 41677, kChest = 41678;
inline constexpr int kCustomWindow = 41679, kSyncSeries = 41680, kToolbar = 41681;
inline constexpr int kShowAnnotations = 41682, kCoronal = 41683, kSagittal = 41684, kAcquired = 41685;
inline constexpr int kSortByTime = 41686, kSortByFile = 41687, kSortAscending = 41688;
inline constexpr int kSortByInstance = 41689, kSortByPosition = 41690;
inline constexpr int kThemeFirst = 41700;  // + theme 0–6
inline constexpr int kRecentFirst = 41900; // + recent entry 0–9
inline constexpr int kMprGrid = 41920, kOpenCd = 41921;
} // namespace cmd

// The context menu's and the tool-button menus' items share one numbering, local to those menus.
namespace ctx {
inline constexpr int kToolFirst = 100;   // + tool
inline constexpr int kImageFirst = 200;  // + image operation 0 fit … 5 flip vertical
inline constexpr int kPresetFirst = 220; // + preset 0–5
inline constexpr int kLayoutFirst = 240; // + layout 0–3
inline constexpr int kCine = 250;
inline constexpr int kDsa = 260, kFusion = 261, kTic = 262;
inline constexpr int kMaskLoad = 286, kMaskSave = 287, kMaskOverlay = 288, kMaskPaint = 289;
inline constexpr int kMaskOrder = 290, kMaskFill = 292, kMaskErase = 293, kMaskBinary = 295;
inline constexpr int kMaskSmart = 296, kMaskClear = 297,
                     kMaskRadiusFirst = 298; // + 0–3 for radius 2, 5, 10, 20
inline constexpr int kMaskUndo = 302;
inline constexpr int kEraser = kToolFirst + 13; // the eraser tool (100 + tool)
} // namespace ctx

// Commands that only keys reach (no menu lists them); they differ from a menu's command in what
// they report or when they apply.
namespace keycmd {
inline constexpr int kCine = 600;          // only with a series loaded, no status text
inline constexpr int kFullscreen = 601;    // no status text
inline constexpr int kEraseAll = 602;      // deletes every measurement
inline constexpr int kFinishPolygon = 603; // only while a polygon is drawn
inline constexpr int kEscape = 604;        // leaves full screen, else cancels, else deletes
inline constexpr int kBackspace = 605;     // last polygon point, else the newest measurement
inline constexpr int kExportPng = 606;     // no status text
inline constexpr int kMaskEditing = 607;   // B
} // namespace keycmd

} // namespace vel
