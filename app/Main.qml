import QtQuick
import QtQuick.Window

Window {
    width: 640; height: 960
    visible: true
    title: "Corvane"
}
