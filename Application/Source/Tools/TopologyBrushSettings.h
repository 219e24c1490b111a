#pragma once
// The topology brush's settings, kept apart from the brush so the options can be read and
// written before the brush exists. They start at the values the brush's constructor gives
// them (a face limit of 3, auto tolerance off), which the options window shows.

struct TopologyBrushSettings {
    // The most sides a face made from the strokes may have.
    static int faceLimit;
    // Distance the strokes are lifted off the surface along its normal.
    static float offset;
    // Stroke ends closer than this become one vertex.
    static float mergeTolerance;
    // Derive the merge tolerance from the brush instead.
    static bool autoTolerance;
};
