import QtQuick
import QtQuick.Window
import Corvane 1.0

Window {
    id: window
    objectName: "mainWindow"
    // main.cpp sets the size that fits the chosen device into the desktop.
    width: 640
    height: 960
    visible: true
    color: "black"
    title: "Corvane"

    StageView {}
}
