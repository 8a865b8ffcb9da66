import QtQuick
import ".."

// The activity indicator of a leader's request over the clan page: it takes every touch.
Item {
    id: root
    property var ctl
    anchors.fill: parent
    Busy {}
}
