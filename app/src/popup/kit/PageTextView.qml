import QtQuick

// Our pages as Qt rich text, scrolling vertically (desktops and tests).
Flickable {
    id: view
    property var ctl
    clip: true
    contentWidth: width
    contentHeight: body.implicitHeight + 40
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds

    Text {
        id: body
        objectName: "pageText"
        x: 24; y: 20
        width: view.width - 48
        text: view.ctl ? view.ctl.html : ""
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        color: "#202428"
        font.pixelSize: 24
        onLinkActivated: function (link) { view.ctl.linkActivated(link) }
    }
    onContentHeightChanged: contentY = -topMargin
}
