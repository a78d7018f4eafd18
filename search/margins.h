// The search's margins and depth steps, in one place. Depths are in eighths of a ply.
#pragma once

constexpr int OnePly = 8;

// Null move: not with a rook's worth of pieces or less from this depth on (zugzwang), and only
// when the material balance is no more than NullMoveMargin under beta.
constexpr int NullMoveEndgameMaterial = 500;
constexpr int NullMoveEndgameDepth = 8 * OnePly;
constexpr int NullMoveMargin = 150;
// The reduction is R plies plus one, and one more when deep with more than a queen of pieces.
constexpr int NullMoveDeepDepth = 6 * OnePly;
constexpr int NullMoveDeepMaterial = 800;
constexpr int nullMoveReduction(int r) { return r * OnePly + OnePly; }

// Quiescence: a capture is tried only if its victim could lift the score to alpha with this much
// to spare.
constexpr int DeltaMargin = 100;

// The tablebases are probed from this many men down (kings included), where a capture or a
// promotion has just brought the count there.
constexpr int TablebaseProbeMen = 5;

// Internal iterative deepening: from this depth on, two plies shallower, without a table move.
constexpr int IidMinDepth = 2 * OnePly;
constexpr int IidReduction = 2 * OnePly;

// Extensions of one move, at most one ply in all.
constexpr int RecaptureExtensionDepth = 6;
constexpr int SeventhRankExtensionDepth = 6;
constexpr int SingleReplyExtensionDepth = 6;
constexpr int MateThreatExtensionDepth = 6;
constexpr int CheckExtensionDepth = OnePly;
constexpr int MaxExtension = OnePly;
// The only reply to a check is extended up to this many plies beyond the iteration's depth.
constexpr int SingleReplyPlyReach = 4;
// Beyond this many times the iteration's depth in plies, extensions count half.
constexpr int ExtensionHalvingFactor = 2;

// An iteration of n plies searches the root a quarter ply short of n plies.
constexpr int RootDepthShortfall = 2;

// Root windows: the aspiration window around the last score, the first widening after a miss.
constexpr int AspirationMargin = 40;
constexpr int WideningMargin = 200;
