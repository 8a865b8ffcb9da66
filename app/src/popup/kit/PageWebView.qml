import QtQuick
import QtWebView

// Our pages in the platform's web view (Android, iOS). Outside addresses leave for the
// system browser; our own pages load in place.
WebView {
    id: web
    property var ctl
    url: ctl ? ctl.pageUrl : ""
    onLoadingChanged: function (request) {
        if (request.status !== WebView.LoadStartedStatus) return
        var s = request.url.toString()
        if (s.startsWith("http:") || s.startsWith("https:") || s.startsWith("mailto:")) {
            web.stop()
            web.ctl.linkActivated(s)
        }
    }
}
