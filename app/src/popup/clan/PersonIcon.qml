import QtQuick

// A small player figure: a head over shoulders, in white.
Item {
    width: 24; height: 24
    Rectangle { x: 7; y: 1; width: 10; height: 10; radius: 5; color: "white" }
    Rectangle { x: 2; y: 13; width: 20; height: 11; radius: 6; color: "white" }
}
