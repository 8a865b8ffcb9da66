import QtQuick

// The touch area of one tile of a TilePicker: the tile shows pressed while a touch rests
// on it, and the end of the touch goes to the picker with its start and end in the
// coordinates of `space` (the popup), so that a scrolling list does not move them.
MouseArea {
    id: area
    property var ctl
    property int number
    property Item space
    property point start
    anchors.fill: parent
    onPressed: function (m) { start = mapToItem(space, m.x, m.y); ctl.tilePressed(number) }
    onPositionChanged: function (m) {
        var p = mapToItem(space, m.x, m.y)
        if (Math.abs(p.x - start.x) > 5 || Math.abs(p.y - start.y) > 5) ctl.tileCancelled()
    }
    onCanceled: ctl.tileCancelled()
    onReleased: function (m) {
        var p = mapToItem(space, m.x, m.y)
        ctl.tileReleased(number, start.x, start.y, p.x, p.y, containsMouse)
    }
}
