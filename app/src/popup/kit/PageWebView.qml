import QtQuick
import QtWebView

// Our pages in the platform's web view (Android, iOS). The page text comes from the
// controller (its addresses filled in from the settings); a followed link goes back to
// the controller, which loads our own pages in place and hands outside addresses to the
// system browser.
WebView {
    id: web
    property var ctl
    function show() { if (ctl) loadHtml(ctl.html, ctl.pageUrl) }
    onCtlChanged: show()
    Connections {
        target: web.ctl
        function onPageChanged() { web.show() }
    }
    onLoadingChanged: function (request) {
        if (request.status !== WebView.LoadStartedStatus || !web.ctl) return
        var s = request.url.toString()
        if (s === web.ctl.pageUrl.toString() || s.startsWith("data:") || s === "about:blank") return
        web.stop()
        var name = s.startsWith("qrc:/html/") ? s.substring(10) : s
        web.ctl.linkActivated(name)
    }
}
