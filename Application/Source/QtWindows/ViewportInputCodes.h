#pragma once
// Qt's input state as the viewport input codes that the scene controller, the mouse
// bindings and the shortcuts use. Pure functions, so the widget's handlers stay thin.
//
// Button codes: 0 left, 1 middle, 2 right, 3 and 4 the extra buttons, 5 wheel away
// (delta zero or positive), 6 wheel towards, 7 to 11 double click of left, middle, right,
// first extra, second extra. Modifier codes: Base's modifierCode of Ctrl, Alt and Shift
// (0 to 7), 0 for any other combination, 8 while Tab is held. Positions are integer
// pixels from the widget's bottom-left corner, y upwards.

#include <QPoint>
#include <QPointF>
#include <Qt>

// The view-navigation commands the button chords send.
enum ViewportChordCommand {
    chordPanView = 9011,
    chordZoomView = 9012,
    chordRotateView = 9013,
};

// Button code of a press, from every button held after it (not only the one that
// changed).
int pressButtonCode(Qt::MouseButtons held);
// Button code of a double click (7 to 11), from the buttons held.
int doubleClickButtonCode(Qt::MouseButtons held);
// 5 for a wheel turned away (angle delta zero or positive), 6 towards the user.
int wheelButtonCode(int angleDeltaY);

// The command a chord sends straight to the controller with command type 1: left+middle
// rotates (zooms with Alt), left+right pans (zooms with Alt); 0 when the held buttons make
// no chord. Left+middle wins when all three are held.
int chordCommand(Qt::MouseButtons held, int modifierCode);

// Modifier code of a mouse press or a key: a state containing Meta counts as Ctrl alone.
int pressModifierCode(Qt::KeyboardModifiers modifiers, bool tabHeld);
// Modifier code of the wheel: the exact set, Meta included, so Meta gives 0.
int wheelModifierCode(Qt::KeyboardModifiers modifiers, bool tabHeld);

// Bottom-up position of a mouse event: nearest integers (ties away from zero).
QPoint viewportPosition(const QPointF& local, int widgetHeight);
// Bottom-up position of a wheel event: both coordinates truncated towards zero.
QPoint wheelPosition(const QPointF& local, int widgetHeight);

// Where a move goes: a drag while left, middle or right is held, a hover with no button,
// nowhere with only extra buttons.
enum class ViewportMove { drag, hover, nothing };
ViewportMove viewportMove(Qt::MouseButtons held);

// How the widget treats a key.
enum class ViewportKey {
    ordinary,     // shortcut path: press, first repeat, release
    tab,          // held: modifier code 8
    enterKey,     // Return: enter on press, a release on release
    keypadEnter,  // enter on press, nothing on release
    deleteKey,    // Backspace and Delete
    escapeKey,
    modifierKey,  // Shift, Control, Meta, Alt: nothing either way
};
ViewportKey viewportKey(int qtKey);
