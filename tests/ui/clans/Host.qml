import QtQuick

// Stands in for a scene's view: the clan popups open in it, so that they share the engine
// of the harness (which lives for the run) like the app's popups share the app's.
Item {
    objectName: "host"
}
