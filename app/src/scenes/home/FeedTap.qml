import QtQuick

// The touch area of something tappable in the feed: a touch that ends less than 5 units
// from where it began (both ways, in the feed's units) is a tap; one that moves further
// is the feed's, which scrolls.
MouseArea {
    id: area
    property Item space: parent
    property point start
    signal tapped()
    onPressed: function (m) { start = mapToItem(space, m.x, m.y) }
    onReleased: function (m) {
        var p = mapToItem(space, m.x, m.y)
        if (containsMouse && Math.abs(p.x - start.x) < 5 && Math.abs(p.y - start.y) < 5) area.tapped()
    }
}
